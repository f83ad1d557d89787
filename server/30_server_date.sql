-- The server's clock. Every procedure that stamps a date or a time takes it
-- from quorin_now(), so one clock serves the client's server-date calls, the
-- lock-out times and every date the procedures write.
--
-- A session may fix the clock for itself (the tests do):
--     set quorin.now = '2026-12-01 10:00:00';
-- and release it with  reset quorin.now  (or an empty value). Nothing in the
-- program sets it.
create or replace function quorin_now() returns timestamp(0)
language sql stable as $$
    select coalesce(nullif(current_setting('quorin.now', true), '')::timestamp(0),
                    date_trunc('second', statement_timestamp())::timestamp(0))
$$;

-- The server's current date and time as the client reads it:
-- "yyyy-mm-ddhh:mm:ss", 18 characters, no separator between date and time.
-- The client calls it as  Begin SYS_GetServerDate(:SVRDATE); end;  which
-- runs as  CALL sys_getserverdate(NULL)  and reads the result row.
create or replace procedure sys_getserverdate(inout svrdate varchar)
language plpgsql as $$
begin
    svrdate := to_char(quorin_now(), 'YYYY-MM-DDHH24:MI:SS');
end
$$;
