#include "LibLogin.h"

#include <unistd.h>

#include <cstring>

#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LoginState.h"
#include "clsMD5Chi.h"
#include "settings.h"

bool g_blnOk = false;
long g_lngProcessId = 0;
long g_lngSessionId = 0;

namespace {

QString s_commandLine;

const QString kRoot = QStringLiteral("ROOT");

QString empty() { return QString(QLatin1String("")); }

// A parameter read as a whole number: a missing parameter is 0, a stored
// text must be a whole number (blanks round it allowed). Anything else,
// an empty stored value included, cannot be read.
bool wholeNumber(const QVariant& value, int& out) {
    if (!value.isValid() || value.isNull()) {
        out = 0;
        return true;
    }
    bool ok = false;
    out = LIB_Trim(value.toString()).toInt(&ok);
    return ok;
}

QString sysParaText(int number) { return LIB_GetSysPara(number).toString(); }

// The strength rule of parameter 73: "" or "00000" is no rule.
bool noRule(const QString& rule) { return rule.isEmpty() || rule == QStringLiteral("00000"); }

// The minimum length of a rule: its text from the fifth character on, a
// whole number. False for a rule that cannot be read.
bool ruleMinLength(const QString& rule, int& minLength) {
    if (rule.size() < 5) return false;
    bool ok = false;
    minLength = LIB_Trim(rule.mid(4)).toInt(&ok);
    return ok;
}

bool md5Mode() { return sysParaText(74) == QStringLiteral("1"); }

// Writes a failure that is not shown to the worker into the log and clears
// it, so that it is not reported later by an unrelated step.
void logAndClear(const QString& source) {
    const QString desc = g_strErrDesc;
    LIB_ClearError();
    if (!desc.isEmpty() && LIB_WriteLogFile(source, desc) < 0) LIB_ClearError();
}

}  // namespace

void LIB_SetCommandLine(const QString& commandLine) { s_commandLine = commandLine; }

void LIB_TakeCommandLine(int argc, char** argv) {
    QStringList words;
    for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    s_commandLine = words.join(QLatin1Char(' '));
    // The password of "worker/password" would stay readable in the process
    // list for the whole run: blank it where the system keeps the arguments,
    // from the first "/" on (the rest of the line belongs to the password).
    bool blanking = false;
    for (int i = 1; i < argc; ++i) {
        char* p = argv[i];
        if (!blanking) {
            p = std::strchr(p, '/');
            if (!p) continue;
            ++p;
            blanking = true;
        }
        std::memset(p, 0, std::strlen(p));
    }
}
QString LIB_CommandLine() { return s_commandLine; }

QString LIB_PasswordDigest(const QString& typed) {
    clsMD5Chi md5;
    return md5.Md5_String_Calc(noRule(sysParaText(73)) ? typed.toUpper() : typed);
}

// Typing the digest itself (read off a backup or a listing of the worker
// table) must not log anyone in: a stored digest is compared with the
// digest of what was typed, and only with that.
bool LIB_PasswordMatches(const QString& typed, const QString& stored, bool caseSensitive) {
    if (md5Mode() && LIB_IsPasswordDigest(stored)) {
        const QString digest = LIB_PasswordDigest(typed);
        return !digest.isEmpty() && digest.compare(stored, Qt::CaseInsensitive) == 0;
    }
    if (!caseSensitive) return typed.toUpper() == stored.toUpper();
    return typed == stored;
}

bool LIB_IsPasswordDigest(const QString& stored) {
    if (stored.size() != 32) return false;
    for (QChar c : stored) {
        const char l = c.toLatin1();
        if (!((l >= '0' && l <= '9') || (l >= 'A' && l <= 'F') || (l >= 'a' && l <= 'f'))) return false;
    }
    return true;
}

int LIB_Login(const QString& worker, const QString& password, bool handOver) {
    int lockMinutes = 0;
    int allowedRefusals = 0;
    if (!wholeNumber(LIB_GetSysPara(70), lockMinutes) || !wholeNumber(LIB_GetSysPara(71), allowedRefusals)) {
        // Nothing is shown (no login is possible until the parameter is
        // corrected); the log tells the administrator why.
        if (LIB_WriteLogFile(QStringLiteral("LIB_Login"),
                             QStringLiteral("系统参数70或71不是整数，无法登录。")) < 0)
            LIB_ClearError();
        LIB_ShowDBError();
        return -1;
    }

    g_strWorkerNo = worker;
    g_intTerminalMode = 0;
    const QStringList args = LIB_GetArgs();
    if (args.size() > 1 && args.at(1) == QStringLiteral("-t")) g_intTerminalMode = 1;
    if (g_intTerminalMode == 1) g_strComputerName = LIB_Trim(LIB_GetClientName()).toUpper();
    else g_strComputerName = LIB_GetComputerName().toUpper();

    const QString quotedWorker = LIB_SqlQuote(worker);

    // Lock-out: counted only while parameter 70 gives a time.
    bool lockOut = lockMinutes >= 1;
    bool logRow = false;
    if (lockOut) {
        SelectResult lock;
        g_strSql = QStringLiteral("SELECT error_count, to_char(limit_login_time,'yyyy-mm-dd hh24:mi:ss') FROM login_log WHERE wkr_no=") +
                   quotedWorker;
        if (LIB_DB_SelectData(g_strSql, lock, 0) < 0) {
            // Without the table the login still works, only uncounted.
            LIB_ClearError();
            lockOut = false;
        } else if (lock.RecordCount() > 0) {
            logRow = true;
            const QString limit = LIB_Trim(lock.text(1, 2));
            if (!limit.isEmpty()) {
                const QDateTime lockedAt = QDateTime::fromString(limit, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                const QString unlock = lockedAt.addSecs(qint64(lockMinutes) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                QString now;
                if (!LIB_GetSysValue(9, now)) {
                    LIB_ShowDBError();
                    return -1;
                }
                if (now < unlock) {
                    LIB_ShowMsg(QStringLiteral("E账号被限制登录，请在 ") + unlock.right(8) + QStringLiteral(" 之后重试"));
                    return -1;
                }
                g_strSql = QStringLiteral("delete from login_log WHERE wkr_no=") + quotedWorker;
                if (LIB_DB_Execute(g_strSql) < 0) {
                    LIB_ShowDBError();
                    return -1;
                }
            }
        }
    }

    g_strSql = QStringLiteral("SELECT password, wkr_flag, code2,wkr_email, wkr_tele, catalog_level FROM LIB_WORKER WHERE wkr_no=") +
               quotedWorker;
    if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    if (g_varResult.RecordCount() < 1) {
        LIB_ShowMsg(QStringLiteral("ECM500"));
        return -1;
    }
    const SelectResult workerRow = g_varResult;
    if (workerRow.text(1, 2) == QStringLiteral("0")) {
        LIB_ShowMsg(QStringLiteral("ECM501"));
        return -1;
    }

    const QString stored = workerRow.text(0, 2);
    // Passwords are case-sensitive only under a strength rule. A sibling
    // program hands over the stored value itself (a digest in MD5 mode): on
    // that hand-over only, the stored value opens as it stands.
    const bool handedOver = handOver && !stored.isEmpty() && password == stored;
    if (!handedOver && !LIB_PasswordMatches(password, stored, !noRule(sysParaText(73)))) {
        if (!lockOut) {
            LIB_ShowMsg(QStringLiteral("ECM502"));
            return -1;
        }
        // One statement counts the refusal and gives the count: wrong
        // passwords sent from several workstations at the same moment are
        // each counted, none lost to a second insert of the first row, and
        // the one that reaches the limit (or any later one) locks.
        g_strSql = QStringLiteral("insert into login_log(wkr_no,error_count) values(") + quotedWorker +
                   QStringLiteral(",1) on conflict (wkr_no) do update set error_count=coalesce(login_log.error_count,0)+1"
                                  " returning error_count");
        SelectResult counted;
        if (LIB_DB_SelectData(g_strSql, counted, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        const int refusals = counted.RecordCount() > 0 ? static_cast<int>(counted.number(0, 2)) : 0;
        const bool locks = allowedRefusals >= 1 && refusals >= allowedRefusals;
        if (locks) {
            g_strSql = QStringLiteral("update login_log set limit_login_time=quorin_now() where wkr_no=") + quotedWorker;
            if (LIB_DB_Execute(g_strSql) < 0) {
                LIB_ShowDBError();
                return -1;
            }
        }
        // The refused attempt stays on record under the number tried.
        if (LIB_WriteOperLog(QStringLiteral("60042"), empty(), empty(), empty(), kProgramTitle,
                             QStringLiteral("密码输入错误,登录失败"), empty()) < 0)
            LIB_ShowDBError();
        if (locks)
            LIB_ShowMsg(QStringLiteral("E密码输入错误过多，账号被限制登录") + QString::number(lockMinutes) + QStringLiteral("分钟"));
        else
            LIB_ShowMsg(QStringLiteral("ECM502"));
        return -1;
    }

    if (lockOut && logRow) {
        g_strSql = QStringLiteral("delete from login_log where wkr_no=") + quotedWorker;
        if (LIB_DB_Execute(g_strSql) < 0) {
            LIB_ShowDBError();
            return -1;
        }
    }
    g_strWorkerEmail = workerRow.text(3, 2);
    g_strWorkerTele = workerRow.text(4, 2);
    g_strCatalogLevel = workerRow.text(5, 2);
    g_strWorkerPwd = stored;
    g_blnWorkerCode2 = workerRow.text(2, 2) == QStringLiteral("1");

    // The workstation's location for this worker.
    g_strSql = QStringLiteral(" SELECT loca_comp_lst.comp_name, loca_comp_lst.location FROM USER_COMP_LST,LOCA_COMP_LST ") +
               QStringLiteral(" WHERE user_comp_lst.wkr_no=") + quotedWorker +
               QStringLiteral(" AND user_comp_lst.comp_name=loca_comp_lst.comp_name");
    if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    const QString computer = g_strComputerName.toUpper();
    int found = -1;
    for (int row = 2; row < g_varResult.RecordCount() + 2; ++row) {
        if (g_varResult.text(0, row).toUpper() == computer) {
            found = row;
            break;
        }
    }
    if (found < 0 && worker != kRoot) {
        LIB_ShowMsg(QStringLiteral("ECM503"));
        return -1;
    }
    g_strLocation = found < 0 ? empty() : g_varResult.text(1, found);
    if (g_strLocation.isEmpty() && worker == kRoot) g_strLocation = QStringLiteral("99999");

    if (sysParaText(47) == QStringLiteral("1")) {
        g_strSql = QStringLiteral("select branch_id from location_lst where location=") + LIB_SqlQuote(g_strLocation);
        if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        g_strBranchId = g_varResult.RecordCount() > 0 ? g_varResult.text(0, 2) : empty();
    }

    return LIB_LoadWorkerRights();
}

int LIB_LoadWorkerRights() {
    g_strSql = QStringLiteral("SELECT user_auth_lst.modu_code") + QStringLiteral(" FROM user_auth_lst") +
               QStringLiteral(" WHERE user_auth_lst.wkr_no = ") + LIB_SqlQuote(g_strWorkerNo);
    if (LIB_DB_SelectData(g_strSql, g_varUserAuth, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    g_strSql = QStringLiteral("SELECT location FROM user_location WHERE wkr_no = ") + LIB_SqlQuote(g_strWorkerNo);
    if (LIB_DB_SelectData(g_strSql, g_varUserLocation, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    return 0;
}

bool LIB_HasRight(const QString& code, int mode, bool show) {
    if (g_strWorkerNo == kRoot) return true;
    if (mode == 0) {
        const int field = g_varUserAuth.fieldIndex(QStringLiteral("modu_code"));
        for (int row = 2; field >= 0 && row < g_varUserAuth.RecordCount() + 2; ++row) {
            if (g_varUserAuth.text(field, row) == code) return true;
        }
    } else if (mode == 4) {
        return true;
    } else if (mode == 5) {
        return g_blnWorkerCode2;
    }
    if (show) LIB_ShowMsg(QStringLiteral("ECM504") + code);
    return false;
}

bool LIB_CheckPwdRule(const QString& password) {
    const QString rule = sysParaText(73);
    if (noRule(rule)) return true;
    int minLength = 0;
    if (!ruleMinLength(rule, minLength)) return false;
    if (password.size() < minLength) return false;

    bool upper = false, lower = false, digit = false, other = false;
    for (QChar c : password) {
        const ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z') upper = true;
        else if (u >= 'a' && u <= 'z') lower = true;
        else if (u >= '0' && u <= '9') digit = true;
        else other = true;
    }
    auto flag = [&](int i) { return rule.at(i) == QLatin1Char('1'); };
    if (flag(0) && !(upper && lower)) return false;
    if (flag(1) && !(upper || lower)) return false;
    if (flag(2) && !digit) return false;
    if (flag(3) && !other) return false;
    return true;
}

QString LIB_PwdRuleText(bool* valid) {
    if (valid) *valid = true;
    const QString rule = sysParaText(73);
    if (noRule(rule)) return empty();
    int minLength = 0;
    if (!ruleMinLength(rule, minLength)) {
        if (valid) *valid = false;
        return empty();
    }
    QString text = QStringLiteral("长度不少于") + QString::number(minLength) + QStringLiteral("位");
    if (rule.left(4) == QStringLiteral("0000")) return text;
    QString classes;
    if (rule.at(0) == QLatin1Char('1')) classes += QStringLiteral("大小写");
    if (rule.at(1) == QLatin1Char('1')) classes += QStringLiteral("字母");
    if (rule.at(2) == QLatin1Char('1')) {
        if (!classes.isEmpty()) classes += QStringLiteral("、");
        classes += QStringLiteral("数字");
    }
    if (rule.at(3) == QLatin1Char('1')) {
        if (!classes.isEmpty()) classes += QStringLiteral("、");
        classes += QStringLiteral("符号");
    }
    return text + QStringLiteral(",包含") + classes;
}

bool LIB_ChangePassword(const QString& worker, const QString& newPassword, const QString& confirmation) {
    if (!LIB_CheckPwdRule(newPassword)) {
        bool valid = true;
        const QString ruleText = LIB_PwdRuleText(&valid);
        if (valid) LIB_ShowMsg(QStringLiteral("E密码") + ruleText);
        else LIB_ShowMsg(QStringLiteral("E密码规则（系统参数73）设置不正确，请与系统管理员联系！"));
        return false;
    }
    if (confirmation != newPassword) {
        LIB_ShowMsg(QStringLiteral("ECM510"));
        return false;
    }
    const QString workerNo = LIB_Trim(worker).toUpper();
    QString stored = LIB_Trim(newPassword);
    if (md5Mode()) stored = LIB_PasswordDigest(stored);

    // The new password (or its digest, which opens the account as well on a
    // hand-over) goes as a bound value, never inside the statement: the
    // server writes a failing statement to its log, and the client's own log
    // keeps the statement of a reported failure.
    // Plain concatenation: a placeholder filled after a quoted worker number
    // would also fill a "%1" inside that number, outside its quotes.
    g_strSql = QStringLiteral(" UPDATE lib_worker SET password=$1 WHERE wkr_no=") + LIB_SqlQuote(workerNo);
    const bool ok = LIB_DB_BeginTrans() == 0 && LIB_DB_ExecuteBound(g_strSql, QStringList{stored}) == 0;
    if (!ok) {
        LIB_DB_Rollback();
        logAndClear(QStringLiteral("LIB_ChangePassword"));
        return false;
    }
    if (LIB_DB_CommitTrans() < 0) {
        logAndClear(QStringLiteral("LIB_ChangePassword"));
        return false;
    }
    LIB_ShowMsg(QStringLiteral("I成功修改登录口令！"));
    return true;
}

QString LIB_GetComputerName() { return QSysInfo::machineHostName(); }

QString LIB_GetClientName() {
    g_lngProcessId = static_cast<long>(QCoreApplication::applicationPid());
    g_lngSessionId = static_cast<long>(getsid(0));
    const QString name = qEnvironmentVariable("CLIENTNAME");
    if (name.isEmpty()) return empty();
    // The name came in a buffer of 101 bytes of UTF-16: 50 characters.
    QString text = name.left(50);
    for (QChar& c : text) {
        const ushort u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) c = QChar(u - 0xFEE0);
        else if (u == 0x3000) c = QLatin1Char(' ');
    }
    return text;
}

QStringList LIB_GetArgs(int maxWords) {
    QStringList words{empty()};
    bool open = false;
    for (QChar c : s_commandLine) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            open = false;
            continue;
        }
        if (!open) {
            if (words.size() - 1 == maxWords) break;
            words.append(empty());
            open = true;
        }
        words.last().append(c);
    }
    return words;
}

void ResetLoginCore() {
    g_blnOk = false;
    g_lngProcessId = 0;
    g_lngSessionId = 0;
    s_commandLine.clear();
}
