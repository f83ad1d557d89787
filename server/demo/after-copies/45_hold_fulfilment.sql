-- Work for the fulfilment window (委托划到), once the copies exist.
--
-- Three readers wait for the title of copy T001001 at its stacks location,
-- to collect it at the main desk QT01. On the 书刊划到 page, scanning T001001
-- passes over 刘洋 (first in the queue, an open violation), lends the copy on
-- hold to 张晓明 and moves 王芳 up to first place; T001002 then serves 王芳.
-- On the 书刊接收 page, scanning T001001 receives it at QT01.
insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days,
                          relegate_end_date, relegate_location, wkr_no, relegate_flag, rele_send_addr)
select r.cert_id, i.call_no, i.location, r.no, to_char(current_date - r.days_ago, 'YYYY-MM-DD') || '09:00:00', 30,
       to_char(current_date - r.days_ago + 30, 'YYYY-MM-DD'), 'QT01', 'D001', '0', null
  from item i,
       (values ('R0006', 1, 5), ('R0001', 2, 4), ('R0003', 3, 2)) as r(cert_id, no, days_ago)
 where i.bar_code = 'T001001';
