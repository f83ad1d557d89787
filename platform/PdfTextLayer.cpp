/*
 * Rewrites a PDF file in place so that each ToUnicode CMap destination that is a single radical or
 * stroke code point names its unified ideograph instead. PdfRestoreIdeographs scans the file in
 * chunks for map headers (cmapEdits, findAll). It parses each map's bfchar and bfrange body
 * (tokenize, parseEntries), and mendCmap substitutes the ideographs and writes the body again.
 * Each changed map yields two edits: its stream's new /Length number and its new bytes. applyEdits
 * then copies the file through a QSaveFile, splicing in the edits and shifting every in-use
 * cross-reference offset and the startxref number by the size changes before them.
 */
#include "PdfTextLayer.h"

#include <QFile>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <vector>

// Named, so that its helpers meet no namesakes of files built beside it.
namespace PdfTextLayerParts {

// Radicals and strokes with the unified ideograph each stands for (Unicode's
// Equivalent_Unified_Ideograph property: CJK Radicals Supplement, Kangxi
// Radicals, CJK Strokes), ordered by the radical.
struct Equivalent {
    // Every radical in the table lies in the BMP, so one UTF-16 unit holds it.
    char16_t radical;
    // Some ideographs lie above 0xFFFF, so this needs a full code point.
    char32_t ideograph;
};
// Must stay sorted ascending by radical with no radical repeated, because IdeographOfRadical finds
// entries by binary search.
constexpr Equivalent kEquivalents[] = {
{0x2E81, 0x5382},{0x2E82, 0x4E5B},{0x2E83, 0x4E5A},{0x2E84, 0x4E59},{0x2E85, 0x4EBB},{0x2E86, 0x5182},
{0x2E87, 0x20628},{0x2E88, 0x5200},{0x2E89, 0x5202},{0x2E8A, 0x535C},{0x2E8B, 0x353E},{0x2E8C, 0x5C0F},
{0x2E8D, 0x5C0F},{0x2E8E, 0x5140},{0x2E8F, 0x5C23},{0x2E90, 0x5C22},{0x2E91, 0x21BC2},{0x2E92, 0x5DF3},
{0x2E93, 0x5E7A},{0x2E94, 0x5F51},{0x2E95, 0x5F50},{0x2E96, 0x5FC4},{0x2E97, 0x5FC3},{0x2E98, 0x624C},
{0x2E99, 0x6535},{0x2E9B, 0x65E1},{0x2E9C, 0x65E5},{0x2E9D, 0x6708},{0x2E9E, 0x6B7A},{0x2E9F, 0x6BCD},
{0x2EA0, 0x6C11},{0x2EA1, 0x6C35},{0x2EA2, 0x6C3A},{0x2EA3, 0x706C},{0x2EA4, 0x722B},{0x2EA5, 0x722B},
{0x2EA6, 0x4E2C},{0x2EA7, 0x725B},{0x2EA8, 0x72AD},{0x2EA9, 0x738B},{0x2EAA, 0x24D14},{0x2EAB, 0x76EE},
{0x2EAC, 0x793A},{0x2EAD, 0x793B},{0x2EAE, 0x25AD7},{0x2EAF, 0x7CF9},{0x2EB0, 0x7E9F},{0x2EB1, 0x7F53},
{0x2EB2, 0x7F52},{0x2EB3, 0x34C1},{0x2EB4, 0x5197},{0x2EB5, 0x2626B},{0x2EB6, 0x7F8A},{0x2EB7, 0x2634C},
{0x2EB8, 0x2634B},{0x2EB9, 0x8002},{0x2EBA, 0x8080},{0x2EBB, 0x807F},{0x2EBC, 0x8089},{0x2EBD, 0x26951},
{0x2EBE, 0x8279},{0x2EBF, 0x8279},{0x2EC0, 0x8279},{0x2EC1, 0x864E},{0x2EC2, 0x8864},{0x2EC3, 0x8980},
{0x2EC4, 0x897F},{0x2EC5, 0x89C1},{0x2EC6, 0x89D2},{0x2EC7, 0x278B2},{0x2EC8, 0x8BA0},{0x2EC9, 0x8D1D},
{0x2ECA, 0x27FB7},{0x2ECB, 0x8F66},{0x2ECC, 0x8FB6},{0x2ECD, 0x8FB6},{0x2ECE, 0x8FB6},{0x2ECF, 0x9091},
{0x2ED0, 0x9485},{0x2ED1, 0x9577},{0x2ED2, 0x9578},{0x2ED3, 0x957F},{0x2ED4, 0x95E8},{0x2ED5, 0x28E0F},
{0x2ED6, 0x961D},{0x2ED7, 0x96E8},{0x2ED8, 0x9752},{0x2ED9, 0x97E6},{0x2EDA, 0x9875},{0x2EDB, 0x98CE},
{0x2EDC, 0x98DE},{0x2EDD, 0x98DF},{0x2EDE, 0x2967F},{0x2EDF, 0x98E0},{0x2EE0, 0x9963},{0x2EE1, 0x29810},
{0x2EE2, 0x9A6C},{0x2EE3, 0x9AA8},{0x2EE4, 0x9B3C},{0x2EE5, 0x9C7C},{0x2EE6, 0x9E1F},{0x2EE7, 0x5364},
{0x2EE8, 0x9EA6},{0x2EE9, 0x9EC4},{0x2EEA, 0x9EFE},{0x2EEB, 0x6589},{0x2EEC, 0x9F50},{0x2EED, 0x6B6F},
{0x2EEE, 0x9F7F},{0x2EEF, 0x7ADC},{0x2EF0, 0x9F99},{0x2EF1, 0x9F9C},{0x2EF2, 0x4E80},{0x2EF3, 0x9F9F},
{0x2F00, 0x4E00},{0x2F01, 0x4E28},{0x2F02, 0x4E36},{0x2F03, 0x4E3F},{0x2F04, 0x4E59},{0x2F05, 0x4E85},
{0x2F06, 0x4E8C},{0x2F07, 0x4EA0},{0x2F08, 0x4EBA},{0x2F09, 0x513F},{0x2F0A, 0x5165},{0x2F0B, 0x516B},
{0x2F0C, 0x5182},{0x2F0D, 0x5196},{0x2F0E, 0x51AB},{0x2F0F, 0x51E0},{0x2F10, 0x51F5},{0x2F11, 0x5200},
{0x2F12, 0x529B},{0x2F13, 0x52F9},{0x2F14, 0x5315},{0x2F15, 0x531A},{0x2F16, 0x5338},{0x2F17, 0x5341},
{0x2F18, 0x535C},{0x2F19, 0x5369},{0x2F1A, 0x5382},{0x2F1B, 0x53B6},{0x2F1C, 0x53C8},{0x2F1D, 0x53E3},
{0x2F1E, 0x56D7},{0x2F1F, 0x571F},{0x2F20, 0x58EB},{0x2F21, 0x5902},{0x2F22, 0x590A},{0x2F23, 0x5915},
{0x2F24, 0x5927},{0x2F25, 0x5973},{0x2F26, 0x5B50},{0x2F27, 0x5B80},{0x2F28, 0x5BF8},{0x2F29, 0x5C0F},
{0x2F2A, 0x5C22},{0x2F2B, 0x5C38},{0x2F2C, 0x5C6E},{0x2F2D, 0x5C71},{0x2F2E, 0x5DDB},{0x2F2F, 0x5DE5},
{0x2F30, 0x5DF1},{0x2F31, 0x5DFE},{0x2F32, 0x5E72},{0x2F33, 0x5E7A},{0x2F34, 0x5E7F},{0x2F35, 0x5EF4},
{0x2F36, 0x5EFE},{0x2F37, 0x5F0B},{0x2F38, 0x5F13},{0x2F39, 0x5F50},{0x2F3A, 0x5F61},{0x2F3B, 0x5F73},
{0x2F3C, 0x5FC3},{0x2F3D, 0x6208},{0x2F3E, 0x6236},{0x2F3F, 0x624B},{0x2F40, 0x652F},{0x2F41, 0x6534},
{0x2F42, 0x6587},{0x2F43, 0x6597},{0x2F44, 0x65A4},{0x2F45, 0x65B9},{0x2F46, 0x65E0},{0x2F47, 0x65E5},
{0x2F48, 0x66F0},{0x2F49, 0x6708},{0x2F4A, 0x6728},{0x2F4B, 0x6B20},{0x2F4C, 0x6B62},{0x2F4D, 0x6B79},
{0x2F4E, 0x6BB3},{0x2F4F, 0x6BCB},{0x2F50, 0x6BD4},{0x2F51, 0x6BDB},{0x2F52, 0x6C0F},{0x2F53, 0x6C14},
{0x2F54, 0x6C34},{0x2F55, 0x706B},{0x2F56, 0x722A},{0x2F57, 0x7236},{0x2F58, 0x723B},{0x2F59, 0x723F},
{0x2F5A, 0x7247},{0x2F5B, 0x7259},{0x2F5C, 0x725B},{0x2F5D, 0x72AC},{0x2F5E, 0x7384},{0x2F5F, 0x7389},
{0x2F60, 0x74DC},{0x2F61, 0x74E6},{0x2F62, 0x7518},{0x2F63, 0x751F},{0x2F64, 0x7528},{0x2F65, 0x7530},
{0x2F66, 0x758B},{0x2F67, 0x7592},{0x2F68, 0x7676},{0x2F69, 0x767D},{0x2F6A, 0x76AE},{0x2F6B, 0x76BF},
{0x2F6C, 0x76EE},{0x2F6D, 0x77DB},{0x2F6E, 0x77E2},{0x2F6F, 0x77F3},{0x2F70, 0x793A},{0x2F71, 0x79B8},
{0x2F72, 0x79BE},{0x2F73, 0x7A74},{0x2F74, 0x7ACB},{0x2F75, 0x7AF9},{0x2F76, 0x7C73},{0x2F77, 0x7CF8},
{0x2F78, 0x7F36},{0x2F79, 0x7F51},{0x2F7A, 0x7F8A},{0x2F7B, 0x7FBD},{0x2F7C, 0x8001},{0x2F7D, 0x800C},
{0x2F7E, 0x8012},{0x2F7F, 0x8033},{0x2F80, 0x807F},{0x2F81, 0x8089},{0x2F82, 0x81E3},{0x2F83, 0x81EA},
{0x2F84, 0x81F3},{0x2F85, 0x81FC},{0x2F86, 0x820C},{0x2F87, 0x821B},{0x2F88, 0x821F},{0x2F89, 0x826E},
{0x2F8A, 0x8272},{0x2F8B, 0x8278},{0x2F8C, 0x864D},{0x2F8D, 0x866B},{0x2F8E, 0x8840},{0x2F8F, 0x884C},
{0x2F90, 0x8863},{0x2F91, 0x897E},{0x2F92, 0x898B},{0x2F93, 0x89D2},{0x2F94, 0x8A00},{0x2F95, 0x8C37},
{0x2F96, 0x8C46},{0x2F97, 0x8C55},{0x2F98, 0x8C78},{0x2F99, 0x8C9D},{0x2F9A, 0x8D64},{0x2F9B, 0x8D70},
{0x2F9C, 0x8DB3},{0x2F9D, 0x8EAB},{0x2F9E, 0x8ECA},{0x2F9F, 0x8F9B},{0x2FA0, 0x8FB0},{0x2FA1, 0x8FB5},
{0x2FA2, 0x9091},{0x2FA3, 0x9149},{0x2FA4, 0x91C6},{0x2FA5, 0x91CC},{0x2FA6, 0x91D1},{0x2FA7, 0x9577},
{0x2FA8, 0x9580},{0x2FA9, 0x961C},{0x2FAA, 0x96B6},{0x2FAB, 0x96B9},{0x2FAC, 0x96E8},{0x2FAD, 0x9751},
{0x2FAE, 0x975E},{0x2FAF, 0x9762},{0x2FB0, 0x9769},{0x2FB1, 0x97CB},{0x2FB2, 0x97ED},{0x2FB3, 0x97F3},
{0x2FB4, 0x9801},{0x2FB5, 0x98A8},{0x2FB6, 0x98DB},{0x2FB7, 0x98DF},{0x2FB8, 0x9996},{0x2FB9, 0x9999},
{0x2FBA, 0x99AC},{0x2FBB, 0x9AA8},{0x2FBC, 0x9AD8},{0x2FBD, 0x9ADF},{0x2FBE, 0x9B25},{0x2FBF, 0x9B2F},
{0x2FC0, 0x9B32},{0x2FC1, 0x9B3C},{0x2FC2, 0x9B5A},{0x2FC3, 0x9CE5},{0x2FC4, 0x9E75},{0x2FC5, 0x9E7F},
{0x2FC6, 0x9EA5},{0x2FC7, 0x9EBB},{0x2FC8, 0x9EC3},{0x2FC9, 0x9ECD},{0x2FCA, 0x9ED1},{0x2FCB, 0x9EF9},
{0x2FCC, 0x9EFD},{0x2FCD, 0x9F0E},{0x2FCE, 0x9F13},{0x2FCF, 0x9F20},{0x2FD0, 0x9F3B},{0x2FD1, 0x9F4A},
{0x2FD2, 0x9F52},{0x2FD3, 0x9F8D},{0x2FD4, 0x9F9C},{0x2FD5, 0x9FA0},{0x31C6, 0x200CC},{0x31CF, 0x4E40},
{0x31D0, 0x4E00},{0x31D1, 0x4E28},{0x31D2, 0x4E3F},{0x31D3, 0x4E3F},{0x31D4, 0x4E36},{0x31D5, 0x200CD},
{0x31D6, 0x4E5B},{0x31D7, 0x200CA},{0x31D8, 0x200CE},{0x31D9, 0x2010C},{0x31DA, 0x4E85},{0x31DB, 0x21FE8},
{0x31DC, 0x200CB},{0x31DD, 0x4E40},{0x31DE, 0x200D1},{0x31DF, 0x4E5A},{0x31E0, 0x4E59},{0x31E1, 0x2010E},

};

// ---- the tokens of a CMap's body: <hex>, [, ], and words.
struct Token {
    enum Kind { Hex, Open, Close, Word } kind;
    QByteArray text;  // hex digits or the word
};

// Appends the tokens of s to out. It fails only on a '<' with no closing '>' or a non-hex
// character between them. Because "<<" puts a '<' inside the digits, a body holding a dictionary
// fails here and its map is left alone. A word runs until a blank, '<', '[' or ']', so any other
// delimiter stays inside a word for parseEntries to reject.
bool tokenize(const QByteArray& s, std::vector<Token>& out) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const char c = s[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++i;
        } else if (c == '%') {
            while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
        } else if (c == '<') {
            const qsizetype end = s.indexOf('>', i);
            if (end < 0) return false;
            QByteArray hex = s.mid(i + 1, end - i - 1);
            // Spaces and line breaks between the digits are dropped, so "<00 41>" reads as "0041".
            hex.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray());
            for (char h : hex)
                if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
            out.push_back({Token::Hex, hex});
            i = end + 1;
        } else if (c == '[' || c == ']') {
            out.push_back({c == '[' ? Token::Open : Token::Close, QByteArray(1, c)});
            ++i;
        } else {
            const qsizetype start = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '<' && s[i] != '[' &&
                   s[i] != ']')
                ++i;
            out.push_back({Token::Word, s.mid(start, i - start)});
        }
    }
    return true;
}

// A destination of the map: UTF-16BE in hex.
bool utf16Of(const QByteArray& hex, QString& text) {
    // Each UTF-16 unit takes exactly four hex digits, so an empty or partial unit rejects the map.
    // For example "00410042" gives "AB", and a surrogate pair arrives as two units.
    if (hex.isEmpty() || hex.size() % 4 != 0) return false;
    text.clear();
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const uint unit = hex.mid(i, 4).toUInt(&ok, 16);
        if (!ok) return false;
        text += QChar(static_cast<char16_t>(unit));
    }
    return true;
}

// The inverse of utf16Of: four uppercase digits per UTF-16 unit. An ideograph above 0xFFFF is held
// as a surrogate pair, so it comes out as eight digits.
QByteArray hexOf(const QString& text) {
    QByteArray out;
    for (QChar ch : text) out += QByteArray::number(ch.unicode(), 16).toUpper().rightJustified(4, '0');
    return out;
}

// One source code and the text it maps to, with ranges already expanded to single codes.
struct Entry {
    quint32 code;
    int digits;  // of the source code, as the map writes it
    QString text;
};

// The entries of a CMap's bfrange and bfchar blocks; false when the body
// holds anything else (the map is then left alone).
bool parseEntries(const std::vector<Token>& tokens, std::vector<Entry>& out) {
    // Which block the parser is inside. Entries are accepted only inside one.
    enum { None, Range, Char } mode = None;
    for (size_t i = 0; i < tokens.size();) {
        const Token& t = tokens[i];
        if (t.kind == Token::Word) {
            if (t.text == "beginbfrange")
                mode = Range;
            else if (t.text == "beginbfchar")
                mode = Char;
            else if (t.text == "endbfrange" || t.text == "endbfchar")
                mode = None;
            else if (mode != None || !std::all_of(t.text.begin(), t.text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                return false;
            ++i;
            continue;
        }
        // A hex token outside a block, or one with nothing after it, cannot start an entry.
        if (mode == None || t.kind != Token::Hex || i + 1 >= tokens.size()) return false;
        bool ok = false;
        const quint32 lo = t.text.toUInt(&ok, 16);
        // More than eight digits would not fit in the quint32 code.
        if (!ok || t.text.size() > 8) return false;
        // Kept so the code is written back at its own width; "<0003>" stays four digits.
        const int digits = static_cast<int>(t.text.size());
        if (mode == Char) {
            QString text;
            if (tokens[i + 1].kind != Token::Hex || !utf16Of(tokens[i + 1].text, text)) return false;
            out.push_back({lo, digits, text});
            i += 2;
            continue;
        }
        // A range needs a low code, a high code and a destination token.
        if (i + 2 >= tokens.size() || tokens[i + 1].kind != Token::Hex) return false;
        const quint32 hi = tokens[i + 1].text.toUInt(&ok, 16);
        // The span is capped so one range expands to at most 65536 entries.
        if (!ok || hi < lo || hi - lo > 0xFFFF) return false;
        const Token& dst = tokens[i + 2];
        if (dst.kind == Token::Hex) {
            QString text;
            if (!utf16Of(dst.text, text)) return false;
            // With a single destination, each code gets the previous text with its last unit
            // raised by one. For example, <0010> <0012> <2F00> gives 0x10→2F00, 0x11→2F01 and
            // 0x12→2F02.
            for (quint32 code = lo; code <= hi; ++code) {
                out.push_back({code, digits, text});
                text[text.size() - 1] = QChar(static_cast<char16_t>(text.back().unicode() + 1));
            }
            i += 3;
        } else if (dst.kind == Token::Open) {
            // With an array, each code in the range takes the next element, and ']' must follow
            // the last one. An array too short or too long rejects the body.
            size_t k = i + 3;
            for (quint32 code = lo; code <= hi; ++code, ++k) {
                QString text;
                if (k >= tokens.size() || tokens[k].kind != Token::Hex || !utf16Of(tokens[k].text, text)) return false;
                out.push_back({code, digits, text});
            }
            if (k >= tokens.size() || tokens[k].kind != Token::Close) return false;
            i = k + 1;
        } else {
            return false;
        }
    }
    // A block still open at the end also rejects the body.
    return mode == None;
}

// One ToUnicode CMap with every radical named by its ideograph; the map as
// it was when it names none (or is not one this code reads).
QByteArray mendCmap(const QByteArray& cmap) {
    // Only the text between the end of the codespace range and the last "endcmap" is parsed. The
    // header and trailer are copied unchanged.
    static const QByteArray kSpaceEnd("endcodespacerange");
    static const QByteArray kEnd("endcmap");
    qsizetype bodyStart = cmap.indexOf(kSpaceEnd);
    const qsizetype bodyEnd = cmap.lastIndexOf(kEnd);
    if (bodyStart < 0 || bodyEnd < bodyStart) return cmap;
    bodyStart += kSpaceEnd.size();
    std::vector<Token> tokens;
    std::vector<Entry> entries;
    // On any failure to read the body, the original bytes are returned unchanged.
    if (!tokenize(cmap.mid(bodyStart, bodyEnd - bodyStart), tokens) || !parseEntries(tokens, entries)) return cmap;
    bool changed = false;
    for (Entry& e : entries) {
        // Only single-unit destinations can be a radical. Multi-unit texts and surrogate pairs are
        // left as they are.
        if (e.text.size() != 1) continue;
        const char32_t ideograph = IdeographOfRadical(e.text[0].unicode());
        if (!ideograph) continue;
        // fromUcs4 yields one UTF-16 unit, or two for an ideograph above 0xFFFF.
        e.text = QString::fromUcs4(&ideograph, 1);
        changed = true;
    }
    // Returning the same bytes lets cmapEdits recognise an untouched map by equality.
    if (!changed) return cmap;
    // Written again as single entries, at most 100 to a block.
    QByteArray out = cmap.left(bodyStart);
    out += '\n';
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t count = std::min<size_t>(100, entries.size() - i);
        out += QByteArray::number(static_cast<qulonglong>(count)) + " beginbfchar\n";
        for (size_t k = i; k < i + count; ++k) {
            const Entry& e = entries[k];
            out += '<' + QByteArray::number(e.code, 16).toUpper().rightJustified(e.digits, '0') + "> <" +
                   hexOf(e.text) + ">\n";
        }
        out += "endbfchar\n";
    }
    out += cmap.mid(bodyEnd);
    return out;
}

// One splice of the output. applyEdits needs edits in ascending, non-overlapping order.
struct Edit {
    qsizetype from;
    qsizetype to;  // the old bytes [from, to) ...
    QByteArray with;  // ... become these
};

// Returns the first non-blank index at or after i, or s.size().
qsizetype skipBlanks(const QByteArray& s, qsizetype i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    return i;
}

// Returns the end of the run of decimal digits at i, which is i itself when there is none.
qsizetype digitsEnd(const QByteArray& s, qsizetype i) {
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

// The file is read a piece at a time, never whole: a printed list of
// thousands of pages is mended in the memory of its maps.
constexpr qint64 kChunk = 1 << 20;
// How far before a map its stream's dictionary may begin.
constexpr qint64 kDictionaryWindow = 4096;

// Bytes of the file from `from` (fewer at its end; empty when unreadable).
QByteArray readAt(QFile& f, qint64 from, qint64 count) {
    // A negative offset, a non-positive count or a failed seek gives empty bytes. Near the end of
    // the file, read returns fewer bytes.
    if (from < 0 || count <= 0 || !f.seek(from)) return {};
    return f.read(count);
}

// The offsets of every occurrence of `needle` in the file.
std::vector<qint64> findAll(QFile& f, const QByteArray& needle) {
    std::vector<qint64> out;
    const qint64 size = f.size();
    for (qint64 from = 0; from < size; from += kChunk) {
        // Each piece overlaps the next by the needle less one byte, so an
        // occurrence across their border is seen once.
        const QByteArray piece = readAt(f, from, kChunk + needle.size() - 1);
        // Only matches that begin within this piece's own chunk are kept. One beginning in the
        // overlap is found again by the next piece, so the offsets come out ascending and unique.
        for (qsizetype at = piece.indexOf(needle); at >= 0 && at < kChunk; at = piece.indexOf(needle, at + 1))
            out.push_back(from + at);
    }
    return out;
}

// The edits that mend every ToUnicode map of the file, with the lengths of
// their streams.
std::vector<Edit> cmapEdits(QFile& f) {
    // The text a ToUnicode map's program begins with. It is found only where a stream stores it as
    // plain text.
    static const QByteArray kCmap("/CIDInit /ProcSet findresource begin");
    std::vector<Edit> edits;
    for (const qint64 at : findAll(f, kCmap)) {
        // The stream's data begins with the map: "stream" and its line end
        // stand right before it, the dictionary with its length before that.
        const qint64 base = std::max<qint64>(0, at - kDictionaryWindow);
        const QByteArray head = readAt(f, base, at - base);
        // The map must directly follow "stream\n" (seven bytes) or "stream\r\n" (eight). keyword
        // then indexes the 's'; any other lead-in skips the map.
        qsizetype keyword = head.size() - 7;
        if (keyword >= 0 && head.mid(keyword, 7) == "stream\n") {
        } else if (keyword - 1 >= 0 && head.mid(keyword - 1, 8) == "stream\r\n") {
            keyword -= 1;
        } else {
            continue;
        }
        // The nearest "<<" before the keyword is taken as the stream's dictionary, and its /Length
        // must lie between it and the keyword.
        const qsizetype dict = head.lastIndexOf("<<", keyword);
        const qsizetype lengthKey = head.indexOf("/Length", dict);
        if (dict < 0 || lengthKey < 0 || lengthKey > keyword) continue;
        // Seven is the length of "/Length".
        const qsizetype numStart = skipBlanks(head, lengthKey + 7);
        const qsizetype numEnd = digitsEnd(head, numStart);
        if (numEnd == numStart) continue;
        // An indirect length ("12 0 R") is not this code's to change.
        const qsizetype after = skipBlanks(head, numEnd);
        // A second number after the first means an object reference, and the map is skipped.
        if (after < keyword && std::isdigit(static_cast<unsigned char>(head[after]))) continue;
        bool ok = false;
        const qsizetype length = head.mid(numStart, numEnd - numStart).toLongLong(&ok);
        if (!ok || at + length > f.size()) continue;
        // The map and what follows it: "endstream" after blanks.
        const QByteArray stream = readAt(f, at, length + 64);
        // "endstream" must be the first non-blank text after length bytes. So a /Length that does
        // not match the data leaves the map alone.
        if (stream.size() < length || stream.indexOf("endstream", length) != skipBlanks(stream, length)) continue;
        const QByteArray cmap = stream.left(length);
        const QByteArray mended = mendCmap(cmap);
        if (mended == cmap) continue;
        // Both edits use absolute file offsets. For example, "/Length 812" with a 950-byte mended
        // map has its digits "812" replaced by "950" and the 812 map bytes replaced by the 950 new
        // ones.
        edits.push_back({base + numStart, base + numEnd, QByteArray::number(mended.size())});
        edits.push_back({at, at + length, mended});
    }
    return edits;
}

// Copies the file's bytes [from, to) to out; false when they cannot be.
bool copyRange(QFile& in, QIODevice& out, qint64 from, qint64 to) {
    // Reads in chunks of at most kChunk. An empty read, from end of file or error, and a short
    // write both fail the copy.
    while (from < to) {
        const QByteArray piece = readAt(in, from, std::min(kChunk, to - from));
        if (piece.isEmpty() || out.write(piece) != piece.size()) return false;
        from += piece.size();
    }
    return true;
}

// Writes the file with the edits made and its cross-reference table moved
// with them; false when the table cannot be read or the copy not written.
bool applyEdits(QFile& in, QIODevice& out, const std::vector<Edit>& edits) {
    const qint64 size = in.size();
    // "startxref" is sought only in the file's last 1024 bytes, and the last occurrence is used.
    const qint64 tailStart = std::max<qint64>(0, size - 1024);
    const QByteArray tail = readAt(in, tailStart, size - tailStart);
    const qsizetype tailStartxref = tail.lastIndexOf("startxref");
    if (tailStartxref < 0) return false;
    const qint64 startxref = tailStart + tailStartxref;
    // Nine is the length of "startxref".
    const qsizetype tailNumStart = skipBlanks(tail, tailStartxref + 9);
    const qsizetype tailNumEnd = digitsEnd(tail, tailNumStart);
    const qint64 numStart = tailStart + tailNumStart;
    const qint64 numEnd = tailStart + tailNumEnd;
    bool ok = false;
    const qint64 xref = tail.mid(tailNumStart, tailNumEnd - tailNumStart).toLongLong(&ok);
    // The offset must point before startxref at the keyword "xref". A file whose table has another
    // form is refused whole, and no edit is made.
    if (!ok || xref < 0 || xref >= startxref || readAt(in, xref, 4) != "xref") return false;
    for (const Edit& e : edits)
        if (e.to > xref) return false;
    // Shifts an offset by the growth of every edit starting before it. For example, edits
    // "812"→"950" (no change) and 812→950 map bytes (+138) move an object at 5000, after both, to
    // 5138.
    auto moved = [&edits](qint64 offset) {
        qint64 shift = 0;
        for (const Edit& e : edits)
            if (e.from < offset) shift += e.with.size() - (e.to - e.from);
        return offset + shift;
    };
    // The table: subsections of "first count" and entries of 20 bytes, each
    // beginning with its object's ten-digit offset (read from the table
    // itself, whose offsets count from its start).
    const QByteArray original = readAt(in, xref, numStart - xref);
    if (original.size() != numStart - xref) return false;
    const qsizetype tableEnd = startxref - xref;
    QByteArray table = original;
    // Four skips the keyword "xref".
    qsizetype i = skipBlanks(original, 4);
    // Each pass reads one subsection header "first count". The loop stops at the first non-digit,
    // such as "trailer".
    while (i < tableEnd && std::isdigit(static_cast<unsigned char>(original[i]))) {
        const qsizetype firstEnd = digitsEnd(original, i);
        const qsizetype countStart = skipBlanks(original, firstEnd);
        const qsizetype countEnd = digitsEnd(original, countStart);
        const int count = original.mid(countStart, countEnd - countStart).toInt(&ok);
        if (!ok) return false;
        qsizetype entry = skipBlanks(original, countEnd);
        for (int k = 0; k < count; ++k, entry += 20) {
            // The type letter sits at byte 17 of the entry, so 18 bytes must lie before the
            // keyword.
            if (entry + 18 > tableEnd) return false;
            // Only in-use ('n') entries hold byte offsets. Free entries keep their bytes.
            if (original[entry + 17] != 'n') continue;
            const qint64 offset = original.mid(entry, 10).toLongLong(&ok);
            if (!ok) return false;
            // Padded back to ten digits so each entry stays 20 bytes and table offsets still line
            // up.
            table.replace(entry, 10, QByteArray::number(moved(offset)).rightJustified(10, '0'));
        }
        // Moves on to the next subsection header, or to what follows the table.
        i = skipBlanks(original, entry);
    }
    qint64 copied = 0;
    // Copies the unchanged gap before each edit, then writes the edit's bytes in place of the old
    // ones.
    for (const Edit& e : edits) {
        if (!copyRange(in, out, copied, e.from) || out.write(e.with) != e.with.size()) return false;
        copied = e.to;
    }
    // The output is the rest up to the table, the rewritten table with its trailer, the moved
    // startxref number, and whatever followed the old number.
    const QByteArray newXref = QByteArray::number(moved(xref));
    return copyRange(in, out, copied, xref) && out.write(table) == table.size() &&
           out.write(newXref) == newXref.size() && copyRange(in, out, numEnd, size);
}

}  // namespace PdfTextLayerParts

using namespace PdfTextLayerParts;

// Returns the unified ideograph for a radical or stroke in the table, or 0 for any other code
// point.
char32_t IdeographOfRadical(char32_t codePoint) {
    const auto it = std::lower_bound(std::begin(kEquivalents), std::end(kEquivalents), codePoint,
                                     [](const Equivalent& e, char32_t c) { return e.radical < c; });
    return it != std::end(kEquivalents) && it->radical == codePoint ? it->ideograph : 0;
}

// Returns true when there is nothing to mend (the file is left untouched) or when the mended file
// is written. Otherwise it returns false and, if why is given, stores the reason there.
bool PdfRestoreIdeographs(const QString& fileName, QString* why) {
    const auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
    const std::vector<Edit> edits = cmapEdits(in);
    // No map needs mending, so nothing is written.
    if (edits.empty()) return true;
    // Written beside the file and put in its place only when whole.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    // The file is still read from its original while the QSaveFile writes elsewhere, so reading
    // and writing do not clash.
    if (!applyEdits(in, out, edits)) {
        // A device error is reported when there is one. Otherwise a refusal from applyEdits gets
        // the fixed message below.
        const QString error = out.error() != QFileDevice::NoError ? out.errorString() : QString();
        // Discards the partial copy; the original file stays as it was.
        out.cancelWriting();
        return fail(error.isEmpty() ? QStringLiteral("the text layer could not be mended") : error);
    }
    // Only here does the new copy take the file's place.
    if (!out.commit()) return fail(out.errorString());
    return true;
}

// Acts only on PDF output to a named file; any other printer succeeds without work. The file is
// read as it stands when this is called.
bool PdfRestoreIdeographs(const QPrinter& printer, QString* why) {
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return true;
    return PdfRestoreIdeographs(printer.outputFileName(), why);
}
