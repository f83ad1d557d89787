-- Message texts (msg_mst), loaded by the client once at start and shown by
-- code. The code's first letter decides the box: E error, I information,
-- W warning and Q question (Cancel the default), S question (OK the default).
-- The first "%S" of a text is filled with the argument that follows the code,
-- the first "\N" becomes a line break. Every code the client shows needs a
-- row here (a missing code shows its own letters): add new codes at the end
-- of this file, one insert per area.

-- Database layer, login and rights
insert into msg_mst (msg_id, msg_content) values
    ('ECM000', '重新读取借阅规则出错！'),
    ('ECM001', '保存借阅规则出错！'),
    ('ECM002', '系统处理出错，请查看日志文件！'),
    ('ECM010', '记录重复，不能保存！'),
    ('ECM011', '该记录已经被相关记录引用，不能删除！'),
    ('ECM012', '数据库操作出错！'),
    ('ECM204', '程序调用参数错误！'),
    ('ECM205', '数值溢出！'),
    ('ECM206', '程序运行出错！'),
    ('ECM500', '该工作人员不存在！'),
    ('ECM501', '该工作人员已被禁止登录！'),
    ('ECM502', '口令错误！'),
    ('ECM503', '该工作人员不能在本机登录！'),
    ('ECM504', '您没有此项操作权限（%S）！'),
    ('ECM510', '两次输入的口令不一致！');

-- Book search
insert into msg_mst (msg_id, msg_content) values
    ('EBM003', '请输入检索条件！'),
    ('IBM001', '没有找到符合条件的书目记录。');

-- Circulation refusals
insert into msg_mst (msg_id, msg_content) values
    ('ELT101', '读者证件不存在！'),
    ('ELT102', '读者已注销（注销日期：%S）！'),
    ('ELT103', '读者证件已注销！'),
    ('ELT104', '读者证件已挂失（挂失日期：%S）！'),
    ('ELT105', '读者证件不在有效期内（%S）！'),
    ('ELT106', '读者有未处理的违章记录！'),
    ('ELT107', '读者欠款已达到最大欠款额%S元！'),
    ('ELT108', '读者有超期未还的书刊！'),
    ('ELT109', '读者所借书刊中有非可借状态的书刊！'),
    ('ELT110', '读者借阅册数已达到最大可借册数！'),
    ('ELT111', '该书不能在本借书处外借，可借地点：%S'),
    ('ELT112', '读者已经借阅该书！'),
    ('ELT113', '该书已被其他读者借出！'),
    ('ELT114', '该书当前状态为"%S"，不能外借！'),
    ('ELT115', '读者借阅等级不够，该书借阅等级为%S！'),
    ('ELT116', '读者预约到书的是该种书的另一册！'),
    ('ELT117', '该书已被其他读者预约！'),
    ('ELT118', '读者已借阅同种书刊！'),
    ('ELT119', '没有适用的借阅规则！'),
    ('ELT120', '读者在该馆藏地的借阅册数已达上限%S！'),
    ('ELT121', '读者该流通类型的借阅册数已达上限%S！'),
    ('ELT122', '该书在馆册数不超过保留本数，不能外借！'),
    ('ELT130', '该书刊条码不存在！'),
    ('ELT131', '该书不能在本借书处归还，还书地点：%S'),
    ('ELT132', '该书未被借出！'),
    ('ELT133', '读者证件已过期，请先归还所借书刊！'),
    ('ELT161', '没有适用的借阅规则，不能委托！'),
    ('ELT164', '读者借阅等级不够（该书借阅等级为%S），不能委托！'),
    ('ELT165', '读者已借阅该种书，不能委托！'),
    ('ELT171', '当天借出的书刊不能当天归还！'),
    ('ELT179', '票据号已经存在，请重新输入！'),
    ('ELT187', '手机证件已过期（%S）！'),
    ('ELT201', '没有找到符合条件的读者！'),
    ('ELT205', '读者条码不存在！'),
    ('ELT700', '借阅规则代码已经存在！'),
    ('ELT702', '该借阅规则正在使用，不能停用！'),
    ('ELT703', '借阅规则代码不能为空！');

-- Circulation notices
insert into msg_mst (msg_id, msg_content) values
    ('ILT003', '本机不是委托借阅工作站，请与系统管理员联系！'),
    ('ILT101', '该书当前状态为：%S'),
    ('ILT102', '该书书目记录尚未编目完成。'),
    ('ILT103', '该书有读者预约，已转为预约到书。'),
    ('ILT104', '该书价格为%S，请注意！'),
    ('ILT105', '该书价格为%S，请检查书刊是否完好！');

-- Questions (OK goes on, Cancel stops)
insert into msg_mst (msg_id, msg_content) values
    ('QCM000', '确实要退出系统吗？'),
    ('QCM003', '确实要删除选择的记录吗？'),
    ('QCM501', '确实要退出吗？'),
    ('QLT102', '该书带有附件：%S，请确认附件已归还！');

-- Warnings (OK goes on, Cancel stops)
insert into msg_mst (msg_id, msg_content) values
    ('WCF011', '文件已经存在，是否覆盖？'),
    ('WLT285', '确实要免交选择的超期违约金吗？');
