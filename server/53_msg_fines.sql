-- Messages of the fine window.
insert into msg_mst (msg_id, msg_content) values
    ('ELT291', '超期违约金记录已被其他操作处理或修改，请重新确认！');
