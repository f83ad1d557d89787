-- History reports kept from the print preview ("导出(&E)" -> "保存到历史报表").
-- The client only writes them; these rows stand for reports saved earlier,
-- so the next report saved in the demo gets the number 0000000004.
insert into stat_result (result_no, datetime, app, addorder, simpleprint, label0, label1, label2, label3,
                         label4, label5, label6, colcount, rowcount)
select v.* from (values
    ('0000000001', '2026-11-02 09:15:40', '委托申请清单', 1, 0, '委托申请清单', '打印人：D001', '', '', '',
     '', '', 4, 3),
    ('0000000002', '2026-11-20 16:02:11', '委托到书清单(已接收)', 1, 0, '委托到书清单(已接收)', '', '', '', '',
     '', '', 3, 2),
    ('0000000003', '2026-12-01 10:30:05', '', 0, 1, '读者委托统计', '', '', '', '', '', '', 2, 3))
    as v(result_no, datetime, app, addorder, simpleprint, label0, label1, label2, label3, label4, label5,
         label6, colcount, rowcount)
 where not exists (select 1 from stat_result s where s.result_no = v.result_no);

insert into stat_result_detl (result_no, line_no, row_text)
select v.* from (values
    ('0000000001', 1, '题名|+|著者|+|索书号|+|读者'),
    ('0000000001', 2, '活着|+|余华|+|I247.5/Y71|+|R0001'),
    ('0000000001', 3, '围城|+|钱钟书|+|I246.5/Q52|+|R0002'),
    ('0000000002', 1, '题名|+|到书日期|+|读者'),
    ('0000000002', 2, '活着|+|2026-11-20|+|R0001'),
    ('0000000003', 1, '读者类型|+|委托数'),
    ('0000000003', 2, '本科生|+|12'),
    ('0000000003', 3, '教师|+|5')) as v(result_no, line_no, row_text)
 where not exists (select 1 from stat_result_detl d where d.result_no = v.result_no and d.line_no = v.line_no);
