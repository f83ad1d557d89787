-- Saving a lending rule. The client's rule editor sends every rule through
-- one procedure, for a new, a changed and a copied rule alike: a rule number
-- not yet in circ_rule is inserted, an existing one is updated. Runs inside
-- the editor's transaction (no commit here); a failure raises, and the
-- client rolls back and reports it.
--
-- Texts arrive quoted (an empty one as NULL), counts and amounts as bare
-- numbers. reg_day is stamped when the rule is created, upt_day at every
-- save, both "yyyy-mm-dd" from the server's clock (quorin_now()).
--
-- rele_keep_days (how long a copy served on a hold waits for the reader) is
-- not edited by the client. An update keeps it; a new rule starts with its
-- reservation keep days, the nearest thing the worker has set: a copy held
-- for a hold then waits as long as one held for a reservation.
create or replace procedure lt_circ_rule(
    p_rule_no text, p_rule_name text, p_time_unit text,
    p_norm_term numeric, p_limt_lend_qty numeric, p_max_lend_qty numeric,
    p_perg_ysno text, p_renew_ysno text,
    p_max_renew_times numeric, p_renew_bef_exp_days numeric, p_fst_renew_days numeric,
    p_add_renew_days numeric, p_preg_keep_days numeric, p_min_use_days numeric,
    p_use_bef_exp_days numeric, p_use_aft_asback_days numeric, p_max_excd_times numeric,
    p_fst_notice numeric, p_snd_notice numeric, p_thd_notice numeric,
    p_unfine_ext_days numeric, p_fst_fine_days numeric, p_fst_fine_price numeric,
    p_other_fine_price numeric, p_tech_fee numeric, p_serv_fee numeric,
    p_fst_notice_no text, p_snd_notice_no text, p_thd_notice_no text, p_preg_notice_no text,
    p_keep_book_qty numeric, p_renew_calc_flag text, p_rule_flag text, p_resp_wkr text)
language plpgsql as $$
declare
    v_rule_no text := nullif(trim(p_rule_no), '');
    v_today text := to_char(quorin_now(), 'YYYY-MM-DD');
begin
    if v_rule_no is null then
        raise exception 'lt_circ_rule: a lending rule needs a rule number'
            using errcode = 'not_null_violation';
    end if;

    insert into circ_rule (rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty,
                           perg_ysno, renew_ysno, max_renew_times, renew_bef_exp_days, fst_renew_days,
                           add_renew_days, preg_keep_days, min_use_days, use_bef_exp_days,
                           use_aft_asback_days, max_excd_times, fst_notice, snd_notice, thd_notice,
                           unfine_ext_days, fst_fine_days, fst_fine_price, other_fine_price, tech_fee,
                           serv_fee, fst_notice_no, snd_notice_no, thd_notice_no, preg_notice_no,
                           keep_book_qty, renew_calc_flag, rule_flag, reg_day, upt_day, resp_wkr,
                           rele_keep_days)
    values (v_rule_no, nullif(p_rule_name, ''), nullif(trim(p_time_unit), ''),
            coalesce(p_norm_term, 0), coalesce(p_limt_lend_qty, 0), coalesce(p_max_lend_qty, 0),
            nullif(trim(p_perg_ysno), ''), nullif(trim(p_renew_ysno), ''),
            coalesce(p_max_renew_times, 0), coalesce(p_renew_bef_exp_days, 0), coalesce(p_fst_renew_days, 0),
            coalesce(p_add_renew_days, 0), coalesce(p_preg_keep_days, 0), coalesce(p_min_use_days, 0),
            coalesce(p_use_bef_exp_days, 0), coalesce(p_use_aft_asback_days, 0), coalesce(p_max_excd_times, 0),
            coalesce(p_fst_notice, 0), coalesce(p_snd_notice, 0), coalesce(p_thd_notice, 0),
            coalesce(p_unfine_ext_days, 0), coalesce(p_fst_fine_days, 0), coalesce(p_fst_fine_price, 0),
            coalesce(p_other_fine_price, 0), coalesce(p_tech_fee, 0), coalesce(p_serv_fee, 0),
            nullif(trim(p_fst_notice_no), ''), nullif(trim(p_snd_notice_no), ''),
            nullif(trim(p_thd_notice_no), ''), nullif(trim(p_preg_notice_no), ''),
            coalesce(p_keep_book_qty, 0), nullif(trim(p_renew_calc_flag), ''), nullif(trim(p_rule_flag), ''),
            v_today, v_today, nullif(trim(p_resp_wkr), ''), coalesce(p_preg_keep_days, 0))
    on conflict (rule_no) do update
       set rule_name = excluded.rule_name,
           time_unit = excluded.time_unit,
           norm_term = excluded.norm_term,
           limt_lend_qty = excluded.limt_lend_qty,
           max_lend_qty = excluded.max_lend_qty,
           perg_ysno = excluded.perg_ysno,
           renew_ysno = excluded.renew_ysno,
           max_renew_times = excluded.max_renew_times,
           renew_bef_exp_days = excluded.renew_bef_exp_days,
           fst_renew_days = excluded.fst_renew_days,
           add_renew_days = excluded.add_renew_days,
           preg_keep_days = excluded.preg_keep_days,
           min_use_days = excluded.min_use_days,
           use_bef_exp_days = excluded.use_bef_exp_days,
           use_aft_asback_days = excluded.use_aft_asback_days,
           max_excd_times = excluded.max_excd_times,
           fst_notice = excluded.fst_notice,
           snd_notice = excluded.snd_notice,
           thd_notice = excluded.thd_notice,
           unfine_ext_days = excluded.unfine_ext_days,
           fst_fine_days = excluded.fst_fine_days,
           fst_fine_price = excluded.fst_fine_price,
           other_fine_price = excluded.other_fine_price,
           tech_fee = excluded.tech_fee,
           serv_fee = excluded.serv_fee,
           fst_notice_no = excluded.fst_notice_no,
           snd_notice_no = excluded.snd_notice_no,
           thd_notice_no = excluded.thd_notice_no,
           preg_notice_no = excluded.preg_notice_no,
           keep_book_qty = excluded.keep_book_qty,
           renew_calc_flag = excluded.renew_calc_flag,
           rule_flag = excluded.rule_flag,
           upt_day = excluded.upt_day,
           resp_wkr = excluded.resp_wkr;
end;
$$;
