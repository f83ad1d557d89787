-- The desk's lending and return pages (F2 "借书", F3 "还书" in the desk).
--
-- Lending page, enter the card, then scan the copy:
--   C0020 周静   T210101  her hold of 活着, waiting at QT01: collected, it
--                         becomes an ordinary loan (due date from today)
--                T210103  平凡的世界 (with a CD) nobody holds: lent directly
--   C0021 吴昊   T210101  周静's hold: refused
--   C0022 郑琪   T210104  her hold of 活着 whose keep period has ended:
--                         refused
-- Copies are new copies of demo titles (barcodes T21xxxx), so nothing here
-- touches the rows other demo files rely on.
begin;
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, mobile, volt_flag,
                    debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0020', '1', '1', '110101200401010020', '周静', 'D01', 'F', '2024级', '13900000020', 0, 0, 3, 1, '1', '2024-09-01'),
    ('R0021', '1', '1', '110101200401010021', '吴昊', 'D02', 'M', '2024级', '13900000021', 0, 0, 0, 0, '1', '2024-09-01'),
    ('R0022', '1', '1', '110101200401010022', '郑琪', 'D03', 'F', '2024级', '13900000022', 0, 0, 1, 1, '1', '2024-09-01');
insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2024-09-01', to_char(current_date + 900, 'YYYY-MM-DD'),
       '2024-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id in ('R0020', 'R0021', 'R0022');

-- New copies: a copy of the title of an existing copy, at a location.
insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  attachment, price, in_date, resp_wkr, year_circ_times, total_circ_times)
select c.bar_code, i.marc_rec_no, i.call_no, c.bar_code, c.location, c.location, '41', '0', c.attachment, i.price,
       to_char(current_date - 30, 'YYYY-MM-DD'), 'ROOT', 0, 0
  from (values ('T210101', 'T000101', 'SK01', null),
               ('T210103', 'T000201', 'SK01', '光盘1张'),
               ('T210104', 'T000101', 'SK01', null)) as c(bar_code, model, location, attachment)
  join item i on i.bar_code = c.model;
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, book_stat_code, price,
                       attachment, in_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, book_stat_code, price, attachment, in_date, resp_wkr
  from item where bar_code like 'T21%' and not exists (select 1 from indi_acct a where a.prop_no = item.prop_no);

-- Holds lent by the stacks and received at QT01 (the hold loan, its open
-- history row, the copy lent on hold, the arrival record).
insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr, rule_no_f,
                      location_f)
select h.cert_id, h.bar_code, to_char(current_date - h.days_ago, 'YYYY-MM-DD') || '15:00:00',
       to_char(current_date - h.days_ago + 30, 'YYYY-MM-DD'), 0, 0, 'S001', '0000000001', 'SK01'
  from (values ('R0020', 'T210101', 2), ('R0022', 'T210104', 9)) as h(cert_id, bar_code, days_ago);
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times, resp_wkr, code1,
                       marc_rec_no_f, rele_flag, rule_no_f)
select l.prop_no, l.cert_id, l.lend_date, null, 0, 0, 0, 'S001', 'SK01', i.marc_rec_no, '1', l.rule_no_f
  from lend_lst l join item i on i.prop_no = l.prop_no
 where l.prop_no in ('T210101', 'T210104');
update item set book_lend_flag = '3' where bar_code in ('T210101', 'T210104');
insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_location,
                               relegate_find_location, relegate_end_flag, resp_wkr, relegate_date)
select l.cert_id, l.prop_no, i.call_no, l.lend_date, substr(l.lend_date, 1, 10),
       to_char(substr(l.lend_date, 1, 10)::date + 7, 'YYYY-MM-DD'), 7, 'QT01', 'SK01', '2', 'S001',
       to_char(current_date - 12, 'YYYY-MM-DD') || '10:00:00'
  from lend_lst l join item i on i.prop_no = l.prop_no
 where l.prop_no in ('T210101', 'T210104');
commit;

-- Return page (no reader is entered; scan the copy):
--   T210201  马骏's loan of 边城, fifteen days overdue: a fine of 1.50. The copy
--            belongs to the lending desk, which is never closed: at the stacks a
--            due day on a Sunday (closed) would move to the Monday, and the loan
--            would be a day less overdue on some days of the week
--   T210202  孙悦's loan of 骆驼祥子 with a CD: the desk asks whether it came back
--   T210203  曹宇's loan of 乡土中国; 罗敏 has reserved the title: the copy goes to her
--            reservation (ILT103)
--   T210301  林涛's loan of 中国哲学简史, a copy of the east campus (QT02): returned here it
--            is handed on at once to 何静, first of two requesters at QT02;
--            高远 moves up to first
begin;
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, mobile, volt_flag,
                    debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0023', '1', '1', '110101200401010023', '马骏', 'D01', 'M', '2024级', '13900000023', 0, 0, 5, 2, '1', '2024-09-01'),
    ('R0024', '1', '1', '110101200401010024', '孙悦', 'D02', 'F', '2024级', '13900000024', 0, 0, 2, 1, '1', '2024-09-01'),
    ('R0025', '1', '1', '110101200401010025', '林涛', 'D03', 'M', '2024级', '13900000025', 0, 0, 4, 1, '1', '2024-09-01'),
    ('R0026', '1', '1', '110101200401010026', '何静', 'D01', 'F', '2024级', '13900000026', 0, 0, 0, 0, '1', '2024-09-01'),
    ('R0027', '1', '1', '110101200401010027', '高远', 'D02', 'M', '2024级', '13900000027', 0, 0, 0, 0, '1', '2024-09-01'),
    ('R0028', '1', '1', '110101200401010028', '罗敏', 'D03', 'F', '2024级', '13900000028', 0, 0, 0, 0, '1', '2024-09-01'),
    ('R0029', '1', '1', '110101200401010029', '曹宇', 'D01', 'M', '2024级', '13900000029', 0, 0, 1, 1, '1', '2024-09-01');
insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2024-09-01', to_char(current_date + 900, 'YYYY-MM-DD'),
       '2024-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id between 'R0023' and 'R0029';

insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  attachment, price, in_date, resp_wkr, year_circ_times, total_circ_times)
select c.bar_code, i.marc_rec_no, i.call_no, c.bar_code, c.location, c.location, '41', '0', c.attachment, i.price,
       to_char(current_date - 60, 'YYYY-MM-DD'), 'ROOT', 0, 0
  from (values ('T210201', 'T000701', 'JY01', null),
               ('T210202', 'T000801', 'SK01', '光盘1张'),
               ('T210203', 'T001301', 'SK01', null),
               ('T210301', 'T001201', 'QT02', null)) as c(bar_code, model, location, attachment)
  join item i on i.bar_code = c.model;
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, book_stat_code, price,
                       attachment, in_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, book_stat_code, price, attachment, in_date, resp_wkr
  from item where bar_code like 'T21%' and not exists (select 1 from indi_acct a where a.prop_no = item.prop_no);

-- The loans (and their open history rows).
insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr, attachment,
                      rule_no_f, location_f)
select l.cert_id, l.bar_code, to_char(current_date - l.days_ago, 'YYYY-MM-DD') || '10:30:00',
       to_char(current_date - l.days_ago + l.term, 'YYYY-MM-DD'), 0, 0, 'D001', i.attachment, l.rule_no, i.location
  from (values ('R0023', 'T210201', 45, 30, '0000000001'),
               ('R0024', 'T210202', 5, 30, '0000000001'),
               ('R0029', 'T210203', 7, 30, '0000000001'),
               ('R0025', 'T210301', 10, 14, '0000000005')) as l(cert_id, bar_code, days_ago, term, rule_no)
  join item i on i.bar_code = l.bar_code;
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times, resp_wkr, code1,
                       marc_rec_no_f, attachment, rule_no_f)
select l.prop_no, l.cert_id, l.lend_date, null, 0, 0, 0, 'D001', l.location_f, i.marc_rec_no, l.attachment, l.rule_no_f
  from lend_lst l join item i on i.prop_no = l.prop_no
 where l.prop_no in ('T210201', 'T210202', 'T210203', 'T210301');
update item set book_lend_flag = '1' where bar_code in ('T210201', 'T210202', 'T210203', 'T210301');

-- 罗敏's reservation of the title of T210203 at the stacks.
insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_notice_no,
                      preg_no, take_location, preg_send_addr, preg_flag)
select 'R0028', i.call_no, i.location, to_char(current_date - 3, 'YYYY-MM-DD') || '09:00:00', 7,
       to_char(current_date + 27, 'YYYY-MM-DD'), null, 1, 'QT01', null, '0'
  from item i where i.bar_code = 'T210203';

-- The queue of the title of T210301 at the east campus's desk.
insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days,
                          relegate_end_date, relegate_location, wkr_no, relegate_flag)
select r.cert_id, i.call_no, 'QT02', r.no, to_char(current_date - r.days_ago, 'YYYY-MM-DD') || '11:00:00', 30,
       to_char(current_date - r.days_ago + 30, 'YYYY-MM-DD'), 'QT02', 'D002', '0'
  from (values ('R0026', 1, 4), ('R0027', 2, 2)) as r(cert_id, no, days_ago)
  join item i on i.bar_code = 'T210301';
commit;
