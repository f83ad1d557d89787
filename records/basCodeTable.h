#pragma once
// basCodeTable: the library's code tables, loaded once at login and held for
// the run, and the routines that turn a code into the text a worker reads.
//
// Each table is the SelectResult of its load statement: fields in the order
// the statement selects them, records from row 2 in the statement's order.
// Only the loaders write a table (and the reader rule dialog, which reloads
// the two lending-rule tables, and the lending-rule editor, which reloads the
// rules after a save); everyone else reads. A table whose load
// failed keeps what it held before.
#include <QString>

#include "SelectResult.h"

extern SelectResult g_varCircRule;        // circ_rule, the 37 columns, by rule_no
extern SelectResult g_varRuleComp;        // rule_comp, by no descending
extern SelectResult g_varWorkLocation;    // locations of the desk's operation type (LoadWorkerLocations)
extern SelectResult g_varStatType;        // stat_type_code
extern SelectResult g_varLocation;        // location_lst, by location_name
extern SelectResult g_varCircType;        // circ_type_code in use
extern SelectResult g_varCircTypeSort;    // circ_type_sort
extern SelectResult g_varClassCode;       // classifica_code in use
extern SelectResult g_varClsGroup;        // cls_group
extern SelectResult g_varStatTemplate;    // stat_template (may be missing on the server)
extern SelectResult g_varDocType;         // doc_type_code in use
extern SelectResult g_varCarrier;         // carrier_code in use
extern SelectResult g_varGetMode;         // get_mode_code in use
extern SelectResult g_varLanguage;        // language_code in use
extern SelectResult g_varCountry;         // country_code in use
extern SelectResult g_varReaderType;      // reader_type in use, 15 columns
extern SelectResult g_varLendGrade;       // lend_grd in use
extern SelectResult g_varViolate;         // violate_code in use
extern SelectResult g_varWorker;          // lib_worker, by wkr_name
extern SelectResult g_varCloseDay;        // close_day, by location, close_bgn_day
extern SelectResult g_varOpenTime;        // open_time, by week
extern SelectResult g_varDepartment;      // department in use
extern SelectResult g_varDepartmentAll;   // every department
extern SelectResult g_varLocaGroup;       // loca_group in use
extern SelectResult g_varGroupRuleComp;   // group_rule_comp
extern SelectResult g_varLimitType;       // limit_type in use

// Loads every code table, in a fixed order. 0 when all loaded; -1 at the
// first failing table (reported through LIB_ShowDBError), the tables after it
// keeping what they held.
int LoadBaseCodes();

// Reads the lending rules again with the login's statement (all 37
// columns). 0, or -1 with the error pending (not reported) and the table
// keeping what it held.
int LoadCircRuleTable();

// Loads the locations the workstation serves for an operation type (3: the
// hold-request desk; -1: every location) into g_varWorkLocation with the
// fields location, location_name, location_property, short_loca_name,
// lend_location, ret_location, fine_location, group_id. 0, or -1 when the
// select failed (not reported: the error stays pending).
int LoadWorkerLocations(int operType);

// The one lookup under every code-to-text routine: field `field` of the first
// record whose field 0 equals code exactly (same case, no trimming), in stored
// order; otherwise when no record does (also for an empty table).
QString LookupCodeText(const SelectResult& table, const QString& code, int field, const QString& otherwise);

// Code-to-name lookups over the loaded tables: the name of the first record
// whose code equals the argument exactly, else the argument itself.
QString GetLocationName(const QString& code);
QString GetDepartmentName(const QString& code);
QString GetDocTypeName(const QString& code);
QString GetLanguageName(const QString& code);  // compares the code upper-cased
QString GetCountryName(const QString& code);   // compares the code upper-cased
QString GetReaderTypeName(const QString& code);
QString GetWorkerName(const QString& code);
QString GetLendGradeText(const QString& code);
QString GetViolateName(const QString& code);
QString GetCarrierName(const QString& code);
QString GetGetModeName(const QString& code);
QString GetCircTypeName(const QString& code);
QString GetClassName(const QString& code);

// Fixed lists for the code sets that have no table.
QString GetBookStatText(const QString& code);      // copy state; "" when unknown
bool IsCircStatus(const QString& code);            // copy state counts as in the collection
QString GetBookLendFlagText(const QString& code);  // lend flag; the flag itself when unknown
QString GetLendStatText(const QString& code);      // the same list as GetBookLendFlagText
QString GetMaintainTypeText(const QString& code);  // "" when unknown
QString GetMarcFormatText(const QString& code);    // "" when unknown
QString GetOrderStatText(const QString& code);     // "" when unknown

// Puts every table of this module back to its state before the first login.
void ResetCodeTables();
