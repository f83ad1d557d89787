-- Work for the return-to-stacks window (委托回库) and the arrival-notice
-- mail queue (委托划到管理, 邮件), once the copies exist. Dates follow the day
-- the demo is made. Copies of their own (T2200xx) and readers of their own
-- (R0030-R0035, cards C0030-C0035), so no other demo file's rows change.
--
-- 书刊验收 (check-in at the stacks, workstation of location group 01, with the
-- return dates from two days ago to today):
--   T220001 算法导论  returned by 孙悦 yesterday ('4')            -> black row
--   T220002 乡土中国  hold expired and cancelled today ('7')      -> black row
--   T220003 白鹿原    returned at the east desk two days ago ('8') -> black row
--   T220004 史记      nothing waiting                              -> blue row
--   scanning T220001 a second time lists it in blue.
-- 邮件 of 委托划到管理 with today as the range: notices for 何晴 (T220005,
-- notice stored as a date-time) and 马骏 (T220006); 高远 (T220007) has no
-- e-mail address and gets none. Sending again queues nothing new.
begin;

insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, mobile, email, volt_flag,
                    debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0030', '1', '1', '110101200301010030', '孙悦', 'D01', 'F', '2023级', '13900000030', null, 0, 0, 3, 1, '1', '2023-09-01'),
    ('R0031', '1', '1', '110101200302020031', '林涛', 'D02', 'M', '2023级', '13900000031', null, 0, 0, 2, 1, '1', '2023-09-01'),
    ('R0032', '2', '2', '110101199903030032', '宋佳', 'D03', 'F', '2022级', '13900000032', null, 0, 0, 8, 2, '1', '2022-09-01'),
    ('R0033', '1', '1', '110101200304040033', '何晴', 'D01', 'F', '2023级', '13900000033', 'heqing@reader.example', 0, 0, 1, 1, '1', '2023-09-01'),
    ('R0034', '2', '2', '110101199805050034', '马骏', 'D02', 'M', '2022级', '13900000034', 'majun@reader.example', 0, 0, 5, 2, '1', '2022-09-01'),
    ('R0035', '1', '1', '110101200306060035', '高远', 'D03', 'M', '2023级', '13900000035', ' ', 0, 0, 0, 0, '1', '2023-09-01');

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2023-09-01', to_char(current_date + 900, 'YYYY-MM-DD'),
       '2023-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id between 'R0030' and 'R0035';

-- The copies: new copies of existing titles, at their title's first copy's
-- home location, currently where the hold left them.
create temporary table demo_copy (bar_code text, source text, cur_loca text) on commit drop;
insert into demo_copy values
    ('T220001', 'T001801', 'QT01'), ('T220002', 'T001301', 'QT01'), ('T220003', 'T000901', 'QT02'),
    ('T220004', 'T002601', 'QT01'), ('T220005', 'T003001', 'QT01'), ('T220006', 'T001201', 'QT02'),
    ('T220007', 'T002801', 'QT01');
insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  attachment, price, in_date, year, vol_peri, carrier_code, rec_flag_upt_date, resp_wkr,
                  year_circ_times, total_circ_times)
select d.bar_code, i.marc_rec_no, i.call_no, d.bar_code, i.location, d.cur_loca, i.book_stat_code, '0',
       i.attachment, i.price, i.in_date, i.year, i.vol_peri, i.carrier_code, i.rec_flag_upt_date, i.resp_wkr, 0, 0
  from demo_copy d join item i on i.bar_code = d.source;
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, year, vol_peri,
                       book_stat_code, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, year, vol_peri,
       book_stat_code, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr
  from item where bar_code in (select bar_code from demo_copy);

-- Arrival records that wait for the check-in ('4', '7', '8'): the hold is
-- over, the loan gone; the copy is still at the pickup desk's location.
insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_lend_date, relegate_ret_date,
                               relegate_location, relegate_find_location, relegate_ret_location, relegate_end_flag,
                               resp_wkr, relegate_date)
select w.cert_id, i.prop_no, i.call_no,
       to_char(current_date - w.arrived, 'YYYY-MM-DD') || '09:30:00',
       to_char(current_date - w.arrived, 'YYYY-MM-DD') || '15:00:00',
       to_char(current_date - w.arrived + 7, 'YYYY-MM-DD'), 7,
       to_char(current_date - w.returned, 'YYYY-MM-DD'), to_char(current_date - w.returned, 'YYYY-MM-DD'),
       w.pickup, i.location, w.ret_loca, w.flag, 'S001',
       to_char(current_date - w.arrived - 3, 'YYYY-MM-DD') || '11:00:00'
  from (values ('T220001', 'R0030', 6, 1, 'QT01', 'QT01', '4'),
               ('T220002', 'R0031', 9, 0, 'QT01', 'QT01', '7'),
               ('T220003', 'R0032', 8, 2, 'QT02', 'QT02', '8'))
       as w(bar_code, cert_id, arrived, returned, pickup, ret_loca, flag)
  join item i on i.bar_code = w.bar_code;

-- Holds waiting at a pickup desk with today's notice date, for the mail queue:
-- the hold loan, its open history row, lend flag '3' and the open arrival.
create temporary table demo_notice (bar_code text, cert_id text, pickup text, noti text) on commit drop;
insert into demo_notice values
    ('T220005', 'R0033', 'QT01', to_char(current_date, 'YYYY-MM-DD') || '16:20:00'),
    ('T220006', 'R0034', 'QT02', to_char(current_date, 'YYYY-MM-DD')),
    ('T220007', 'R0035', 'QT01', to_char(current_date, 'YYYY-MM-DD'));
insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr,
                      attachment, rule_no_f, location_f)
select d.cert_id, i.prop_no, to_char(current_date, 'YYYY-MM-DD') || '09:30:00',
       to_char(current_date + 30, 'YYYY-MM-DD'), 0, 0, 'S001', null, '0000000001', i.location
  from demo_notice d join item i on i.bar_code = d.bar_code;
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times,
                       resp_wkr, code1, marc_rec_no_f, cls_id, rele_flag, rule_no_f)
select i.prop_no, d.cert_id, to_char(current_date, 'YYYY-MM-DD') || '09:30:00', null, 0, 0, 0,
       'S001', i.location, i.marc_rec_no, c.cls_id, '1', '0000000001'
  from demo_notice d join item i on i.bar_code = d.bar_code
  left join call_no_lst c on c.call_no = i.call_no;
update item set book_lend_flag = '3' where bar_code in (select bar_code from demo_notice);
insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_location,
                               relegate_find_location, relegate_end_flag, resp_wkr, relegate_date)
select d.cert_id, i.prop_no, i.call_no, to_char(current_date, 'YYYY-MM-DD') || '09:30:00', d.noti,
       to_char(current_date + 7, 'YYYY-MM-DD'), 7, d.pickup, i.location, '2', 'S001',
       to_char(current_date - 2, 'YYYY-MM-DD') || '11:00:00'
  from demo_notice d join item i on i.bar_code = d.bar_code;
commit;
