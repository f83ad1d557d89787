-- Work for the fulfilment window (委托划到), once the copies exist.
--
-- 书刊划到: three readers wait for the title of copy T000401 at its stacks
-- location, to collect it at the main desk QT01. 刘洋 (first, an open
-- violation) is passed over; scanning T000401 lends it on hold to 张晓明
-- and 王芳 moves up to first place. Scanning T000402 then serves 王芳.
--
-- 书刊接收: copy T000501 was found for 李华 yesterday and is on its way to
-- QT01; scanning it on the receipt page receives it there.
begin;

insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days,
                          relegate_end_date, relegate_location, wkr_no, relegate_flag, rele_send_addr)
select r.cert_id, i.call_no, i.location, r.no, to_char(current_date - r.days_ago, 'YYYY-MM-DD') || '09:00:00', 30,
       to_char(current_date - r.days_ago + 30, 'YYYY-MM-DD'), 'QT01', 'D001', '0', null
  from item i,
       (values ('R0006', 1, 5), ('R0001', 2, 4), ('R0003', 3, 2)) as r(cert_id, no, days_ago)
 where i.bar_code = 'T000401';

-- The request of 李华 that T000501 served, its loan on hold and the arrival
-- record in state '1' (found).
insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days,
                          relegate_end_date, relegate_location, wkr_no, relegate_flag, rele_send_addr)
select 'R0002', i.call_no, i.location, 0, to_char(current_date - 3, 'YYYY-MM-DD') || '11:00:00', 30,
       to_char(current_date + 27, 'YYYY-MM-DD'), 'QT01', 'D001', '1', null
  from item i where i.bar_code = 'T000501';

insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr,
                      attachment, rule_no_f, location_f)
select 'R0002', i.prop_no, to_char(current_date - 1, 'YYYY-MM-DD') || '10:00:00',
       to_char(current_date + 59, 'YYYY-MM-DD'), 0, 0, 'D001', null, '0000000002', i.location
  from item i where i.bar_code = 'T000501';

insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times,
                       resp_wkr, code1, marc_rec_no_f, cls_id, rele_flag, rule_no_f)
select i.prop_no, 'R0002', to_char(current_date - 1, 'YYYY-MM-DD') || '10:00:00', null, 0, 0, 0,
       'D001', i.location, i.marc_rec_no, c.cls_id, '1', '0000000002'
  from item i left join call_no_lst c on c.call_no = i.call_no
 where i.bar_code = 'T000501';

insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_lend_date, relegate_ret_date,
                               relegate_location, relegate_find_location, relegate_ret_location, relegate_end_flag,
                               resp_wkr, relegate_date, rele_key_no, rele_send_addr)
select 'R0002', i.prop_no, i.call_no, to_char(current_date - 1, 'YYYY-MM-DD') || '10:00:00',
       to_char(current_date - 1, 'YYYY-MM-DD'), to_char(current_date + 6, 'YYYY-MM-DD'), 7, null, null,
       'QT01', i.location, null, '1', 'D001', r.relegate_date, r.rele_key_no, null
  from item i join relegate_lst r on r.cert_id = 'R0002' and r.call_no = i.call_no and r.relegate_flag = '1'
 where i.bar_code = 'T000501';

update item set book_lend_flag = '3' where bar_code = 'T000501';

commit;
