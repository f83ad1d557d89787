-- Readers for finding readers in the reader window (读者信息查询): type a key
-- into the query box, or press 查询 with an empty box for the general
-- search (读者通用查询).
--
-- Query box (kind)      Finds
-- C005 (条码号)         every reader of this file with a card: a list, the first shown
-- C0052                 明月 at once
-- R0058 (证件号)        张明远, a reader without a card
-- 张明 (姓名)           张明 and the two readers named 张明远: a list of three
-- LI (姓名)             LI MING (names keep their case: type upper case)
-- K2025 (其他编号)      张晓
--
-- General search: 组配查询 with the pick lists (年级组, 单位, 职业, 职称, 职务),
-- reader types and departments; 条码号区间 C0050..C0055; 注册时间区间
-- 2023-01-01..2024-12-31; 失效时间区间 over the card expiry dates.
-- R0050 has a valid and a cancelled card (the valid one shows), R0051 a valid
-- and a lost one (the lost one shows), R0056's reader type is missing from
-- the type table (found, type empty), R0057 is a cancelled reader (已注销).

insert into tmp_itemlist (itemtype, itemcontent) values
    ('11', '2023级'), ('11', '2024级'), ('11', '2025级'),
    ('12', '学生'), ('12', '教师'), ('12', '馆员'), ('12', '留学生'),
    ('13', '教授'), ('13', '副教授'), ('13', '副研究馆员'), ('13', '讲师'),
    ('14', '院长'), ('14', '部门主任'), ('14', '科员'),
    ('15', '文学院中文系'), ('15', '理学院物理系'), ('15', '图书馆'), ('15', '外国语学院');

insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, occupation, duty, position,
                    code01, code06, r_dep_id, volt_flag, debt_flag, total_lend_qty, year_lend_qty, redr_flag,
                    redr_reg_day, redr_del_day) values
    ('R0050', '1', '1', '110101200401010050', '张明远', '文学院中文系', 'M', '学生', null, null,
     '2024级', null, 'D01', 0, 0, 8, 3, '1', '2024-09-01', null),
    ('R0051', '2', '2', '110101200002020051', '张明', '理学院物理系', 'M', '学生', null, null,
     '2023级', null, 'D02', 0, 0, 21, 6, '1', '2023-09-01', null),
    ('R0052', '3', '3', '110101197803030052', '明月', '图书馆', 'F', '馆员', '副研究馆员', '部门主任',
     null, null, 'D03', 0, 0, 140, 12, '1', '2015-03-01', null),
    ('R0053', '2', '2', 'P12345053', 'LI MING', '外国语学院', 'M', '留学生', null, null,
     '2025级', null, 'D01', 0, 0, 2, 2, '1', '2025-02-20', null),
    ('R0054', '1', '1', '110101200605050054', '张晓', '文学院中文系', 'F', '学生', null, null,
     '2025级', 'K2025001', 'D01', 0, 0, 1, 1, '1', '2025-09-01', null),
    ('R0055', '3', '3', '110101196806060055', '赵明远', '理学院物理系', 'M', '教师', '教授', '院长',
     null, 'K1990007', 'D02', 0, 0, 310, 20, '1', '2012-09-01', null),
    ('R0056', 'X9', '1', '110101199507070056', '王小明', '外国语学院', 'M', '教师', '讲师', '科员',
     null, null, 'D02', 0, 0, 15, 4, '1', '2024-03-15', null),
    ('R0057', '2', '2', '110101199908080057', 'O''NEIL', '外国语学院', 'F', '学生', null, null,
     '2023级', null, 'D01', 0, 0, 6, 0, '0', '2023-02-27', '2025-06-30'),
    ('R0058', '1', '1', '110101200509090058', '张明远', '理学院物理系', 'M', '学生', null, null,
     '2025级', null, 'D02', 0, 0, 0, 0, '1', '2026-01-05', null),
    ('R0059', '2', '2', '110101200110100059', '陈明', '图书馆', 'F', '馆员', null, null,
     null, null, 'D03', 0, 0, 0, 0, '1', '2022-11-11', null);

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr) values
    ('C0050', 'R0050', '1', '2025-03-01', to_char(current_date + 800, 'YYYY-MM-DD'), '2025-03-0109:00:00', 10, 'ROOT'),
    ('C0058', 'R0050', '0', '2024-09-01', '2025-02-28', '2024-09-0109:00:00', 10, 'ROOT'),
    ('C0051', 'R0051', '1', '2023-09-01', to_char(current_date + 400, 'YYYY-MM-DD'), '2023-09-0110:00:00', 10, 'ROOT'),
    ('C0059', 'R0051', '2', '2024-10-10', to_char(current_date + 400, 'YYYY-MM-DD'), '2024-10-1014:00:00', 0, 'ROOT'),
    ('C0052', 'R0052', '1', '2015-03-01', to_char(current_date + 1500, 'YYYY-MM-DD'), '2015-03-0108:30:00', 0, 'ROOT'),
    ('C0053', 'R0053', '3', '2025-02-20', to_char(current_date + 200, 'YYYY-MM-DD'), '2025-02-2011:00:00', 20, 'ROOT'),
    ('C0054', 'R0054', '1', '2025-09-01', to_char(current_date + 1200, 'YYYY-MM-DD'), '2025-09-0109:20:00', 10, 'ROOT'),
    ('C0055', 'R0055', '1', '2012-09-01', to_char(current_date + 30, 'YYYY-MM-DD'), '2012-09-0110:00:00', 0, 'ROOT'),
    ('C0056', 'R0056', '1', '2024-03-15', to_char(current_date + 600, 'YYYY-MM-DD'), '2024-03-1516:45:00', 50, 'ROOT'),
    ('C0057', 'R0057', '1', '2023-02-27', '2025-06-30', '2023-02-2713:10:00', 10, 'ROOT');
