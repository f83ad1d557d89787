#include "LibEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

#include "LeadingNumber.h"
#include "LibDb.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LoginState.h"
#include "OraDatabase.h"
#include "profile.h"

int LIB_ShowDBError();

QString g_strPath[kPathCount];
QString g_strServerDate;
SelectResult g_varSysPara;
QPointer<QWidget> g_frmWaitMsg;

namespace {

const QString kIniSection = QStringLiteral("LIB-DATA");
// The reader's buffer for each key of the connection file: 255 bytes of value.
constexpr int kIniBuffer = kIniValueMax + 1;

// The password scrambling: "QZ" + hex of the UTF-8 bytes mixed with a fixed
// stream. Anyone with this source can reverse it; it only keeps the password
// from being read at a glance.
const QByteArray kScrambleStream = QByteArrayLiteral("Quorin/LIB-DATA/PWD");
const QString kScrambleMark = QStringLiteral("QZ");

quint8 streamByte(int i) {
    return static_cast<quint8>(kScrambleStream[i % kScrambleStream.size()]) ^ static_cast<quint8>(i * 37 + 11);
}

QString empty() { return QString(QLatin1String("")); }

// Why the connection file cannot give the connect a service name; "" when it
// can.
QString s_iniProblem;

}  // namespace

QString LIB_ProgramFolder() {
    QString home = qEnvironmentVariable("QUORIN_HOME");
    if (home.isEmpty()) home = QCoreApplication::applicationDirPath();
    home = QDir::fromNativeSeparators(home);
    while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
    return home;
}

QString LIB_ScramblePassword(const QString& plain) {
    if (plain.isEmpty()) return empty();
    QByteArray bytes = plain.toUtf8();
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(static_cast<quint8>(bytes[i]) ^ streamByte(i));
    return kScrambleMark + QString::fromLatin1(bytes.toHex().toUpper());
}

QString LIB_UnscramblePassword(const QString& scrambled) {
    if (!scrambled.startsWith(kScrambleMark)) return empty();
    const QString hex = scrambled.mid(kScrambleMark.size());
    if (hex.isEmpty() || hex.size() % 2 != 0) return empty();
    for (QChar c : hex)
        if (!isxdigit(c.toLatin1())) return empty();
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(static_cast<quint8>(bytes[i]) ^ streamByte(i));
    return QString::fromUtf8(bytes);
}

QString LIB_IniFileProblem() { return s_iniProblem; }

void ResetConnectionSettings() {
    s_iniProblem.clear();
    OraSetAnswerBound(kOraDefaultAnswerBound);
}

QString LIB_IniFilePath() { return ResolvePathIgnoringCase(LIB_ProgramFolder() + QStringLiteral("/quorin.ini")); }

QString LIB_ReadIniSetting(const QString& key) {
    return GetPrivateProfileString(kIniSection, key, QString(), LIB_IniFilePath()).trimmed();
}

int LIB_ReadIniFile() {
    const QString folder = LIB_ProgramFolder();
    const QString file = LIB_IniFilePath();
    s_iniProblem.clear();
    auto read = [&](const char* key) {
        return GetPrivateProfileString(kIniSection, QLatin1String(key), empty(), file, kIniBuffer);
    };
    // Keys in the order the file was always read; the others belong to
    // sibling programs that share the file.
    read("LIB_SERVER");
    read("DRIVER");
    g_strDbName = read("DSN");
    read("SERVER");
    g_strDbUser = read("UID");
    const QString storedPassword = read("PWD");
    g_strDbPassword = LIB_UnscramblePassword(storedPassword);
    read("DATABASE");
    // How long a call may wait for a silent server, in seconds.
    OraSetAnswerBound(GetPrivateProfileInt(kIniSection, QStringLiteral("TIMEOUT"), kOraDefaultAnswerBound, file));

    // What the connect will not find, said where it can be mended: the
    // connect's own failure only knows that it had no service name.
    const QFileInfo info(file);
    const QString where = QStringLiteral("连接文件[%1]（目录 %2）").arg(info.fileName(), QDir::toNativeSeparators(folder));
    if (!info.exists())
        s_iniProblem = where + QStringLiteral("不存在");
    else if (!info.isReadable())
        s_iniProblem = where + QStringLiteral("无法读取");
    else if (!GetPrivateProfileSections(file).contains(kIniSection, Qt::CaseInsensitive))
        s_iniProblem = where + QStringLiteral("中没有节[%1]").arg(kIniSection);
    else if (LIB_Trim(g_strDbName).isEmpty())
        s_iniProblem = where + QStringLiteral("的节[%1]中键 DSN 为空或缺失").arg(kIniSection);

    g_strPath[0] = folder + QLatin1Char('/');
    g_strPath[1] = g_strPath[0] + QStringLiteral("BIN/");
    g_strPath[2] = g_strPath[0] + QStringLiteral("DOC/");
    g_strPath[3] = g_strPath[0] + QStringLiteral("CFG/");
    g_strPath[4] = g_strPath[0] + QStringLiteral("LOG/");
    g_strPath[5] = g_strPath[0] + QStringLiteral("TMP/");
    g_strPath[6] = g_strPath[0] + QStringLiteral("DAT/");
    g_strPath[7] = g_strPath[3] + QStringLiteral("BM/BaseParam/");
    g_strPath[8] = g_strPath[3] + QStringLiteral("BM/CardParam/");
    g_strPath[9] = g_strPath[3] + QStringLiteral("BM/Template/");
    g_strPath[10] = g_strPath[3] + QStringLiteral("BM/Z3950/");

    // A database password that anyone on this workstation can read (the
    // scrambling only hides it from a glance) is worth a warning.
    if (!storedPassword.isEmpty() &&
        (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))) {
        if (LIB_WriteLogFile(QStringLiteral("系统初始化"),
                             QStringLiteral("警告：") + where +
                                 QStringLiteral("中保存了数据库口令(PWD)，但其他用户可以读取该文件，请将其权限改为仅本人可读写(0600)。")) < 0)
            LIB_ClearError();
    }
    return 0;
}

namespace {

const QString kServerDateCall = QStringLiteral("Begin SYS_GetServerDate(:SVRDATE); end;");

// The indexes whose value is read from the server's clock.
bool isClockIndex(int index) { return index == 0 || index == 1 || index == 2 || index == 7 || index == 9; }

// A clock value by index from the server's full date-time text.
QString clockValue(int index, const QString& d) {
    switch (index) {
    case 0: return d;
    case 1: return d.left(10);
    case 2: return d.right(8);
    case 7: return d.left(4);
    default: return d.left(10) + QLatin1Char(' ') + d.mid(10);
    }
}

// A clock read that failed is reported at once by the callers that only
// show the date (the log naming the clock's call); the statement buffer is
// theirs again afterwards, since they may have built a statement in it
// before asking for the date.
// Inside a LIB_OneClockMessage scope: whether its failure was shown.
int s_oneClockDepth = 0;
bool s_oneClockShown = false;

void reportClockFailure(const QString& callersSql) {
    if (s_oneClockDepth > 0 && s_oneClockShown) {
        // Told once already for this batch: the log keeps each failure (a
        // log write that fails goes with the rest of the pending state).
        LIB_WriteLogFile(QStringLiteral("数据库错误:"), g_strErrDesc, 0);
        LIB_WriteLogFile(QStringLiteral("SQL语法:"), g_strSql, 0);
        LIB_ClearError();
    } else {
        LIB_ShowDBError();
        if (s_oneClockDepth > 0) s_oneClockShown = true;
    }
    g_strSql = callersSql;
}

}  // namespace

LIB_OneClockMessage::LIB_OneClockMessage() : m_outermost(s_oneClockDepth == 0) {
    if (m_outermost) s_oneClockShown = false;
    ++s_oneClockDepth;
}

LIB_OneClockMessage::~LIB_OneClockMessage() {
    --s_oneClockDepth;
    if (m_outermost) s_oneClockShown = false;
}

bool LIB_GetServerDate(QString& value) {
    value = empty();
    OraDatabase* db = g_objOraDatabase;
    const QString name = QStringLiteral("SVRDATE");
    db->LastServerErrReset();
    db->AddParameter(name, empty(), kOraParamOutput, kOraTypeVarchar2);
    const bool ok = db->ExecuteSQL(kServerDateCall);
    const QString result = ok ? db->ParameterValue(name).toString() : empty();
    // The parameter goes even after a failure, so the next call can add it
    // again.
    db->RemoveParameter(name);
    if (ok && !result.isEmpty()) {
        value = result;
        return true;
    }
    // Pending like any failed select, naming the call in the log: every
    // date written after this read would be empty, so the caller stops.
    g_strSql = kServerDateCall;
    const QString desc = ok ? QStringLiteral("SYS_GetServerDate: no date returned") : db->LastServerErrText();
    LIB_SetPendingError(1003, ok ? -1 : LIB_DB_OraErrNo(), desc, QStringLiteral("LIB_GetServerDate"));
    return false;
}

QString LIB_GetServerDate() {
    const QString sql = g_strSql;
    QString value;
    if (!LIB_GetServerDate(value)) reportClockFailure(sql);
    return value;
}

bool LIB_GetSysValue(int index, QString& value) {
    if (!isClockIndex(index)) {
        value = LIB_GetSysValue(index).toString();
        return true;
    }
    QString d;
    const bool ok = LIB_GetServerDate(d);
    g_strServerDate = d;
    value = ok ? clockValue(index, d) : empty();
    return ok;
}

QVariant LIB_GetSysValue(int index) {
    if (isClockIndex(index)) {
        const QString sql = g_strSql;
        QString value;
        if (LIB_GetSysValue(index, value)) return value;
        reportClockFailure(sql);
        return QVariant();  // no date at all, not an empty one
    }
    switch (index) {
    case 3:
        return g_strLocation;
    case 4:
        return g_strWorkerNo;
    case 5:
        return g_strWorkerPwd;
    case 8:
        return true;
    case 10: return g_strPath[0];
    case 11: return g_strPath[1];
    case 12: return g_strPath[2];
    case 13: return g_strPath[5];
    case 14: return g_strPath[3];
    case 15: return g_strPath[4];
    case 16: return g_strPath[6];
    case 17: return g_strPath[7];
    case 18: return g_strPath[8];
    case 19: return g_strPath[9];
    case 20: return g_strPath[10];
    default:
        return empty();
    }
}

QString GetSysParaText(const QString& code) {
    int codeField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_code"));
    int valueField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_value"));
    if (codeField < 0 || valueField < 0) return QString(QLatin1String(""));
    for (int row = 2; row < g_varSysPara.RecordCount() + 2; ++row) {
        if (LIB_Trim(g_varSysPara.text(codeField, row)) == code) return g_varSysPara.text(valueField, row);
    }
    return QString(QLatin1String(""));
}

QVariant LIB_GetSysPara(int number) {
    const int lookup = number == 142 ? 14 : number;
    int codeField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_code"));
    int valueField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_value"));
    if (codeField < 0) codeField = 0;
    if (valueField < 0) valueField = 1;
    QVariant value;  // empty when the number is missing
    for (int row = 2; row < g_varSysPara.RecordCount() + 2; ++row) {
        if (LeadingNumber(g_varSysPara.text(codeField, row)) == lookup) {
            value = g_varSysPara.data(valueField, row);
            break;
        }
    }
    const QString text = value.toString();
    switch (number) {
    case 3: case 4: case 7: case 11: case 39: case 40:
        return text == QStringLiteral("1");
    case 29:
        return LIB_Trim(text) == QStringLiteral("1");
    case 5: case 6: case 8: case 9: case 10: case 12:
        return LeadingNumber(text);
    case 14: {
        const int comma = static_cast<int>(text.indexOf(QLatin1Char(',')));
        return comma < 0 ? text : text.left(comma);
    }
    case 142: {
        const int first = static_cast<int>(text.indexOf(QLatin1Char(',')));
        if (first < 0) return empty();
        const int second = static_cast<int>(text.indexOf(QLatin1Char(','), first + 1));
        return second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
    }
    case 20: {
        QString t = text.isEmpty() ? QStringLiteral(" ") : text;
        t.replace(QLatin1Char('_'), QLatin1Char(' '));
        return t;
    }
    case 22:
        return LIB_Trim(text);
    case 28: {
        const QString t = LIB_Trim(text);
        if (t.isEmpty()) return -1;
        return t;
    }
    default:
        return value;
    }
}

namespace {
std::function<void()> s_endProgramHook;
}  // namespace

void LIB_SetEndProgramHook(std::function<void()> hook) { s_endProgramHook = std::move(hook); }

void LIB_EndProgram() {
    if (s_endProgramHook) {
        s_endProgramHook();
        return;
    }
    if (LIB_DB_Close() < 0) LIB_ShowDBError();
    // No window's unload handling runs: the program ends here; the
    // connection ends with the process.
    std::fflush(nullptr);
    std::_Exit(0);
}

void LIB_CenterForm(QWidget* form, int topFlag) {
    if (!form) return;
    QScreen* screen = form->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const QRect w = form->frameGeometry();
    // Integer halves truncate toward zero, as the original's did; a window
    // bigger than the screen gets a negative position, not a clamped one.
    const int left = (s.width() - w.width()) / 2;
    int top = 0;
    if (topFlag == 0) {
        // 270 twips above the centre: 18 pixels at 15 twips per pixel.
        constexpr int kLift = 18;
        const int half = (s.height() - w.height()) / 2;
        top = half > kLift ? half - kLift : half;
    }
    form->move(s.x() + left, s.y() + top);
}

void LIB_UnloadWidget(QWidget* form) {
    if (!form) return;
    QPointer<QWidget> guard(form);
    if (!form->close()) return;  // the window refused to go
    if (guard) guard->deleteLater();
}

void LIB_UnloadWaitMsg() { LIB_UnloadForm(g_frmWaitMsg); }
