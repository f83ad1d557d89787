-- The two records every completed operation leaves on the server: the
-- operation log and the worker's workload count. A record that cannot be
-- written fails the call, so the client's routine reports the failure to its
-- caller instead of success for a row that is not there. Inside a
-- transaction the client runs every statement under its own savepoint, so a
-- failing call is undone alone and never aborts the lending or return it
-- belongs to. Dates and times come from the same clock as the server date the
-- client reads (quorin_now()).

create or replace procedure xt_log_detl(
    p_log_type text, p_wkr_no text, p_computer text, p_location_name text,
    p_marc_rec_no text, p_prop_no text, p_cert_id text,
    p_data1 text, p_data2 text, p_data3 text)
language plpgsql as $$
declare
    v_now timestamp := quorin_now();
begin
    insert into log_detl (log_type, log_date, log_time, wkr_no, computer, location_name,
                          marc_rec_no, prop_no, cert_id, data1, data2, data3)
    values (nullif(p_log_type, ''), to_char(v_now, 'YYYY-MM-DD'), to_char(v_now, 'HH24:MI:SS'),
            nullif(p_wkr_no, ''), nullif(p_computer, ''), nullif(p_location_name, ''),
            nullif(p_marc_rec_no, ''), nullif(p_prop_no, ''), nullif(p_cert_id, ''),
            nullif(p_data1, ''), nullif(p_data2, ''), nullif(p_data3, ''));
end;
$$;

-- One row per job, worker and day, increased by every call: the workload
-- statistics sum kind, volume and amount over oper_date ("yyyy-mm-dd").
create or replace procedure xt_wkr_job_qty(
    p_job_type text, p_wkr_no text, p_kind numeric, p_volume numeric, p_amount numeric)
language plpgsql as $$
declare
    v_job text := nullif(trim(p_job_type), '');
    v_wkr text := nullif(trim(p_wkr_no), '');
    v_date text := to_char(quorin_now(), 'YYYY-MM-DD');
begin
    update wkr_job_qty
       set kind = coalesce(kind, 0) + coalesce(p_kind, 0),
           volume = coalesce(volume, 0) + coalesce(p_volume, 0),
           amount = coalesce(amount, 0) + coalesce(p_amount, 0)
     where job_type = v_job and wkr_no_f = v_wkr and oper_date = v_date;
    if not found then
        insert into wkr_job_qty (job_type, kind, volume, amount, wkr_no_f, oper_date)
        values (v_job, coalesce(p_kind, 0), coalesce(p_volume, 0), coalesce(p_amount, 0), v_wkr, v_date);
    end if;
end;
$$;
