-- The whole life of a hold, on two new copies of 三国演义 (T270001 and
-- T270002 in the stacks SK01) that nobody else requests, for two readers
-- with e-mail addresses: 孟佳 (card C0075, collects at QT01) and 丁凯 (card
-- C0076, collects at the east desk QT02). README "The life of a hold" walks
-- through it: both request, the stacks serve them in queue order, the desks
-- receive, notices are queued, 孟佳 collects and returns, 丁凯's hold is
-- cancelled uncollected, the copies go back into the stacks.
begin;
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, mobile, email, volt_flag,
                    debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0075', '1', '1', '110101200405050075', '孟佳', 'D01', 'F', '2024级', '13900000075', 'mengjia@reader.example',
     0, 0, 0, 0, '1', '2024-09-01'),
    ('R0076', '1', '1', '110101200405050076', '丁凯', 'D02', 'M', '2024级', '13900000076', 'dingkai@reader.example',
     0, 0, 0, 0, '1', '2024-09-01');
insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2024-09-01', to_char(current_date + 900, 'YYYY-MM-DD'),
       '2024-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id in ('R0075', 'R0076');

insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  attachment, price, in_date, resp_wkr, year_circ_times, total_circ_times)
select c.bar_code, i.marc_rec_no, i.call_no, c.bar_code, 'SK01', 'SK01', '41', '0', null, i.price,
       to_char(current_date - 30, 'YYYY-MM-DD'), 'ROOT', 0, 0
  from (values ('T270001'), ('T270002')) as c(bar_code)
  join item i on i.bar_code = 'T000501';
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, book_stat_code, price,
                       attachment, in_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, book_stat_code, price, attachment, in_date, resp_wkr
  from item where bar_code like 'T27%' and not exists (select 1 from indi_acct a where a.prop_no = item.prop_no);
commit;
