-- Default system parameters of a new library. Parameter 99 is the client
-- version the server requires: major "." minor "." the first two digits of
-- the revision of the client built from this tree (5, 6, 1033).

insert into sys_comm_para (sys_para_code, sys_para_value) values
    ('1',  '城南图书馆'),                  -- the library's name
    ('2',  'http://127.0.0.1'),            -- web base address, without a trailing "/"
    ('4',  '0'),                           -- a second copy of a title on loan: refused
    ('6',  '100'),                         -- price from which a copy gets the price note
    ('8',  '-3'),                          -- at most 3 pending requesters per title and location
    ('9',  '0'),                           -- fines kept to two decimals
    ('16', '本系统仅供本馆工作人员使用。'),  -- end-user agreement
    ('22', 'NEXT'),                        -- book-box text meaning "next reader"
    ('23', '0'),                           -- same-day returns refused
    ('34', '0'),                           -- uncollected-hold penalty off
    ('39', '0'),                           -- receipt keeps the keep period
    ('40', '0'),                           -- any location group may receive
    ('44', '1'),                           -- requests for another campus allowed
    ('46', '1'),                           -- requests for a location without available copy allowed
    ('47', '0'),                           -- workstations serve every location
    ('50', '0'),                           -- credit points do not pay fines
    ('56', '0'),                           -- fulfilment passes over overdue or indebted readers
    ('70', '0'),                           -- lock-out off
    ('71', '5'),                           -- refused passwords that lock a worker
    ('72', '0'),                           -- no re-login prompt
    ('73', '00000'),                       -- no password-strength rule
    ('74', '0'),                           -- passwords stored as typed
    ('99', '5.6.10'),                      -- client version required
    ('QR_TYPE', '0'),                      -- no resolution of scanned codes
    ('QR_ADDR', null),
    ('QR_ID', null);
