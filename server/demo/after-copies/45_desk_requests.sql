-- The desk's request list and arrival list for 张晓明 (card C0001): two
-- pending requests, one of them second in the queue of 红楼梦 at the stacks
-- (cancel it at the desk and 李华 moves up from third to second), and a copy
-- of 呐喊 lent on hold that waits for him at the pickup desk QT01.
begin;
insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days,
                          relegate_end_date, relegate_location, wkr_no, relegate_flag)
select r.cert_id, i.call_no, 'SK01', r.no, to_char(current_date - r.days_ago, 'YYYY-MM-DD') || '09:30:00', 30,
       to_char(current_date - r.days_ago + 30, 'YYYY-MM-DD'), r.pickup, 'D001', '0'
  from (values ('R0003', 'T000401', 1, 6, 'QT01'),
               ('R0001', 'T000401', 2, 4, 'QT01'),
               ('R0002', 'T000401', 3, 2, 'QT02'),
               ('R0001', 'T000901', 1, 1, 'QT01')) as r(cert_id, bar_code, no, days_ago, pickup)
  join item i on i.bar_code = r.bar_code;

-- The hold loan of the copy found for him, as the stacks leave it.
insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr, location_f)
select 'R0001', prop_no, to_char(current_date - 2, 'YYYY-MM-DD') || '15:00:00',
       to_char(current_date + 28, 'YYYY-MM-DD'), 0, 0, 'S001', location
  from item where bar_code = 'T000602';
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times,
                       resp_wkr, code1, marc_rec_no_f, rele_flag)
select prop_no, 'R0001', to_char(current_date - 2, 'YYYY-MM-DD') || '15:00:00', null, 0, 0, 0,
       'S001', location, marc_rec_no, '1'
  from item where bar_code = 'T000602';
update item set book_lend_flag = '1' where bar_code = 'T000602';

insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_location,
                               relegate_find_location, relegate_end_flag, resp_wkr, relegate_date)
select 'R0001', prop_no, call_no, to_char(current_date - 2, 'YYYY-MM-DD') || '15:00:00',
       to_char(current_date - 1, 'YYYY-MM-DD'), to_char(current_date + 5, 'YYYY-MM-DD'), 7, 'QT01',
       'SK01', '2', 'S001', to_char(current_date - 9, 'YYYY-MM-DD') || '10:00:00'
  from item where bar_code = 'T000602';
commit;
