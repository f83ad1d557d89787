-- A demo library: one campus with closed stacks, a pickup desk and a lending
-- desk, and a branch with a second pickup desk; the code tables a desk needs
-- to lend and take requests; lending rules with their assignments; closed
-- periods and opening hours. Other demo files use these location codes:
--   SK01 closed stacks, QT01 and QT02 pickup desks, JY01 lending desk.

-- Location groups (campuses).
insert into loca_group (group_id, group_name, use_flag) values
    ('G01', '总馆', '1'),
    ('G02', '东区分馆', '1'),
    ('G09', '旧馆（已停用）', '0');

-- Locations. location_property is the campus group the desks compare to tell
-- local copies from remote ones; the three lists say at which desks a copy of
-- the location may be lent, returned and have its fines settled.
insert into location_lst (location, location_name, location_property, short_loca_name, loca_use,
                          lend_location, ret_location, fine_location, group_id, branch_id,
                          location_dept, rele_flag, rele_trans_flag) values
    ('SK01', '闭架书库', '01', '书库', '1', 'JY01,QT01,QT02', 'JY01,QT01,QT02', 'JY01,QT01', 'G01', 'B01', '流通部', '1', '1'),
    ('QT01', '总馆取书处', '01', '取书一', '1', 'QT01,JY01', 'QT01,JY01', 'QT01,JY01', 'G01', 'B01', '流通部', '1', '0'),
    ('QT02', '东区取书处', '13', '取书二', '1', 'QT02', 'QT02,QT01', 'QT02', 'G02', 'B02', '东区分馆', '1', '1'),
    ('JY01', '总馆借书处', '01', '借书处', '1', 'JY01', 'JY01,QT01', 'JY01', 'G01', 'B01', '流通部', '0', '0');

-- Operation types: '3' is the hold-request module (a workstation must be at
-- one of these locations); '1' the ordinary lending desk of a sibling module.
insert into location_sort (location, oper_type, sequence) values
    ('SK01', '3', 1),
    ('QT01', '3', 2),
    ('QT02', '3', 3),
    ('JY01', '3', 4),
    ('JY01', '1', 1);

-- Reader types and their limits.
insert into reader_type (redr_type_code, redr_type_name, chk_validity_period, max_lend_qty, max_debt_amt,
                         max_preg_qty, max_preg_days, deposit_base, deposit_ratio, redr_attr_1, redr_attr_2,
                         redr_attr_3, union_circ_flag, max_rele_qty, max_rele_days, code_use_flag, remark) values
    ('1', '本科生', '1', 10, 10, 3, 7, 0, 0, '可借中文图书', '可预约', '', '0', 3, 7, '1', ''),
    ('2', '研究生', '1', 20, 20, 5, 10, 0, 0, '可借中外文图书', '可预约', '', '0', 5, 10, '1', ''),
    ('3', '教职工', '0', 30, 50, 10, 14, 0, 0, '可借全部图书', '可预约', '可委托', '0', 10, 14, '1', ''),
    ('9', '校外读者', '1', 2, 5, 0, 0, 100, 1, '押金借书', '', '', '0', 0, 0, '0', '暂停办理');

insert into lend_grd (lend_grd, remark, code_use_flag) values
    ('1', '普通', '1'),
    ('2', '中级', '1'),
    ('3', '高级', '1'),
    ('9', '特藏', '0');

insert into circ_type_code (circ_type_code, circ_type_name, remark, code_use_flag) values
    ('01', '中文图书', '', '1'),
    ('02', '外文图书', '', '1'),
    ('03', '工具书', '只阅不借', '1'),
    ('09', '旧分类图书', '停用', '0');

insert into violate_code (volt_code, volt_name, df_type, df_value, code_use_flag) values
    ('01', '污损图书', '1', '10', '1'),
    ('02', '超期未还', '1', '0', '1'),
    ('09', '旧违章类型', '0', '0', '0');

insert into department (dep_id, dep_name, use_flag) values
    ('D01', '文学院', '1'),
    ('D02', '理学院', '1'),
    ('D03', '图书馆', '1'),
    ('D09', '原夜大学', '0');

insert into limit_type (limit_type_code, limit_type_name, limit_use_flag) values
    ('01', '暂停借阅', '1'),
    ('02', '担保', '1');

insert into classifica_code (cls_id, cls_name, marc_field, code_use_flag) values
    ('1', '中图法', '690a', '1'),
    ('2', '科图法', '692a', '0');

insert into cls_group (grp_code, grp_name) values ('01', '社会科学'), ('02', '自然科学');

insert into circ_type_sort (cls_id, circ_type_code, class) values
    ('1', '01', 'A-Z'),
    ('1', '02', 'A-Z');

insert into doc_type_code (doc_type_code, doc_type_name, doc_type_prop, code_use_flag, doc_type_sort) values
    ('11', '中文图书', '1', '1', 1),
    ('12', '外文图书', '1', '1', 2),
    ('21', '中文期刊', '2', '1', 3);

insert into carrier_code (carrier_code, carrier_name, code_use_flag) values
    ('01', '纸本', '1'),
    ('02', '光盘', '1');

insert into get_mode_code (get_mode_code, get_mode_name, code_use_flag) values
    ('01', '购买', '1'),
    ('02', '赠送', '1'),
    ('03', '交换', '1');

insert into language_code (lang_code, lang_name, code_use_flag) values
    ('CHI', '中文', '1'),
    ('ENG', '英文', '1'),
    ('JPN', '日文', '1');

insert into country_code (country_code, country_name, code_use_flag) values
    ('CN', '中国', '1'),
    ('US', '美国', '1'),
    ('GB', '英国', '1');

insert into stat_type_code (stat_type_name, stat_type_code) values ('按分类统计', '01'), ('按馆藏地统计', '02');

insert into group_rule_comp (r_group_id, redr_type_code_r, max_lend_qty, circ_type_code_r) values
    ('G01', '1', 10, '01'),
    ('G01', '2', 20, '01');

-- Lending rules (37 columns in the order the client reads them).
insert into circ_rule (rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, renew_ysno,
                       max_renew_times, renew_bef_exp_days, fst_renew_days, add_renew_days, preg_keep_days,
                       min_use_days, use_bef_exp_days, use_aft_asback_days, max_excd_times, fst_notice, snd_notice,
                       thd_notice, unfine_ext_days, fst_fine_days, fst_fine_price, other_fine_price, tech_fee,
                       serv_fee, fst_notice_no, snd_notice_no, thd_notice_no, preg_notice_no, keep_book_qty,
                       renew_calc_flag, rule_flag, reg_day, upt_day, resp_wkr, rele_keep_days) values
    ('0000000001', '本科生中文图书', 'D', 30, 10, 10, '1', '1', 1, 7, 30, 15, 7,
     0, 3, 7, 5, 1, 15, 30, 0, 30, 0.10, 0.20, 0, 0, '', '', '', '', 1, '0', '1', '2024-09-01', '2024-09-01', 'ROOT', 7),
    ('0000000002', '研究生图书', 'D', 60, 20, 20, '1', '1', 2, 7, 30, 30, 7,
     0, 3, 7, 5, 1, 15, 30, 0, 30, 0.10, 0.20, 0, 0, '', '', '', '', 1, '1', '1', '2024-09-01', '2024-09-01', 'ROOT', 7),
    ('0000000003', '教职工图书', 'D', 90, 30, 30, '1', '1', 2, 14, 60, 30, 10,
     0, 7, 7, 10, 1, 15, 30, 3, 30, 0.10, 0.10, 0, 0, '', '', '', '', 0, '1', '1', '2024-09-01', '2024-09-01', 'ROOT', 10),
    ('0000000004', '工具书短期借阅', 'H', 4, 1, 1, '0', '0', 0, 0, 0, 0, 1,
     0, 0, 0, 0, 0, 0, 0, 1, 24, 0.50, 1.00, 0, 0, '', '', '', '', 1, '0', '1', '2024-09-01', '2024-09-01', 'ROOT', 1),
    ('0000000005', '一般借阅', 'D', 14, 5, 5, '1', '1', 1, 3, 14, 7, 5,
     0, 2, 7, 3, 1, 15, 30, 0, 30, 0.10, 0.20, 0, 0, '', '', '', '', 1, '0', '1', '2024-09-01', '2024-09-01', 'ROOT', 5);

-- Rule assignments: the first in descending "no" whose three patterns match
-- gives a loan its rule. "*" matches anything, "SK*" every stacks location,
-- "01,02" a list of codes. Only the text before the first star is a prefix:
-- "SK*,QT01,QT02" takes the stacks by prefix and the two desks by the list.
insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id) values
    (1, '0000000005', '*', '*', '*', '*'),
    (10, '0000000001', 'SK*', '01', '1', '*'),
    (20, '0000000002', 'SK*', '01,02', '2', '*'),
    (30, '0000000003', '*', '01,02', '3', '*'),
    (40, '0000000004', 'SK*,QT01,QT02', '03', '*', '*');

-- Closed periods: a due date inside one moves to the day after its end plus
-- the extra days.
insert into close_day (close_bgn_day, close_end_day, ext_days, location) values
    ('2025-01-28', '2025-02-04', 2, 'SK01'),
    ('2025-10-01', '2025-10-07', 0, 'SK01'),
    ('2026-02-16', '2026-02-22', 2, 'SK01'),
    ('2025-10-01', '2025-10-03', 0, 'QT01'),
    ('2025-10-01', '2025-10-07', 1, 'QT02'),
    ('2026-07-13', '2026-08-23', 0, 'QT02');

-- Opening hours: "00:00" in all three times closes the weekday. The stacks
-- close on Sundays, the branch desk at the weekend, the lending desk never.
insert into open_time (morn_open_time, aftn_open_time, even_open_time, week, location)
select t.morn, t.aftn, t.even, w.week, t.location
  from (values ('SK01', '08:00', '14:00', '00:00'),
               ('QT01', '08:00', '14:00', '18:30'),
               ('QT02', '08:30', '14:30', '00:00'),
               ('JY01', '08:00', '14:00', '18:30')) as t(location, morn, aftn, even)
 cross join (values ('MON'), ('TUE'), ('WED'), ('THU'), ('FRI'), ('SAT'), ('SUN')) as w(week)
 where not ((t.location = 'SK01' and w.week = 'SUN') or (t.location = 'QT02' and w.week in ('SAT', 'SUN')));

insert into open_time (morn_open_time, aftn_open_time, even_open_time, week, location) values
    ('00:00', '00:00', '00:00', 'SUN', 'SK01'),
    ('00:00', '00:00', '00:00', 'SAT', 'QT02'),
    ('00:00', '00:00', '00:00', 'SUN', 'QT02');
