-- Work for the fulfilment window's lists (申请清单, 划到清单), dated today so
-- the pages show them with their default dates. Two copies of their own of
-- 数据结构 (T200101, T200102) with shelf numbers of the compact stacks, on the
-- shelf; a third (T200103) found today for 梁雪 and sent to her office.
--
--   申请清单: 何静 and 马骏 wait for 数据结构 at the stacks (its copies on
--             the shelf there show the shelf numbers M-03-1,M-03-2),
--             高岩 for 线性代数; the pickup desks QT01 and QT02.
--   划到清单: the copy found for 梁雪 today, with the send address.
begin;
insert into item
select (jsonb_populate_record(i, jsonb_build_object('prop_no', n.bar_code, 'bar_code', n.bar_code,
                                                    'book_lend_flag', '0', 'location', 'SK01', 'cur_loca', 'SK01'))).*
  from item i, (values ('T200101'), ('T200102'), ('T200103')) as n(bar_code)
 where i.bar_code = 'T002101';
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, year, vol_peri,
                       book_stat_code, price, carrier_code, attachment, shelf_no, in_date, rec_flag_upt_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, year, vol_peri,
       book_stat_code, price, carrier_code, attachment, 'M-03-' || right(bar_code, 1), in_date, rec_flag_upt_date, resp_wkr
  from item where bar_code in ('T200101', 'T200102', 'T200103');

insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days,
                          relegate_end_date, relegate_location, wkr_no, relegate_flag, rele_send_addr)
select r.cert_id, i.call_no, 'SK01',
       coalesce((select max(q.relegate_no) from relegate_lst q
                  where q.call_no = i.call_no and q.location = 'SK01' and q.relegate_flag = '0'), 0) + r.no,
       to_char(current_date, 'YYYY-MM-DD') || r.at, 7, to_char(current_date + 7, 'YYYY-MM-DD'), r.pickup, 'D001', '0',
       r.send
  from (values ('R0015', 'T200101', 1, '08:40:00', 'QT01', null),
               ('R0016', 'T200101', 2, '09:15:00', 'QT02', '东区三号楼'),
               ('R0017', 'T002301', 1, '10:05:00', 'QT01', null)) as r(cert_id, bar_code, no, at, pickup, send)
  join item i on i.bar_code = r.bar_code;

-- The copy found for 梁雪: the hold loan, the lend flag '3' and the open
-- arrival record ('1': found, on its way), as the fulfilment leaves them.
insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr,
                      rule_no_f, location_f)
select 'R0018', prop_no, to_char(current_date, 'YYYY-MM-DD') || '09:50:00',
       to_char(current_date + 30, 'YYYY-MM-DD'), 0, 0, 'S001', '0000000001', location
  from item where bar_code = 'T200103';
insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_times, asback_times,
                       resp_wkr, code1, marc_rec_no_f, cls_id, rele_flag, rule_no_f)
select i.prop_no, 'R0018', to_char(current_date, 'YYYY-MM-DD') || '09:50:00', null, 0, 0, 0,
       'S001', i.location, i.marc_rec_no, c.cls_id, '1', '0000000001'
  from item i left join call_no_lst c on c.call_no = i.call_no
 where i.bar_code = 'T200103';
update item set book_lend_flag = '3' where bar_code = 'T200103';
insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date,
                               relegate_keep_end_date, relegate_keep_days, relegate_location,
                               relegate_find_location, relegate_end_flag, resp_wkr, relegate_date, rele_send_addr)
select 'R0018', prop_no, call_no, to_char(current_date, 'YYYY-MM-DD') || '09:50:00', null,
       to_char(current_date + 7, 'YYYY-MM-DD'), 7, 'QT01', location, '1', 'S001',
       to_char(current_date - 1, 'YYYY-MM-DD') || '16:20:00', '文学院办公室'
  from item where bar_code = 'T200103';
commit;
