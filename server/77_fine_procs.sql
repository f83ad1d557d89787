-- The procedures of the fine window: settling or waiving one fine, booking a
-- ledger entry, and booking credit points.
--
-- They run inside the window's transaction and never commit or roll back
-- themselves. The fine update and the ledger entry fail by raising: the
-- window rolls the whole settlement back. The credit booking's outcome is
-- not tested by the window, so it records its own failure and swallows it.

-- A bill number may be typed with up to 80 characters and the extra entries
-- of a settlement add a suffix to it.
alter table deposit_account_lst alter column bill_no type varchar(100);
alter table exceed_fine_lst alter column bill_no type varchar(100);

-- One fine, addressed by copy, reader and lend date, settled (or waived with
-- 0 paid). Only an unsettled fine is settled: a fine another desk settled
-- meanwhile raises, so it is never paid twice. NULL arguments leave their
-- columns alone.
create or replace procedure lt_upd_exceed_fine_lst(
    p_prop_no text, p_cert_id text, p_lend_date text,
    p_4 text, p_5 text, p_6 text, p_7 text, p_8 text, p_9 text, p_10 text, p_11 text,
    p_real_fine_amt numeric, p_bill_no text, p_fine_date text, p_deal_flag text,
    p_wkr_no text, p_remark text, p_18 text, p_19 text)
language plpgsql as $$
declare
    v_count integer;
begin
    update exceed_fine_lst
       set real_fine_amt  = coalesce(p_real_fine_amt, real_fine_amt),
           bill_no        = coalesce(lt_arg(p_bill_no), bill_no),
           fine_date      = coalesce(lt_arg(p_fine_date), fine_date),
           debt_deal_flag = coalesce(lt_arg(p_deal_flag), '1'),
           resp_wkr       = coalesce(lt_arg(p_wkr_no), resp_wkr),
           remark         = case when p_remark is null then remark else lt_arg(p_remark) end
     where prop_no = lt_arg(p_prop_no) and cert_id = lt_arg(p_cert_id) and lend_date = lt_arg(p_lend_date)
       and debt_deal_flag = '0';
    get diagnostics v_count = row_count;
    if v_count = 0 then
        raise exception 'no unsettled fine of copy % for reader % lent %', p_prop_no, p_cert_id, p_lend_date
            using errcode = 'no_data_found';
    end if;
end;
$$;

-- One ledger entry, all arguments quoted: reader, entry kind, payment kind,
-- income flag, time, bill number, worker, amount, remark.
create or replace procedure insert_deposit_account_lst(
    p_cert_id text, p_payment_item text, p_payment_type text, p_payment_flag text,
    p_payment_time text, p_bill_no text, p_wkr_no text, p_money text, p_remark text)
language plpgsql as $$
begin
    if lt_arg(p_cert_id) is null then
        raise exception 'a ledger entry needs a reader' using errcode = 'not_null_violation';
    end if;
    insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money,
                                     payment_type, bill_no, resp_wkr, remark)
    values (lt_arg(p_cert_id), lt_arg(p_payment_item), coalesce(lt_arg(p_payment_time), lt_now_text()),
            lt_arg(p_payment_flag)::integer, lt_arg(p_money)::numeric, lt_arg(p_payment_type),
            lt_arg(p_bill_no), lt_arg(p_wkr_no), lt_arg(p_remark));
end;
$$;

-- Credit points booked for a reader (negative: points spent) and added to the
-- reader's balance. The fine window does not test its outcome: a failure is
-- reported as a notice and swallowed, so the settlement it belongs to stands.
create or replace procedure xt_reader_credit(
    p_cert_id text, p_credit_code text, p_points text, p_content text, p_date text, p_wkr_no text)
language plpgsql as $$
declare
    v_points integer;
begin
    v_points := coalesce(lt_arg(p_points)::integer, 0);
    insert into reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr)
    values (lt_arg(p_cert_id), lt_arg(p_credit_code), v_points, lt_arg(p_content),
            coalesce(lt_arg(p_date), lt_now_text()), lt_arg(p_wkr_no));
    update reader set credit_num = coalesce(credit_num, 0) + v_points where cert_id = lt_arg(p_cert_id);
exception when others then
    raise notice 'xt_reader_credit: % (%)', sqlerrm, sqlstate;
end;
$$;

-- Bookings under one bill number take their turn: the lock lasts until the
-- booking transaction ends, and its wait is bounded by lock_timeout like a
-- row lock's.
create or replace function lt_lock_bill_no(p_bill_no text) returns integer
language plpgsql as $$
begin
    perform pg_advisory_xact_lock(hashtextextended('deposit_account_lst.bill_no:' || coalesce(p_bill_no, ''), 0));
    return 1;
end;
$$;
