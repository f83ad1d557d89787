#include "LibDb.h"

#include <QGuiApplication>
#include <QCursor>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "LeadingNumber.h"
#include "LibEnv.h"
#include "LibText.h"
#include "OraDatabase.h"
#include "SideBySide.h"
#include "msgbox.h"

QString g_strDbName;
QString g_strDbUser;
QString g_strDbPassword;

QString g_strSql;
int g_intRet = 0;
SelectResult g_varResult;
bool g_blnSqlAbort = false;
bool g_blnWideMarcDb = false;
bool g_blnMarcSummaryCols = false;
int g_intMaxSearchWidth = 0;
int g_intOraVersion = 0;

long g_lngErrCode = 0;
long g_lngErrNo = 0;
QString g_strErrMsgCode;
QString g_strErrDesc;
QString g_strErrFunc;

namespace {

// Before the first connect the routines work on an unconnected database, so
// a call out of order fails like a lost connection instead of crashing.
std::unique_ptr<OraSession> s_session = std::make_unique<OraSession>();
std::unique_ptr<OraDatabase> s_database = std::make_unique<OraDatabase>();

// A probe that could not read its table: the connect fails.
bool s_probeFailed = false;
QString s_probeError;
long s_probeErrNo = -1;

// The description of a failure that happened in the client, not on the server.
const QString kInvalidCall = QStringLiteral("Invalid procedure call or argument");

void fail(long code, const QString& func, const QString& desc) {
    LIB_SetPendingError(code, LIB_DB_OraErrNo(), desc, func);
}

// Mode 1 of the statement routines: every "''" becomes "' '", scanning on
// after each inserted blank.
QString splitDoubledQuotes(const QString& s) {
    QString out = s;
    int at = 0;
    while ((at = static_cast<int>(out.indexOf(QStringLiteral("''"), at))) >= 0) {
        out.insert(at + 1, QLatin1Char(' '));
        at += 2;
    }
    return out;
}

// The columns of a probe query, read without its rows mattering (an empty
// table answers as well).
std::unique_ptr<OraDynaset> probe(const QString& sql) {
    g_strSql = sql;
    auto dyn = g_objOraDatabase->CreateDynaset(g_strSql, 0);
    if (!dyn && !s_probeFailed) {
        s_probeFailed = true;
        s_probeError = g_objOraDatabase->LastServerErrText();
        s_probeErrNo = g_objOraDatabase->LastServerErrNo();
    }
    return dyn;
}

}  // namespace

OraSession* g_objOraSession = s_session.get();
OraDatabase* g_objOraDatabase = s_database.get();

int LIB_SetPendingError(long code, long errNo, const QString& desc, const QString& func) {
    PlatformBeep();
    g_lngErrCode = code;
    g_lngErrNo = errNo;
    g_strErrDesc = desc;
    g_strErrFunc = func;
    return -1;
}

void LIB_ClearError() {
    g_lngErrCode = 0;
    g_strErrMsgCode.clear();
    g_strErrDesc.clear();
    g_strErrFunc.clear();
}

void LIB_DB_Disconnect() {
    s_session = std::make_unique<OraSession>();
    s_database = std::make_unique<OraDatabase>();
    g_objOraSession = s_session.get();
    g_objOraDatabase = s_database.get();
}

int LIB_DB_Connect() {
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto session = std::make_unique<OraSession>();
    QString errText;
    long errNo = -1;
    auto db = session->OpenDatabase(g_strDbName, g_strDbUser, g_strDbPassword, &errText, &errNo);
    // The hourglass goes whatever the outcome: a failed connect is reported
    // by a message box that must not sit under a busy pointer.
    if (gui) QGuiApplication::restoreOverrideCursor();
    if (!db) {
        // The previous database (if any) stays in place. A connection file
        // that gave no service name is named with what is missing in it.
        const QString problem = LIB_IniFileProblem();
        if (!problem.isEmpty() && LIB_Trim(g_strDbName).isEmpty()) errText += QStringLiteral(" (") + problem + QLatin1Char(')');
        return LIB_SetPendingError(1001, errNo, errText, QStringLiteral("LIB_DB_Connect"));
    }
    s_session = std::move(session);
    s_database = std::move(db);
    g_objOraSession = s_session.get();
    g_objOraDatabase = s_database.get();
    g_objOraSession->Attach(g_objOraDatabase);

    s_probeFailed = false;
    s_probeError.clear();
    s_probeErrNo = -1;
    g_blnWideMarcDb = BM_IsWideMarcDb();
    if (!s_probeFailed) g_blnMarcSummaryCols = BM_MarcHasSummaryCols();
    if (!s_probeFailed) g_intMaxSearchWidth = BM_MaxSearchWidth();
    if (!s_probeFailed) {
        g_intOraVersion = LIB_DB_Version();
        if (g_intRet < 0) {
            s_probeFailed = true;
            s_probeError = g_strErrDesc;
            s_probeErrNo = g_lngErrNo;
        }
    }
    if (s_probeFailed) return LIB_SetPendingError(1001, s_probeErrNo, s_probeError, QStringLiteral("LIB_DB_Connect"));
    return 0;
}

int LIB_DB_Close() { return 0; }

int LIB_DB_BeginTrans() {
    g_objOraSession->BeginTrans();
    return 0;
}

int LIB_DB_CommitTrans() {
    if (g_objOraSession->CommitTrans()) return 0;
    // A refused commit lost the transaction's changes: it must never pass
    // for a saved change.
    fail(1005, QStringLiteral("LIB_DB_CommitTrans"), g_objOraDatabase->LastServerErrText());
    return -1;
}

int LIB_DB_Rollback() {
    g_objOraSession->Rollback();
    return 0;
}

qint64 LIB_DB_RowsAffected() { return g_objOraDatabase->RowsAffected(); }

int LIB_DB_Savepoint(const QString& name) { return g_objOraDatabase->Savepoint(name) ? 0 : -1; }

int LIB_DB_RollbackToSavepoint(const QString& name) {
    return g_objOraDatabase->RollbackToSavepoint(name) ? 0 : -1;
}

int LIB_DB_ReleaseSavepoint(const QString& name) { return g_objOraDatabase->ReleaseSavepoint(name) ? 0 : -1; }

int LIB_DB_SelectData(const QString& sql, SelectResult& result, int option) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    return LIB_DB_Select(sql, result, option);
}

namespace {

// The rows of a dynaset as the select routines hand them over: texts with
// their trailing blanks gone (leading ones stay), numbers read as numbers,
// NULL as "" or 0. A text equal to one read before it in its column shares
// that one's string: a long list repeats its call numbers, titles, names,
// locations and dates, row after row or a few rows apart, and each would
// otherwise be a string of its own. The texts a column read last are looked
// up by a short hash (a miss only costs a string of its own).
//
// A big result is read in row ranges side by side: the server's rows are
// all in memory by then and only read, and each range writes its own rows
// (sharing texts within the range).
void readRows(const OraDynaset& dyn, const QVector<int>& types, bool numberTexts, SelectResult::Filler& out, int from,
              int to) {
    const int fields = types.size();
    const QString nullText = QLatin1String("");
    struct Seen {
        const char* p = nullptr;
        int len = -1;
        QString text;
        double number = 0;
    };
    constexpr int kSeenSlots = 256;  // per column
    QVector<Seen> above(fields);
    QVector<Seen> seen(fields * kSeenSlots);
    for (int r = from; r < to; ++r) {
        const int row = r + 2;
        for (int i = 0; i < fields; ++i) {
            switch (types[i]) {
            case kOraTypeText: {
                if (dyn.IsNull(r, i)) {
                    out.setText(i, row, nullText);
                    break;
                }
                const char* p = dyn.RawValue(r, i);
                int len = dyn.RawLength(r, i);
                while (len > 0 && p[len - 1] == ' ') --len;  // trailing blanks go, leading ones stay
                Seen& a = above[i];
                if (a.p && a.len == len && std::memcmp(a.p, p, static_cast<std::size_t>(len)) == 0) {
                    out.setText(i, row, a.text);
                    break;
                }
                unsigned hash = static_cast<unsigned>(len);
                for (int k = 0, n = std::min(len, 24); k < n; ++k) hash = hash * 31u + static_cast<unsigned char>(p[k]);
                Seen& slot = seen[i * kSeenSlots + static_cast<int>((hash ^ (hash >> 7)) % kSeenSlots)];
                if (!(slot.p && slot.len == len && std::memcmp(slot.p, p, static_cast<std::size_t>(len)) == 0))
                    slot = Seen{p, len, len > 0 ? QString::fromUtf8(p, len) : nullText, 0};
                a = slot;
                out.setText(i, row, slot.text);
                break;
            }
            case kOraTypeInteger:
            case kOraTypeLong:
            case kOraTypeDouble: {
                if (dyn.IsNull(r, i)) {
                    out.setNullNumber(i, row);
                    break;
                }
                // A number repeated down its column is read (and written out)
                // once.
                const char* p = dyn.RawValue(r, i);
                const int len = dyn.RawLength(r, i);
                Seen& a = above[i];
                if (!(a.p && a.len == len && std::memcmp(a.p, p, static_cast<std::size_t>(len)) == 0)) {
                    const double d = LeadingNumber(p, static_cast<std::size_t>(len));
                    a = Seen{p, len, numberTexts ? SelectResult::NumberText(d) : QString(), d};
                }
                out.setNumber(i, row, a.number, numberTexts ? &a.text : nullptr);
                break;
            }
            default:
                break;  // not read: stays empty
            }
        }
    }
}

// `spare`: negative for a result read for its cells alone; otherwise the
// result is shown as it stands (SelectResult::TextRows: its numbers get
// their texts too) and each row's list keeps room for `spare` more entries.
SelectResult tableOf(OraDynaset& dyn, int spare = -1) {
    const int records = dyn.RecordCount();
    const int fields = dyn.FieldCount();
    SelectResult table(records, fields, std::max(spare, 0));
    QVector<int> types(fields), numbers;
    for (int i = 0; i < fields; ++i) {
        const OraField& f = dyn.Field(i);
        types[i] = f.Type;
        table.setData(i, 0, f.Name);
        if (f.Type != kOraTypeNone) table.setData(i, 1, f.Type);
        if (f.Type == kOraTypeInteger || f.Type == kOraTypeLong || f.Type == kOraTypeDouble) numbers << i;
    }
    if (records == 0) return table;
    // Numbers shown with their texts are kept as the texts where these give
    // them back exactly (most do): no room of their own.
    const bool numberTexts = spare >= 0;
    SelectResult::Filler out(table, numberTexts ? QVector<int>() : numbers);
    ForRangesSideBySide(records, fields, [&](int from, int to) { readRows(dyn, types, numberTexts, out, from, to); });
    return table;
}

// A select's dynaset handed over as its table; -1 (the error pending) when
// there is none.
int selected(std::unique_ptr<OraDynaset> dyn, SelectResult& result) {
    if (!dyn) {
        fail(1003, QStringLiteral("LIB_DB_Select"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    SelectResult table = tableOf(*dyn);
    dyn->Close();
    result = std::move(table);
    return 0;
}

// The start of a select routine: the last error cleared; true when the
// worker asked to stop the statements (the flag is taken).
bool selectAborted() {
    LIB_ClearError();
    if (!g_blnSqlAbort) return false;
    g_blnSqlAbort = false;
    return true;
}

}  // namespace

int LIB_DB_Select(const QString& sql, SelectResult& result, int) {
    return selected(g_objOraDatabase->CreateDynaset(sql, 0), result);
}

int LIB_DB_SelectBound(const QString& sql, const QStringList& values, SelectResult& result) {
    if (selectAborted()) return -1;
    return selected(g_objOraDatabase->CreateDynaset(sql, values), result);
}

int LIB_DB_SelectAll(const QStringList& sqls, QVector<SelectResult>& results, const QVector<int>& spare) {
    if (selectAborted()) return -1;
    std::vector<std::unique_ptr<OraDynaset>> sets = g_objOraDatabase->CreateDynasets(sqls);
    if (sets.empty() && !sqls.isEmpty()) {
        fail(1003, QStringLiteral("LIB_DB_Select"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    QVector<SelectResult> tables;
    tables.reserve(static_cast<int>(sets.size()));
    for (const std::unique_ptr<OraDynaset>& set : sets) {
        tables << tableOf(*set, spare.value(static_cast<int>(tables.size()), -1));
        set->Close();
    }
    results = std::move(tables);
    return 0;
}

int LIB_DB_SendAhead(const QString& sql) {
    return g_objOraDatabase && g_objOraDatabase->SendAhead(sql) ? 0 : -1;
}

int LIB_DB_Execute(const QString& sql, int mode) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    QString text = LIB_Trim(sql);
    if (mode == 1) text = splitDoubledQuotes(text);
    if (!g_objOraDatabase->ExecuteSQL(text)) {
        fail(1005, QStringLiteral("LIB_DB_Execute"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    return 0;
}

int LIB_DB_ExecuteBound(const QString& sql, const QStringList& values) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    if (!g_objOraDatabase->ExecuteSQL(LIB_Trim(sql), values)) {
        fail(1005, QStringLiteral("LIB_DB_Execute"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    return 0;
}

int LIB_DB_CallProc(const QString& call, int mode) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    g_objOraDatabase->LastServerErrReset();
    const QString text = LIB_Trim(call);
    const int blank = static_cast<int>(text.indexOf(QLatin1Char(' ')));
    if (blank < 0) {
        // The call text must be "name args": nothing was run.
        fail(1005, QStringLiteral("LIB_DB_CallProc"), kInvalidCall);
        return -1;
    }
    QString proc = text.left(blank) + QLatin1Char('(') + text.mid(blank + 1) + QLatin1Char(')');
    if (mode == 1) proc = splitDoubledQuotes(proc);
    if (!g_objOraDatabase->ExecuteSQL(QStringLiteral("Begin ") + proc + QStringLiteral("; end;"))) {
        fail(1005, QStringLiteral("LIB_DB_CallProc"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    return 0;
}

long LIB_DB_OraErrNo() { return OraErrorNumber(g_objOraDatabase->LastServerErrText()); }

int LIB_SqlValueInvalid(const QVariant&) { return 0; }

QString LIB_SqlQuote(const QVariant& value) {
    if (g_blnSqlAbort) return QString(QLatin1String(""));
    if (LIB_SqlValueInvalid(value) != 0) {
        g_blnSqlAbort = true;
        return QString(QLatin1String(""));
    }
    if (!value.isValid() || value.isNull()) return QStringLiteral("''");
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
        // No text form: the statement must not run with a guessed value.
        g_blnSqlAbort = true;
        return QString(QLatin1String(""));
    default:
        break;
    }
    if (!value.canConvert<QString>()) {
        g_blnSqlAbort = true;
        return QString(QLatin1String(""));
    }
    // A double in its shortest round-trip form would store 0.1 + 0.2 as
    // 0.30000000000000004; written as the platform wrote numbers, it is 0.3.
    if ((value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) &&
        std::isfinite(value.toDouble()))
        return QLatin1Char('\'') + PlainDecimal(value.toDouble()) + QLatin1Char('\'');
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

int LIB_DB_Version() {
    g_strSql = QStringLiteral("select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'");
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet < 0) return 0;
    return static_cast<int>(std::nearbyint(LeadingNumber(g_varResult.text(0, 2))));
}

bool BM_IsWideMarcDb() {
    auto dyn = probe(QStringLiteral("select marc03 from marc_data limit 1"));
    return dyn && dyn->FieldCount() > 0 && dyn->Field(0).Size > 2000;
}

bool BM_MarcHasSummaryCols() {
    auto dyn = probe(QStringLiteral("select * from marc limit 1"));
    return dyn && dyn->FieldCount() > 10;
}

int BM_MaxSearchWidth() { return 60; }
