-- What the reader window's lending and money tabs show for 秦观澜 (RW001):
-- load RW001 at the desk, open the reader window from the statistics menu
-- and go through the tabs 书刊借阅, 借阅历史 (press Insert or 备份历史 for
-- the backup history), 违章情况, 超期违约, 账目清单 and 遗失赔偿.
--
-- RW001 is no reader the desk's demo relies on: its open violations would
-- refuse it a loan. Its copies are none that other demo files lend. Dates
-- follow the day the demo is made, so the overdue colours stay true.
begin;

-- Current loans: two under the postgraduate rule (days), one of them ten days
-- overdue (red); one under the four-hour reference rule, due in three hours;
-- one lent from a hand-held terminal (pda_flag '1': light yellow).
create temporary table demo_rw_loan (bar_code text, lend_date text, due_date text, rule_no text, pda_flag text,
                                     renew_date text, renew_times int)
    on commit drop;
insert into demo_rw_loan values
    ('T002701', to_char(current_date - 20, 'YYYY-MM-DD') || '09:40:00', to_char(current_date + 40, 'YYYY-MM-DD'),
     '0000000002', '0', null, 0),
    ('T002801', to_char(current_date - 70, 'YYYY-MM-DD') || '15:05:00', to_char(current_date - 10, 'YYYY-MM-DD'),
     '0000000002', '0', to_char(current_date - 40, 'YYYY-MM-DD') || '11:00:00', 1),
    ('T002901', to_char(localtimestamp - interval '1 hour', 'YYYY-MM-DDHH24:MI:SS'),
     to_char(localtimestamp + interval '3 hours', 'YYYY-MM-DDHH24:MI:SS'), '0000000004', '0', null, 0),
    ('T003001', to_char(current_date - 3, 'YYYY-MM-DD') || '18:20:00', to_char(current_date + 57, 'YYYY-MM-DD'),
     '0000000002', '1', null, 0);

insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_date, renew_times, asback_times, resp_wkr,
                      attachment, rule_no_f, location_f, pda_flag)
select 'RW001', i.prop_no, d.lend_date, d.due_date, d.renew_date, d.renew_times, 0, 'D001',
       case when d.bar_code = 'T002701' then '光盘1张' end, d.rule_no, i.location, d.pda_flag
  from demo_rw_loan d join item i on i.bar_code = d.bar_code;

-- The open history rows the lending procedure leaves (no return date: never
-- listed as returned loans).
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times, resp_wkr,
                       code1, marc_rec_no_f, cls_id, rule_no_f, pda_flag)
select i.prop_no, 'RW001', d.lend_date, null, 0, d.renew_times, 0, 'D001', i.location, i.marc_rec_no, '1',
       d.rule_no, d.pda_flag
  from demo_rw_loan d join item i on i.bar_code = d.bar_code;

update item set book_lend_flag = '1' where bar_code in (select bar_code from demo_rw_loan);

-- Returned loans: three inside the default range of five years (one returned
-- late, one from a hand-held terminal), one lent six years ago (shown when
-- the range is widened), and two older ones kept in the backup table.
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_date, renew_times, asback_date,
                       asback_times, resp_wkr, ret_wkr, code1, code2, marc_rec_no_f, cls_id, attachment, preg_flag,
                       rele_flag, copy_flag, rule_no_f, pda_flag)
select i.prop_no, 'RW001', to_char(current_date - h.lent, 'YYYY-MM-DD') || h.lent_at,
       to_char(current_date - h.back, 'YYYY-MM-DD') || h.back_at, h.excd, h.renew_date, h.renew_times, h.asback,
       h.asback_times, 'D001', 'D002', i.location, h.ret_loca, i.marc_rec_no, '1', null, h.preg, '0', '0',
       h.rule_no, h.pda
  from (values ('T001101', 120, '09:00:00', 80, '16:30:00', 0, null, 0, null, 0, 'SK01', '0', '0000000002', '0'),
               ('T001201', 200, '10:15:00', 130, '11:45:00', 10,
                to_char(current_date - 170, 'YYYY-MM-DD') || '14:00:00', 1,
                to_char(current_date - 135, 'YYYY-MM-DD') || '09:00:00', 1, 'QT02', '1', '0000000002', '0'),
               ('T001301', 30, '17:50:00', 12, '08:05:00', 0, null, 0, null, 0, 'SK01', '0', '0000000002', '1'),
               ('T001601', 2200, '13:00:00', 2180, '13:30:00', 0, null, 0, null, 0, 'SK01', '0', '0000000001', '0'))
       as h(bar_code, lent, lent_at, back, back_at, excd, renew_date, renew_times, asback, asback_times, ret_loca,
            preg, rule_no, pda)
  join item i on i.bar_code = h.bar_code;

insert into lend_hist_bak (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times, resp_wkr,
                           ret_wkr, code1, code2, marc_rec_no_f, cls_id, rule_no_f, pda_flag)
select i.prop_no, 'RW001', h.lent, h.back, h.excd, 0, 0, 'ROOT', 'ROOT', i.location, i.location, i.marc_rec_no, '1',
       '0000000001', '0'
  from (values ('T001701', '2012-03-0510:00:00', '2012-04-0214:20:00', 0),
               ('T001801', '2011-10-1109:30:00', '2011-12-0116:00:00', 21))
       as h(bar_code, lent, back, excd)
  join item i on i.bar_code = h.bar_code;

-- Violations in several states: settled (navy), a suspension still running,
-- a paid fine of 12.5 yuan, and one about the reader's card, naming no copy.
insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt, fine_date,
                             bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark)
select 'RW001', v.punish, v.code, coalesce(i.prop_no, ''), v.loca, v.amt, v.fine_date, v.bill, v.froz, v.flag, 'D001', v.remark
  from (values
        (to_char(current_date - 300, 'YYYY-MM-DD') || '10:20:00', '01', 'T001101', 'SK01', 10.0,
         to_char(current_date - 300, 'YYYY-MM-DD') || '10:25:00', 'WZ2025001', null, '0', '污损图书，已赔付'),
        (to_char(current_date - 6, 'YYYY-MM-DD') || '15:00:00', '02', 'T001201', 'SK01', null, null, null,
         to_char(current_date + 24, 'YYYY-MM-DD'), '1', '超期未还，停借一个月'),
        (to_char(current_date - 60, 'YYYY-MM-DD') || '09:10:00', '01', 'T001301', 'QT02', 12.5,
         to_char(current_date - 59, 'YYYY-MM-DD'), 'WZ2025002', null, '2', '书页折损'),
        (to_char(current_date - 2, 'YYYY-MM-DD') || '11:30:00', '09', '', 'QT01', null, null, null,
         to_char(current_date + 5, 'YYYY-MM-DD'), '3', '借用他人证件'))
       as v(punish, code, bar_code, loca, amt, fine_date, bill, froz, flag, remark)
  left join item i on i.bar_code = v.bar_code;

-- Overdue fines of the late returns: one settled, one still open, one of an
-- hour-rule loan, one paid back (negative amount: pink).
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times, resp_wkr,
                       ret_wkr, code1, code2, marc_rec_no_f, cls_id, rule_no_f, pda_flag)
select i.prop_no, 'RW001', to_char(current_date - 400, 'YYYY-MM-DD') || '09:00:00',
       to_char(current_date - 390, 'YYYY-MM-DD') || '15:00:00', 6, 0, 0, 'D001', 'D001', i.location, i.location,
       i.marc_rec_no, '1', '0000000004', '0'
  from item i where i.bar_code = 'T001901';

insert into exceed_fine_lst (prop_no, cert_id, lend_date, ret_date, norm_ret_date, fine_amt, real_fine_amt,
                             renew_date, asback_date, renew_times, asback_times, bill_no, fine_date, debt_deal_flag,
                             rule_no_f, resp_wkr, remark, time_unit, location_f)
select h.prop_no_f, 'RW001', h.lend_date, h.ret_date, f.due, f.fine, f.paid, h.renew_date, h.asback_date,
       h.renew_times, h.asback_times, f.bill, f.fine_date, f.flag, h.rule_no_f, 'D001', f.remark, f.unit, h.code2
  from (values ('T001201', to_char(current_date - 140, 'YYYY-MM-DD'), 2.00, 2.00, 'CQ2025001',
                to_char(current_date - 130, 'YYYY-MM-DD') || '11:50:00', '1', '已交清', 'D'),
               ('T001201', to_char(current_date - 140, 'YYYY-MM-DD'), 1.00, -3.00, 'CQ2025002',
                to_char(current_date - 100, 'YYYY-MM-DD') || '10:00:00', '1', '多收退还', 'D'),
               ('T001901', to_char(current_date - 400, 'YYYY-MM-DD') || '13:00:00', 3.00, 0, null, null, '1',
                '工具书超时6小时，已处理', 'H'),
               ('T001301', to_char(current_date - 14, 'YYYY-MM-DD'), 0.20, 0, null, null, '0', '待交', 'D'))
       as f(bar_code, due, fine, paid, bill, fine_date, flag, remark, unit)
  join item i on i.bar_code = f.bar_code
  join lend_hist h on h.prop_no_f = i.prop_no and h.cert_id_f = 'RW001' and h.ret_date is not null;

-- The money ledger: deposit and card fee received, the fine paid and paid
-- back, processing fees, a waived fine and a prepayment, by several kinds.
insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, payment_type,
                                 bill_no, resp_wkr, remark) values
    ('RW001', '0', '2024-09-0109:05:00', 1, 100, '0', 'YJ2024001', '1001', '办证押金'),
    ('RW001', '1', '2024-09-0109:06:00', 1, 15, '1', 'SX2024001', '1001', '办证手续费'),
    ('RW001', '5', to_char(current_date - 130, 'YYYY-MM-DD') || '11:50:00', 1, 2, '0', 'CQ2025001', 'D001',
     '超期违约金'),
    ('RW001', '5', to_char(current_date - 100, 'YYYY-MM-DD') || '10:00:00', 0, -3, '0', 'CQ2025002', 'D001',
     '多收退还'),
    ('RW001', '6', to_char(current_date - 390, 'YYYY-MM-DD') || '15:05:00', 0, 3, '2', '', 'D001', '超期免交'),
    ('RW001', 'A', to_char(current_date - 50, 'YYYY-MM-DD') || '16:10:00', 1, 5, '5', 'JG2025001', 'D001',
     '赔书加工费'),
    ('RW001', '9', to_char(current_date - 45, 'YYYY-MM-DD'), 1, 50, '4', 'YF2025001', 'D001', '预付款充值');

-- Compensations for lost copies, one of each type; the replacement copy
-- still awaited (type '4') shows red.
insert into lost_recoup_lst (prop_no, cert_id, recoup_date, src_price, tech_fee, serv_fee, real_recoup_amt, bill_no,
                             recoup_type, recoup_flag, resp_wkr, remark)
select i.prop_no, 'RW001', l.recoup_date, l.price, l.tech, l.serv, l.amt, l.bill, l.type, l.flag, 'D001', l.remark
  from (values ('T002101', '2025-05-1210:00:00', 35.00, 5, 2, 0, 'PS2025001', '1', '1', '读者自购同版本赔书'),
               ('T002201', '2025-06-0314:30:00', 42.00, 5, 2, 133, 'PK2025001', '2', '1', '按原价三倍赔款'),
               ('T002301', to_char(current_date - 20, 'YYYY-MM-DD'), 28.00, 0, 0, -84, 'TP2025001', '3', '1',
                '找回原书，退还赔款'),
               ('T002401', to_char(current_date - 1, 'YYYY-MM-DD') || '09:45:00', 39.80, 5, 2, 0, '', '4', '0',
                '读者承诺一周内交书'))
       as l(bar_code, recoup_date, price, tech, serv, amt, bill, type, flag, remark)
  join item i on i.bar_code = l.bar_code;
commit;
