#include "LibUpdate.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QVariant>

#include "LibEnv.h"
#include "clsMD5Chi.h"
#include "gbk.h"
#include "profile.h"

namespace {

const QString kLibraryWord = QStringLiteral("图书馆");

// The platform's address and the tag it expects from this kind of client are
// settings of the installation, not texts built into the program.
QString CloudSetting(const QString& key) {
    const QString cfg = LIB_SysValueText(14);
    if (cfg.isEmpty()) return QString();
    return GetPrivateProfileString(QStringLiteral("Cloud"), key, QString(),
                                   ResolvePathIgnoringCase(cfg + QStringLiteral("Cloud.ini")));
}

QString LibraryNameForCloud() {
    QString name = LIB_SysParaText(1);
    name.remove(kLibraryWord);
    return name;
}

}  // namespace

int LIB_StartUpdate() {
    const QString cfg = LIB_SysValueText(14);
    if (cfg.isEmpty()) return 0;
    // This client is never the family's administration module, whose own
    // start asks the updater to report errors.
    const QString content = QStringLiteral("[sys]\r\nurl=") + LIB_SysParaText(2) + QStringLiteral("/cloud\r\nlocVer=") +
                            LIB_SysParaText(99) + QStringLiteral("\r\nerror=0\r\n");
    // The Update folder belongs to the updater's installation: where it is
    // missing there is no updater to hand anything to.
    QFile file(ResolvePathIgnoringCase(cfg + QStringLiteral("Update")) + QStringLiteral("/ver.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    const QByteArray bytes = GbkFromString(content);
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written) return 0;

    const QString folder = LIB_SysValueText(10);
    if (folder.isEmpty()) return 0;
    const QString program = ResolvePathIgnoringCase(folder + QLatin1String(kUpdaterProgram));
    // Started and left alone; a missing updater is no reason to stop.
    QProcess::startDetached(program, {}, folder);
    return 0;
}

QString LIB_CloudName() {
    const QByteArray utf8 = LibraryNameForCloud().toUtf8();
    QString encoded;
    encoded.reserve(utf8.size() * 3);
    for (char c : utf8)
        encoded += QLatin1Char('%') + QString::number(static_cast<uchar>(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return encoded;
}

QString LIB_CloudCheckValue(const QString& tag, const QString& name, const QString& serverDate) {
    QString date = serverDate;
    date.remove(QLatin1Char('-'));
    clsMD5Chi md5;
    return md5.Md5_String_Calc(tag + name + date).mid(3, 7).toLower();
}

QString LIB_CloudDigest() {
    return LIB_CloudCheckValue(CloudSetting(QStringLiteral("Tag")), LibraryNameForCloud(), LIB_SysValueText(1));
}

void LIB_OpenCloud() {
    QString host = CloudSetting(QStringLiteral("Host"));
    if (host.isEmpty()) return;
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    const QString address = host + QStringLiteral("/zvcloud/visit.action?name=") + LIB_CloudName() +
                            QStringLiteral("&crc=") + LIB_CloudDigest();
    // The browser gets the address alone; the tag stays inside the digest.
    QDesktopServices::openUrl(QUrl::fromEncoded(address.toLatin1()));
}
