#include "basGeneral.h"

#include <QApplication>
#include <QPointer>

#include "LibEnv.h"
#include "LibMsg.h"
#include "LibText.h"
#include "gbk.h"
#include "inet.h"

QString g_strGeneralUrl;

void LoadGeneralUrl() {
    QString url = LIB_ReadIniSetting(QStringLiteral("GENERALURL"));
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    g_strGeneralUrl = url;
}

namespace {

const QChar kRecordEnd(29);
const QChar kFieldSep(31);

// The hourglass for the time of a request, put back however the request ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Blanks only: the service's other white space is part of its fields.
QString TrimBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' ')) ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' ')) --to;
    return text.mid(from, to - from);
}

QString QueryGeneral(const QString& page, const QString& query, const QString& failMsg, bool dropStatus,
                     InetTransfer& transfer) {
    const QString url = g_strGeneralUrl + page + UrlEncode(query);
    if (transfer.StillExecuting()) return QString();
    // No service configured: there is nobody to ask, and no failure to report.
    if (g_strGeneralUrl.isEmpty()) return QString();

    QString answer;
    QPointer<InetTransfer> alive(&transfer);
    {
        WaitCursor hourglass;
        answer = transfer.OpenURL(url);
    }
    // The window that owns the control was closed while it waited.
    if (!alive) return QString();
    // A request that never got an answer must not pass for "the reader has
    // nothing": the worker is told, as for a failure the service reports.
    if (transfer.lastFailed()) {
        LIB_ShowMsg(failMsg + QStringLiteral("\r\n") + transfer.lastErrorText(), 0);
        return QString();
    }

    answer = TrimBlanks(answer);
    QString record = LIB_SplitToken(answer, kRecordEnd);
    QString rest = record;
    const QString status = LIB_SplitToken(rest, kFieldSep);
    const QString message = LIB_SplitToken(rest, kFieldSep);
    if (status == QLatin1String("-1")) {
        LIB_ShowMsg(failMsg + QStringLiteral("\r\n") + message, 0);
        return QString();
    }
    return dropStatus ? rest : record;
}

}  // namespace

QString QueryGeneralCert(const QString& cardId, const QString& kind, InetTransfer& transfer) {
    return QueryGeneral(QStringLiteral("/general/certsearch.php?strChr="), kind + kFieldSep + cardId + kRecordEnd,
                        QStringLiteral("E获取通用证信息失败!"), true, transfer);
}

QString QueryGeneralReader(const QString& cardId, int kind, InetTransfer& transfer) {
    return QueryGeneral(QStringLiteral("/general/redrsearch.php?strChr="),
                        QString::number(kind) + kFieldSep + cardId + kRecordEnd, QStringLiteral("E获取信息失败!"),
                        false, transfer);
}

QString UrlEncode(const QString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = GbkFromString(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out += QLatin1Char(static_cast<char>(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 0x0F]);
        }
    }
    return out;
}
