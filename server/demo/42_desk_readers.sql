-- Readers for trying the desk's reader entry and its checks (the readers of
-- 40_readers.sql show the card states, an expired card, violations and
-- debts).
--
-- Type at the desk     Finds
-- N 王伟               two readers of that name: the choice dialog
-- I 110101200010100099 吴琳 by identity card (K prefixes search code06, M mobile, E e-mail, C cert_id)
-- W 13900000009        王伟 (R0009) by phone card, valid for another month
-- W 13900000010        王伟 (R0010) by phone card, expired yesterday
-- C0011                郑凯: hold requests barred until a later day
-- C0012                吴琳: a bar on hold requests that has run out (closed at the load)
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, mobile, email, volt_flag,
                    debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day, phone_cert_code, phone_cert_time) values
    ('R0009', '1', '1', '110101200303030099', '王伟', 'D01', 'M', '2023级', '13900000009', null, 0, 0, 4, 1, '1',
     '2023-09-01', 'W 13900000009', to_char(current_date + 30, 'YYYY-MM-DD') || '23:59:59'),
    ('R0010', '2', '2', '110101199811110010', '王伟', 'D02', 'M', '2022级', '13900000010', null, 0, 0, 9, 3, '1',
     '2022-09-01', 'W 13900000010', to_char(current_date - 1, 'YYYY-MM-DD') || '18:00:00'),
    ('R0011', '1', '1', '110101200212120011', '郑凯', 'D03', 'M', '2022级', '13900000011', null, 0, 0, 6, 2, '1',
     '2022-09-01', null, null),
    ('R0012', '3', '3', '110101200010100099', '吴琳', 'D01', 'F', null, '13900000012', 'wulin@reader.example', 0, 0, 15, 4, '1',
     '2015-03-01', null, null);

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr) values
    ('C0009', 'R0009', '1', '2023-09-01', to_char(current_date + 900, 'YYYY-MM-DD'), '2023-09-0110:00:00', 0, 'ROOT'),
    ('C0010', 'R0010', '1', '2024-09-01', to_char(current_date + 500, 'YYYY-MM-DD'), '2024-09-0110:00:00', 0, 'ROOT'),
    ('C0010X', 'R0010', '0', '2022-09-01', '2024-08-31', '2022-09-0110:00:00', 0, 'ROOT'),
    ('C0011', 'R0011', '1', '2022-09-01', to_char(current_date + 700, 'YYYY-MM-DD'), '2022-09-0110:00:00', 0, 'ROOT'),
    ('C0012', 'R0012', '1', '2015-03-01', to_char(current_date + 2000, 'YYYY-MM-DD'), '2015-03-0110:00:00', 0, 'ROOT');

-- State '7' bars hold requests until froz_end_date.
insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt, fine_date,
                             bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark) values
    ('R0011', to_char(current_date - 3, 'YYYY-MM-DD') || '11:00:00', '02', null, 'QT01', null, null,
     null, to_char(current_date + 20, 'YYYY-MM-DD'), '7', 'D001', '多次委托未取，暂停委托'),
    ('R0012', to_char(current_date - 40, 'YYYY-MM-DD') || '11:00:00', '02', null, 'QT01', null, null,
     null, to_char(current_date - 1, 'YYYY-MM-DD'), '7', 'D001', '委托未取，暂停委托一个月');
