-- Demo readers with their cards, a second request desk, open violations and
-- debts. Their loans, and a reservation, need the copies, which the demo
-- loader makes after these files: they are in after-copies/40_loans.sql.
--
-- Card     Reader  Who                          Tells the desk
-- C0001    R0001   张晓明, undergraduate        valid card, two loans
-- C0002    R0002   李华, postgraduate           valid card (C0002X is an old card reported lost)
-- C0003    R0003   王芳, staff                  valid card, three loans
-- C0004    R0004   赵强, undergraduate          card suspended
-- C0005    R0005   陈静, undergraduate          card expired
-- C0006    R0006   刘洋, postgraduate           open violation: no lending until a later day
-- C0007    R0007   周敏, staff                  an overdue loan and a debt of 2.50 yuan
-- C0008    R0008   孙丽, external reader        reader cancelled

-- Dates move with the day the demo is created, so the demo stays current.
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, birthday, occupation,
                    address, tele, mobile, email, volt_flag, debt_flag, total_lend_qty, year_lend_qty,
                    redr_flag, redr_reg_day, redr_del_day, password, remark) values
    ('R0001', '1', '1', '110101200301010011', '张晓明', 'D01', 'M', '2003-01-01', '学生',
     '1号楼201', '010-6000001', '13800000001', 'zhangxm@reader.example', 0, 0, 12, 2, '1', '2023-09-01', null, null, null),
    ('R0002', '2', '2', '110101199905050022', '李华', 'D02', 'F', '1999-05-05', '学生',
     '2号楼305', '010-6000002', '13800000002', 'lihua@reader.example', 0, 0, 30, 2, '1', '2022-09-01', null, null, null),
    ('R0003', '3', '3', '110101198002020033', '王芳', 'D03', 'F', '1980-02-02', '馆员',
     '教工宿舍5号', '010-6000003', '13800000003', 'wangfang@reader.example', 0, 0, 120, 3, '1', '2010-03-01', null, null, null),
    ('R0004', '1', '1', '110101200204040044', '赵强', 'D02', 'M', '2002-04-04', '学生',
     '3号楼110', null, '13800000004', null, 0, 0, 5, 1, '1', '2022-09-01', null, null, '卡片暂停使用'),
    ('R0005', '1', '1', '110101200106060055', '陈静', 'D01', 'F', '2001-06-06', '学生',
     '4号楼402', null, '13800000005', 'chenjing@reader.example', 0, 0, 40, 0, '1', '2019-09-01', null, null, null),
    ('R0006', '2', '2', '110101199807070066', '刘洋', 'D02', 'M', '1998-07-07', '学生',
     '2号楼512', null, '13800000006', 'liuyang@reader.example', 1, 0, 22, 1, '1', '2021-09-01', null, null, null),
    ('R0007', '3', '3', '110101197508080077', '周敏', 'D01', 'F', '1975-08-08', '教师',
     '教工宿舍8号', '010-6000007', '13800000007', 'zhoumin@reader.example', 0, 2.50, 210, 1, '1', '2005-09-01', null, null, null),
    ('R0008', '9', '1', '110101196009090088', '孙丽', null, 'F', '1960-09-09', '校外',
     null, null, '13800000008', null, 0, 0, 3, 0, '0', '2020-01-10', to_char(current_date - 200, 'YYYY-MM-DD'), null, '已注销');

-- Cards: '1' valid, '2' lost, '3' suspended, '0' cancelled.
insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr) values
    ('C0001', 'R0001', '1', '2023-09-01', to_char(current_date + 600, 'YYYY-MM-DD'), '2023-09-0110:00:00', 0, 'ROOT'),
    ('C0002', 'R0002', '1', '2024-03-01', to_char(current_date + 400, 'YYYY-MM-DD'), '2024-03-0110:00:00', 10, 'ROOT'),
    ('C0002X', 'R0002', '2', '2022-09-01', to_char(current_date + 400, 'YYYY-MM-DD'), '2022-09-0110:00:00', 0, 'ROOT'),
    ('C0003', 'R0003', '1', '2010-03-01', to_char(current_date + 3000, 'YYYY-MM-DD'), '2010-03-0110:00:00', 0, 'ROOT'),
    ('C0004', 'R0004', '3', '2022-09-01', to_char(current_date + 500, 'YYYY-MM-DD'), '2022-09-0110:00:00', 0, 'ROOT'),
    ('C0005', 'R0005', '1', '2019-09-01', to_char(current_date - 30, 'YYYY-MM-DD'), '2019-09-0110:00:00', 0, 'ROOT'),
    ('C0006', 'R0006', '1', '2021-09-01', to_char(current_date + 300, 'YYYY-MM-DD'), '2021-09-0110:00:00', 0, 'ROOT'),
    ('C0007', 'R0007', '1', '2005-09-01', to_char(current_date + 3000, 'YYYY-MM-DD'), '2005-09-0110:00:00', 0, 'ROOT'),
    ('C0008', 'R0008', '0', '2020-01-10', to_char(current_date - 200, 'YYYY-MM-DD'), '2020-01-1010:00:00', 0, 'ROOT');

insert into cert_loss (redr_cert_id, lose_date, solv_date, cert_lose_flag, resp_wkr, remark) values
    ('C0002X', '2024-02-2815:20:00', null, '1', 'D001', '读者挂失');

-- Open violations: R0006 may not borrow until its freeze ends; R0007 has a
-- fine to pay.
insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt, fine_date,
                             bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark) values
    ('R0006', to_char(current_date - 5, 'YYYY-MM-DD') || '10:15:00', '01', 'T000101', 'SK01', null, null,
     null, to_char(current_date + 25, 'YYYY-MM-DD'), '1', 'D001', '污损图书，停借一个月'),
    ('R0007', to_char(current_date - 40, 'YYYY-MM-DD') || '16:40:00', '02', 'T000201', 'SK01', 5.00, null,
     null, null, '2', 'D001', '超期未还');

-- A second request desk, at the branch's pickup desk QT02, so two desks can
-- be tried side by side: worker D002 at the workstation "EAST-PC" (start the
-- client with -t and CLIENTNAME=EAST-PC). D001 may use it too.
insert into lib_worker (wkr_no, wkr_name, password, wkr_flag, code2, wkr_email, wkr_tele, catalog_level) values
    ('D002', '钱东区', upper(md5('Desk2024')), '1', '0', 'east@library.example', '8102', '1');

insert into user_auth_lst (wkr_no, modu_code)
select 'D002', code from unnest(array['4025', '4026', '4027', '4028', '4029', '4031', '4032', '4051']) as code;

insert into user_location (wkr_no, location) values ('D002', 'QT02');

insert into loca_comp_lst (comp_name, location) values ('EAST-PC', 'QT02');

insert into user_comp_lst (wkr_no, comp_name) values
    ('D002', 'EAST-PC'),
    ('D001', 'EAST-PC'),
    ('ROOT', 'EAST-PC');
