-- Messages of the print preview's user templates.
insert into msg_mst (msg_id, msg_content) values
    ('EPR301', '报表名称“%S”不能用作文件名，用户设定没有保存！'),
    ('EPR302', '用户设定没有保存：%S\N原有的用户模板保持不变。');
