-- The procedures the back office calls when it cancels an uncollected hold:
-- the reader's violation record, the hand-over of the copy to the title's
-- first reservation, and the record of that hand-over.
--
-- Like the hold flow's procedures they run inside the caller's transaction
-- and never commit or roll back themselves; a refusal raises and the caller
-- rolls back. Text arguments arrive quoted; an empty one is stored as NULL.

-- One violation row of a reader, its twelve columns in their order. The
-- amount arrives as text ("5.00") or NULL.
create or replace procedure lt_reader_volt_lst(
    p_cert_id text, p_punish_date text, p_volt_code text, p_prop_no text, p_location_f text,
    p_real_fine_amt text, p_fine_date text, p_bill_no text, p_froz_end_date text,
    p_volt_deal_flag text, p_resp_wkr text, p_remark text)
language plpgsql as $$
begin
    if lt_arg(p_cert_id) is null then
        raise exception 'a violation needs a reader';
    end if;
    insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt,
                                 fine_date, bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark)
    values (lt_arg(p_cert_id), lt_arg(p_punish_date), lt_arg(p_volt_code), lt_arg(p_prop_no),
            lt_arg(p_location_f), lt_arg(p_real_fine_amt)::numeric, lt_arg(p_fine_date), lt_arg(p_bill_no),
            lt_arg(p_froz_end_date), lt_arg(p_volt_deal_flag), lt_arg(p_resp_wkr), lt_arg(p_remark));
end;
$$;

-- A copy freed by a cancelled hold goes to the first live reservation of its
-- title at its location, as a returned copy does (lt_retpregbook): a
-- reservation arrival for that reader, the reservation served, the copy held
-- for it. The worker who handed it over is kept on the arrival row. Nothing
-- happens when no reservation waits.
create or replace procedure lt_retpregbook_new(p_prop_no text, p_wkr_no text)
language plpgsql as $$
begin
    call lt_retpregbook(p_prop_no);
    update preg_arri_lst
       set resp_wkr = lt_arg(p_wkr_no)
     where prop_no = lt_arg(p_prop_no) and pregarri_deal_flag = '0' and resp_wkr is null;
end;
$$;

-- The record of one copy passed from an uncollected hold to a reservation:
-- date, time, copy, title, the three locations by name, the reservation's
-- reader, the worker and the bibliographic record.
create or replace procedure insert_preg_renew(
    p_oper_date text, p_oper_time text, p_prop_no text, p_call_no text, p_title text, p_author text,
    p_loca_name text, p_rele_loca_name text, p_take_loca_name text, p_cert_id text, p_name text,
    p_wkr_no text, p_marc_rec_no text)
language plpgsql as $$
begin
    insert into preg_renew (oper_date, oper_time, prop_no, call_no, m_title, m_author, loca_name,
                            rele_loca_name, take_loca_name, cert_id, name, wkr_no, marc_rec_no)
    values (lt_arg(p_oper_date), lt_arg(p_oper_time), lt_arg(p_prop_no), lt_arg(p_call_no), lt_arg(p_title),
            lt_arg(p_author), lt_arg(p_loca_name), lt_arg(p_rele_loca_name), lt_arg(p_take_loca_name),
            lt_arg(p_cert_id), lt_arg(p_name), lt_arg(p_wkr_no), lt_arg(p_marc_rec_no));
end;
$$;
