#include "basCaption.h"

#include "OraDatabase.h"
#include "basLibCommon.h"
#include "gbk.h"
#include "profile.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <cmath>
#include <optional>

std::array<QString, 40> g_strRedrCaption;
std::array<QString, 32> g_strCertCaption;
std::array<LendItem, 11> g_udtLendItem;
int g_intLendItemCount = 0;
std::array<IndexField, 11> g_udtIndexField;
int g_intIndexFieldCount = 0;
int g_intReadType = 0;
QVector<SearchPath> g_udtSearchPath;
int g_intSearchPathCount = 0;

namespace {

// The configuration files are read into 256-byte buffers: a value longer
// than 255 bytes is cut there.
constexpr int kIniBuffer = 256;

QString iniValue(const QString& section, const QString& key, const QString& file) {
    return GetPrivateProfileString(section, key, QString(), file, kIniBuffer);
}

QString key3(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

QString dirValue(int index) {
    QString dir = QDir::fromNativeSeparators(LIB_GetSysValue(index).toString());
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

// A width as the lending section writes it: a number, rounded to whole.
std::optional<int> readWidth(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0) return std::nullopt;
    return static_cast<int>(std::nearbyint(d));
}

// The leading number of a text, 0 when it does not begin with one.
double leadingNumber(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    while (i < t.size() && (t[i].isDigit() || t[i] == QLatin1Char('.'))) ++i;
    bool ok = false;
    const double d = t.left(i).toDouble(&ok);
    return ok ? d : 0;
}

// The picture's bytes, read in chunks so that a large picture never needs
// one request of its full size. Read on the database object itself, not
// through the select routine (which reads only text and number columns), so
// a failure leaves no pending error behind: a missing portrait is no
// database failure for the worker. Returns false when a query failed; no row
// or an empty column gives true with no bytes.
constexpr int kPortraitChunk = 10240;

bool readPortrait(const QString& certId, QByteArray* bytes) {
    bytes->clear();
    if (!g_objOraDatabase) return false;
    for (qint64 offset = 0;; offset += kPortraitChunk) {
        const QString sql =
            QStringLiteral("SELECT p_cert_id, encode(substr(rearder_portrait, %1, %2), 'hex') "
                           "FROM reader_portrait WHERE P_cert_id=%3")
                .arg(offset + 1)
                .arg(kPortraitChunk)
                .arg(LIB_SqlQuote(certId));
        std::unique_ptr<OraDynaset> chunk = g_objOraDatabase->CreateDynaset(sql, 0);
        if (!chunk) return false;
        const QByteArray part =
            chunk->RecordCount() > 0 ? QByteArray::fromHex(QByteArray(chunk->RawValue(0, 1))) : QByteArray();
        chunk->Close();
        bytes->append(part);
        if (part.size() < kPortraitChunk) return true;
    }
}

}  // namespace

QString CfgFilePath(const QString& relative) { return ResolvePathIgnoringCase(dirValue(14) + relative); }

QStringList ReadTextLines(const QByteArray& bytes) {
    QString text = GbkToString(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

int LoadReaderCaptions() {
    const QString file = CfgFilePath(QStringLiteral("LT/LT_reader.ini"));
    for (int k = 0; k <= 33; ++k) {
        const QString v = iniValue(QStringLiteral("读者"), QStringLiteral("R") + key3(k), file);
        if (!v.isEmpty()) g_strRedrCaption[k] = v;
    }
    for (int k = 0; k <= 7; ++k) {
        const QString v = iniValue(QStringLiteral("读者证件"), QStringLiteral("R") + key3(k), file);
        if (!v.isEmpty()) g_strCertCaption[k] = v;
    }
    return 0;
}

int LoadBookConfig() {
    const QString file = CfgFilePath(QStringLiteral("LT/LT_book.ini"));

    int n = 0;
    for (; n <= 10; ++n) {
        const QString v = iniValue(QStringLiteral("LEND"), key3(n + 1), file);
        if (v.isEmpty()) break;
        const qsizetype first = v.indexOf(QLatin1Char(';'));
        const qsizetype second = first < 0 ? -1 : v.indexOf(QLatin1Char(';'), first + 1);
        if (second < 0) return -1;
        const std::optional<int> width = readWidth(v.mid(first + 1, second - first - 1));
        if (!width) return -1;
        g_udtLendItem[n] = {v.left(first), *width, v.mid(second + 1)};
    }
    g_intLendItemCount = n;

    for (n = 0; n <= 10; ++n) {
        const QString v = iniValue(QStringLiteral("INDEX FIELD"), key3(n + 1), file);
        if (v.isEmpty()) break;
        const qsizetype colon = v.indexOf(QLatin1Char(':'));
        if (colon < 0) return -1;
        g_udtIndexField[n].caption = v.left(colon);
        g_udtIndexField[n].field = v.mid(colon + 1);
    }
    g_intIndexFieldCount = n;

    g_intReadType = static_cast<int>(
        std::nearbyint(leadingNumber(iniValue(QStringLiteral("阅览类型"), QStringLiteral("Type"), file))));

    const QString paths = ResolvePathIgnoringCase(dirValue(17) + QStringLiteral("BM_MarcIDX.ini"));
    g_udtSearchPath = QVector<SearchPath>(21);
    for (n = 0; n <= 20; ++n) {
        const QString v = iniValue(QStringLiteral("使用检索途径"), key3(n + 1), paths);
        if (v.isEmpty()) break;
        const qsizetype colon = v.indexOf(QLatin1Char(':'));
        if (colon < 0) return -1;
        g_udtSearchPath[n].name = v.left(colon);
        g_udtSearchPath[n].code = v.mid(colon + 1);
    }
    g_intSearchPathCount = n;
    return 0;
}

int ShowReaderPortrait(const QString& certId, QLabel* picture, const QPixmap& defaultPicture) {
    QByteArray bytes;
    if (!readPortrait(certId, &bytes)) return 0;
    // A reader without a portrait gets the default picture, never the
    // previous reader's face.
    if (bytes.isEmpty()) {
        if (picture) {
            if (defaultPicture.isNull()) picture->clear();
            else picture->setPixmap(defaultPicture);
        }
        return -1;
    }
    QString name = QStringLiteral("portrait.jpg");
    int kind = 0;
    if (bytes.startsWith("BM")) {
        name = QStringLiteral("portrait.bmp");
        kind = 1;
    } else if (bytes.startsWith("GI")) {
        name = QStringLiteral("portrait.gif");
        kind = 2;
    }
    // The DOC folder is looked up as every folder of the program folder is:
    // its letter case does not matter.
    const QString path = QDir(ResolvePathIgnoringCase(dirValue(12))).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written) return 0;
    QPixmap pixmap;
    if (!pixmap.load(path)) return 0;
    if (picture) picture->setPixmap(pixmap);
    return kind;
}

void ResetCaptions() {
    g_strRedrCaption.fill(QString());
    g_strCertCaption.fill(QString());
    g_udtLendItem.fill(LendItem());
    g_intLendItemCount = 0;
    g_udtIndexField.fill(IndexField());
    g_intIndexFieldCount = 0;
    g_intReadType = 0;
    g_udtSearchPath.clear();
    g_intSearchPathCount = 0;
}
