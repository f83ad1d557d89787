// basBMFunc: field and subfield access, display items and display lines, and
// the module's shared tables. Nothing here reads the database or a file.
#include "basBMFunc.h"



MarcRecord g_udtCurMarc;

int g_intFieldCursor = 0;
int g_intSubfieldPos = 1;

QVector<MarcInfoLine> g_udtMarcInfoLine(1);

QVector<MarcIdxParaRow> g_udtIdxParaSearch;
QVector<MarcIdxParaRow> g_udtIdxParaDisplay;
int g_intIdxParaMaxRow = 0;
QStringList g_strTitleFieldCN;
QStringList g_strTitleFieldUS;
std::array<QString, 4> g_strStopword;
std::array<std::array<MarcInfoRule, kMarcInfoRuleMax>, 2> g_udtMarcInfoRule;
std::array<int, 2> g_intMarcInfoCount = {0, 0};

// One empty element from the start, so a look-up before the first load finds
// the empty record instead of running off the table.
QVector<BriefMarc> g_udtBriefMarc(1);

namespace {

const QChar kMark(kMarcSubfieldMark);

// Blanks (the space alone) off both ends, as the record texts are trimmed.
QStringView trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

// The leading number of a text (blanks before it passed over), 0 without one.
int leadingNumber(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' ')) ++i;
    int v = 0;
    while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 0x80 && v < 100000000) {
        v = v * 10 + (s.at(i).unicode() - '0');
        ++i;
    }
    return v;
}

// Where the next subfield mark stands in s from `from` on (-1: none). Fields
// are short: a plain walk beats the library's general search here.
qsizetype indexOfMark(QStringView s, qsizetype from = 0) {
    const QChar* d = s.data();
    for (qsizetype i = qMax<qsizetype>(from, 0); i < s.size(); ++i)
        if (d[i] == kMark) return i;
    return -1;
}

// Where a subfield mark followed by the code stands in s, from `from` on
// (-1: nowhere). The walks look values up by position many times a record,
// so they search in place instead of building the mark-and-code text.
qsizetype indexOfSubfield(QStringView s, QStringView code, qsizetype from = 0) {
    for (qsizetype i = indexOfMark(s, from); i >= 0; i = indexOfMark(s, i + 1))
        if (s.mid(i + 1).startsWith(code)) return i;
    return -1;
}

// Tags compared exactly, as the directory holds them. Every field search
// compares every tag of the record, so the short texts are compared here.
bool sameTag(const QString& a, QStringView b) {
    if (a.size() != b.size()) return false;
    const QChar* x = a.constData();
    const QChar* y = b.data();
    for (qsizetype k = 0; k < b.size(); ++k)
        if (x[k] != y[k]) return false;
    return true;
}

// The field search with a report of whether a field matched: a matching
// field may be empty, and the walk must still step past it.
QString findField(const MarcRecord& rec, QStringView tag, bool* matched) {
    *matched = false;
    if (g_intFieldCursor < 0) g_intFieldCursor = 0;
    const int count = qMin(rec.dir_count, static_cast<int>(rec.directory.size()));
    for (int i = g_intFieldCursor; i < count; ++i) {
        if (sameTag(rec.directory.at(i).tag, tag)) {
            *matched = true;
            return BM_FieldTextAt(rec, i);
        }
        ++g_intFieldCursor;
    }
    if (g_intFieldCursor < rec.dir_count) g_intFieldCursor = rec.dir_count;
    return QString();
}

QString findField(const MarcRecord& rec, QStringView tag) {
    bool matched;
    return findField(rec, tag, &matched);
}

QString nextField(const MarcRecord& rec, QStringView tag) {
    bool matched;
    const QString f = findField(rec, tag, &matched);
    if (matched) ++g_intFieldCursor;
    return f;
}

// BM_SubfieldFrom on a part of a text.
QString subfieldFrom(QStringView field, QStringView code) {
    if (g_intSubfieldPos < 1) g_intSubfieldPos = 1;
    const QStringView rest = field.mid(g_intSubfieldPos - 1);
    const int p = static_cast<int>(indexOfSubfield(rest, code)) + 1;
    if (p == 0) return QString();
    const QStringView valuePart = rest.mid(p + code.size());
    g_intSubfieldPos += p + 1;
    const int q = static_cast<int>(indexOfMark(valuePart)) + 1;
    if (q > 0) {
        // The cursor is left on the next subfield mark.
        g_intSubfieldPos += q - 1;
        return valuePart.left(q - 1).toString();
    }
    g_intSubfieldPos += 2;
    return valuePart.toString();
}

QString nextSubfield(const MarcRecord& rec, QStringView spec) {
    const QStringView s = trimBlanks(spec);
    if (s.size() != 4) return QString();
    const QStringView tag = s.left(3);
    const QStringView code = s.mid(3, 1);
    for (;;) {
        const QString f = findField(rec, tag);
        if (tag <= QLatin1String("009")) {
            // Control fields have no subfields: each occurrence comes whole.
            g_intSubfieldPos = 1;
            ++g_intFieldCursor;
            return f;
        }
        // Without its indicators the field holds nothing: no more occurrences.
        if (f.size() <= 2) {
            BM_ResetFieldCursor();
            return QString();
        }
        const QString v = subfieldFrom(QStringView(f).mid(2), code);
        if (!v.isEmpty()) return v;
        ++g_intFieldCursor;
        g_intSubfieldPos = 1;
    }
}

QString joinSubfields(const MarcRecord& rec, QStringView spec) {
    QString joined;
    for (QString v = nextSubfield(rec, spec); !v.isEmpty(); v = nextSubfield(rec, spec)) {
        if (!joined.isEmpty()) joined += QStringLiteral(", ");
        joined += v;
    }
    return joined;
}

QString ofSpecs(const MarcRecord& rec, const QString& list, bool all) {
    QStringView rest(list);
    for (;;) {
        if (trimBlanks(rest).isEmpty()) return QString();
        BM_ResetFieldCursor();
        // The next spec off the list: the text up to the next comma.
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        const QStringView spec = comma < 0 ? rest : rest.left(comma);
        rest = comma < 0 ? QStringView() : rest.mid(comma + 1);
        QString value;
        const int linkTag = leadingNumber(spec.left(3));
        if (spec.size() == 3) {
            value = BM_FieldText(nextField(rec, spec));
        } else if (spec.size() == 8 && linkTag > 400 && linkTag < 500 && BM_MarcFormat(rec) == 0) {
            value = BM_EmbeddedSubfield(rec, spec.toString());
        } else {
            value = all ? joinSubfields(rec, spec) : nextSubfield(rec, spec);
        }
        if (!value.isEmpty()) return value;
    }
}

QString displaySpecs(int row, int format) {
    if (row < 0 || row >= g_udtIdxParaDisplay.size()) return QString();
    return g_udtIdxParaDisplay.at(row).at(format).marc_field;
}

// Title of a CN record: the listed subfields of the first 200 in stored order,
// each after the punctuation that precedes it in a title statement, then the
// values of the title specs of other fields.
QString titleCN(const MarcRecord& rec) {
    BM_ResetFieldCursor();
    const QString f = nextField(rec, u"200");
    const QStringView field(f);
    QString result;
    qsizetype p = indexOfMark(field);
    while (p >= 0) {
        const QStringView code = field.mid(p + 1, 1);
        const qsizetype next = indexOfMark(field, p + 1);
        // Listed when "200" and the code make one of the title specs.
        bool listed = false;
        for (const QString& spec : g_strTitleFieldCN) {
            if (spec.size() == 3 + code.size() && spec.startsWith(QLatin1String("200")) && QStringView(spec).mid(3) == code) {
                listed = true;
                break;
            }
        }
        if (listed) {
            QChar sep = QLatin1Char('.');
            if (code == u"a") sep = QLatin1Char(' ');
            else if (code == u"e") sep = QLatin1Char(':');
            else if (code == u"i") sep = QLatin1Char(',');
            result += sep;
            result += next < 0 ? field.mid(p + 2) : field.mid(p + 2, qMax<qsizetype>(0, next - (p + 2)));
        }
        p = next;
    }
    for (const QString& spec : g_strTitleFieldCN) {
        if (QStringView(spec).left(3) == u"200") continue;
        BM_ResetFieldCursor();
        for (QString v = nextSubfield(rec, spec); !v.isEmpty(); v = nextSubfield(rec, spec)) {
            result += QLatin1Char('.');
            result += v;
        }
    }
    return result.mid(1);
}

QString titleUS(const MarcRecord& rec) {
    QString result;
    for (const QString& spec : g_strTitleFieldUS) {
        BM_ResetFieldCursor();
        for (QString v = nextSubfield(rec, spec); !v.isEmpty(); v = nextSubfield(rec, spec)) {
            result += QLatin1Char(' ');
            result += v;
        }
    }
    return result.mid(1);
}

}  // namespace

void BM_ResetFieldCursor() {
    g_intFieldCursor = 0;
    g_intSubfieldPos = 1;
}

QString BM_FindField(const MarcRecord& rec, const QString& tag) { return findField(rec, tag); }

QString BM_NextField(const MarcRecord& rec, const QString& tag) { return nextField(rec, tag); }

QString BM_FirstSubfield(const QString& field, const QString& code) {
    const qsizetype p = field.indexOf(kMark + code);
    if (p < 0) return QString();
    const QString value = field.mid(p + 1 + code.size());
    const qsizetype q = value.indexOf(kMark);
    return q < 0 ? value : value.left(q);
}

QString BM_SubfieldFrom(const QString& field, const QString& code) { return subfieldFrom(field, code); }

QString BM_NextSubfield(const MarcRecord& rec, const QString& spec) { return nextSubfield(rec, spec); }

QString BM_EmbeddedSubfield(const MarcRecord& rec, const QString& spec) {
    const QString linkTag = spec.left(3);
    const QString marker = spec.mid(3, 4);  // "1" and the embedded tag
    const QString embeddedTag = spec.mid(4, 3);
    const QString code = spec.mid(7, 1);
    for (;;) {
        const QString f = BM_FindField(rec, linkTag).mid(2);
        if (f.isEmpty()) {
            BM_ResetFieldCursor();
            return QString();
        }
        const qsizetype from = qMax(1, g_intSubfieldPos) - 1;
        const int p = static_cast<int>(f.indexOf(kMark + marker, from)) + 1;
        if (p > 0) {
            g_intSubfieldPos = p + 1;
            // The embedded field runs from after its tag to the next $1.
            const int q = static_cast<int>(f.indexOf(kMark + QStringLiteral("1"), p)) + 1;
            QString embedded;
            if (q > 0) {
                const int len = q - p - 5;
                if (len > 0) embedded = f.mid(p + 4, len);
            } else {
                embedded = f.mid(p + 4);
            }
            if (embeddedTag == QLatin1String("001")) return embedded;
            const QString v = BM_FirstSubfield(embedded.mid(2), code);
            if (!v.isEmpty()) return v;
        }
        ++g_intFieldCursor;
        g_intSubfieldPos = 1;
    }
}

QString BM_FieldText(const QString& field) {
    if (field.isEmpty()) return QString();
    QString r = field.mid(2);
    for (qsizetype i = r.indexOf(kMark); i >= 0; i = r.indexOf(kMark, i))
        r.replace(i, 2, QStringLiteral(" "));
    return trimBlanks(r).toString();
}

QString BM_FirstOfSpecs(const MarcRecord& rec, const QString& list) { return ofSpecs(rec, list, false); }

QString BM_AllOfSpecs(const MarcRecord& rec, const QString& list) { return ofSpecs(rec, list, true); }

QString BM_JoinSubfields(const MarcRecord& rec, const QString& spec) { return joinSubfields(rec, spec); }

int BM_MarcFormat(const MarcRecord& rec) {
    if (rec.marc_type == QLatin1String("C")) return 0;
    if (rec.marc_type == QLatin1String("U")) return 1;
    if (rec.marc_type == QLatin1String("c")) return 2;
    if (rec.marc_type == QLatin1String("u")) return 3;
    return 0;
}

QString BM_GetMarcItem(const MarcRecord& rec, int item) {
    const int format = BM_MarcFormat(rec);
    // Item -> row of the display groups, and whether all values are joined.
    int row = -1;
    bool all = false;
    switch (item) {
    case 0:
        if (format == 0) return titleCN(rec);
        if (format == 1) return titleUS(rec);
        row = 1;
        break;
    case 1: row = 2; break;
    case 2: row = 4; all = true; break;
    case 3: row = 8; break;
    case 4: row = 7; all = true; break;
    case 5: row = 3; break;
    case 6: row = 9; break;
    case 7: row = 6; break;
    case 8: row = 10; break;
    case 10: row = 1; break;
    case 11: row = 2; break;
    case 12: row = 3; break;
    case 13: row = 4; break;
    default: return QString();
    }
    // A row beyond the loaded groups has no specs and shows nothing.
    return ofSpecs(rec, displaySpecs(row, format), all);
}

void BM_BuildMarcInfoLines(const MarcRecord& rec) {
    g_udtMarcInfoLine = QVector<MarcInfoLine>(1);
    int set;
    if (rec.marc_type == QLatin1String("C")) set = 0;
    else if (rec.marc_type == QLatin1String("U")) set = 1;
    else return;
    int built = 0;
    const int count = qBound(0, g_intMarcInfoCount[set], kMarcInfoRuleMax);
    for (int r = 0; r < count; ++r) {
        const MarcInfoRule& rule = g_udtMarcInfoRule[set][r];
        const QStringView tag = QStringView(rule.spec).left(3);
        // The codes with their separators: what follows the tag, less the
        // spec's last character.
        const QStringView codes = rule.spec.size() > 4 ? QStringView(rule.spec).mid(3, rule.spec.size() - 4) : QStringView();
        const bool ownSeparators = codes.contains(QLatin1Char('{'));
        BM_ResetFieldCursor();
        for (;;) {
            const QString f = nextField(rec, tag);
            if (f.size() <= 2) break;  // nothing after the indicators: no more occurrences
            // The subfields one by one: the pieces between subfield marks.
            const QStringView rest = QStringView(f).mid(2);
            QString line;
            line.reserve(rest.size() + 8);
            qsizetype from = 0;
            while (from < rest.size()) {
                const qsizetype mark = indexOfMark(rest, from);
                const QStringView piece = mark < 0 ? rest.mid(from) : rest.mid(from, mark - from);
                from = mark < 0 ? rest.size() : mark + 1;
                if (piece.isEmpty()) continue;
                const qsizetype at = codes.indexOf(piece.at(0));
                if (at < 0) continue;
                QStringView sep;
                if (ownSeparators) {
                    // The character before the code's first place in the list; a
                    // code written first has none.
                    if (at >= 1) sep = codes.mid(at - 1, 1);
                } else {
                    sep = codes.right(1);
                }
                const QStringView value = trimBlanks(piece.mid(1));
                if (sep == u"(" || sep == u"[") {
                    // A bracket as the separator encloses the value instead.
                    const bool round = sep == u"(";
                    line += round ? QLatin1Char('(') : QLatin1Char('[');
                    line += value;
                    line += round ? QLatin1Char(')') : QLatin1Char(']');
                } else if (line.isEmpty()) {
                    line += value;
                } else {
                    line += sep;
                    line += value;
                }
            }
            if (!line.isEmpty()) {
                const QStringView trimmed = trimBlanks(line);
                const MarcInfoLine l{rule.label, trimmed.size() == line.size() ? line : trimmed.toString()};
                if (built == 0) g_udtMarcInfoLine[0] = l;
                else g_udtMarcInfoLine.append(l);
                ++built;
            }
        }
    }
}
