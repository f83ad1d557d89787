-- Lending rules for trying the rule editor, neither assigned nor named by a
-- loan, so both may still be changed and switched on and off: a
-- copy-lending rule (number "COPY" and six digits) made like the short
-- reference-book loan, and a switched-off rule made like the general loan.
insert into circ_rule
select (jsonb_populate_record(c, '{"rule_no": "COPY000001", "rule_name": "复印外借（当日归还）",
                                   "norm_term": 8, "tech_fee": 5, "serv_fee": 2}')).*
  from circ_rule c where c.rule_no = '0000000004';
insert into circ_rule
select (jsonb_populate_record(c, '{"rule_no": "0000000006", "rule_name": "暑期借阅（已停用）",
                                   "norm_term": 60, "rule_flag": "0", "reg_day": "2024-06-01"}')).*
  from circ_rule c where c.rule_no = '0000000005';
