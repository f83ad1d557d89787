-- The book window's transport, penalty and processing tabs for 国富论,
-- 昆虫记 and 撒哈拉的故事 (with the requests, arrivals and reservations of
-- 80_reader_tabs.sql on their 委托情况, 委托到馆, 预约情况 and 预约到馆): open
-- 书刊信息, find 国富论 (or 昆虫记) on 题名 and look through 物流情况, 遗失赔偿,
-- 使用违章, 超期违约, 处理情况, 调拨情况 and 即将到馆.
--
-- Everything uses the copies T25xxxx and the readers R0061-R0064, which no
-- other demo file relies on (their open violations would refuse lending).
begin;
-- Copies of 国富论 still being accepted (states 11 to 14 and 17 show on
-- 即将到馆; the one sent to cataloguing, 15, does not).
insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  attachment, price, in_date, year, vol_peri, carrier_code, rec_flag_upt_date, resp_wkr,
                  year_circ_times, total_circ_times)
select n.bar_code, i.marc_rec_no, i.call_no, n.bar_code, i.location, i.cur_loca, n.stat, '0', n.attachment, n.price,
       to_char(current_date - n.ago, 'YYYY-MM-DD'), n.year, n.vol, n.carrier, to_char(current_date - n.ago + 1, 'YYYY-MM-DD'),
       'C001', 0, 0
  from (values ('T250301', '11', '2025', '1', '58.00', null, 3, 'ZZ'),
               ('T250302', '12', '2025', null, '0.00', '赠书题词页', 5, null),
               ('T250303', '13', null, '2', '58.00', null, 7, null),
               ('T250304', '14', null, null, '62.50', '光盘1张', 2, null),
               ('T250305', '17', '2024', '下', '58.00', null, 1, null),
               ('T250306', '15', '2025', '1', '58.00', null, 4, null)) as n(bar_code, stat, year, vol, price,
                                                                        attachment, ago, carrier)
  join item i on i.bar_code = 'T002501';
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, year, vol_peri,
                       book_stat_code, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, year, vol_peri,
       book_stat_code, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr
  from item where bar_code like 'T2503%';

-- Transport between campuses: one batch of each type, received and
-- unreceived copies (the campus table is empty: codes show as codes).
insert into transport_batch (batch_no, source_campus, target_campus, batch_type, batch_flag) values
    ('WL2501', 'C01', 'C02', '1', '1'), ('WL2502', 'C02', 'C01', '2', '0'),
    ('WL2503', 'C01', 'C02', '3', '0'), ('WL2504', 'C02', 'C01', '4', '1');
insert into transport_detl (prop_no, batch_no, book_flag, send_date, send_oper, send_loca, rece_date, rece_oper,
                            rece_loca)
select i.prop_no, t.batch, t.flag, to_char(current_date - t.ago, 'YYYY-MM-DD') || '09:00:00', 'S001', 'SK01',
       case when t.flag = '1' then to_char(current_date - t.ago + 1, 'YYYY-MM-DD') || '14:00:00' end,
       case when t.flag = '1' then 'D002' end, case when t.flag = '1' then t.rece end
  from (values ('T250001', 'WL2501', '1', 200, 'QT02'), ('T250002', 'WL2501', '1', 200, 'QT02'),
               ('T250201', 'WL2502', '0', 1, null), ('T250004', 'WL2503', '0', 2, null),
               ('T250003', 'WL2503', '1', 30, 'QT02'), ('T250101', 'WL2504', '1', 40, 'SK01'),
               ('T250102', 'WL2504', '0', 3, null)) as t(bar_code, batch, flag, ago, rece)
  join item i on i.bar_code = t.bar_code;

-- Loss compensations of every kind; kind 4 (a replacement copy promised) red.
insert into lost_recoup_lst (prop_no, cert_id, recoup_date, src_price, tech_fee, serv_fee, real_recoup_amt, bill_no,
                             recoup_type, recoup_flag, resp_wkr, remark)
select i.prop_no, l.cert_id, to_char(current_date - l.ago, 'YYYY-MM-DD') || '10:30:00', l.price, 2, 1, l.paid, l.bill,
       l.kind, l.flag, 'D001', l.remark
  from (values ('T250002', 'R0061', 300, 60.00, 63.00, 'PC250001', '2', '1', '遗失赔款'),
               ('T250003', 'R0062', 200, 60.00, 0.00, null, '4', '0', '答应赔同版新书'),
               ('T250101', 'R0063', 100, 35.00, 3.00, 'PC250002', '1', '1', '已赔新书，收加工费'),
               ('T250102', 'R0064', 50, 35.00, -35.00, 'PC250003', '3', '1', '找回原书，退赔')) as l(bar_code, cert_id, ago,
                                                                                               price, paid, bill, kind,
                                                                                               flag, remark)
  join item i on i.bar_code = l.bar_code;

-- Violations in every state, on readers no desk demo relies on.
insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt, fine_date, bill_no,
                             froz_end_date, volt_deal_flag, resp_wkr, remark)
select v.cert_id, to_char(current_date - v.ago, 'YYYY-MM-DD') || '11:00:00', v.code, i.prop_no, 'JY01', v.fine,
       case when v.fine > 0 then to_char(current_date - v.ago, 'YYYY-MM-DD') end,
       case when v.fine > 0 then 'WZ25' || v.state end,
       case when v.state in ('1', '3', '6', '7') then to_char(current_date + 20, 'YYYY-MM-DD') end,
       v.state, 'D001', v.remark
  from (values ('R0061', 'T250001', 90, '01', 10, '0', '污损已赔'),
               ('R0062', 'T250001', 20, '01', 0, '1', '停借一个月'),
               ('R0063', 'T250002', 15, '01', 5, '2', '待交款'),
               ('R0064', 'T250003', 10, '01', 5, '3', null),
               ('R0062', 'T250101', 40, '02', 0, '4', '预约到书未取'),
               ('R0063', 'T250102', 35, '02', 0, '5', '委托到书未取'),
               ('R0064', 'T250103', 30, '02', 0, '6', null),
               ('R0061', 'T250201', 25, '02', 0, '7', null)) as v(cert_id, bar_code, ago, code, fine, state, remark)
  join item i on i.bar_code = v.bar_code;
update reader r set volt_flag = (select count(*) from reader_volt_lst v where v.cert_id = r.cert_id
                                    and v.volt_deal_flag <> '0')
 where cert_id in ('R0061', 'R0062', 'R0063', 'R0064');

-- Settled overdue fines with their returned loans: one in hours, one paid
-- back (negative, pink).
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times, resp_wkr,
                       ret_wkr, code1, code2, marc_rec_no_f, rule_no_f)
select i.prop_no, f.cert_id, to_char(current_date - f.ago - 40, 'YYYY-MM-DD') || '09:00:00',
       to_char(current_date - f.ago, 'YYYY-MM-DD') || '16:00:00', f.excd, 0, 0, 'D001', 'D001', 'JY01', 'JY01',
       i.marc_rec_no, f.rule
  from (values ('T250001', 'R0062', 120, 10, '0000000002'), ('T250002', 'R0063', 80, 5, '0000000004'),
               ('T250004', 'R0064', 60, 3, '0000000002'), ('T250101', 'R0063', 90, 2, '0000000004'))
       as f(bar_code, cert_id, ago, excd, rule)
  join item i on i.bar_code = f.bar_code;
insert into exceed_fine_lst (prop_no, cert_id, lend_date, ret_date, norm_ret_date, fine_amt, real_fine_amt,
                             renew_times, asback_times, bill_no, fine_date, debt_deal_flag, rule_no_f, resp_wkr,
                             remark, time_unit, location_f)
select i.prop_no, f.cert_id, to_char(current_date - f.ago - 40, 'YYYY-MM-DD') || '09:00:00',
       to_char(current_date - f.ago, 'YYYY-MM-DD') || '16:00:00', to_char(current_date - f.ago - f.excd, 'YYYY-MM-DD'),
       f.due, f.paid, 0, 0, f.bill, to_char(current_date - f.ago, 'YYYY-MM-DD') || '16:05:00', '1', f.rule, 'D001',
       f.remark, f.unit, 'JY01'
  from (values ('T250001', 'R0062', 120, 10, 5.00, 5.00, 'CQ250001', '0000000002', 'D', null),
               ('T250002', 'R0063', 80, 5, 2.50, 2.50, 'CQ250002', '0000000004', 'H', '工具书按小时计'),
               ('T250004', 'R0064', 60, 3, 1.50, -1.50, 'CQ250003', '0000000002', 'D', '误收退回'),
               ('T250101', 'R0063', 90, 2, 1.00, 1.00, 'CQ250004', '0000000004', 'H', null))
       as f(bar_code, cert_id, ago, excd, due, paid, bill, rule, unit, remark)
  join item i on i.bar_code = f.bar_code;

-- Processing in an open and a finished batch, transfers between locations.
insert into deal_batch_lst (deal_batch_no, deal_stat_flag) values ('CL2501', '0'), ('CL2502', '1');
insert into deal_log (prop_no, deal_type_code, deal_batch_no, log_date, source_state, fee, book_target, resp_wkr,
                      remark)
select i.prop_no, d.kind, d.batch, to_char(current_date - d.ago, 'YYYY-MM-DD'), '41', d.fee, d.target, 'S001', d.remark
  from (values ('T250001', '01', 'CL2502', 60, 3.5, '装订室', '书脊开裂'),
               ('T250001', '02', 'CL2501', 5, 0, null, '修补后回验'),
               ('T250002', '03', 'CL2502', 400, 0, '剔旧库', null),
               ('T250101', '04', 'CL2501', 3, 0, '东区分馆', null),
               ('T250102', '05', 'CL2502', 200, 0, '兄弟院校', '交换')) as d(bar_code, kind, batch, ago, fee, target,
                                                                           remark)
  join item i on i.bar_code = d.bar_code;
insert into goto_batch (batch_no, dst_loca, remark) values ('DB2501', 'JY01', '调往借书处'), ('DB2502', 'SK01', '调回书库');
insert into goto_detl (prop_no, batch_no, deal_date, src_loca, src_book_stat, dst_book_stat, wkr_no)
select i.prop_no, g.batch, to_char(current_date - g.ago, 'YYYY-MM-DD'), g.src, g.from_stat, g.to_stat, 'S001'
  from (values ('T250003', 'DB2501', 300, 'SK01', '42', '41'), ('T250003', 'DB2502', 100, 'JY01', '41', '41'),
               ('T250103', 'DB2501', 250, 'SK01', '41', '43')) as g(bar_code, batch, ago, src, from_stat, to_stat)
  join item i on i.bar_code = g.bar_code;
commit;
