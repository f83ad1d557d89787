-- Demo workers, their rights and the demo workstation.
--
-- Worker  Password   Who
-- ROOT    Root2024   the administrator: every right, any workstation
-- D001    Desk2024   request desk (pickup desk QT01): every right of the module
-- S001    Stack2024  stacks: fulfilment, return to stacks, request and arrival management
-- N001    None2024   lends at the desks but may not use this module (no right 4025)
-- W001    1234       a password that breaks the strength rule: the login
--                    switches to the change of password
--
-- The demo library keeps passwords as MD5 digests (parameter 74) under a
-- strength rule (parameter 73 "01106": a letter and a digit, at least six
-- characters), so passwords are case-sensitive. Three refused passwords in a
-- row lock a worker out for five minutes (parameters 70 and 71).
--
-- The workstation "DEMO-PC" stands for the machine the demo runs on:
-- scripts/demo registers that machine's name (upper case) with the same
-- location and workers. "STACKS-PC" is a second, terminal-client name for
-- the stacks (CLIENTNAME=STACKS-PC with the command-line word -t).

insert into sys_comm_para (sys_para_code, sys_para_value) values
    ('70', '5'),
    ('71', '3'),
    ('73', '01106'),
    ('74', '1')
on conflict (sys_para_code) do update set sys_para_value = excluded.sys_para_value;

-- Digests as the client stores them: 32 upper-case hexadecimal characters
-- over the password's code-page bytes (the same bytes as UTF-8 for these
-- ASCII passwords), taken of the password as typed because a rule is set.
insert into lib_worker (wkr_no, wkr_name, password, wkr_flag, code2, wkr_email, wkr_tele, catalog_level) values
    ('ROOT', '系统管理员', upper(md5('Root2024')), '1', '0', 'admin@library.example', '8001', '9'),
    ('D001', '王前台', upper(md5('Desk2024')), '1', '0', 'desk@library.example', '8101', '1'),
    ('S001', '李书库', upper(md5('Stack2024')), '1', '0', 'stacks@library.example', '8201', '1'),
    ('N001', '赵借书', upper(md5('None2024')), '1', '0', null, '8301', '1'),
    ('W001', '孙新人', upper(md5('1234')), '1', '0', null, null, '1');

insert into user_auth_lst (wkr_no, modu_code)
select 'D001', code from unnest(array['4024', '4025', '4026', '4027', '4028', '4029', '4030', '4031', '4032',
                                      '4040', '4043', '4051']) as code
union all
select 'S001', code from unnest(array['4025', '4029', '4030', '4031', '4032']) as code
union all
select 'N001', code from unnest(array['4026', '4027', '4028']) as code
union all
select 'W001', code from unnest(array['4025', '4026']) as code;

insert into user_location (wkr_no, location) values
    ('D001', 'QT01'),
    ('D001', 'JY01'),
    ('S001', 'SK01'),
    ('N001', 'JY01'),
    ('W001', 'QT01');

-- Workstations (names upper case) and their locations.
insert into loca_comp_lst (comp_name, location) values
    ('DEMO-PC', 'QT01'),
    ('STACKS-PC', 'SK01');

insert into user_comp_lst (wkr_no, comp_name) values
    ('ROOT', 'DEMO-PC'),
    ('D001', 'DEMO-PC'),
    ('S001', 'DEMO-PC'),
    ('N001', 'DEMO-PC'),
    ('W001', 'DEMO-PC'),
    ('S001', 'STACKS-PC');
