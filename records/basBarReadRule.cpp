#include "basBarReadRule.h"

#include "basCaption.h"
#include "basLibCommon.h"
#include "gbk.h"

#include <QFile>

#include <cmath>

int g_intBarReadRuleUsed = 0;
bool g_blnBarReadRuleType = false;
QList<BarReadPair> g_udtBarReadPair;

namespace {

const QString kSection = QStringLiteral("BarReadRule");

// A setting text as a Boolean, the way the settings dialog writes it
// ("True"/"False") or as a number (0 false, anything else true).
bool readBoolean(const QString& text, bool* value) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) { *value = true; return true; }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) { *value = false; return true; }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok) return false;
    *value = d != 0;
    return true;
}

bool readInteger(const QString& text, int* value) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || std::fabs(d) > 32767) return false;
    *value = static_cast<int>(std::nearbyint(d));
    return true;
}

// A whole number of the piece: digits only (with an optional sign), within
// 16 bits.
bool pieceNumber(const QString& text, int* value) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < -32768 || v > 32767) return false;
    *value = v;
    return true;
}

}  // namespace

void LoadBarReadRule() {
    bool type = false;
    if (!readBoolean(GetSetting(kCircFamilyApp, kSection, QStringLiteral("Type"), QStringLiteral("False")), &type))
        return;
    g_blnBarReadRuleType = type;
    int used = 0;
    if (!readInteger(GetSetting(kCircFamilyApp, kSection, QStringLiteral("Used"), QStringLiteral("0")), &used))
        return;
    g_intBarReadRuleUsed = used;

    QFile file(CfgFilePath(QStringLiteral("Lt/BarReadRule.ini")));
    if (!file.open(QIODevice::ReadOnly)) return;
    g_udtBarReadPair.clear();
    for (const QString& line : ReadTextLines(file.readAll())) {
        // A blank line (an editor's empty last line) is no piece: taken as
        // one it would make the whole rule read nothing.
        if (line.trimmed().isEmpty()) continue;
        QString rest = line;
        BarReadPair piece;
        piece.start = LIB_SplitToken(rest, QStringLiteral(","));
        piece.length = rest;
        g_udtBarReadPair << piece;
    }
}

QString ApplyBarReadRule(const QString& scanned) {
    QString code = scanned;
    // Some card readers close the track with the marker "*SS*", which stands
    // for the character the reader codes end with.
    if (code.endsWith(QLatin1String("*SS*"))) code = code.left(code.size() - 4) + QStringLiteral("成");

    if (g_blnBarReadRuleType) {
        if (g_udtBarReadPair.isEmpty()) return code;
        // A rule with a piece that is not a whole position (start 1 or more,
        // length 0 or more) reads nothing: a partial rule would build some
        // other reader's code, so the scanned code goes on unchanged and
        // simply finds no reader when it is not one.
        QList<QPair<int, int>> pieces;
        for (const BarReadPair& p : g_udtBarReadPair) {
            int start = 0, length = 0;
            if (!pieceNumber(p.start, &start) || !pieceNumber(p.length, &length) || start < 1 || length < 0)
                return code;
            pieces.append({start, length});
        }
        // Only the first piece decides whether the code is long enough; the
        // later ones take what is there.
        if (code.size() < pieces.first().first + pieces.first().second - 1) return code;
        QString result;
        for (const auto& [start, length] : pieces) result += code.mid(start - 1, length);
        return result;
    }

    // Separators: a track whose characters 8 to 10 are "025" holds the
    // reader code after its fourth "=".
    if (code.mid(7, 3) != QLatin1String("025")) return code;
    QString rest = code;
    for (int i = 0; i < 4; ++i) LIB_SplitToken(rest, QStringLiteral("="));
    if (rest.isEmpty()) return QString();
    return QStringLiteral("5") + rest.left(8);
}

void ResetBarReadRule() {
    g_intBarReadRuleUsed = 0;
    g_blnBarReadRuleType = false;
    g_udtBarReadPair.clear();
}
