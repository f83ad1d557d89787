-- Loans, returned loans, backup history, states and usage for the book
-- window's holdings and loan tabs: open 三国演义 (or 红楼梦) in 书刊信息 and
-- look through 基本信息, 馆藏情况, 借阅信息 and 借阅历史 (Insert there adds
-- the backup history).
--
-- 三国演义 (T000501-T000504):
--   T000501 lent to 林峰 under the four-hour reference rule, due an hour ago (red)
--   T000502 lent to 郑雨 from the self-service desk (pda_flag '1': light yellow)
--   T000503 lent to 黄磊 under a day rule, due three days ago (red)
--   T000504 lost (state 38), registered as year 2012, volume 下册
-- 红楼梦 (T000401-T000403): T000403 in repair (state 33), returned loans with
-- and without overdue days, and older loans kept in the backup history.
-- Only copies that no other demo file lends are lent here, and only to
-- readers of their own (R0044-R0046): an overdue loan of a reader another
-- walk uses (the desk's C0001-C0003, the stacks' queue of T001001) would
-- change what that walk shows or whom it serves.
begin;
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, mobile, volt_flag, debt_flag,
                    total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0044', '1', '1', '110101200303030044', '林峰', 'D01', 'M', '13900000044', 0, 0, 9, 3, '1', '2023-09-01'),
    ('R0045', '2', '2', '110101199904040045', '郑雨', 'D02', 'F', '13900000045', 0, 0, 14, 4, '1', '2022-09-01'),
    ('R0046', '3', '3', '110101197811110046', '黄磊', 'D03', 'M', '13900000046', 0, 0, 60, 5, '1', '2012-03-01');
insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2022-09-01', to_char(current_date + 900, 'YYYY-MM-DD'),
       '2022-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id between 'R0044' and 'R0046';

create temporary table demo_book_loan (bar_code text, cert_id text, lend_date text, due text, rule_no text,
                                       pda_flag text) on commit drop;
insert into demo_book_loan values
    ('T000501', 'R0044', to_char(localtimestamp - interval '5 hours', 'YYYY-MM-DDHH24:MI:SS'),
     to_char(localtimestamp - interval '1 hour', 'YYYY-MM-DDHH24:MI:SS'), '0000000004', '0'),
    ('T000502', 'R0045', to_char(current_date - 6, 'YYYY-MM-DD') || '09:30:00',
     to_char(current_date + 54, 'YYYY-MM-DD'), '0000000002', '1'),
    ('T000503', 'R0046', to_char(current_date - 93, 'YYYY-MM-DD') || '15:10:00',
     to_char(current_date - 3, 'YYYY-MM-DD'), '0000000003', '0');

insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_date, renew_times, asback_date, asback_times,
                      resp_wkr, attachment, rule_no_f, location_f, pda_flag)
select d.cert_id, i.prop_no, d.lend_date, d.due,
       case when d.bar_code = 'T000503' then to_char(current_date - 40, 'YYYY-MM-DD') || '10:00:00' end,
       case when d.bar_code = 'T000503' then 1 else 0 end,
       case when d.bar_code = 'T000503' then to_char(current_date - 1, 'YYYY-MM-DD') end,
       case when d.bar_code = 'T000503' then 1 else 0 end,
       'D001', case when d.bar_code = 'T000502' then '光盘1张' end, d.rule_no, i.location, d.pda_flag
  from demo_book_loan d join item i on i.bar_code = d.bar_code;

insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times,
                       resp_wkr, code1, marc_rec_no_f, cls_id, rule_no_f, pda_flag)
select i.prop_no, d.cert_id, d.lend_date, null, 0, 0, 0, 'D001', i.location, i.marc_rec_no, c.cls_id, d.rule_no,
       d.pda_flag
  from demo_book_loan d join item i on i.bar_code = d.bar_code
  left join call_no_lst c on c.call_no = i.call_no;

update item set book_lend_flag = '1' where bar_code in (select bar_code from demo_book_loan);

-- Returned loans: (copy, reader, lent days ago, kept days, overdue days,
-- renewed, lending desk, return desk, pda).
create temporary table demo_book_return (bar_code text, cert_id text, lent_ago int, kept int, excd int,
                                         renewed boolean, code1 text, code2 text, pda text, rule_no text)
    on commit drop;
insert into demo_book_return values
    ('T000501', 'R0005', 200, 25, 0, false, 'JY01', 'JY01', '0', '0000000001'),
    ('T000501', 'R0006', 150, 70, 10, true, 'JY01', 'QT01', '0', '0000000002'),
    ('T000502', 'R0001', 120, 12, 0, false, 'QT01', 'QT02', '1', '0000000001'),
    ('T000503', 'R0007', 300, 95, 5, false, 'JY01', 'JY01', '0', '0000000003'),
    ('T000504', 'R0002', 400, 30, 0, true, 'QT02', 'QT02', '0', '0000000002'),
    ('T000401', 'R0003', 90, 20, 0, false, 'JY01', 'JY01', '0', '0000000003'),
    ('T000402', 'R0004', 60, 45, 15, false, 'JY01', 'QT01', '1', '0000000001'),
    ('T000403', 'R0008', 500, 10, 0, false, 'QT01', 'QT01', '0', '0000000001');

insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_date, renew_times,
                       asback_date, asback_times, resp_wkr, ret_wkr, code1, code2, marc_rec_no_f, cls_id,
                       attachment, preg_flag, rele_flag, copy_flag, rule_no_f, pda_flag)
select i.prop_no, d.cert_id, to_char(current_date - d.lent_ago, 'YYYY-MM-DD') || '10:15:00',
       to_char(current_date - d.lent_ago + d.kept, 'YYYY-MM-DD') || '16:40:00', d.excd,
       case when d.renewed then to_char(current_date - d.lent_ago + 20, 'YYYY-MM-DD') || '11:00:00' end,
       case when d.renewed then 1 else 0 end,
       case when d.excd > 0 then to_char(current_date - d.lent_ago + d.kept - d.excd + 1, 'YYYY-MM-DD') end,
       case when d.excd > 0 then 1 else 0 end,
       'D001', 'ROOT', d.code1, d.code2, i.marc_rec_no, c.cls_id, null, '0', '0', '0', d.rule_no, d.pda
  from demo_book_return d join item i on i.bar_code = d.bar_code
  left join call_no_lst c on c.call_no = i.call_no;

-- Older loans moved to the backup (one still open when it was moved).
insert into lend_hist_bak (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_date, renew_times,
                           asback_date, asback_times, resp_wkr, ret_wkr, code1, code2, marc_rec_no_f, cls_id,
                           attachment, preg_flag, rele_flag, copy_flag, rule_no_f, pda_flag)
select i.prop_no, b.cert_id, b.lend_date, b.ret_date, b.excd, null, 0, null, 0, 'D001',
       case when b.ret_date is not null then 'ROOT' end, 'JY01', case when b.ret_date is not null then 'JY01' end,
       i.marc_rec_no, c.cls_id, null, '0', '0', '0', '0000000001', b.pda
  from (values ('T000401', 'R0001', '2019-03-0409:00:00', '2019-03-2514:20:00', 0, '0'),
               ('T000402', 'R0002', '2019-05-1010:30:00', '2019-07-0116:00:00', 22, '0'),
               ('T000403', 'R0003', '2018-11-0208:45:00', null, 0, '1'),
               ('T000501', 'R0003', '2018-09-1711:00:00', '2018-10-0810:10:00', 0, '0'))
       as b (bar_code, cert_id, lend_date, ret_date, excd, pda)
  join item i on i.bar_code = b.bar_code
  left join call_no_lst c on c.call_no = i.call_no;

-- States other than lendable, a register entry with year and volume, a
-- shelf mark and a note.
update item set book_stat_code = '38' where bar_code = 'T000504';
update item set book_stat_code = '33' where bar_code = 'T000403';
update indi_acct set book_stat_code = i.book_stat_code
  from item i where i.prop_no = indi_acct.prop_no and i.bar_code in ('T000504', 'T000403');
update indi_acct set year = '2012', vol_peri = '下册', shelf_no = 'A-03-12', remark = '读者报失，待赔偿'
 where bar_code = 'T000504';
update indi_acct set shelf_no = 'A-02-07', remark = '书脊破损，送修' where bar_code = 'T000403';

-- Usage: the copies' loan counters and first and last use, and the call
-- numbers' counters.
update item set year_circ_times = u.y, total_circ_times = u.t,
                fst_use_date = to_char(current_date - u.first_ago, 'YYYY-MM-DD') || '10:15:00',
                last_use_date = to_char(current_date - u.last_ago, 'YYYY-MM-DD') || '09:30:00'
  from (values ('T000501', 3, 12, 900, 0), ('T000502', 2, 7, 800, 6), ('T000503', 1, 9, 1000, 93),
               ('T000504', 0, 4, 1200, 400), ('T000401', 1, 6, 700, 90), ('T000402', 2, 5, 650, 60),
               ('T000403', 0, 3, 1500, 500))
       as u (bar_code, y, t, first_ago, last_ago)
 where item.bar_code = u.bar_code;
update call_no_lst set year_circ_times = 6, total_circ_times = 32, year_read_times = 4, total_read_times = 21,
                       year_preg_times = 1, total_preg_times = 5
 where call_no = (select call_no from item where bar_code = 'T000501');
update call_no_lst set year_circ_times = 3, total_circ_times = 14, year_read_times = 2, total_read_times = 9,
                       year_preg_times = 0, total_preg_times = 2
 where call_no = (select call_no from item where bar_code = 'T000401');
commit;
