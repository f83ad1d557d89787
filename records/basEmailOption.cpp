#include "basEmailOption.h"

#include "basCaption.h"
#include "basLibCommon.h"
#include "gbk.h"

#include <QFile>

#include <cmath>

QString g_strSmtpAddress;
QString g_strEmailAddress;
int g_intSmtpAuth = 0;
QString g_strMailUser;
QString g_strMailPassword;
int g_intMailBak = 0;
QString g_strMailSubject;
QString g_strMailBody;

namespace {

const QString kSection = QStringLiteral("EmailOption");
const QString kCrLf = QStringLiteral("\r\n");

QString setting(const QString& key) { return GetSetting(kProgramTitle, kSection, key, QString()); }

// The options window writes "0" or "1"; anything else that is no number
// counts as 0 rather than stopping the load.
int integerSetting(const QString& key) {
    bool ok = false;
    const double d = GetSetting(kProgramTitle, kSection, key, QStringLiteral("0")).trimmed().toDouble(&ok);
    if (!ok || std::fabs(d) > 32767) return 0;
    return static_cast<int>(std::nearbyint(d));
}

void loadFailed() {
    LIB_WriteLogFile(QStringLiteral("系统初始化"), QStringLiteral("初始化邮件参数出错，请与代码管理员联系。"), 0);
    LIB_ShowDBError();
}

}  // namespace

void LoadEmailOption() {
    g_strSmtpAddress = setting(QStringLiteral("Vek_strSmtpAddress"));
    g_strEmailAddress = setting(QStringLiteral("Vek_strEmailAddress"));
    g_intSmtpAuth = integerSetting(QStringLiteral("Vek_strSmtp"));
    g_strMailUser = setting(QStringLiteral("Vek_strUser"));
    g_strMailPassword = GetSecretSetting(kProgramTitle, kSection, QStringLiteral("Vek_strPassWord"));
    g_intMailBak = integerSetting(QStringLiteral("Vek_strBak"));

    // Signatures: blocks of "[name]" (or "[name]*" for the default), the
    // text lines, and a line "*". The default's text is the mail subject.
    const QString names = CfgFilePath(QStringLiteral("Lt/Vek_Email_Name.ini"));
    if (QFile::exists(names)) {
        QFile file(names);
        if (!file.open(QIODevice::ReadOnly)) return loadFailed();
        QString collected;
        bool isDefault = false;
        for (const QString& line : ReadTextLines(file.readAll())) {
            if (line.startsWith(QLatin1Char('['))) {
                collected.clear();
                if (line.endsWith(QLatin1Char('*'))) isDefault = true;
            } else if (line == QLatin1String("*") && isDefault) {
                // The text ends with the line break of its last line; a
                // default closed right after its header has no text at all.
                if (collected.size() < 2) return loadFailed();
                g_strMailSubject = collected.left(collected.size() - 2);
                break;
            } else {
                collected += line + kCrLf;
            }
        }
    }

    const QString body = CfgFilePath(QStringLiteral("Lt/Vek_Email_Body.ini"));
    if (!QFile::exists(body)) return;
    QFile file(body);
    if (!file.open(QIODevice::ReadOnly)) return loadFailed();
    const QString text = GbkToString(file.readAll());
    // The options window saves the body followed by one line break (CR LF).
    // A file saved by an editor that ends lines with LF alone has one
    // character less to drop: its text keeps its last character.
    if (text.size() < 2) return loadFailed();
    const bool lfOnly = text.endsWith(QLatin1Char('\n')) && !text.endsWith(kCrLf);
    g_strMailBody = text.left(text.size() - (lfOnly ? 1 : 2));
}

QString StripCheckDigit(const QString& barcode) {
    bool ok = false;
    const double option = g_strSdsd.trimmed().toDouble(&ok);
    if (ok && option == 1 && !barcode.isEmpty()) return barcode.left(barcode.size() - 1);
    return barcode;
}

void ResetEmailOption() {
    g_strSmtpAddress.clear();
    g_strEmailAddress.clear();
    g_intSmtpAuth = 0;
    g_strMailUser.clear();
    g_strMailPassword.clear();
    g_intMailBak = 0;
    g_strMailSubject.clear();
    g_strMailBody.clear();
    g_strSdsd = QStringLiteral("0");
}
