-- Loans of the ten copies the demo loader marks lent, one of them overdue,
-- and a live reservation of a title whose copies are all out. Run by
-- server/demo/load once the copies exist (a loan refers to its copy).
--
-- Each loan is what the lending procedure leaves: the current loan, its open
-- history row and the copy's lend flag. Dates follow the day the demo is
-- made.
begin;
create temporary table demo_loan (bar_code text, cert_id text, lent_days_ago int, due_in_days int, rule_no text)
    on commit drop;
insert into demo_loan values
    ('T000301', 'R0001', 10, 20, '0000000001'),
    ('T000302', 'R0002', 15, 45, '0000000002'),
    ('T001501', 'R0003', 20, 70, '0000000003'),
    ('T001502', 'R0001', 3, 27, '0000000001'),
    ('T000102', 'R0003', 40, 50, '0000000003'),
    ('T000203', 'R0002', 5, 55, '0000000002'),
    ('T000902', 'R0003', 1, 89, '0000000003'),
    ('T001402', 'R0006', 30, 30, '0000000002'),
    ('T002002', 'R0007', 100, -10, '0000000003'),  -- overdue by ten days
    ('T002602', 'R0004', 12, 18, '0000000001');

insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr,
                      attachment, rule_no_f, location_f)
select d.cert_id, i.prop_no, to_char(current_date - d.lent_days_ago, 'YYYY-MM-DD') || '10:00:00',
       to_char(current_date + d.due_in_days, 'YYYY-MM-DD'), 0, 0, 'D001', null, d.rule_no, i.location
  from demo_loan d join item i on i.bar_code = d.bar_code;

insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times,
                       resp_wkr, code1, marc_rec_no_f, cls_id, rule_no_f)
select i.prop_no, d.cert_id, to_char(current_date - d.lent_days_ago, 'YYYY-MM-DD') || '10:00:00', null, 0, 0, 0,
       'D001', i.location, i.marc_rec_no, c.cls_id, d.rule_no
  from demo_loan d join item i on i.bar_code = d.bar_code
  left join call_no_lst c on c.call_no = i.call_no;

update item set book_lend_flag = '1' where bar_code in (select bar_code from demo_loan);

-- 李华 waits for a copy of 围城 (both copies are out) and will collect it at
-- the branch desk.
insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_notice_no,
                      preg_no, take_location, preg_send_addr, preg_flag)
select 'R0002', i.call_no, i.location, to_char(current_date - 2, 'YYYY-MM-DD') || '14:00:00', 7,
       to_char(current_date + 28, 'YYYY-MM-DD'), null, 1, 'QT02', null, '0'
  from item i where i.bar_code = 'T000301';
commit;
