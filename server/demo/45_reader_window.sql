-- Readers for the reader window (读者信息查询): load one at the desk, then
-- open the window from the statistics menu.

-- RW001 holds a valid, a lost and a suspended card; the suspended one shows
-- in the header. Two lost-card reports, the older one lifted.
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, occupation, code01, r_dep_id,
                    code02, deposit, obligate, redr_flag, redr_reg_day) values
    ('RW001', '2', '2', '110101199001011234', '秦观澜', '中文系研究生部', '研究生', '2024级', 'D01',
     '', 100, 20.5, '1', '2024-09-01'),
    ('RW002', '3', '3', '110101198005052345', '韩素问', '理学院物理系', '教师', '', 'D02',
     'UC2026001-', 0, 0, '1', '2020-03-01'),
    ('RW003', '1', '1', '', '林晚舟', '文学院', '本科生', '2025级', 'D01',
     '', 0, 0, '1', '2025-09-01');

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr) values
    ('RW001A', 'RW001', '1', '2024-09-01', '2028-07-01', '2024-09-0109:00:00', 15, '1001'),
    ('RW001B', 'RW001', '2', '2025-03-01', '2028-07-01', '2025-03-0110:30:00', 0.5, '1001'),
    ('RW001C', 'RW001', '3', '2025-10-08', '2028-07-01', '2025-10-0814:15:00', 0, '1001'),
    ('RW002A', 'RW002', '1', '2020-03-01', '2030-03-01', '2020-03-0108:45:00', 10, '1001');

insert into cert_loss (redr_cert_id, lose_date, solv_date, cert_lose_flag, resp_wkr, remark) values
    ('RW001A', '2024-12-0309:10:00', '2024-12-1016:00:00', '0', '1001', '找回后解挂'),
    ('RW001B', '2025-09-2011:20:00', '', '1', '1001', '读者电话挂失');
