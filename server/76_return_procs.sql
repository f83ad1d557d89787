-- The procedure of the check-in at the stacks: a hold copy that has come back
-- (returned, expired or returned at another location) is shelved again at its
-- home location.
--
-- Like the hold flow's procedures it runs inside the caller's transaction and
-- never commits or rolls back itself; a refusal raises and the caller rolls
-- back. Text arguments arrive quoted; an empty one counts as missing.

-- Restores the current location of a copy (item and its accession record) to
-- its home location. The home location is the one the stacks pass; when they
-- pass none, the copy's own home location is taken. A copy that does not
-- exist is refused, so a check-in never reports a shelving that did not
-- happen.
create or replace procedure lt_recover_curloca(p_prop_no text, p_location text)
language plpgsql as $$
declare
    v_prop text := lt_arg(p_prop_no);
    v_loca text;
begin
    select coalesce(lt_arg(p_location), location) into v_loca
      from item where prop_no = v_prop for update;
    if not found then
        raise exception 'copy % does not exist', coalesce(v_prop, '(none)');
    end if;
    update item set cur_loca = v_loca where prop_no = v_prop;
    update indi_acct set cur_loca = v_loca where prop_no = v_prop;
end;
$$;
