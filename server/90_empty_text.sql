-- Every table with a text column turns '' into NULL before a row is stored,
-- whoever writes it (client, procedures, sibling modules): reads such as
-- "rele_send_addr IS NOT NULL" or a count of "bill_no = ''" depend on it.
-- This file runs after every file that creates tables, so a table added in
-- any earlier file gets the trigger too; tables created later (a session's
-- temporary tables) are not touched.
do $$
declare
    t record;
begin
    for t in
        select c.relname
          from pg_class c
          join pg_namespace n on n.oid = c.relnamespace
         where n.nspname = 'public' and c.relkind = 'r'
           and exists (select 1
                         from pg_attribute a
                         join pg_type ty on ty.oid = a.atttypid
                        where a.attrelid = c.oid and a.attnum > 0
                          and not a.attisdropped and ty.typcategory = 'S')
           and not exists (select 1 from pg_trigger g
                            where g.tgrelid = c.oid and g.tgname = c.relname || '_empty_text')
         order by c.relname
    loop
        execute format('create trigger %I before insert or update on %I '
                       'for each row execute function oracle.replace_empty_strings()',
                       t.relname || '_empty_text', t.relname);
    end loop;
end
$$;
