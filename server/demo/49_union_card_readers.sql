-- Readers holding union cards, for the union-card window (通用证信息): show
-- one in 读者信息查询 and press 通用证. The cards' details, loans, history and
-- fines come from the union-card service; the demo starts a local stand-in
-- (scripts/union-card-stub) that knows UC0080, UC0081 and RW002's UC2026001.
--
-- R0080 欧阳明  card C0080, union card UC0080: valid; three loans (one overdue,
--               red; one due today), two returned, two fines (one unpaid, red)
-- R0081 司马晴  card C0081, union card UC0081: reported lost, no loans
-- R0082 上官云  card C0082, union card UC0082, which the service does not know
--               (its message is shown)
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, code02, volt_flag,
                    debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0080', '1', '1', '110101200401010080', '欧阳明', 'D01', 'M', '2024级', 'UC0080-', 0, 0, 36, 12, '1',
     '2024-09-01'),
    ('R0081', '1', '1', '110101200502020081', '司马晴', 'D02', 'F', '2025级', 'UC0081-', 0, 0, 4, 1, '1',
     '2025-09-01'),
    ('R0082', '2', '2', '110101199903030082', '上官云', 'D03', 'M', '2023级', 'UC0082-', 0, 0, 0, 0, '1',
     '2023-09-01');

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr) values
    ('C0080', 'R0080', '1', '2024-09-01', to_char(current_date + 900, 'YYYY-MM-DD'), '2024-09-0110:00:00', 0, 'ROOT'),
    ('C0081', 'R0081', '1', '2025-09-01', to_char(current_date + 900, 'YYYY-MM-DD'), '2025-09-0110:00:00', 0, 'ROOT'),
    ('C0082', 'R0082', '1', '2023-09-01', to_char(current_date + 900, 'YYYY-MM-DD'), '2023-09-0110:00:00', 0, 'ROOT');
