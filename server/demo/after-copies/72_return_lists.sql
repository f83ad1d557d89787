-- The lists of the return-to-stacks window (委托回库: 回库清单, 验收清单 and
-- the prints 已验/未验 of 书刊验收), once the copies exist. Copies of their own
-- (T2600xx) and readers of their own (R0070-R0072, cards C0070-C0072); the
-- waiting copies of 70_return_stacks.sql show in the same lists.
--   T260001 copy of T001801: returned three days ago, already
--           checked in at the stacks ('5')        -> 验收清单 (已验收), 已验
--   T260002 copy of T001301: hold expired and cancelled three days ago
--           ('7')                                  -> 回库清单, 未验
--   T260003 copy of T002601: returned at the east desk (QT02) three days
--           ago ('8')                              -> 回库清单 with its 委托还书地
begin;

insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, mobile, email, volt_flag,
                    debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0070', '1', '1', '110101200307070070', '韩雪', 'D01', 'F', '2023级', '13900000070', null, 0, 0, 1, 1, '1', '2023-09-01'),
    ('R0071', '1', '1', '110101200308080071', '唐宁', 'D02', 'M', '2023级', '13900000071', null, 0, 0, 1, 1, '1', '2023-09-01'),
    ('R0072', '2', '2', '110101199909090072', '冯毅', 'D03', 'M', '2022级', '13900000072', null, 0, 0, 1, 1, '1', '2022-09-01');

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2023-09-01', to_char(current_date + 900, 'YYYY-MM-DD'),
       '2023-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id between 'R0070' and 'R0072';

create temporary table demo_list_copy (bar_code text, source text, cur_loca text) on commit drop;
insert into demo_list_copy values
    ('T260001', 'T001801', null), ('T260002', 'T001301', 'QT01'), ('T260003', 'T002601', 'QT02');
insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  attachment, price, in_date, year, vol_peri, carrier_code, rec_flag_upt_date, resp_wkr,
                  year_circ_times, total_circ_times)
select d.bar_code, i.marc_rec_no, i.call_no, d.bar_code, i.location, coalesce(d.cur_loca, i.location),
       i.book_stat_code, '0', i.attachment, i.price, i.in_date, i.year, i.vol_peri, i.carrier_code,
       i.rec_flag_upt_date, i.resp_wkr, 0, 0
  from demo_list_copy d join item i on i.bar_code = d.source;
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, year, vol_peri,
                       book_stat_code, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, year, vol_peri,
       book_stat_code, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr
  from item where bar_code in (select bar_code from demo_list_copy);

insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_lend_date, relegate_ret_date,
                               relegate_location, relegate_find_location, relegate_ret_location, relegate_end_flag,
                               resp_wkr, relegate_date)
select w.cert_id, i.prop_no, i.call_no,
       to_char(current_date - 8, 'YYYY-MM-DD') || '09:30:00',
       to_char(current_date - 8, 'YYYY-MM-DD') || '15:00:00',
       to_char(current_date - 1, 'YYYY-MM-DD'), 7,
       to_char(current_date - 3, 'YYYY-MM-DD'), to_char(current_date - 3, 'YYYY-MM-DD'),
       w.pickup, i.location, w.ret_loca, w.flag, 'S001',
       to_char(current_date - 11, 'YYYY-MM-DD') || '11:00:00'
  from (values ('T260001', 'R0070', 'QT01', 'QT01', '5'),
               ('T260002', 'R0071', 'QT01', 'QT01', '7'),
               ('T260003', 'R0072', 'QT02', 'QT02', '8'))
       as w(bar_code, cert_id, pickup, ret_loca, flag)
  join item i on i.bar_code = w.bar_code;
commit;
