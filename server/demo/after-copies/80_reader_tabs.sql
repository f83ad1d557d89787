-- The reader window's hold, details, rules and activity tabs, and the book
-- window's hold tabs of three titles: open 读者信息查询 for 周子安 (card C0060,
-- cert R0060) and look through 书刊委托, 委托到馆, 书刊预约, 预约到馆, 详细信息,
-- 适应规则, 基本权限, 限制担保, 读者书架, 积分明细, 荐购历史 and 读者阅览.
--
-- 周子安 waits third for 国富论 at the stacks (behind 钱多多 and 孙晓 — place 3,
-- 冯远 behind him), has a request that has run out on 昆虫记 (red), one found on
-- 撒哈拉的故事 and one of each cancelled kind; arrival records closed in
-- several ways; a reservation second in the queue of 国富论 and others in
-- each state; two copies held for his reservations (one still in transport,
-- one past its keep date). His older card C0068 is reported lost, so the
-- details tab shows that card.
--
-- Copies of their own (T25xxxx) for 国富论 (T2500xx), 昆虫记 (T2501xx) and
-- 撒哈拉的故事 (T2502xx): no other demo file lends or holds them.
begin;
insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  attachment, price, in_date, year, vol_peri, carrier_code, rec_flag_upt_date, resp_wkr,
                  year_circ_times, total_circ_times)
select n.bar_code, i.marc_rec_no, i.call_no, n.bar_code, i.location, i.cur_loca, '41', '0', i.attachment, i.price,
       i.in_date, i.year, i.vol_peri, i.carrier_code, i.rec_flag_upt_date, i.resp_wkr, 0, 0
  from (values ('T250001', 'T002501'), ('T250002', 'T002501'), ('T250003', 'T002501'), ('T250004', 'T002501'),
               ('T250101', 'T003101'), ('T250102', 'T003101'), ('T250103', 'T003101'),
               ('T250201', 'T003201'), ('T250202', 'T003201'), ('T250203', 'T003201')) as n(bar_code, model)
  join item i on i.bar_code = n.model;
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, year, vol_peri,
                       book_stat_code, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, year, vol_peri,
       book_stat_code, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr
  from item where bar_code like 'T25%';

-- Readers R0060-R0069 (cards C0060-C0069).
insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, sex, birthday, education, occupation,
                    code01, code06, code08, r_dep_id, address, postcode, tele, mobile, email, volt_flag, debt_flag,
                    total_lend_qty, year_lend_qty, redr_flag, redr_reg_day, deposit, obligate, password, remark,
                    credit_num, credit_total_num) values
    ('R0060', '1', '1', '110101200401010060', '周子安', '经济学院', 'M', '2004-01-01', '本科', '学生', '2023级',
     'XH2023060', 'C0060', 'D01', '北京市海淀区学院路1号', '100083', '010-60000060', '13900000060',
     'zhouzian@reader.example', 0, 0, 12, 4, '1', '2023-09-01', 100, 20, 'Demo6060', '读者窗口演示读者', 35, 120),
    ('R0061', '1', '1', '110101200402020061', '钱多多', '经济学院', 'F', '2004-02-02', '本科', '学生', '2023级',
     null, 'C0061', 'D01', null, null, null, '13900000061', null, 0, 0, 3, 1, '1', '2023-09-01', 0, 0, null, null,
     0, 0),
    ('R0062', '2', '2', '110101200003030062', '孙晓', '理学院', 'M', '2000-03-03', '硕士', '学生', '2022级',
     null, 'C0062', 'D02', null, null, null, '13900000062', null, 0, 0, 8, 2, '1', '2022-09-01', 0, 0, null, null,
     0, 0),
    ('R0063', '3', '3', '110101198004040063', '冯远', '图书馆', 'M', '1980-04-04', '博士', '教师', null,
     null, 'C0063', 'D03', null, null, null, '13900000063', null, 0, 0, 40, 6, '1', '2010-03-01', 0, 0, null, null,
     0, 0),
    ('R0064', '2', '2', '110101199905050064', '陈可', '理学院', 'F', '1999-05-05', '硕士', '学生', '2021级',
     null, 'C0064', 'D02', null, null, null, '13900000064', null, 0, 0, 15, 3, '1', '2021-09-01', 0, 0, null, null,
     0, 0);
insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, resp_wkr) values
    ('C0060', 'R0060', '1', '2024-09-01', to_char(current_date + 900, 'YYYY-MM-DD'), '2024-09-0110:00:00', 10, 'ROOT'),
    ('C0068', 'R0060', '2', '2023-09-01', '2027-08-31', '2023-09-0110:00:00', 10, 'ROOT'),
    ('C0061', 'R0061', '1', '2023-09-01', to_char(current_date + 900, 'YYYY-MM-DD'), '2023-09-0110:00:00', 0, 'ROOT'),
    ('C0062', 'R0062', '1', '2022-09-01', to_char(current_date + 700, 'YYYY-MM-DD'), '2022-09-0110:00:00', 0, 'ROOT'),
    ('C0063', 'R0063', '1', '2010-03-01', to_char(current_date + 2000, 'YYYY-MM-DD'), '2010-03-0110:00:00', 0, 'ROOT'),
    ('C0064', 'R0064', '1', '2021-09-01', to_char(current_date + 400, 'YYYY-MM-DD'), '2021-09-0110:00:00', 0, 'ROOT');

-- Hold requests: (reader, copy naming the title, location, number, requested
-- days ago, end in days from today, state, pickup).
insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days,
                          relegate_end_date, relegate_location, wkr_no, relegate_flag, rele_send_addr)
select r.cert_id, i.call_no, 'SK01', r.no, to_char(current_date - r.ago, 'YYYY-MM-DD') || '09:30:00', 30,
       to_char(current_date + r.ends, 'YYYY-MM-DD'), r.pickup, 'D001', r.flag, r.addr
  from (values ('R0061', 'T250001', 1, 12, 18, '0', 'QT01', null),
               ('R0062', 'T250001', 2, 10, 20, '0', 'QT02', null),
               ('R0060', 'T250001', 3, 8, 22, '0', 'QT01', '经济学院资料室'),
               ('R0063', 'T250001', 4, 6, 24, '0', 'QT01', null),
               ('R0060', 'T250101', 1, 40, -2, '0', 'QT01', null),
               ('R0060', 'T250201', 0, 30, 5, '1', 'QT02', null),
               ('R0060', 'T250201', 0, 60, -25, '2', 'QT01', null),
               ('R0060', 'T250201', 0, 70, -35, '3', 'QT01', null),
               ('R0060', 'T250101', 0, 80, -45, '4', 'QT01', null),
               ('R0060', 'T250001', 0, 90, -55, '5', 'QT02', null),
               ('R0064', 'T250101', 0, 50, -15, '1', 'QT01', null)) as r(cert_id, bar_code, no, ago, ends, flag,
                                                                         pickup, addr)
  join item i on i.bar_code = r.bar_code;

-- Arrival records of copies lent on hold, all closed: collected, returned,
-- shelved, deleted when not collected, returned at another library.
insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_lend_date, relegate_ret_date,
                               relegate_location, relegate_find_location, relegate_ret_location, rele_send_addr,
                               relegate_end_flag, resp_wkr, relegate_date)
select a.cert_id, i.prop_no, i.call_no, to_char(current_date - a.ago, 'YYYY-MM-DD') || '15:00:00',
       to_char(current_date - a.ago + 1, 'YYYY-MM-DD'), to_char(current_date - a.ago + 7, 'YYYY-MM-DD'), 7,
       case when a.lent then to_char(current_date - a.ago + 2, 'YYYY-MM-DD') end,
       case when a.back then to_char(current_date - a.ago + 20, 'YYYY-MM-DD') end,
       a.pickup, 'SK01', case when a.back then a.ret end, null, a.flag, 'S001',
       to_char(current_date - a.ago - 5, 'YYYY-MM-DD') || '10:00:00'
  from (values ('R0060', 'T250202', 30, true, false, 'QT02', null, '3'),
               ('R0060', 'T250102', 100, true, true, 'QT01', 'QT01', '4'),
               ('R0060', 'T250003', 200, true, true, 'QT01', 'QT01', '5'),
               ('R0060', 'T250103', 150, false, false, 'QT01', null, '7'),
               ('R0060', 'T250203', 250, true, true, 'QT02', 'JY01', '8'),
               ('R0064', 'T250101', 45, true, true, 'QT01', 'QT01', '5')) as a(cert_id, bar_code, ago, lent, back,
                                                                              pickup, ret, flag)
  join item i on i.bar_code = a.bar_code;

-- Reservations: 周子安 second for 国富论 (钱多多 first), one run out, one
-- arrived, one cancelled, one self-cancelled, one in state 4.
insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, take_location,
                      preg_send_addr, preg_flag)
select p.cert_id, i.call_no, 'SK01', to_char(current_date - p.ago, 'YYYY-MM-DD') || '11:00:00', 5,
       to_char(current_date + p.ends, 'YYYY-MM-DD'), p.no, p.take, null, p.flag
  from (values ('R0061', 'T250001', 1, 9, 30, '0', 'QT01'),
               ('R0060', 'T250001', 2, 7, 30, '0', 'QT01'),
               ('R0060', 'T250101', 1, 50, -3, '0', 'QT02'),
               ('R0060', 'T250201', 0, 20, 10, '1', 'QT01'),
               ('R0060', 'T250201', 0, 90, -60, '2', 'QT01'),
               ('R0060', 'T250101', 0, 120, -90, '3', 'QT01'),
               ('R0060', 'T250001', 0, 150, -120, '4', 'QT01'),
               ('R0064', 'T250101', 0, 60, -30, '5', 'QT01')) as p(cert_id, bar_code, no, ago, ends, flag, take)
  join item i on i.bar_code = p.bar_code;

-- Copies held for reservations: one on its way to the pickup desk, one
-- waiting past its keep date (red), one collected, one cancelled.
insert into preg_arri_lst (cert_id, prop_no, call_no_f, preg_arri_date, noti_send_date, keep_end_date,
                           preg_keep_days, take_location, preg_send_addr, take_flag, pregarri_deal_flag, resp_wkr)
select a.cert_id, i.prop_no, i.call_no, to_char(current_date - a.ago, 'YYYY-MM-DD') || '14:00:00',
       to_char(current_date - a.ago, 'YYYY-MM-DD'), to_char(current_date - a.ago + 5, 'YYYY-MM-DD'), 5, a.take,
       null, a.take_flag, a.flag, 'S001'
  from (values ('R0060', 'T250201', 1, 'QT02', '1', '0'),
               ('R0060', 'T250004', 8, 'QT01', '0', '0'),
               ('R0060', 'T250102', 60, 'QT01', '0', '1'),
               ('R0064', 'T250103', 40, 'QT01', null, '2')) as a(cert_id, bar_code, ago, take, take_flag, flag)
  join item i on i.bar_code = a.bar_code;

-- A restriction in force (钱多多 stands guarantee) and a finished one.
insert into reader_limit (cert_id, limit_flag, limit_type_code, f_cert_id, limit_bgn_date, limit_end_date, oper_wkr,
                          end_wkr, remark, oper_date) values
    ('R0060', '1', '02', 'R0061', to_char(current_date - 10, 'YYYY-MM-DD'), to_char(current_date + 80, 'YYYY-MM-DD'),
     'D001', null, '钱多多为其担保', to_char(current_date - 10, 'YYYY-MM-DD') || '10:20:00'),
    ('R0060', '0', '01', 'R0060', '2024-03-01', '2024-04-01', 'D001', 'D002', '逾期未还，暂停借阅一个月',
     '2024-03-0109:00:00');

-- The virtual bookshelf.
insert into virtual_shelf_class (class_name, class_id, user_id) values ('经济学入门', 'VS0060', 'R0060');
insert into virtual_shelf_book (class_id, m_title, m_author, m_publisher, m_pub_year, m_call_no, m_isbn, in_date) values
    ('VS0060', '国富论', '(英)亚当·斯密著', '商务印书馆', '2015', 'F091.33/275', '978-7-100-00001-0', '2025-03-02'),
    ('VS0060', '经济学原理', '(美)N. 格里高利·曼昆著', '北京大学出版社', '2015', 'F0/268', '978-7-301-00002-9',
     '2025-03-05');

-- Credit points: within the last two years and before them.
insert into reader_credit_type (credit_code, credit_name, credit_type, credit_num, credit_flag) values
    ('CR01', '按时还书', '1', 1, '1'), ('CR02', '荐购被采纳', '1', 5, '1'), ('CR03', '逾期扣分', '2', -2, '1')
    on conflict do nothing;
insert into reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr) values
    ('R0060', 'CR01', 1, '按时归还《乡土中国》', to_char(current_date - 3, 'YYYY-MM-DD') || '16:00:00', 'D001'),
    ('R0060', 'CR02', 5, '荐购《国富论》已采纳', to_char(current_date - 100, 'YYYY-MM-DD') || '10:00:00', 'D002'),
    ('R0060', 'CR03', -2, '逾期三天', to_char(current_date - 400, 'YYYY-MM-DD') || '09:00:00', 'D001'),
    ('R0060', 'CR01', 1, '按时归还《边城》', to_char(current_date - 900, 'YYYY-MM-DD') || '15:00:00', 'D001');

-- Purchase suggestions from both sources, in several states.
insert into suggest (cert_id, m_title, m_author, m_publisher, sug_date, repeat_flag, reason, order_flag, dc_reply_flag) values
    ('R0060', '资本论', '马克思著', '人民出版社', to_char(current_date - 5, 'YYYY-MM-DD') || '09:00:00', 0, null, 0, 0),
    ('R0060', '国富论', '亚当·斯密著', '商务印书馆', to_char(current_date - 400, 'YYYY-MM-DD') || '09:00:00', 1,
     '已入藏', 1, 1),
    ('R0060', '博弈论', '王则柯著', '中山大学出版社', to_char(current_date - 60, 'YYYY-MM-DD') || '09:00:00', 0,
     '书商缺货', 3, 0);
insert into recm_doc (cert_id, m_title, m_author, m_publisher, recm_date, repeat_flag, reason, order_reply_flag,
                      dc_reply_flag) values
    ('R0060', '经济学原理', '曼昆著', '北京大学出版社', to_char(current_date - 30, 'YYYY-MM-DD') || '10:00:00', 0,
     '已下订单', 1, 0),
    ('R0060', '行为经济学', '塞勒著', '中信出版社', to_char(current_date - 90, 'YYYY-MM-DD') || '10:00:00', 1,
     '馆藏已有', 0, 0);

-- Reading-room visits: check-ins and copies registered at the desk.
insert into reader_stat (cert_id, read_date_time, location_f, resp_wkr) values
    ('R0060', to_char(current_date - 2, 'YYYY-MM-DD') || '08:45:00', 'JY01', 'D001'),
    ('R0060', to_char(current_date - 9, 'YYYY-MM-DD') || '13:10:00', 'JY01', 'D002');
insert into reader_book_stat (cert_id, prop_no, date_time, location_f, resp_wkr) values
    ('R0060', 'T250003', to_char(current_date - 2, 'YYYY-MM-DD') || '09:30:00', 'JY01', 'D001');
commit;
