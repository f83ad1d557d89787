-- Copies lent on hold and waiting at a pickup desk for their reader, for the
-- arrival management window (委托划到管理): three whose keep period has ended
-- (shown in red, for the single and the bulk cancel) and two still within
-- it. A reader also reserves 骆驼祥子, so cancelling its expired hold offers
-- the copy to that reservation. Run by server/demo/load once the copies
-- exist; dates follow the day the demo is made.
--
-- Each hold is what the fulfilment leaves: the hold loan (current loan and
-- open history row marked as a hold), the copy's lend flag '3' (lent on
-- hold) and the open arrival record ('2' received at the pickup desk, '1'
-- found and still on its way).
begin;
create temporary table demo_arrival (bar_code text, cert_id text, pickup text, arrived_days_ago int,
                                     keep_days int, end_flag text)
    on commit drop;
insert into demo_arrival values
    ('T000401', 'R0001', 'QT01', 10, 7, '2'),  -- 红楼梦, ended three days ago
    ('T000601', 'R0002', 'QT02', 9, 5, '2'),   -- 呐喊, ended four days ago
    ('T000801', 'R0007', 'QT01', 8, 7, '2'),   -- 骆驼祥子, ended yesterday; 李华 reserves the title
    ('T000701', 'R0003', 'QT01', 2, 7, '2'),   -- 边城, five days left
    ('T001101', 'R0001', 'QT02', 0, 7, '1');   -- 万历十五年, found today

insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr,
                      attachment, rule_no_f, location_f)
select d.cert_id, i.prop_no, to_char(current_date - d.arrived_days_ago, 'YYYY-MM-DD') || '09:30:00',
       to_char(current_date - d.arrived_days_ago + 30, 'YYYY-MM-DD'), 0, 0, 'S001', null, '0000000001', i.location
  from demo_arrival d join item i on i.bar_code = d.bar_code;

insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times,
                       resp_wkr, code1, marc_rec_no_f, cls_id, rele_flag, rule_no_f)
select i.prop_no, d.cert_id, to_char(current_date - d.arrived_days_ago, 'YYYY-MM-DD') || '09:30:00', null, 0, 0, 0,
       'S001', i.location, i.marc_rec_no, c.cls_id, '1', '0000000001'
  from demo_arrival d join item i on i.bar_code = d.bar_code
  left join call_no_lst c on c.call_no = i.call_no;

update item set book_lend_flag = '3' where bar_code in (select bar_code from demo_arrival);

insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_location,
                               relegate_find_location, relegate_end_flag, resp_wkr, relegate_date)
select d.cert_id, i.prop_no, i.call_no,
       to_char(current_date - d.arrived_days_ago, 'YYYY-MM-DD') || '09:30:00',
       case when d.end_flag = '2' then to_char(current_date - d.arrived_days_ago, 'YYYY-MM-DD') || '15:00:00' end,
       to_char(current_date - d.arrived_days_ago + d.keep_days, 'YYYY-MM-DD'), d.keep_days, d.pickup,
       i.location, d.end_flag, 'S001',
       to_char(current_date - d.arrived_days_ago - 3, 'YYYY-MM-DD') || '11:00:00'
  from demo_arrival d join item i on i.bar_code = d.bar_code;

-- 李华 reserves 骆驼祥子 and collects it at the branch desk.
insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_notice_no,
                      preg_no, take_location, preg_send_addr, preg_flag)
select 'R0002', i.call_no, i.location, to_char(current_date - 1, 'YYYY-MM-DD') || '16:00:00', 7,
       to_char(current_date + 20, 'YYYY-MM-DD'), null, 1, 'QT02', null, '0'
  from item i where i.bar_code = 'T000801';

-- The uncollected-hold penalty on for the demo: the second expired hold a
-- reader leaves suspends lending for seven days.
update sys_comm_para set sys_para_value = '2;0;7' where sys_para_code = '34';
commit;
