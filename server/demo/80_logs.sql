-- Operation-log and workload rows, so that 日志查询, 日志统计 and 工作量统计
-- show something in the demo library. Dates follow the day the demo is made:
-- the log spreads over the last week, the workload over this month and the
-- one before. Log in as D001 (the log windows open on the logged-in worker)
-- and widen the period to the last seven days.
--
-- Rows worth a look in 日志查询:
--   44002 by D001: names a copy (T000101 of 活着): the detail pane shows the
--          copy's call number and the title;
--   44001 by D001: names only a record (0000000002);
--   44006 by D001: names reader R0009, who has a cancelled old card and a
--          valid new one: the pane shows the valid card C0009;
--   OPAC and SELF: rows of the service channels (worker list "[不限]" as ROOT).

-- A reader who changed cards: the old one cancelled, the new one in force.
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, birthday, occupation,
                    address, tele, mobile, email, volt_flag, debt_flag, total_lend_qty, year_lend_qty,
                    redr_flag, redr_reg_day, redr_del_day, password, remark)
select 'R0009', '1', '1', '110101200205050099', '吴换卡', 'D01', '1', '2002-05-05', '学生',
       '5号楼101', null, '13800000009', null, 0, 0, 8, 1, '1', '2021-09-01', null, null, '旧证已注销，换发新证'
 where not exists (select 1 from reader where cert_id = 'R0009');

insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
select v.* from (values
    ('C0009A', 'R0009', '0', '2021-09-01', '2025-09-01', '2024-03-0109:30:00', 0, 'D001'),
    ('C0009', 'R0009', '1', '2024-03-01', to_char(current_date + 700, 'YYYY-MM-DD'), '2024-03-0109:35:00', 10,
     'D001')) as v(redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr)
 where not exists (select 1 from reader_cert c where c.redr_cert_id = v.redr_cert_id);

insert into log_detl (log_type, log_date, log_time, wkr_no, computer, location_name, marc_rec_no, prop_no,
                      cert_id, data1, data2, data3)
select log_type, to_char(current_date - days_ago, 'YYYY-MM-DD'), log_time, wkr_no, computer, location_name,
       marc_rec_no, prop_no, cert_id, data1, data2, data3
  from (values
    (6, '08:01:12', '60042', 'D001', 'DEMO-PC', '总馆取书处', null, null, null, 'Solvane', null, null),
    (6, '09:15:40', '44001', 'D001', 'DEMO-PC', '总馆取书处', '0000000002', null, 'R0001', '闭架书库', 'I247.57/114', null),
    (6, '10:02:05', '44001', 'D001', 'DEMO-PC', '总馆取书处', '0000000003', null, 'R0002', '闭架书库', 'I246.57/121', null),
    (6, '17:30:00', '60043', 'D001', 'DEMO-PC', '总馆取书处', null, null, null, 'Solvane', null, null),
    (5, '08:30:22', '60042', 'S001', 'STACKS-PC', '闭架书库', null, null, null, 'Solvane', null, null),
    (5, '09:05:10', '44002', 'S001', 'STACKS-PC', '闭架书库', '0000000001', 'T000101', 'R0009', '闭架书库', 'I247.57/107', null),
    (5, '11:20:45', '44004', 'S001', 'STACKS-PC', '闭架书库', '0000000004', 'T000401', null, '闭架书库', 'I242.47/128', null),
    (5, '14:48:03', '44006', 'OPAC', 'OPAC', null, '0000000004', null, 'R0003', 'SK01', 'I242.47/128', null),
    (4, '08:05:00', '60042', 'D001', 'DEMO-PC', '总馆取书处', null, null, null, 'Solvane', null, null),
    (4, '09:40:31', '44002', 'D001', 'DEMO-PC', '总馆取书处', '0000000001', 'T000101', 'R0001', '闭架书库', 'I247.57/107', null),
    (4, '10:12:54', '44003', 'D001', 'DEMO-PC', '总馆取书处', '0000000001', 'T000101', 'R0001', '总馆取书处', 'I247.57/107', null),
    (4, '15:33:19', '44006', 'D001', 'DEMO-PC', '总馆取书处', '0000000005', null, 'R0009', 'SK01', 'I242.43/135', null),
    (3, '08:10:00', '60042', 'D001', 'DEMO-PC', '总馆取书处', null, null, null, 'Solvane', '密码输入错误,登录失败', null),
    (3, '08:10:30', '60042', 'D001', 'DEMO-PC', '总馆取书处', null, null, null, 'Solvane', null, null),
    (3, '10:00:01', '44001', 'OPAC', 'OPAC', null, '0000000006', null, 'R0003', '闭架书库', 'I210.6/142', null),
    (3, '16:20:44', '42012', 'D001', 'DEMO-PC', '总馆取书处', '0000000020', 'T002002', 'R0007', '闭架书库',
     'B0000001', '应交:2.50,实交:2.50'),
    (2, '09:00:00', '44005', 'D001', 'DEMO-PC', '总馆取书处', '0000000002', null, 'R0001', 'SK01', 'I247.57/114', null),
    (2, '13:45:12', '44001', 'SELF', 'SELF-01', '总馆大厅', '0000000007', null, 'R0002', '闭架书库', 'I246.5/149', null),
    (2, '14:02:33', '42010', 'D001', 'DEMO-PC', '总馆取书处', null, null, 'R0006', '损坏图书', '已处理', '0'),
    (1, '08:02:00', '60042', 'S001', 'STACKS-PC', '闭架书库', null, null, null, 'Solvane', null, null),
    (1, '09:30:15', '44008', 'S001', 'STACKS-PC', '闭架书库', '0000000003', 'T000301', 'R0002', 'SK01', 'I246.57/121', null),
    (1, '10:15:00', '44007', 'D001', 'DEMO-PC', '总馆取书处', '0000000001', 'T000101', 'R0001', 'SK01', 'I247.57/107', null),
    (0, '08:00:05', '60042', 'D001', 'DEMO-PC', '总馆取书处', null, null, null, 'Solvane', null, null),
    (0, '09:20:18', '44001', 'D001', 'DEMO-PC', '总馆取书处', '0000000008', null, 'R0009', '闭架书库', 'I246.57/156', null),
    (0, '09:21:40', '44002', 'D001', 'DEMO-PC', '总馆取书处', '0000000001', 'T000103', 'R0003', '总馆借书处', 'I247.57/107', null)
  ) as v(days_ago, log_time, log_type, wkr_no, computer, location_name, marc_rec_no, prop_no, cert_id, data1,
         data2, data3);

-- D001's workload: lending and returns on several days of this month and
-- the month before, fines received and waived.
insert into wkr_job_qty (job_type, kind, volume, amount, wkr_no_f, oper_date)
select job_type, kind, volume, amount, wkr_no_f, to_char(day, 'YYYY-MM-DD')
  from (values
    ('401', 0, 5, 0, 'D001', date_trunc('month', current_date)::date),
    ('402', 0, 3, 0, 'D001', date_trunc('month', current_date)::date),
    ('401', 0, 2, 0, 'D001', current_date),
    ('402', 0, 4, 0, 'D001', current_date),
    ('415', 1, 1, 2.5, 'D001', current_date),
    ('419', 1, 1, 0.8, 'D001', current_date),
    ('401', 0, 7, 0, 'D001', (date_trunc('month', current_date) - interval '1 month')::date + 9),
    ('402', 0, 6, 0, 'D001', (date_trunc('month', current_date) - interval '1 month')::date + 9),
    ('415', 2, 2, 3.7, 'D001', (date_trunc('month', current_date) - interval '1 month')::date + 20),
    ('401', 0, 4, 0, 'S001', current_date)
  ) as v(job_type, kind, volume, amount, wkr_no_f, day);
