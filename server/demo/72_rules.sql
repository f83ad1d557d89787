-- Lending rules for trying the rule editor: a copy-lending rule (its number
-- "COPY" and six digits) and a rule switched off, neither of them assigned
-- nor named by a loan, so both may still be changed or switched on and off.
insert into circ_rule (rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, renew_ysno,
                       max_renew_times, renew_bef_exp_days, fst_renew_days, add_renew_days, preg_keep_days,
                       min_use_days, use_bef_exp_days, use_aft_asback_days, max_excd_times, fst_notice, snd_notice,
                       thd_notice, unfine_ext_days, fst_fine_days, fst_fine_price, other_fine_price, tech_fee,
                       serv_fee, fst_notice_no, snd_notice_no, thd_notice_no, preg_notice_no, keep_book_qty,
                       renew_calc_flag, rule_flag, reg_day, upt_day, resp_wkr, rele_keep_days) values
    ('COPY000001', '复印外借（当日归还）', 'H', 8, 2, 2, '0', '0', 0, 0, 0, 0, 1,
     0, 0, 0, 0, 0, 0, 0, 1, 24, 0.50, 1.00, 5.00, 2.00, '', '', '', '', 0, '0', '1', '2024-09-01', '2024-09-01', 'ROOT', 1),
    ('0000000006', '暑期借阅（已停用）', 'D', 60, 10, 10, '1', '1', 1, 7, 30, 15, 7,
     0, 3, 7, 5, 1, 15, 30, 0, 30, 0.10, 0.20, 0, 0, '', '', '', '', 1, '1', '0', '2024-06-01', '2024-09-01', 'ROOT', 7);
