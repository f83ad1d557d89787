-- One detail row of a history report. The preview saves a report in one
-- transaction: the header row into stat_result, then one call per table row
-- (line 1 the caption row, then the lines in the order the page showed
-- them). No commit here: a failing row raises and the client rolls the
-- whole report back, header included.
create or replace procedure insert_stat_result_detl(p_result_no text, p_line_no numeric, p_row_text text)
language plpgsql as $$
begin
    insert into stat_result_detl (result_no, line_no, row_text)
    values (p_result_no, p_line_no, p_row_text);
end;
$$;
