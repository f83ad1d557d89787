-- Work for the request management window (委托申请管理), once the copies
-- exist. Dates follow the day the demo is made; readers of their own
-- (R0036-R0039, cards C0036-C0039, with 何晴 R0033 of 70_return_stacks.sql).
--
--   论语译注 at 闭架书库: a queue of four — 周岚 (1), 何晴 (2, has an e-mail
--     address: 无效 queues a '106' notice), 吴迪 (3), 钱程 (4). Cancel, move
--     up and down, keep days; the title shows in the normal colour. (国富论
--     has a queue of its own, the reader window's: 80_reader_tabs.sql. A
--     queue number belongs to one pending request of a title at a location.)
--   经济学原理 at 闭架书库: 周岚 and 吴迪, both expired: red; 清除 cancels both.
--   中国近代史 at 闭架书库: 钱程 expired, 冯雪 current: dark blue; 清空 with
--     闭架书库 chosen cancels every expired request there.
begin;

insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, mobile, email, volt_flag,
                    debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0036', '1', '1', '110101200307070036', '周岚', 'D01', 'F', '2023级', '13900000036', null, 0, 0, 2, 1, '1', '2023-09-01'),
    ('R0037', '2', '2', '110101199907070037', '吴迪', 'D02', 'M', '2022级', '13900000037', null, 0, 0, 6, 2, '1', '2022-09-01'),
    ('R0038', '1', '1', '110101200308080038', '钱程', 'D03', 'M', '2023级', '13900000038', ' ', 0, 0, 1, 1, '1', '2023-09-01'),
    ('R0039', '2', '2', '110101199809090039', '冯雪', 'D01', 'F', '2022级', '13900000039', 'fengxue@reader.example', 0, 0, 4, 2, '1', '2022-09-01');

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2023-09-01', to_char(current_date + 900, 'YYYY-MM-DD'),
       '2023-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id between 'R0036' and 'R0039';

insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days,
                          relegate_end_date, relegate_location, wkr_no, relegate_flag, rele_send_addr)
select r.cert_id, i.call_no, i.location, r.no, to_char(current_date - r.days_ago, 'YYYY-MM-DD') || '10:00:00',
       r.keep_days, to_char(current_date - r.days_ago + r.keep_days, 'YYYY-MM-DD'), 'QT01', 'D001', '0', null
  from (values ('T002701', 'R0036', 1, 6, 30), ('T002701', 'R0033', 2, 5, 30), ('T002701', 'R0037', 3, 3, 30),
               ('T002701', 'R0038', 4, 1, 30),
               ('T002401', 'R0036', 1, 20, 7), ('T002401', 'R0037', 2, 12, 7),
               ('T002901', 'R0038', 1, 15, 10), ('T002901', 'R0039', 2, 4, 10))
       as r(bar_code, cert_id, no, days_ago, keep_days)
  join item i on i.bar_code = r.bar_code;
commit;
