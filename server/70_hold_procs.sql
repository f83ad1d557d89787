-- The procedures of the hold flow that the desk and the fulfilment window
-- call (lending, return, hand-over to a reservation, moving a copy, the
-- reader's violation count and a violation's state), the lock of a request
-- queue, and the server's copy of the secret behind the fulfilment lending's
-- check value.
--
-- Every procedure runs inside the caller's transaction and never commits or
-- rolls back itself: a refusal raises, and the caller rolls the whole
-- operation back. Text arguments arrive quoted, so an empty one may arrive as
-- NULL (the client's rule) or, from other callers, as ''; both mean "none"
-- and are stored as NULL. Dates and times come from quorin_now(), the clock
-- the client reads as the server date.

-- ---------------------------------------------------------------------------
-- Server configuration that the client must not carry in its program
-- ---------------------------------------------------------------------------

-- One row per setting. LEND_CHECK_KEY is the ten-character secret mixed into
-- the check value of a lending on hold; the client keeps its copy in
-- quorin.ini (section LIB-DATA, key LENDKEY). No value is shipped: a library
-- chooses its own when it installs the server (scripts/demo writes one for
-- the demo), and until then a lending on hold is refused.
create table lt_server_para (
    para_code   varchar(30) not null,
    para_value  varchar(200),
    constraint lt_server_para_pkey primary key (para_code)
);

-- "yyyy-mm-ddhh:mm:ss" and "yyyy-mm-dd" of the server's clock.
create or replace function lt_now_text() returns text
language sql stable as $$ select to_char(quorin_now(), 'YYYY-MM-DDHH24:MI:SS') $$;
create or replace function lt_today_text() returns text
language sql stable as $$ select to_char(quorin_now(), 'YYYY-MM-DD') $$;

-- An argument as stored: blanks around it dropped, nothing left is NULL.
create or replace function lt_arg(p text) returns text
language sql immutable as $$ select nullif(trim(p), '') $$;

-- ---------------------------------------------------------------------------
-- The lock of one request queue
-- ---------------------------------------------------------------------------

-- A request queue is the pending requests of one call number at one
-- location. Everything that changes a queue (submission, serving, the desk's
-- cancel, the hand-on of a returned copy, request management) takes this lock
-- first in its transaction: an empty queue has no row to lock, so row locks
-- alone would let two desks give two requests the same place.
--
-- A transaction-level advisory lock on the pair: held until commit or
-- rollback, waited for under the session's lock_timeout (the wait then fails
-- as "lock not available", which the client reports as a locked record).
-- Two different queues map to different keys (both halves hashed), so they
-- never wait on each other.
create or replace procedure lt_lock_rele_queue(p_call_no text, p_location text)
language plpgsql as $$
begin
    perform pg_advisory_xact_lock(hashtext(coalesce(rtrim(p_call_no), '')),
                                  hashtext(coalesce(rtrim(p_location), '')));
end;
$$;

-- ---------------------------------------------------------------------------
-- Violations and the reader's count of open violations
-- ---------------------------------------------------------------------------

-- Arguments in the order of a violation row; the row is addressed by cert_id
-- and punish_date, every other argument that is NULL leaves its column alone.
create or replace procedure lt_upd_reader_volt_lst(
    p_cert_id text, p_punish_date text, p_volt_code text, p_prop_no text, p_location_f text,
    p_real_fine_amt text, p_fine_date text, p_bill_no text, p_froz_end_date text,
    p_volt_deal_flag text, p_resp_wkr text, p_remark text)
language plpgsql as $$
begin
    update reader_volt_lst
       set volt_code      = coalesce(lt_arg(p_volt_code), volt_code),
           prop_no        = coalesce(lt_arg(p_prop_no), prop_no),
           location_f     = coalesce(lt_arg(p_location_f), location_f),
           real_fine_amt  = coalesce(lt_arg(p_real_fine_amt)::numeric, real_fine_amt),
           fine_date      = coalesce(lt_arg(p_fine_date), fine_date),
           bill_no        = coalesce(lt_arg(p_bill_no), bill_no),
           froz_end_date  = coalesce(lt_arg(p_froz_end_date), froz_end_date),
           volt_deal_flag = coalesce(lt_arg(p_volt_deal_flag), volt_deal_flag),
           resp_wkr       = coalesce(lt_arg(p_resp_wkr), resp_wkr),
           remark         = coalesce(lt_arg(p_remark), remark)
     where cert_id = lt_arg(p_cert_id) and punish_date = lt_arg(p_punish_date);
    if not found then
        raise exception 'violation of reader % at % not found', p_cert_id, p_punish_date
            using errcode = 'no_data_found';
    end if;
end;
$$;

-- The reader's columns by position after cert_id; NULL leaves a column
-- alone. Positions 2 to 18 are fixed by the desk (18: the number of open
-- violations); 19 to 32 are the remaining columns a caller may set.
create or replace procedure lt_upd_reader_new(
    p_cert_id text,
    p_redr_type_code text, p_lend_grd text, p_id_card text, p_name text, p_sex text,
    p_birthday text, p_dept text, p_occupation text, p_duty text, p_position text,
    p_address text, p_tele text, p_postcode text, p_email text,
    p_total_lend_qty numeric, p_year_lend_qty numeric, p_volt_flag numeric,
    p_mobile text, p_education text, p_code01 text, p_code02 text, p_code06 text,
    p_code08 text, p_r_dep_id text, p_redr_flag text, p_redr_reg_day text,
    p_redr_del_day text, p_deposit numeric, p_obligate numeric, p_debt_flag numeric,
    p_remark text)
language plpgsql as $$
begin
    update reader
       set redr_type_code = coalesce(lt_arg(p_redr_type_code), redr_type_code),
           lend_grd       = coalesce(lt_arg(p_lend_grd), lend_grd),
           id_card        = coalesce(lt_arg(p_id_card), id_card),
           name           = coalesce(lt_arg(p_name), name),
           sex            = coalesce(lt_arg(p_sex), sex),
           birthday       = coalesce(lt_arg(p_birthday), birthday),
           dept           = coalesce(lt_arg(p_dept), dept),
           occupation     = coalesce(lt_arg(p_occupation), occupation),
           duty           = coalesce(lt_arg(p_duty), duty),
           position       = coalesce(lt_arg(p_position), position),
           address        = coalesce(lt_arg(p_address), address),
           tele           = coalesce(lt_arg(p_tele), tele),
           postcode       = coalesce(lt_arg(p_postcode), postcode),
           email          = coalesce(lt_arg(p_email), email),
           total_lend_qty = coalesce(p_total_lend_qty, total_lend_qty),
           year_lend_qty  = coalesce(p_year_lend_qty, year_lend_qty),
           volt_flag      = coalesce(p_volt_flag, volt_flag),
           mobile         = coalesce(lt_arg(p_mobile), mobile),
           education      = coalesce(lt_arg(p_education), education),
           code01         = coalesce(lt_arg(p_code01), code01),
           code02         = coalesce(lt_arg(p_code02), code02),
           code06         = coalesce(lt_arg(p_code06), code06),
           code08         = coalesce(lt_arg(p_code08), code08),
           r_dep_id       = coalesce(lt_arg(p_r_dep_id), r_dep_id),
           redr_flag      = coalesce(lt_arg(p_redr_flag), redr_flag),
           redr_reg_day   = coalesce(lt_arg(p_redr_reg_day), redr_reg_day),
           redr_del_day   = coalesce(lt_arg(p_redr_del_day), redr_del_day),
           deposit        = coalesce(p_deposit, deposit),
           obligate       = coalesce(p_obligate, obligate),
           debt_flag      = coalesce(p_debt_flag, debt_flag),
           remark         = coalesce(lt_arg(p_remark), remark)
     where cert_id = lt_arg(p_cert_id);
    if not found then
        raise exception 'reader % not found', p_cert_id using errcode = 'no_data_found';
    end if;
end;
$$;

-- ---------------------------------------------------------------------------
-- Lending
-- ---------------------------------------------------------------------------

-- The check value of a lending on hold: characters 6 to 25 of the upper-case
-- MD5 digest of the lending time, the secret and the property number.
create or replace function lt_lend_check_value(p_time text, p_prop_no text) returns text
language plpgsql stable as $$
declare
    v_key text;
begin
    select lt_arg(para_value) into v_key from lt_server_para where para_code = 'LEND_CHECK_KEY';
    if v_key is null then
        raise exception 'the lending check key is not configured on the server (lt_server_para LEND_CHECK_KEY)';
    end if;
    return substr(upper(md5(coalesce(p_time, '') || v_key || coalesce(p_prop_no, ''))), 6, 20);
end;
$$;

-- A loan of the copy to the reader. Two forms: the desk passes eight
-- arguments (the lending time is now), the fulfilment window twelve, the last
-- two being its lending time and the check value over that time, which must
-- match or nothing is written. Arguments 7 to 10 carry nothing here.
--
-- Writes the current loan (lend_lst), the open history row (lend_hist, marked
-- as a hold loan in the fulfilment form), the copy's lend flag '1' and
-- counters, the reader's lending counters; a copy that was waiting for this
-- reader's reservation closes that reservation arrival.
create or replace procedure lt_lendbook_new(
    p_cert_id text, p_prop_no text, p_norm_ret_date text, p_rule_no text,
    p_attachment text, p_wkr_no text, p_arg7 text, p_arg8 text,
    p_arg9 text default null, p_arg10 text default null,
    p_lend_time text default null, p_check text default null)
language plpgsql as $$
declare
    v_cert text := upper(lt_arg(p_cert_id));
    v_prop text := lt_arg(p_prop_no);
    v_hold boolean := lt_arg(p_lend_time) is not null or lt_arg(p_check) is not null;
    v_now text;
    v_item item%rowtype;
    v_cls text;
begin
    if v_cert is null or v_prop is null then
        raise exception 'lending needs a reader and a copy (reader %, copy %)', p_cert_id, p_prop_no;
    end if;
    if v_hold then
        if lt_arg(p_lend_time) is null or lt_arg(p_check) is null
           or lt_lend_check_value(lt_arg(p_lend_time), v_prop) <> upper(lt_arg(p_check)) then
            raise exception 'lending of copy % refused: wrong check value', v_prop
                using errcode = 'insufficient_privilege';
        end if;
        v_now := lt_arg(p_lend_time);
    else
        v_now := lt_now_text();
    end if;

    select * into v_item from item where prop_no = v_prop for update;
    if not found then
        raise exception 'copy % not found', v_prop using errcode = 'no_data_found';
    end if;
    if exists (select 1 from lend_lst where prop_no = v_prop) then
        raise exception 'copy % is already on loan', v_prop using errcode = 'unique_violation';
    end if;
    if not exists (select 1 from reader where cert_id = v_cert) then
        raise exception 'reader % not found', v_cert using errcode = 'no_data_found';
    end if;
    select cls_id into v_cls from call_no_lst where call_no = v_item.call_no;

    insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times,
                          resp_wkr, attachment, rule_no_f, location_f)
    values (v_cert, v_prop, v_now, lt_arg(p_norm_ret_date), 0, 0,
            lt_arg(p_wkr_no), lt_arg(p_attachment), lt_arg(p_rule_no), v_item.location);

    insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times,
                           resp_wkr, code1, marc_rec_no_f, cls_id, attachment, rele_flag, rule_no_f)
    values (v_prop, v_cert, v_now, null, 0, 0, 0,
            lt_arg(p_wkr_no), coalesce(v_item.cur_loca, v_item.location), v_item.marc_rec_no, v_cls,
            lt_arg(p_attachment), case when v_hold then '1' end, lt_arg(p_rule_no));

    -- A reserved copy lent to the reader it waited for ends that wait.
    if v_item.book_lend_flag = '2' then
        update preg_arri_lst set pregarri_deal_flag = '1'
         where prop_no = v_prop and cert_id = v_cert and pregarri_deal_flag = '0';
    end if;

    update item
       set book_lend_flag = '1',
           year_circ_times = coalesce(year_circ_times, 0) + 1,
           total_circ_times = coalesce(total_circ_times, 0) + 1,
           fst_use_date = coalesce(fst_use_date, v_now),
           last_use_date = v_now
     where prop_no = v_prop;
    update call_no_lst
       set year_circ_times = coalesce(year_circ_times, 0) + 1,
           total_circ_times = coalesce(total_circ_times, 0) + 1
     where call_no = v_item.call_no;
    update reader
       set total_lend_qty = coalesce(total_lend_qty, 0) + 1,
           year_lend_qty = coalesce(year_lend_qty, 0) + 1
     where cert_id = v_cert;
end;
$$;

-- The desk's hand-on of a returned copy to the next requester: a loan as the
-- desk form of lt_lendbook_new (the caller then marks it lent on hold). It is
-- a loan on hold like the stacks' lending, so its history row carries the
-- same hold mark.
create or replace procedure lt_lendbook(
    p_cert_id text, p_prop_no text, p_norm_ret_date text, p_rule_no text,
    p_attachment text, p_wkr_no text)
language plpgsql as $$
declare
    v_cert text := upper(lt_arg(p_cert_id));
    v_prop text := lt_arg(p_prop_no);
begin
    call lt_lendbook_new(p_cert_id, p_prop_no, p_norm_ret_date, p_rule_no, p_attachment, p_wkr_no, '0', '1');
    update lend_hist h
       set rele_flag = '1'
      from lend_lst l
     where l.prop_no = v_prop and l.cert_id = v_cert
       and h.prop_no_f = l.prop_no and h.cert_id_f = l.cert_id and h.lend_date = l.lend_date
       and h.ret_date is null;
end;
$$;

-- A hold loan cancelled before the reader collected it: the counts its
-- lending added (lt_lendbook_new: the reader's total and year loans, the
-- copy's and its title's circulation) are taken back, so the hold leaves no
-- loan behind in them. Called in the cancel's transaction while the loan row
-- is still there; a copy not on loan to that reader changes nothing. A
-- collected hold is an ordinary loan and never comes here.
create or replace procedure lt_cancel_hold_counts(p_prop_no text, p_cert_id text)
language plpgsql as $$
declare
    v_prop text := lt_arg(p_prop_no);
    v_cert text := upper(lt_arg(p_cert_id));
    v_call text;
begin
    perform 1 from lend_lst where prop_no = v_prop and cert_id = v_cert for update;
    if not found then
        return;
    end if;
    update item
       set year_circ_times = greatest(coalesce(year_circ_times, 0) - 1, 0),
           total_circ_times = greatest(coalesce(total_circ_times, 0) - 1, 0)
     where prop_no = v_prop
    returning call_no into v_call;
    update call_no_lst
       set year_circ_times = greatest(coalesce(year_circ_times, 0) - 1, 0),
           total_circ_times = greatest(coalesce(total_circ_times, 0) - 1, 0)
     where call_no = v_call;
    update reader
       set total_lend_qty = greatest(coalesce(total_lend_qty, 0) - 1, 0),
           year_lend_qty = greatest(coalesce(year_lend_qty, 0) - 1, 0)
     where cert_id = v_cert;
end;
$$;

-- ---------------------------------------------------------------------------
-- Return
-- ---------------------------------------------------------------------------

-- The loan of the copy to that reader ends: the current loan goes, its open
-- history row is closed (return time, overdue count, worker), the copy is on
-- the shelf again and a fine above 0 is recorded and added to the reader's
-- debt. The loan row is locked first: a second desk returning the same copy
-- waits here and then finds no loan, so it raises and writes nothing (no
-- second return, no second fine). The date argument is the caller's
-- reference date for the overdue test and is not stored.
create or replace procedure lt_retbook_new(
    p_prop_no text, p_cert_id text, p_date text, p_excd numeric, p_fine numeric,
    p_unit text, p_detail text, p_wkr_no text)
language plpgsql as $$
declare
    v_prop text := lt_arg(p_prop_no);
    v_cert text := upper(lt_arg(p_cert_id));
    v_loan lend_lst%rowtype;
    v_loca text;
    v_now text := lt_now_text();
    v_fine numeric := coalesce(p_fine, 0);
begin
    select * into v_loan from lend_lst where prop_no = v_prop and cert_id = v_cert for update;
    if not found then
        raise exception 'copy % is not on loan to reader %', v_prop, v_cert using errcode = 'no_data_found';
    end if;
    select coalesce(cur_loca, location) into v_loca from item where prop_no = v_prop for update;

    delete from lend_lst where prop_no = v_prop;
    update lend_hist
       set ret_date = v_now, excd_days = coalesce(p_excd, 0), ret_wkr = lt_arg(p_wkr_no), code2 = v_loca
     where ctid = (select ctid from lend_hist
                    where prop_no_f = v_prop and cert_id_f = v_cert and ret_date is null
                    order by (lend_date = v_loan.lend_date) desc, lend_date desc
                    limit 1);
    update item set book_lend_flag = '0' where prop_no = v_prop;

    if v_fine > 0 then
        insert into exceed_fine_lst (prop_no, cert_id, lend_date, ret_date, norm_ret_date, fine_amt,
                                     real_fine_amt, renew_date, asback_date, renew_times, asback_times,
                                     debt_deal_flag, rule_no_f, resp_wkr, remark, time_unit, location_f)
        values (v_prop, v_cert, v_loan.lend_date, v_now, v_loan.norm_ret_date, v_fine,
                null, v_loan.renew_date, v_loan.asback_date, v_loan.renew_times, v_loan.asback_times,
                '0', v_loan.rule_no_f, lt_arg(p_wkr_no), lt_arg(p_detail), lt_arg(p_unit),
                coalesce(v_loan.location_f, v_loca));
        update reader set debt_flag = coalesce(debt_flag, 0) + v_fine where cert_id = v_cert;
    end if;
end;
$$;

-- ---------------------------------------------------------------------------
-- Reservations and copy locations
-- ---------------------------------------------------------------------------

-- A returned copy goes to the first live reservation of its title at its
-- location (state '0', end date today or later, lowest number): a
-- reservation arrival is written, the reservation is served and the copy is
-- held for it. Nothing happens when no reservation waits.
create or replace procedure lt_retpregbook(p_prop_no text)
language plpgsql as $$
declare
    v_prop text := lt_arg(p_prop_no);
    v_item item%rowtype;
    v_preg record;
    v_today text := lt_today_text();
    v_far boolean;
begin
    select * into v_item from item where prop_no = v_prop for update;
    if not found then
        raise exception 'copy % not found', v_prop using errcode = 'no_data_found';
    end if;
    select p.ctid as row_id, p.* into v_preg
      from preg_lst p
     where p.call_no = v_item.call_no and p.location = v_item.location
       and p.preg_flag = '0' and p.preg_end_date >= v_today
     order by p.preg_no, p.preg_date
     limit 1
       for update;
    if not found then
        return;
    end if;
    -- A pickup location of another location group needs the copy carried.
    select coalesce(t.location_property, '') <> coalesce(c.location_property, '') into v_far
      from location_lst c, location_lst t
     where c.location = v_item.location and t.location = coalesce(v_preg.take_location, v_item.location);

    insert into preg_arri_lst (cert_id, prop_no, call_no_f, preg_arri_date, keep_end_date, preg_keep_days,
                               take_location, preg_send_addr, take_flag, pregarri_deal_flag, resp_wkr)
    values (v_preg.cert_id, v_prop, v_item.call_no, lt_now_text(),
            to_char(quorin_now()::date + coalesce(v_preg.preg_keep_days, 0), 'YYYY-MM-DD'),
            v_preg.preg_keep_days, v_preg.take_location, v_preg.preg_send_addr,
            case when coalesce(v_far, false) then '1' else '0' end, '0', null);
    update preg_lst set preg_flag = '1' where ctid = v_preg.row_id;
    update item set book_lend_flag = '2' where prop_no = v_prop;
end;
$$;

-- The copy is moved to the location: its home and current location, in the
-- circulation record and the holdings register.
create or replace procedure lt_modiloca(p_prop_no text, p_location text)
language plpgsql as $$
declare
    v_prop text := lt_arg(p_prop_no);
    v_loca text := lt_arg(p_location);
begin
    if v_loca is null then
        raise exception 'copy % cannot be moved to no location', v_prop;
    end if;
    update item set location = v_loca, cur_loca = v_loca where prop_no = v_prop;
    if not found then
        raise exception 'copy % not found', v_prop using errcode = 'no_data_found';
    end if;
    update indi_acct set dis_location = v_loca, cur_loca = v_loca where prop_no = v_prop;
end;
$$;
