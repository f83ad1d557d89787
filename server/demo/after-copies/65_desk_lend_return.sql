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
