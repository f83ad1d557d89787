-- Overdue fines to settle and waive at the desk's fine window. The desk opens
-- it when a reader who owes 0.1 yuan or more is entered and the desk's option
-- "借书时可以处理超期罚款" is ticked (user setting FineLend; see README).
--
--   C0040 陈默  four fines, of 总馆取书处 (QT01), 总馆借书处 (JY01), 闭架书库
--               (SK01, in hours: 工具书短期借阅) and 东区取书处 (QT02). A desk
--               collects the fines of the locations its own fine list names
--               (QT01's: QT01,JY01): at QT01 the QT01 and JY01 fines are
--               preselected (可交款 4.70 of 总欠款 7.70), the SK01 and QT02
--               ones are red and a click on them is refused. Settle, or pay
--               part by prepayment (预付款 30.00).
--   C0041 林晓  two fines; the stored debt (10.00) differs from their total
--               (4.60): the window shows and uses the total. One fine was
--               stored too high: double-click the grid's corner to recompute
--               it by its rule (2.50 becomes 2.00).
--   C0042 何川  a debt of 3.00 but no unsettled fine: entering the reader
--               sets the debt to 0 and no window opens.
--   C0043 宋雨  two small fines, of 总馆取书处 and 总馆借书处, which QT01 collects:
--               to waive (免交) or settle at QT01.
-- The fines' copies are new copies of demo titles (barcodes T23xxxx), back on
-- the shelf; each fine has its closed loan-history row.
begin;
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, code08, mobile, volt_flag,
                    debt_flag, obligate, credit_num, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0040', '1', '1', '110101200502020040', '陈默', 'D01', 'M', '2025级', 'S2025040', '13900000040', 0, 7.70, 30,
     120, 6, 6, '1', '2025-09-01'),
    ('R0041', '1', '1', '110101200502020041', '林晓', 'D02', 'F', '2025级', 'S2025041', '13900000041', 0, 10, 0, 0,
     4, 4, '1', '2025-09-01'),
    ('R0042', '1', '1', '110101200502020042', '何川', 'D03', 'M', '2025级', 'S2025042', '13900000042', 0, 3, 0, 0,
     2, 2, '1', '2025-09-01'),
    ('R0043', '2', '2', '110101199905050043', '宋雨', 'D01', 'F', '2023级', 'S2023043', '13900000043', 0, 2, 0, 0,
     9, 3, '1', '2023-09-01');
insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2025-09-01', to_char(current_date + 900, 'YYYY-MM-DD'),
       '2025-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id in ('R0040', 'R0041', 'R0042', 'R0043');

-- New copies: a copy of the title of an existing copy, at a location.
insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  price, in_date, resp_wkr, year_circ_times, total_circ_times)
select c.bar_code, i.marc_rec_no, i.call_no, c.bar_code, c.location, c.location, '41', '0', i.price,
       to_char(current_date - 200, 'YYYY-MM-DD'), 'ROOT', 1, 1
  from (values ('T230101', 'T000101', 'QT01'), ('T230102', 'T000201', 'JY01'), ('T230103', 'T000401', 'SK01'),
               ('T230104', 'T000501', 'QT02'), ('T230105', 'T000601', 'SK01'), ('T230106', 'T000701', 'SK01'),
               ('T230107', 'T000801', 'QT01'), ('T230108', 'T001001', 'JY01')) as c(bar_code, model, location)
  join item i on i.bar_code = c.model;
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, book_stat_code, price,
                       in_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, book_stat_code, price, in_date, resp_wkr
  from item where bar_code like 'T23%' and not exists (select 1 from indi_acct a where a.prop_no = item.prop_no);

-- The returned loans: lent, due and returned (days before today), the rule,
-- the overdue count and the fine with its calculation.
create temporary table demo_fine (cert_id text, bar_code text, lent int, due int, back int, rule_no text,
                                  unit text, excd int, fine numeric, remark text) on commit drop;
insert into demo_fine values
    ('R0040', 'T230101', 60, 30, 15, '0000000001', 'D', 15, 1.50, '15首期天 * 0.10'),
    ('R0040', 'T230102', 70, 40, 9, '0000000001', 'D', 31, 3.20, '30首期天 * 0.10+1附加天 * 0.20'),
    ('R0040', 'T230103', 3, 3, 3, '0000000004', 'H', 2, 1.00, '2首期小时 * 0.50'),
    ('R0040', 'T230104', 50, 20, 10, '0000000001', 'D', 10, 2.00, '10首期天 * 0.20'),
    ('R0041', 'T230105', 80, 50, 29, '0000000001', 'D', 21, 2.10, '21首期天 * 0.10'),
    ('R0041', 'T230106', 90, 60, 40, '0000000001', 'D', 20, 2.50, '25首期天 * 0.10'),
    ('R0043', 'T230107', 45, 15, 7, '0000000001', 'D', 8, 0.80, '8首期天 * 0.10'),
    ('R0043', 'T230108', 50, 20, 8, '0000000001', 'D', 12, 1.20, '12首期天 * 0.10');

-- Day loans are stamped at 10:00 and due by date; the hour loan was lent at
-- 09:00 three days ago, due at 13:00 and back at 15:00.
create temporary table demo_fine_loan on commit drop as
select f.*, i.prop_no, i.marc_rec_no, i.location,
       case when f.unit = 'H' then to_char(current_date - f.lent, 'YYYY-MM-DD') || '09:00:00'
            else to_char(current_date - f.lent, 'YYYY-MM-DD') || '10:00:00' end as lend_date,
       case when f.unit = 'H' then to_char(current_date - f.due, 'YYYY-MM-DD') || '13:00:00'
            else to_char(current_date - f.due, 'YYYY-MM-DD') end as due_date,
       case when f.unit = 'H' then to_char(current_date - f.back, 'YYYY-MM-DD') || '15:00:00'
            else to_char(current_date - f.back, 'YYYY-MM-DD') || '16:30:00' end as ret_date
  from demo_fine f join item i on i.bar_code = f.bar_code;

insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times, resp_wkr,
                       ret_wkr, code1, code2, marc_rec_no_f, cls_id, rule_no_f)
select prop_no, cert_id, lend_date, ret_date, excd, 0, 0, 'D001', 'D001', location, location, marc_rec_no, '1',
       rule_no
  from demo_fine_loan;
insert into exceed_fine_lst (prop_no, cert_id, lend_date, ret_date, norm_ret_date, fine_amt, renew_times,
                             asback_times, debt_deal_flag, rule_no_f, resp_wkr, remark, time_unit, location_f)
select prop_no, cert_id, lend_date, ret_date, due_date, fine, 0, 0, '0', rule_no, 'D001', remark, unit, location
  from demo_fine_loan;
update item set total_circ_times = total_circ_times + 1 where bar_code like 'T23%';
commit;
