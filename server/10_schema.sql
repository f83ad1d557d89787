-- Tables, keys, the request-key sequence and the two compatibility views of
-- the hold-request client's database.
--
-- Ground rules kept throughout (the client was written against Oracle and
-- relies on its behaviour):
--  * Every name is unquoted lower case: the client writes LIB_WORKER,
--    CLOSE_DAY, relegate_Lend_date ... and PostgreSQL folds them to these.
--  * Dates are texts: "yyyy-mm-dd" in varchar(10), date-times
--    "yyyy-mm-ddhh:mm:ss" (no separator) in varchar(18). The client compares
--    them as texts and its select routine reads only text and number columns.
--    Where either form may be stored the column is varchar(18).
--  * Counts, days, queue numbers are integer and amounts numeric, because the
--    client writes many of them quoted ('7') and compares others with bare
--    numbers (relegate_no < 3): a number column accepts both.
--  * A value whose Null must stay distinguishable from 0 (a copy's price) is
--    text: the client reads a Null number as 0.
--  * Stored text is never '' (Oracle's rule that an empty text is NULL): a
--    trigger on every table (90_empty_text.sql).
--  * Unique and primary keys that the client turns into messages carry the
--    names it looks for (pk_indi_acct, indi_barcode_idx, pk_call_no_lst,
--    pk_reader_cert, pk_reader). Other keys are named <table>_pkey/_key so that
--    no name accidentally contains one of those (a key named pk_reader_type
--    would be reported as a duplicate reader). Foreign keys are named
--    fk_<child>_ref_<parent>, the word after "_REF" telling the client which
--    parent is still referenced.
--  * The database collation is "C" (binary text order), which the queue
--    states, codes and date texts need.

-- ---------------------------------------------------------------------------
-- Bibliographic records
-- ---------------------------------------------------------------------------

create table marc (
    marc_rec_no     varchar(20) not null,
    marc_type       varchar(1),
    doc_type_code   varchar(2),
    lang_code       varchar(3),
    country_code    varchar(2),
    marc_use_flag   varchar(1),
    cata_oper       varchar(4),
    cata_date       varchar(10),
    create_oper     varchar(4),
    create_date     varchar(10),
    opac_flag       varchar(1),
    catalog_level   varchar(1),
    m_call_no       varchar(100),
    m_title         varchar(1000),
    m_author        varchar(500),
    m_publisher     varchar(500),
    m_pub_year      varchar(20),
    m_isbn          varchar(100),
    constraint marc_pkey primary key (marc_rec_no)
);

-- The record text in chunks. marc03's declared size tells the client how to
-- read the chunks: above 2000 it switches to hexadecimal dumps, so it stays
-- at 2000.
create table marc_data (
    marc_rec_no     varchar(20) not null,
    data_serial     integer not null,
    marc01          varchar(2000),
    marc02          varchar(2000),
    marc03          varchar(2000),
    constraint marc_data_pkey primary key (marc_rec_no, data_serial),
    constraint fk_marc_data_ref_marc foreign key (marc_rec_no) references marc (marc_rec_no)
);

create table marc_idx (
    marc_rec_no     varchar(20) not null,
    marc_idx_grp    varchar(2) not null,
    marc_idx_cont   varchar(500)
);
-- Searched by prefix (LIKE 'VALUE%') within a group; with collation "C" a
-- plain btree serves the prefix.
create index marc_idx_cont_idx on marc_idx (marc_idx_grp, marc_idx_cont);
create index marc_idx_rec_idx on marc_idx (marc_rec_no);

create table marc_idx_para (
    marc_idx_grp        varchar(2) not null,
    marc_idx_grp_name   varchar(100),
    stopword_flag       integer,
    marc_field          varchar(500),
    marc_type_id        integer,
    use_type            integer
);

create table asord_marc (
    asord_marc_rec_no   varchar(20) not null,
    doc_type_code       varchar(2),
    marc_type           varchar(1),
    lang_code           varchar(3),
    country_code        varchar(2),
    m_call_no           varchar(100),
    m_title             varchar(1000),
    m_author            varchar(500),
    m_publisher         varchar(500),
    m_pub_year          varchar(20),
    m_isbn              varchar(100),
    constraint asord_marc_pkey primary key (asord_marc_rec_no)
);

create table title_field (
    marc_field      varchar(20),
    marc_type_id    integer,
    serial          integer
);

create table stopword (
    stopword_cont   varchar(4000),
    stopword_type   integer
);

-- ---------------------------------------------------------------------------
-- Code tables
-- ---------------------------------------------------------------------------

create table carrier_code (
    carrier_code    varchar(10) not null,
    carrier_name    varchar(100),
    code_use_flag   varchar(1),
    constraint carrier_code_pkey primary key (carrier_code)
);

create table circ_type_code (
    circ_type_code  varchar(10) not null,
    circ_type_name  varchar(100),
    remark          varchar(500),
    code_use_flag   varchar(1),
    constraint circ_type_code_pkey primary key (circ_type_code)
);

create table circ_type_sort (
    cls_id          varchar(10),
    circ_type_code  varchar(10),
    class           varchar(100)
);

create table classifica_code (
    cls_id          varchar(10) not null,
    cls_name        varchar(100),
    marc_field      varchar(100),
    code_use_flag   varchar(1),
    constraint classifica_code_pkey primary key (cls_id)
);

create table cls_group (
    grp_code        varchar(10) not null,
    grp_name        varchar(100),
    constraint cls_group_pkey primary key (grp_code)
);

create table country_code (
    country_code    varchar(10) not null,
    country_name    varchar(100),
    code_use_flag   varchar(1),
    constraint country_code_pkey primary key (country_code)
);

create table department (
    dep_id          varchar(20) not null,
    dep_name        varchar(100),
    use_flag        varchar(1),
    constraint department_pkey primary key (dep_id)
);

create table doc_type_code (
    doc_type_code   varchar(10) not null,
    doc_type_name   varchar(100),
    doc_type_prop   varchar(20),
    code_use_flag   varchar(1),
    doc_type_sort   integer,
    constraint doc_type_code_pkey primary key (doc_type_code)
);

create table get_mode_code (
    get_mode_code   varchar(10) not null,
    get_mode_name   varchar(100),
    code_use_flag   varchar(1),
    constraint get_mode_code_pkey primary key (get_mode_code)
);

create table job_type (
    job_type        varchar(10) not null,
    job_name        varchar(100),
    constraint job_type_pkey primary key (job_type)
);

create table language_code (
    lang_code       varchar(10) not null,
    lang_name       varchar(100),
    code_use_flag   varchar(1),
    constraint language_code_pkey primary key (lang_code)
);

-- Grades are compared with "less than" between reader and title; both sides
-- use this same type (single-character grades sort as numbers do).
create table lend_grd (
    lend_grd        varchar(10) not null,
    remark          varchar(100),
    code_use_flag   varchar(1),
    constraint lend_grd_pkey primary key (lend_grd)
);

create table limit_type (
    limit_type_code varchar(10) not null,
    limit_type_name varchar(100),
    limit_use_flag  varchar(1),
    constraint limit_type_pkey primary key (limit_type_code)
);

create table violate_code (
    volt_code       varchar(10) not null,
    volt_name       varchar(100),
    df_type         varchar(20),
    df_value        varchar(20),
    code_use_flag   varchar(1),
    constraint violate_code_pkey primary key (volt_code)
);

create table reader_credit_type (
    credit_code     varchar(10) not null,
    credit_name     varchar(100),
    credit_type     varchar(10),
    credit_num      integer,
    credit_flag     varchar(1),
    constraint reader_credit_type_pkey primary key (credit_code)
);

create table log_type (
    log_type        varchar(10) not null,
    log_name        varchar(100),
    data_name1      varchar(100),
    data_name2      varchar(100),
    data_name3      varchar(100),
    constraint log_type_pkey primary key (log_type)
);

create table stat_template (
    template_no     varchar(20),
    template_name   varchar(100),
    cls_id          varchar(10)
);

create table stat_type_code (
    stat_type_name  varchar(100),
    stat_type_code  varchar(10)
);

create table tmp_itemlist (
    itemtype        varchar(10),
    itemcontent     varchar(200)
);

-- ---------------------------------------------------------------------------
-- System: messages, parameters, workers, workstations, locations
-- ---------------------------------------------------------------------------

create table msg_mst (
    msg_id          varchar(6) not null,
    msg_content     varchar(1000),
    msg_sound       varchar(200),
    constraint msg_mst_pkey primary key (msg_id)
);

create table sys_comm_para (
    sys_para_code   varchar(20) not null,
    sys_para_value  varchar(500),
    remark          varchar(500),
    constraint sys_comm_para_pkey primary key (sys_para_code)
);

create table lib_worker (
    wkr_no          varchar(20) not null,
    wkr_name        varchar(100),
    password        varchar(64),
    wkr_flag        varchar(1),
    code2           varchar(10),
    wkr_email       varchar(100),
    wkr_tele        varchar(50),
    catalog_level   varchar(10),
    constraint lib_worker_pkey primary key (wkr_no)
);

create table login_log (
    wkr_no              varchar(20) not null,
    error_count         integer,
    -- The one real date-time: set from the server clock when the worker is
    -- locked out, read back through to_char.
    limit_login_time    timestamp,
    constraint login_log_pkey primary key (wkr_no)
);

create table user_auth_lst (
    wkr_no          varchar(20) not null,
    modu_code       varchar(20) not null,
    constraint user_auth_lst_pkey primary key (wkr_no, modu_code)
);

create table user_comp_lst (
    wkr_no          varchar(20) not null,
    comp_name       varchar(100) not null,
    constraint user_comp_lst_pkey primary key (wkr_no, comp_name)
);

create table user_location (
    wkr_no          varchar(20) not null,
    location        varchar(20) not null,
    constraint user_location_pkey primary key (wkr_no, location)
);

-- Workstation names are stored upper case (the login compares them with the
-- upper-cased computer name).
create table loca_comp_lst (
    comp_name       varchar(100) not null,
    location        varchar(20)
);
create index loca_comp_lst_comp_idx on loca_comp_lst (comp_name);

create table location_lst (
    location            varchar(20) not null,
    location_name       varchar(100),
    location_property   varchar(20),
    short_loca_name     varchar(50),
    loca_use            varchar(20),
    lend_location       varchar(2000),
    ret_location        varchar(2000),
    fine_location       varchar(2000),
    group_id            varchar(20),
    branch_id           varchar(20),
    location_dept       varchar(100),
    rele_flag           varchar(1),
    rele_trans_flag     varchar(1),
    constraint location_lst_pkey primary key (location)
);

create table location_sort (
    location        varchar(20) not null,
    oper_type       varchar(10) not null,
    sequence        integer,
    constraint location_sort_pkey primary key (location, oper_type)
);

create table loca_group (
    group_id        varchar(20) not null,
    group_name      varchar(100),
    use_flag        varchar(1),
    constraint loca_group_pkey primary key (group_id)
);

create table close_day (
    close_bgn_day   varchar(10),
    close_end_day   varchar(10),
    ext_days        integer,
    location        varchar(20)
);

create table open_time (
    morn_open_time  varchar(5),
    aftn_open_time  varchar(5),
    even_open_time  varchar(5),
    week            varchar(3) not null,
    location        varchar(20) not null,
    constraint open_time_pkey primary key (location, week)
);

-- ---------------------------------------------------------------------------
-- Lending rules
-- ---------------------------------------------------------------------------

-- The client reads the 37 columns by position: keep this order.
create table circ_rule (
    rule_no             varchar(20) not null,
    rule_name           varchar(100),
    time_unit           varchar(1),
    norm_term           integer,
    limt_lend_qty       integer,
    max_lend_qty        integer,
    perg_ysno           varchar(1),
    renew_ysno          varchar(1),
    max_renew_times     integer,
    renew_bef_exp_days  integer,
    fst_renew_days      integer,
    add_renew_days      integer,
    preg_keep_days      integer,
    min_use_days        integer,
    use_bef_exp_days    integer,
    use_aft_asback_days integer,
    max_excd_times      integer,
    fst_notice          integer,
    snd_notice          integer,
    thd_notice          integer,
    unfine_ext_days     integer,
    fst_fine_days       integer,
    fst_fine_price      numeric,
    other_fine_price    numeric,
    tech_fee            numeric,
    serv_fee            numeric,
    fst_notice_no       varchar(20),
    snd_notice_no       varchar(20),
    thd_notice_no       varchar(20),
    preg_notice_no      varchar(20),
    keep_book_qty       integer,
    renew_calc_flag     varchar(1),
    rule_flag           varchar(1),
    reg_day             varchar(18),
    upt_day             varchar(18),
    resp_wkr            varchar(20),
    rele_keep_days      integer,
    constraint circ_rule_pkey primary key (rule_no)
);

-- The rule of a loan is the first assignment in descending "no" whose
-- patterns match.
create table rule_comp (
    no                  integer not null,
    rule_no             varchar(20),
    loca_code_c         varchar(1000),
    circ_type_code_c    varchar(1000),
    redr_type_code_c    varchar(1000),
    r_dep_id            varchar(1000),
    constraint rule_comp_pkey primary key (no)
);

create table group_rule_comp (
    r_group_id          varchar(20),
    redr_type_code_r    varchar(10),
    max_lend_qty        integer,
    circ_type_code_r    varchar(10)
);

-- ---------------------------------------------------------------------------
-- Readers
-- ---------------------------------------------------------------------------

create table reader_type (
    redr_type_code      varchar(10) not null,
    redr_type_name      varchar(100),
    chk_validity_period varchar(1),
    max_lend_qty        integer,
    max_debt_amt        numeric,
    max_preg_qty        integer,
    max_preg_days       integer,
    deposit_base        numeric,
    deposit_ratio       numeric,
    redr_attr_1         varchar(100),
    redr_attr_2         varchar(100),
    redr_attr_3         varchar(100),
    union_circ_flag     varchar(1),
    max_rele_qty        integer,
    max_rele_days       integer,
    code_use_flag       varchar(1),
    remark              varchar(500),
    constraint reader_type_pkey primary key (redr_type_code)
);

create table reader (
    cert_id             varchar(30) not null,
    redr_type_code      varchar(10),
    lend_grd            varchar(10),
    id_card             varchar(30),
    name                varchar(100),
    dept                varchar(200),
    sex                 varchar(1),
    birthday            varchar(10),
    education           varchar(50),
    occupation          varchar(100),
    duty                varchar(100),
    position            varchar(100),
    address             varchar(200),
    postcode            varchar(10),
    tele                varchar(50),
    mobile              varchar(50),
    email               varchar(100),
    code01              varchar(100),
    code02              varchar(100),
    code06              varchar(100),
    code08              varchar(100),
    r_dep_id            varchar(20),
    -- Number of open violations; above 0 the desk reads reader_volt_lst.
    volt_flag           integer,
    -- The reader's debt in yuan.
    debt_flag           numeric,
    total_lend_qty      integer,
    year_lend_qty       integer,
    redr_flag           varchar(1),
    redr_reg_day        varchar(10),
    redr_del_day        varchar(10),
    deposit             numeric,
    obligate            numeric,
    password            varchar(64),
    remark              varchar(500),
    credit_num          integer,
    credit_total_num    integer,
    phone_cert_code     varchar(50),
    phone_cert_time     varchar(18),
    constraint pk_reader primary key (cert_id)
);
create index reader_id_card_idx on reader (id_card);

create table reader_cert (
    redr_cert_id    varchar(30) not null,
    cert_id         varchar(30) not null,
    cert_flag       varchar(1),
    bgn_date        varchar(10),
    end_date        varchar(10),
    oper_date       varchar(18),
    charge          numeric,
    resp_wkr        varchar(20),
    constraint pk_reader_cert primary key (redr_cert_id),
    constraint fk_reader_cert_ref_reader foreign key (cert_id) references reader (cert_id)
);
create index reader_cert_cert_idx on reader_cert (cert_id);

create table reader_portrait (
    p_cert_id           varchar(30) not null,
    rearder_portrait    bytea,
    constraint reader_portrait_pkey primary key (p_cert_id),
    constraint fk_reader_portrait_ref_reader foreign key (p_cert_id) references reader (cert_id)
);

create table cert_loss (
    redr_cert_id    varchar(30),
    lose_date       varchar(18),
    solv_date       varchar(18),
    cert_lose_flag  varchar(1),
    resp_wkr        varchar(20),
    remark          varchar(500)
);
create index cert_loss_cert_idx on cert_loss (redr_cert_id);

create table reader_limit (
    cert_id         varchar(30),
    limit_flag      varchar(1),
    limit_type_code varchar(10),
    f_cert_id       varchar(30),
    limit_bgn_date  varchar(10),
    limit_end_date  varchar(10),
    oper_wkr        varchar(20),
    end_wkr         varchar(20),
    remark          varchar(500),
    oper_date       varchar(18)
);
create index reader_limit_cert_idx on reader_limit (cert_id);

-- Columns in the order the client reads a violation and the procedures take
-- their arguments. (cert_id, punish_date) addresses a row but is not made
-- unique: two records written within one second (or under a fixed test
-- clock) must not fail the operation that writes them.
create table reader_volt_lst (
    cert_id         varchar(30),
    punish_date     varchar(18),
    volt_code       varchar(10),
    prop_no         varchar(20),
    location_f      varchar(20),
    real_fine_amt   numeric,
    fine_date       varchar(18),
    bill_no         varchar(30),
    froz_end_date   varchar(10),
    volt_deal_flag  varchar(1),
    resp_wkr        varchar(20),
    remark          varchar(500)
);
create index reader_volt_lst_cert_idx on reader_volt_lst (cert_id, punish_date);

create table reader_credit_detl (
    cert_id         varchar(30),
    credit_code     varchar(10),
    credit_num      integer,
    credit_cont     varchar(500),
    credit_date     varchar(18),
    resp_wkr        varchar(20)
);
create index reader_credit_detl_cert_idx on reader_credit_detl (cert_id);

create table reader_stat (
    cert_id         varchar(30),
    read_date_time  varchar(18),
    location_f      varchar(20),
    resp_wkr        varchar(20)
);

create table reader_book_stat (
    cert_id         varchar(30),
    prop_no         varchar(20),
    date_time       varchar(18),
    location_f      varchar(20),
    resp_wkr        varchar(20)
);

-- A bill number is not unique (a settlement books several entries under one
-- bill, with suffixes C and F).
create table deposit_account_lst (
    cert_id         varchar(30),
    payment_item    varchar(2),
    payment_time    varchar(18),
    payment_flag    integer,
    payment_money   numeric,
    payment_type    varchar(2),
    bill_no         varchar(30),
    resp_wkr        varchar(20),
    remark          varchar(1000)
);
create index deposit_account_lst_cert_idx on deposit_account_lst (cert_id);
create index deposit_account_lst_bill_idx on deposit_account_lst (bill_no);

create table recm_doc (
    cert_id             varchar(30),
    m_title             varchar(1000),
    m_author            varchar(500),
    m_publisher         varchar(500),
    recm_date           varchar(18),
    repeat_flag         integer,
    reason              varchar(1000),
    order_reply_flag    integer,
    dc_reply_flag       integer
);

create table suggest (
    cert_id         varchar(30),
    m_title         varchar(1000),
    m_author        varchar(500),
    m_publisher     varchar(500),
    sug_date        varchar(18),
    repeat_flag     integer,
    reason          varchar(1000),
    order_flag      integer,
    dc_reply_flag   integer
);

create table virtual_shelf_class (
    class_name      varchar(100),
    class_id        varchar(20) not null,
    user_id         varchar(30),
    constraint virtual_shelf_class_pkey primary key (class_id)
);

create table virtual_shelf_book (
    class_id        varchar(20),
    m_title         varchar(1000),
    m_author        varchar(500),
    m_publisher     varchar(500),
    m_pub_year      varchar(20),
    m_call_no       varchar(100),
    m_isbn          varchar(100),
    in_date         varchar(18)
);

-- ---------------------------------------------------------------------------
-- Titles and copies
-- ---------------------------------------------------------------------------

-- No foreign key from item.call_no: a copy whose title has no row here is
-- simply not found by lending and serving, which is a state the holdings
-- side can produce.
create table call_no_lst (
    call_no             varchar(60) not null,
    marc_rec_no         varchar(20),
    circ_type_code      varchar(10),
    lend_grd            varchar(10),
    cls_id              varchar(10),
    year_circ_times     integer,
    total_circ_times    integer,
    year_read_times     integer,
    total_read_times    integer,
    year_preg_times     integer,
    total_preg_times    integer,
    constraint pk_call_no_lst primary key (call_no)
);

create table indi_acct (
    prop_no             varchar(20) not null,
    bar_code            varchar(30),
    marc_rec_no         varchar(20),
    call_no             varchar(60),
    dis_location        varchar(20),
    cur_loca            varchar(20),
    year                varchar(20),
    vol_peri            varchar(100),
    book_stat_code      varchar(2),
    price               varchar(50),
    carrier_code        varchar(10),
    attachment          varchar(200),
    shelf_no            varchar(50),
    in_date             varchar(10),
    rec_flag_upt_date   varchar(10),
    resp_wkr            varchar(20),
    remark              varchar(500),
    constraint pk_indi_acct primary key (prop_no),
    constraint indi_barcode_idx unique (bar_code)
);
create index indi_acct_call_idx on indi_acct (call_no);

create table item (
    prop_no             varchar(20) not null,
    marc_rec_no         varchar(20),
    call_no             varchar(60),
    bar_code            varchar(30),
    location            varchar(20),
    cur_loca            varchar(20),
    book_stat_code      varchar(2),
    book_lend_flag      varchar(1),
    attachment          varchar(200),
    -- Text on purpose: a copy without a price must not read as 0.
    price               varchar(50),
    in_date             varchar(10),
    year                varchar(20),
    vol_peri            varchar(100),
    carrier_code        varchar(10),
    rec_flag_upt_date   varchar(10),
    resp_wkr            varchar(20),
    year_circ_times     integer,
    total_circ_times    integer,
    fst_use_date        varchar(18),
    last_use_date       varchar(18),
    constraint item_pkey primary key (prop_no),
    constraint item_bar_code_key unique (bar_code)
);
create index item_call_idx on item (call_no);

-- ---------------------------------------------------------------------------
-- Loans, fines, compensation
-- ---------------------------------------------------------------------------

-- One current loan per copy.
create table lend_lst (
    cert_id         varchar(30) not null,
    prop_no         varchar(20) not null,
    lend_date       varchar(18),
    norm_ret_date   varchar(18),
    renew_date      varchar(18),
    renew_times     integer,
    asback_date     varchar(18),
    asback_times    integer,
    resp_wkr        varchar(20),
    attachment      varchar(200),
    rule_no_f       varchar(20),
    location_f      varchar(20),
    pda_flag        varchar(1),
    constraint lend_lst_pkey primary key (prop_no),
    constraint fk_lend_lst_ref_item foreign key (prop_no) references item (prop_no),
    constraint fk_lend_lst_ref_reader foreign key (cert_id) references reader (cert_id)
);
create index lend_lst_cert_idx on lend_lst (cert_id);
create index lend_lst_rule_idx on lend_lst (rule_no_f);

-- One row per loan, open while ret_date is NULL. No key: the open row is
-- found by copy, reader and newest lend date.
create table lend_hist (
    prop_no_f       varchar(20),
    cert_id_f       varchar(30),
    lend_date       varchar(18),
    ret_date        varchar(18),
    excd_days       integer,
    renew_date      varchar(18),
    renew_times     integer,
    asback_date     varchar(18),
    asback_times    integer,
    resp_wkr        varchar(20),
    ret_wkr         varchar(20),
    code1           varchar(20),
    code2           varchar(20),
    marc_rec_no_f   varchar(20),
    cls_id          varchar(10),
    attachment      varchar(200),
    preg_flag       varchar(10),
    rele_flag       varchar(10),
    copy_flag       varchar(10),
    rule_no_f       varchar(20),
    pda_flag        varchar(1)
);
create index lend_hist_prop_idx on lend_hist (prop_no_f, cert_id_f);
create index lend_hist_cert_idx on lend_hist (cert_id_f);

create table lend_hist_bak (like lend_hist);
create index lend_hist_bak_prop_idx on lend_hist_bak (prop_no_f);
create index lend_hist_bak_cert_idx on lend_hist_bak (cert_id_f);

-- A fine is addressed by (prop_no, cert_id, lend_date) and, in the fine
-- window's recomputation, by its row identity (ctid within the locking
-- transaction). The three columns are not declared unique: a fixed test
-- clock can give two loans of one copy to one reader the same lend date.
create table exceed_fine_lst (
    prop_no         varchar(20),
    cert_id         varchar(30),
    lend_date       varchar(18),
    ret_date        varchar(18),
    norm_ret_date   varchar(18),
    fine_amt        numeric,
    real_fine_amt   numeric,
    renew_date      varchar(18),
    asback_date     varchar(18),
    renew_times     integer,
    asback_times    integer,
    bill_no         varchar(30),
    fine_date       varchar(18),
    debt_deal_flag  varchar(1),
    rule_no_f       varchar(20),
    resp_wkr        varchar(20),
    remark          varchar(1000),
    time_unit       varchar(1),
    location_f      varchar(20)
);
create index exceed_fine_lst_cert_idx on exceed_fine_lst (cert_id);
create index exceed_fine_lst_loan_idx on exceed_fine_lst (prop_no, cert_id, lend_date);

create table lost_recoup_lst (
    prop_no         varchar(20),
    cert_id         varchar(30),
    recoup_date     varchar(18),
    src_price       numeric,
    tech_fee        numeric,
    serv_fee        numeric,
    real_recoup_amt numeric,
    bill_no         varchar(30),
    recoup_type     varchar(2),
    recoup_flag     varchar(10),
    resp_wkr        varchar(20),
    remark          varchar(500)
);
create index lost_recoup_lst_cert_idx on lost_recoup_lst (cert_id);
create index lost_recoup_lst_prop_idx on lost_recoup_lst (prop_no);

-- ---------------------------------------------------------------------------
-- Reservations and hold requests
-- ---------------------------------------------------------------------------

create table preg_lst (
    cert_id         varchar(30),
    call_no         varchar(60),
    location        varchar(20),
    preg_date       varchar(18),
    preg_keep_days  integer,
    preg_end_date   varchar(10),
    preg_notice_no  varchar(20),
    preg_no         integer,
    take_location   varchar(20),
    preg_send_addr  varchar(200),
    preg_flag       varchar(1)
);
create index preg_lst_call_idx on preg_lst (call_no, location);
create index preg_lst_cert_idx on preg_lst (cert_id);

create table preg_arri_lst (
    cert_id             varchar(30),
    prop_no             varchar(20),
    call_no_f           varchar(60),
    preg_arri_date      varchar(18),
    noti_send_date      varchar(18),
    keep_end_date       varchar(10),
    preg_keep_days      integer,
    take_location       varchar(20),
    preg_send_addr      varchar(200),
    take_flag           varchar(1),
    pregarri_deal_flag  varchar(1),
    resp_wkr            varchar(20)
);
create index preg_arri_lst_cert_idx on preg_arri_lst (cert_id);
create index preg_arri_lst_prop_idx on preg_arri_lst (prop_no);

-- Keys of new hold requests, taken inside the request's insert.
create sequence s_rele_key_no as integer start with 1 increment by 1;

create table relegate_lst (
    cert_id             varchar(30) not null,
    call_no             varchar(60) not null,
    location            varchar(20),
    relegate_no         integer,
    relegate_date       varchar(18),
    -- A number column, so that a keep period typed as a non-number is refused.
    relegate_keep_days  integer,
    relegate_end_date   varchar(10),
    relegate_location   varchar(20),
    wkr_no              varchar(20),
    relegate_flag       varchar(1),
    rele_key_no         integer not null default nextval('s_rele_key_no'),
    rele_send_addr      varchar(200),
    constraint relegate_lst_pkey primary key (rele_key_no)
);
alter sequence s_rele_key_no owned by relegate_lst.rele_key_no;
-- At most one pending request of a reader per title: the desk checks before
-- it inserts, and this keeps two desks taking the same request at the same
-- moment from both succeeding.
create unique index relegate_lst_pending_idx on relegate_lst (cert_id, call_no)
    where relegate_flag = '0';
create index relegate_lst_queue_idx on relegate_lst (call_no, location, relegate_no);
-- The main window counts the pending requests at start and every 59th tick;
-- with this narrow index the count reads the index alone, not a big
-- library's whole table.
create index relegate_lst_pending_count_idx on relegate_lst (relegate_flag)
    where relegate_flag = '0';

create table relegate_arri_lst (
    cert_id                 varchar(30),
    prop_no                 varchar(20),
    call_no                 varchar(60),
    relegate_arri_date      varchar(18),
    relegate_noti_date      varchar(18),
    relegate_keep_end_date  varchar(10),
    relegate_keep_days      integer,
    relegate_lend_date      varchar(10),
    relegate_ret_date       varchar(10),
    relegate_location       varchar(20),
    relegate_find_location  varchar(20),
    relegate_ret_location   varchar(20),
    relegate_end_flag       varchar(1),
    resp_wkr                varchar(20),
    relegate_date           varchar(18),
    rele_key_no             integer,
    rele_send_addr          varchar(200)
);
create index relegate_arri_lst_cert_idx on relegate_arri_lst (cert_id, call_no);
create index relegate_arri_lst_prop_idx on relegate_arri_lst (prop_no);
create index relegate_arri_lst_ret_idx on relegate_arri_lst (relegate_ret_date);

-- Copies passed from an uncollected hold to a waiting reservation
-- (written by insert_preg_renew).
create table preg_renew (
    oper_date           varchar(10),
    oper_time           varchar(8),
    prop_no             varchar(20),
    call_no             varchar(60),
    m_title             varchar(1000),
    m_author            varchar(500),
    loca_name           varchar(100),
    rele_loca_name      varchar(100),
    take_loca_name      varchar(100),
    cert_id             varchar(30),
    name                varchar(100),
    wkr_no              varchar(20),
    marc_rec_no         varchar(20)
);

-- ---------------------------------------------------------------------------
-- Holdings processing, transfers, transport
-- ---------------------------------------------------------------------------

create table deal_batch_lst (
    deal_batch_no   varchar(30) not null,
    deal_stat_flag  varchar(1),
    constraint deal_batch_lst_pkey primary key (deal_batch_no)
);

create table deal_log (
    prop_no         varchar(20),
    deal_type_code  varchar(2),
    deal_batch_no   varchar(30),
    log_date        varchar(18),
    source_state    varchar(2),
    fee             numeric,
    book_target     varchar(200),
    resp_wkr        varchar(20),
    remark          varchar(500)
);
create index deal_log_prop_idx on deal_log (prop_no);

create table goto_batch (
    batch_no        varchar(30) not null,
    dst_loca        varchar(20),
    remark          varchar(500),
    constraint goto_batch_pkey primary key (batch_no)
);

create table goto_detl (
    prop_no         varchar(20),
    batch_no        varchar(30),
    deal_date       varchar(18),
    src_loca        varchar(20),
    src_book_stat   varchar(2),
    dst_book_stat   varchar(2),
    wkr_no          varchar(20)
);
create index goto_detl_prop_idx on goto_detl (prop_no);

create table transport_batch (
    batch_no        varchar(30) not null,
    source_campus   varchar(20),
    target_campus   varchar(20),
    batch_type      varchar(2),
    batch_flag      varchar(1),
    constraint transport_batch_pkey primary key (batch_no)
);

create table transport_detl (
    prop_no         varchar(20),
    batch_no        varchar(30),
    book_flag       varchar(1),
    send_date       varchar(18),
    send_oper       varchar(20),
    send_loca       varchar(20),
    rece_date       varchar(18),
    rece_oper       varchar(20),
    rece_loca       varchar(20)
);
create index transport_detl_prop_idx on transport_detl (prop_no);

-- ---------------------------------------------------------------------------
-- Logs, workload, reports, mail
-- ---------------------------------------------------------------------------

create table log_detl (
    log_type        varchar(10),
    log_date        varchar(10),
    log_time        varchar(8),
    wkr_no          varchar(20),
    computer        varchar(100),
    location_name   varchar(100),
    marc_rec_no     varchar(20),
    prop_no         varchar(20),
    cert_id         varchar(30),
    data1           varchar(1000),
    data2           varchar(1000),
    data3           varchar(1000)
);
create index log_detl_date_idx on log_detl (log_date);

-- oper_date is exactly "yyyy-mm-dd": the statistics compare it by prefix and
-- as text with day bounds.
create table wkr_job_qty (
    job_type        varchar(10),
    kind            integer,
    volume          integer,
    amount          numeric,
    wkr_no_f        varchar(20),
    oper_date       varchar(10)
);
create index wkr_job_qty_wkr_idx on wkr_job_qty (wkr_no_f, oper_date);

-- History reports: numbers of ten digits with leading zeros, so that text
-- order and max() agree with the number.
create table stat_result (
    result_no       varchar(10) not null,
    datetime        varchar(19),
    app             varchar(200),
    addorder        integer,
    simpleprint     integer,
    label0          varchar(2000),
    label1          varchar(2000),
    label2          varchar(2000),
    label3          varchar(2000),
    label4          varchar(2000),
    label5          varchar(2000),
    label6          varchar(2000),
    colcount        integer,
    rowcount        integer,
    constraint stat_result_pkey primary key (result_no)
);

-- Detail rows of a history report (written by insert_stat_result_detl);
-- line 1 is the report's caption row.
create table stat_result_detl (
    result_no       varchar(10) not null,
    line_no         integer not null,
    row_text        text,
    constraint stat_result_detl_pkey primary key (result_no, line_no),
    constraint fk_stat_result_detl_ref_stat_result foreign key (result_no)
        references stat_result (result_no) on delete cascade
);

-- Mail queue read by the mail sender. The client fills the first columns;
-- send_flag/send_time belong to the sender ('0' waiting).
create table mail_data (
    cert_id         varchar(30),
    name            varchar(100),
    email           varchar(100),
    type_code       varchar(10),
    get_date        varchar(10),
    server_date     varchar(10),
    m_title         varchar(1000),
    m_author        varchar(500),
    marc_rec_no     varchar(20),
    m_call_no       varchar(100),
    loca_name       varchar(100),
    prop_no         varchar(20),
    send_flag       varchar(1) default '0',
    send_time       varchar(18)
);

-- lt_tmp_table (the certificate numbers of a reader search from a file) is
-- not created here: it must hold one session's rows only, so it is a
-- temporary table that the session creates (create temp table if not exists
-- lt_tmp_table(text varchar(30)) on commit delete rows) before filling it.

-- ---------------------------------------------------------------------------
-- Views
-- ---------------------------------------------------------------------------

-- dual comes from orafce (schema oracle, on the search path).

-- The connect asks for the server's major version in Oracle's way.
create view nls_database_parameters as
    select 'NLS_RDBMS_VERSION'::varchar(30) as parameter,
           (current_setting('server_version_num')::integer / 10000)::text::varchar(64) as value
    union all
    select 'NLS_CHARACTERSET'::varchar(30), 'AL32UTF8'::varchar(64);

-- Empty text is NULL: the trigger on every table is added by 90_empty_text.sql,
-- after every file that creates tables has run.
