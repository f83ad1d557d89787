#pragma once
// The reader window's tabs about the reader rather than the loans: every
// reader and card field (details), the lending-rule assignments that apply
// to the reader's type and department (rules), the rights of the reader type,
// restrictions and guarantees, the virtual bookshelf, credit points (in the
// date bar's range; cmdRefresh reloads them), purchase suggestions and
// reading-room visits. Each loader fills the page grid for the reader in
// g_strRedrCertId; none writes to the database.
#include <QString>

class frmRedrInfo;

void RegisterRedrAboutLoaders();

void subShowPartInfo(frmRedrInfo& w);
void subShowRule(frmRedrInfo& w);
void subShowBaseAuth(frmRedrInfo& w);
void subShowLimit(frmRedrInfo& w);
void subShowClass(frmRedrInfo& w);
void subShowCredit(frmRedrInfo& w);
void subShowSuggest(frmRedrInfo& w);
void subShowReadStat(frmRedrInfo& w);

// The details tab's columns that stay hidden (identity card, telephone,
// mobile, e-mail, password).
inline constexpr int kRedrDetailHidden[] = {4, 18, 19, 24, 36};
// What the details tab's password column shows when a password is stored
// (the password itself is never read).
QString RedrPasswordMask();
// "男" for "M", "女" for "F", nothing otherwise.
QString RedrSexText(const QString& sex);

// Whether a rule assignment applies to a reader of the type and department:
// the type by the circulation routines' pattern rule (MatchRuleValue), the
// department likewise unless the assignment's pattern is empty.
bool blnRuleAppliesToReader(const QString& typePattern, const QString& depPattern, const QString& readerType,
                            const QString& readerDep);

// The state word of a purchase suggestion from its collection, order and
// handling flags (each read as a number); red when it waits to be handled.
QString RedrSuggestStateText(double dczt, double dgzt, double clzt, bool* waiting = nullptr);
