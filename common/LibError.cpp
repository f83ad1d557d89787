#include "LibError.h"

#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <exception>

#include "LibDb.h"
#include "OraDatabase.h"
#include "LibMsg.h"

long g_lngRunErrNo = 0;
QString g_strRunErrDesc;

void LIB_SetRunError(long number, const QString& description) {
    g_lngRunErrNo = number;
    g_strRunErrDesc = description;
}

void LIB_ClearRunError() {
    g_lngRunErrNo = 0;
    g_strRunErrDesc.clear();
}

namespace {

// Unique keys: the server names the violated constraint in its description.
// Where one name holds another (PK_ORDER in PK_ORDER_CHECK, PK_READER in
// PK_READER_CERT) the longer one comes first; PK_ASORD_CATA is searched with
// the closing parenthesis that follows the name, so that PK_ASORD_CATA_DETL
// never matches it.
struct NameText {
    const char* name;
    const char* text;
};
constexpr NameText kUniqueNames[] = {
    {"INDI_BARCODE_IDX", "E条码号重复!"},
    {"PK_INDI_ACCT", "E财产号重复!"},
    {"PK_CALL_NO_LST", "E索书号重复!"},
    {"PK_WORKSPACE", "E工作区名称重复!"},
    {"PK_MAX_CLASS_SERIAL", "E该分类种次最大已存在!"},
    {"PK_ORDER_CHECK", "E验收记录重复，该订购号已验收!"},
    {"PK_ORDER", "E订购号重复!"},
    {"PK_ASORD_CATA_DETL", "E征订号重复!"},
    {"PK_ASORD_CATA)", "E征订目录号重复!"},
    {"PK_INPUT_BATCH", "E批次号重复!"},
    {"PK_CHECK_ACCT", "E验收批次号重复!"},
    {"PK_RECYCLE_SEC", "E财产号废号重复!"},
    {"PK_INVO", "E发票号码及发票代码重复!"},
    {"PK_READER_CERT", "E读者条码号重复!"},
    {"PK_READER", "E读者证件号重复!"},
    {"PK_LOCATION_FUND_DETL", "E订户经费重复!"},
};

// Child rows still refer to the row: foreign keys are named
// <child>_REF_<PARENT>, so the parent's word after the first "_RE" tells what
// is still referenced.
constexpr NameText kChildWords[] = {
    {"ITEM", "E该财产已经被相关记录引用!"},
    {"CALL", "E该索书号已经被相关记录引用!"},
    {"MARC", "E该MARC已经被相关记录引用!"},
    {"READER", "E该读者已经被相关记录引用!"},
};

bool IsLostConnection(long oraErrNo) {
    return oraErrNo == 28 || oraErrNo == 1041 || oraErrNo == 3113 || oraErrNo == 3114;
}

void RestoreDefaultPointer() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

// The statement as the log keeps it: the text set as a password (a password
// change writes the new one as a literal) becomes '***'. The statement may
// also still be in the buffer when a later failure that builds none of its
// own (a refused commit) is reported. Literals are skipped whole, so a text
// that merely holds the word is logged as it is.
QString SqlForLog(const QString& sql) {
    enum { Other, AfterName, AfterEquals } state = Other;
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            qsizetype end = i + 1;
            while (end < n) {
                if (sql.at(end) != QLatin1Char('\'')) ++end;
                else if (end + 1 < n && sql.at(end + 1) == QLatin1Char('\'')) end += 2;
                else break;
            }
            end = qMin(end + 1, n);
            out += state == AfterEquals ? QStringLiteral("'***'") : sql.mid(i, end - i);
            state = Other;
            i = end;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')) {
            qsizetype end = i + 1;
            while (end < n && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_') ||
                               sql.at(end) == QLatin1Char('$') || sql.at(end) == QLatin1Char('#')))
                ++end;
            const QStringView word = QStringView(sql).mid(i, end - i);
            state = word.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 ? AfterName : Other;
            out += word;
            i = end;
        } else {
            if (c == QLatin1Char('=') && state == AfterName) state = AfterEquals;
            else if (!c.isSpace()) state = Other;
            out += c;
            ++i;
        }
    }
    return out;
}

// Offers to connect again after the server connection broke. The failed
// statement is not run again: the caller goes on as after any failure. While
// the question is open the keep-alive tick still runs and finds the same
// closed connection: one question at a time.
bool s_blnAskingReconnect = false;

// lead: what was done, after a commit. Every box of the dialogue carries it:
// whichever box the worker reads last (the success, or a retry she
// declines) still says that the operation was done, never only that the
// connection came back.
void ReconnectDialogue(const QString& lead = QString()) {
    if (s_blnAskingReconnect) return;
    s_blnAskingReconnect = true;
    struct Done {
        ~Done() { s_blnAskingReconnect = false; }
    } done;
    if (LIB_ShowMsg(QStringLiteral("S") + lead + QStringLiteral("网络非正常中断，重新连接数据库？")) != 1) return;
    for (;;) {
        g_intRet = LIB_DB_Connect();
        if (g_intRet >= 0) {
            LIB_ShowMsg(QStringLiteral("I数据库连接成功！") + lead);
            return;
        }
        if (LIB_ShowMsg(QStringLiteral("S") + lead + QStringLiteral("数据库连接失败，重新连接数据库？")) != 1) return;
    }
}

}  // namespace

QString LIB_DBErrorMessage(long oraErrNo, const QString& description) {
    const QString desc = description.toUpper();
    switch (oraErrNo) {
        case 1:
            for (const NameText& e : kUniqueNames)
                if (desc.contains(QLatin1String(e.name))) return QString::fromUtf8(e.text);
            return QStringLiteral("ECM010");
        case 2292: {
            const qsizetype re = desc.indexOf(QLatin1String("_RE"));
            for (const NameText& e : kChildWords) {
                const qsizetype at = desc.indexOf(QLatin1String(e.name));
                if (at >= 0 && (re < 0 || at > re)) return QString::fromUtf8(e.text);
            }
            return QStringLiteral("ECM011");
        }
        case 54:
            return QStringLiteral("E该记录已经被锁定!");
        default:
            if (IsLostConnection(oraErrNo)) return QString();
            return QStringLiteral("ECM012");
    }
}

namespace {

LIB_AfterCommit* s_afterCommit = nullptr;

// The message text without its kind letter, a message code read from the
// message table.
QString plainMessage(const QString& text) {
    if (text.isEmpty()) return text;
    const QString shown = LIB_GetMsgText(text);
    return shown == text ? text.mid(1) : shown;
}

// Logs a failure held after a commit as LIB_ShowDBError logs it, and hands
// the scope what the worker is to be told.
int holdAfterCommit(LIB_AfterCommit* scope, const QString& missing) {
    const long code = g_lngErrCode;
    const long oraErrNo = g_lngErrNo;
    const QString desc = g_strErrDesc;
    const QString sql = g_strSql;
    const long runErrNo = g_lngRunErrNo;
    const QString runErrDesc = g_strRunErrDesc;
    int result = 0;
    QString reason;
    bool lost = false;
    switch (code) {
        case 1003:
        case 1005:
            lost = IsLostConnection(oraErrNo);
            if (!lost) reason = plainMessage(LIB_DBErrorMessage(oraErrNo, desc));
            LIB_WriteLogFile(QStringLiteral("数据库错误:"), desc, 0);
            LIB_WriteLogFile(QStringLiteral("SQL语法:"), SqlForLog(sql), 0);
            break;
        case 0:
            if (runErrNo == 364) {
                result = -1;
                break;
            }
            reason = plainMessage(runErrNo == 5   ? QStringLiteral("ECM204")
                                  : runErrNo == 6 ? QStringLiteral("ECM205")
                                                  : QStringLiteral("ECM206"));
            LIB_WriteLogFile(QStringLiteral("运行错误:"), runErrNo == 5 || runErrNo == 6 || runErrDesc.isEmpty() ? desc : runErrDesc, 0);
            break;
        default:
            reason = plainMessage(QStringLiteral("ECM002"));
            LIB_WriteLogFile(QStringLiteral("系统错误:"), desc, 0);
            break;
    }
    LIB_ClearError();
    LIB_ClearRunError();
    if (result == 0) scope->Hold(missing, reason, lost);
    return result;
}

}  // namespace

std::optional<LIB_AfterCommit::Account> LIB_AfterCommit::s_left;

LIB_AfterCommit::LIB_AfterCommit(const QString& done, const QString& missing)
    : m_uncaught(std::uncaught_exceptions()), m_outer(s_afterCommit) {
    m_told.done = done;
    m_told.missingDefault = missing;
    s_afterCommit = this;
}

LIB_AfterCommit::LIB_AfterCommit(const Account& left)
    : m_told(left), m_uncaught(std::uncaught_exceptions()), m_outer(s_afterCommit) {
    s_afterCommit = this;
}

LIB_AfterCommit* LIB_AfterCommit::Current() { return s_afterCommit; }

void LIB_AfterCommit::Hold(const QString& missing, const QString& reason, bool lostConnection) {
    const QString what = !missing.isEmpty()                ? missing
                         : !m_told.missingDefault.isEmpty() ? m_told.missingDefault
                                                            : QStringLiteral("显示的内容可能不完整");
    if (!m_told.missing.contains(what)) m_told.missing << what;
    // The first reason given: an exception that unwound a scope holds its
    // step without one, and the run-time failure's report brings it.
    if (m_told.reason.isEmpty()) m_told.reason = reason;
    m_told.lostConnection = m_told.lostConnection || lostConnection;
    m_told.failed = true;
}

void LIB_AfterCommit::Merge(Account& into, const Account& from) {
    into.done += QStringLiteral("；") + from.done;
    for (const QString& what : from.missing)
        if (!into.missing.contains(what)) into.missing << what;
    if (into.reason.isEmpty()) into.reason = from.reason;
    into.lostConnection = into.lostConnection || from.lostConnection;
    into.failed = into.failed || from.failed;
    into.tellDone = into.tellDone || from.tellDone;
}

void LIB_AfterCommit::Tell() const {
    if (!m_told.failed) {
        if (m_told.tellDone) LIB_ShowMsg(QStringLiteral("I") + m_told.done + QStringLiteral("。"));
        return;
    }
    QString text = m_told.done + QStringLiteral("。") + m_told.missing.join(QStringLiteral("；"));
    if (m_told.lostConnection) {
        ReconnectDialogue(text + QStringLiteral("。"));
        return;
    }
    if (!m_told.reason.isEmpty()) text += QStringLiteral("（") + m_told.reason + QStringLiteral("）");
    LIB_ShowMsg(QStringLiteral("E") + text);
}

LIB_AfterCommit::~LIB_AfterCommit() {
    s_afterCommit = m_outer;
    if (std::uncaught_exceptions() <= m_uncaught) {
        Tell();
        return;
    }
    // No box while the stack unwinds: the handler that catches the exception
    // reports it, and one failure is one message. The step the scope was in
    // is left undone.
    Hold(QString(), QString(), false);
    if (m_outer) {
        // The exception is caught inside the outer scope (or unwinds it too,
        // which then passes on both).
        Merge(m_outer->m_told, m_told);
        return;
    }
    if (s_left) {
        // An account an earlier exception left, its handler having reported
        // nothing and the event loop not yet reached: both are told as one.
        Merge(*s_left, m_told);
        return;
    }
    s_left = m_told;
    // Should the handler report nothing, what was done is told once control
    // is back in the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] {
            if (s_left) TellLeft(QString());
        });
}

int LIB_AfterCommit::TellLeft(const QString& missing) {
    const Account left = *s_left;
    s_left.reset();
    const bool pending = !(g_strErrDesc.isEmpty() && g_strErrMsgCode.isEmpty() && g_lngErrCode == 0);
    // Opening and closing the database are no step after a commit: reported
    // on their own after what was done.
    const bool opening = g_lngErrCode == 1001 || g_lngErrCode == 1002;
    int result = 0;
    {
        LIB_AfterCommit told(left);
        if (pending && !opening) result = holdAfterCommit(&told, missing);
    }
    if (pending && opening) result = LIB_ShowDBError();
    return result;
}

void ResetAfterCommit() { LIB_AfterCommit::s_left.reset(); }

int LIB_ShowDBError(const QString& missing) {
    RestoreDefaultPointer();
    if (!s_afterCommit && LIB_AfterCommit::s_left) return LIB_AfterCommit::TellLeft(missing);
    if (g_strErrDesc.isEmpty() && g_strErrMsgCode.isEmpty() && g_lngErrCode == 0) return 0;
    if (s_afterCommit && g_lngErrCode != 1001 && g_lngErrCode != 1002) return holdAfterCommit(s_afterCommit, missing);
    return LIB_ShowDBError();
}

int LIB_ShowDBError() {
    RestoreDefaultPointer();
    // The report of a run-time failure that unwound an after-commit scope:
    // one message with what was done.
    if (!s_afterCommit && LIB_AfterCommit::s_left) return LIB_AfterCommit::TellLeft(QString());
    if (g_strErrDesc.isEmpty() && g_strErrMsgCode.isEmpty() && g_lngErrCode == 0) return 0;
    // Opening and closing the database are no step after a commit.
    if (s_afterCommit && g_lngErrCode != 1001 && g_lngErrCode != 1002) return holdAfterCommit(s_afterCommit, QString());

    // What failed is taken before any box opens: while a box is open the
    // main window's timers run, and a reconnect puts its own probe query and,
    // when it fails, its own description into the shared state. The log is
    // to name the statement that failed and why.
    const long code = g_lngErrCode;
    const long oraErrNo = g_lngErrNo;
    const QString desc = g_strErrDesc;
    const QString sql = g_strSql;
    const long runErrNo = g_lngRunErrNo;
    const QString runErrDesc = g_strRunErrDesc;

    // Logging is always on in this program (system value 8 is fixed to true).
    int result = 0;
    switch (code) {
        case 1001:
            LIB_ShowMsg(QStringLiteral("与数据库连接失败，启动失败！"));
            LIB_WriteLogFile(QStringLiteral("连接数据库:"), desc, 0);
            break;
        case 1002:
            LIB_ShowMsg(QStringLiteral("关闭数据库出错！系统非正常退出！"));
            LIB_WriteLogFile(QStringLiteral("关闭数据库:"), desc, 0);
            break;
        case 1003:
        case 1005:
            if (IsLostConnection(oraErrNo)) ReconnectDialogue();
            else LIB_ShowMsg(LIB_DBErrorMessage(oraErrNo, desc));
            LIB_WriteLogFile(QStringLiteral("数据库错误:"), desc, 0);
            LIB_WriteLogFile(QStringLiteral("SQL语法:"), SqlForLog(sql), 0);
            break;
        case 0:
            // A message code or a description without a failure code: a
            // routine's own handler recorded a run-time error.
            if (runErrNo == 5) {
                LIB_ShowMsg(QStringLiteral("ECM204"));
                LIB_WriteLogFile(QStringLiteral("运行错误:"), desc, 0);
            } else if (runErrNo == 6) {
                LIB_ShowMsg(QStringLiteral("ECM205"));
                LIB_WriteLogFile(QStringLiteral("运行错误:"), desc, 0);
            } else if (runErrNo == 364) {
                result = -1;
            } else {
                // The handler's own description; a routine that recorded
                // only a description has that one logged.
                LIB_ShowMsg(QStringLiteral("ECM206"));
                LIB_WriteLogFile(QStringLiteral("运行错误:"), runErrDesc.isEmpty() ? desc : runErrDesc, 0);
            }
            break;
        default:
            LIB_ShowMsg(QStringLiteral("ECM002"));
            LIB_WriteLogFile(QStringLiteral("系统错误:"), desc, 0);
            break;
    }

    // A log write that failed while reporting (code 1007) goes with the rest.
    LIB_ClearError();
    LIB_ClearRunError();
    return result;
}

namespace {

// The foreground's SQL buffer, status and pending error state, kept across
// background work.
struct ForegroundState {
    QString sql = g_strSql;
    int ret = g_intRet;
    bool abort = g_blnSqlAbort;
    long code = g_lngErrCode;
    long no = g_lngErrNo;
    QString msgCode = g_strErrMsgCode;
    QString desc = g_strErrDesc;
    QString func = g_strErrFunc;

    void restore() const {
        g_strSql = sql;
        g_intRet = ret;
        g_blnSqlAbort = abort;
        g_lngErrCode = code;
        g_lngErrNo = no;
        g_strErrMsgCode = msgCode;
        g_strErrDesc = desc;
        g_strErrFunc = func;
    }
};

// The keep-alive's own deadline: a probe answers within milliseconds, so a
// server silent for this long is gone.
constexpr int kKeepAliveBoundMs = 10000;

}  // namespace

int LIB_SelectBackground(const QString& sql, SelectResult& result) {
    const ForegroundState saved;
    // A quoting refusal pending in the foreground belongs to the foreground's
    // next call, not to this one.
    g_blnSqlAbort = false;
    const int status = LIB_DB_SelectData(sql, result, 0);
    saved.restore();
    return status;
}

int LIB_KeepAlive() {
    const ForegroundState saved;
    const SelectResult savedResult = g_varResult;
    OraDatabase* db = g_objOraDatabase;
    db->SetCallBound(std::min(kKeepAliveBoundMs, OraAnswerBound() * 1000));
    SelectResult alive;
    g_blnSqlAbort = false;
    int status = LIB_DB_SelectData(QStringLiteral(" SELECT 1 from dual "), alive, 0);
    const long oraErrNo = g_lngErrNo;
    db->SetCallBound(0);
    if (status < 0 && IsLostConnection(oraErrNo)) {
        LIB_WriteLogFile(QStringLiteral("数据库错误:"), g_strErrDesc, 0);
        LIB_ClearError();
        // The same question as after a lost connection in the foreground;
        // what the foreground was doing stays as it was.
        ReconnectDialogue();
    }
    saved.restore();
    g_varResult = savedResult;
    return status;
}
