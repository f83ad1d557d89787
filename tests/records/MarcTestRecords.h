#pragma once
// Records for the MARC tests, written readably: "$" stands for the subfield
// mark and "#" for a blank indicator.
#include <QString>
#include <QVector>

#include "MarcRecord.h"
#include "basBMFunc.h"

inline QString Sf(QString s) {
    s.replace(QLatin1Char('$'), QChar(kMarcSubfieldMark));
    s.replace(QLatin1Char('#'), QLatin1Char(' '));
    return s;
}

// Fields as "tag text" lines (control fields without indicators).
inline QVector<MarcField> Fields(std::initializer_list<const char*> lines) {
    QVector<MarcField> out;
    for (const char* l : lines) {
        const QString s = QString::fromUtf8(l);
        out.append({s.left(3), Sf(s.mid(4))});
    }
    return out;
}

constexpr const char* kTestLeader = "00000nam0 2200000   450 ";

inline QByteArray IsoOf(std::initializer_list<const char*> lines) {
    return BM_BuildIso2709(QString::fromLatin1(kTestLeader), Fields(lines));
}

inline MarcRecord RecordOf(std::initializer_list<const char*> lines, const char* type = "C") {
    MarcRecord rec;
    BM_ParseIso2709(IsoOf(lines), rec);
    rec.marc_type = QString::fromLatin1(type);
    return rec;
}
