#pragma once
// The tables the connect probes and the version query read, created in the
// suite database when the server files do not provide them yet.
#include "testsupport.h"

inline void EnsureProbeTables(const QString& connInfo) {
    ExecSql(connInfo,
            "create table if not exists marc_data (marc_rec_no varchar(10), data_serial numeric, "
            "  marc01 varchar(2000), marc02 varchar(2000), marc03 varchar(2000));"
            "create table if not exists marc (marc_rec_no varchar(10), marc_type varchar(1), "
            "  doc_type_code varchar(2), lang_code varchar(3), country_code varchar(2), marc_use_flag varchar(1), "
            "  cata_oper varchar(4), cata_date varchar(10), create_oper varchar(4), create_date varchar(10), "
            "  opac_flag varchar(1), catalog_level varchar(1), m_call_no varchar(60), m_title varchar(200), "
            "  m_author varchar(200), m_publisher varchar(200), m_pub_year varchar(20), m_isbn varchar(40));"
            "do $$ begin "
            "  if not exists (select 1 from pg_class where relname = 'nls_database_parameters') then "
            "    create view nls_database_parameters as "
            "      select 'NLS_RDBMS_VERSION'::varchar as parameter, '15'::varchar as value; "
            "  end if; "
            "end $$;");
}
