-- The reader search from a text file: the certificate numbers of the readers
-- a list of ids names, left in the session's own lt_tmp_table for the search
-- that follows in the same transaction.
--
-- The client hands over only the kind of id and the ids themselves (one
-- bound text array); the select is fixed here, so nothing a file holds can
-- change what runs.

create schema if not exists lt_common;

-- p_kind 1: the ids are card barcodes (reader_cert.redr_cert_id); any other
-- value: certificate numbers (reader.cert_id). The work table is emptied
-- first, so a call lists only its own readers, never an earlier call's.
create or replace procedure lt_common.getreaderdata(p_kind numeric, p_ids varchar[])
language plpgsql as $$
begin
    create temporary table if not exists lt_tmp_table (text varchar(30)) on commit delete rows;
    delete from lt_tmp_table;
    if p_ids is null or cardinality(p_ids) = 0 then
        return;
    end if;
    if p_kind = 1 then
        insert into lt_tmp_table (text)
        select distinct r.cert_id
          from reader r
          join reader_cert c on c.cert_id = r.cert_id
         where c.redr_cert_id = any (p_ids);
    else
        insert into lt_tmp_table (text)
        select distinct r.cert_id
          from reader r
          join reader_cert c on c.cert_id = r.cert_id
         where r.cert_id = any (p_ids);
    end if;
end;
$$;
