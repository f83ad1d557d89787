-- Code rows the client relies on in every library's database.

-- The violation the request management records for a hold that was not
-- collected within its keep days (and turns into a penalty when the reader
-- reaches the count of system parameter 34).
insert into violate_code (volt_code, volt_name, df_type, df_value, code_use_flag)
values ('98', '委托到书逾期未取', '0', '0', '1');

-- Operation codes of the operation log. The log windows join every record
-- to its code and list nothing that has no row here; data_name1..3 caption
-- the record's three texts (empty where the operation records nothing).
-- The first digit is the business area: 4 circulation, 6 system.
insert into log_type (log_type, log_name, data_name1, data_name2, data_name3) values
    ('41006', '恢复现馆藏地', '原现馆藏地', '馆藏地', ''),
    ('42010', '违章处理', '违章类型', '处理结果', '处理标志'),
    ('42012', '超期违约金处理', '馆藏地', '票据号', '金额'),
    ('42015', '委托到书转预约', '馆藏地', '索书号', ''),
    ('44001', '委托申请', '馆藏地', '索书号', ''),
    ('44002', '委托借出', '馆藏地', '索书号', ''),
    ('44003', '委托到书接收', '馆藏地', '索书号', ''),
    ('44004', '书库回收', '馆藏地', '索书号', ''),
    ('44005', '委托修改', '馆藏地代码', '索书号', ''),
    ('44006', '委托取消', '馆藏地', '索书号', ''),
    ('44007', '委托到书保留天数修改', '馆藏地代码', '索书号', ''),
    ('44008', '委托到书取消', '馆藏地代码', '索书号', ''),
    ('60042', '登录', '模块', '说明', ''),
    ('60043', '退出', '模块', '', '');

-- Workload jobs of this module (the workload window lists the codes 4%).
insert into job_type (job_type, job_name) values
    ('401', '借书'),
    ('402', '还书'),
    ('415', '收取超期违约金'),
    ('419', '免交超期违约金');
