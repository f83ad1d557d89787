-- Messages of the desk's lending and return pages.
insert into msg_mst (msg_id, msg_content) values
    ('ELT191', '该书不在读者的借阅列表中，请重新读入读者后再借。'),
    ('ELT192', '该书的委托到书记录已被其他工作站处理，本次借书未执行。'),
    ('ELT193', '无法读取服务器时间，不能计算应还日期！');
