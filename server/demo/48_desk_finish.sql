-- Readers for trying request submission at the desk and the lists of the
-- fulfilment window (their copies and requests come in
-- after-copies/46_finish_lists.sql), and a circulation type no lending rule
-- covers.
--
--   C0013 林晓 and C0014 周航: valid cards, nothing on loan or requested, so
--         both can submit a request for the same title (one at each desk):
--         the first gets number 1 in the queue, the second number 2.
--   C0015 to C0018: readers whose requests of today fill the fulfilment
--         window's 申请清单; C0018 also has a copy found for him today.
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, code01, tele, mobile, email,
                    volt_flag, debt_flag, total_lend_qty, year_lend_qty, redr_flag, redr_reg_day) values
    ('R0013', '1', '1', '110101200404040013', '林晓', 'D01', 'F', '2024级', null, '13900000013', null,
     0, 0, 0, 0, '1', '2024-09-01'),
    ('R0014', '1', '1', '110101200405050014', '周航', 'D02', 'M', '2024级', null, '13900000014', null,
     0, 0, 0, 0, '1', '2024-09-01'),
    ('R0015', '1', '1', '110101200306060015', '何静', 'D01', 'F', '2023级', '010-62750015', '13900000015',
     'hejing@reader.example', 0, 0, 3, 1, '1', '2023-09-01'),
    ('R0016', '2', '2', '110101199907070016', '马骏', 'D02', 'M', '2022级', '010-62750016', '13900000016', null,
     0, 0, 8, 2, '1', '2022-09-01'),
    ('R0017', '3', '3', '110101198008080017', '高岩', 'D03', 'M', null, '010-62750017', '13900000017', null,
     0, 0, 20, 5, '1', '2010-03-01'),
    ('R0018', '1', '1', '110101200309090018', '梁雪', 'D01', 'F', '2023级', '010-62750018', '13900000018', null,
     0, 0, 2, 1, '1', '2023-09-01');

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select 'C' || substr(cert_id, 2), cert_id, '1', '2024-09-01', to_char(current_date + 800, 'YYYY-MM-DD'),
       '2024-09-0110:00:00', 0, 'ROOT'
  from reader where cert_id in ('R0013', 'R0014', 'R0015', 'R0016', 'R0017', 'R0018');

-- 特藏文献: its one assignment names a rule that has been withdrawn from the
-- rule table, so at every location no rule applies to it (the desk's
-- "借阅规则" finder says so); the catch-all assignment below it is never
-- reached for this type.
insert into circ_type_code (circ_type_code, circ_type_name, remark, code_use_flag) values
    ('05', '特藏文献', '规则已撤销', '1');
insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id) values
    (900, 'WITHDRAWN1', '*', '05', '*', '*');
