#include "gbk.h"

#include <iconv.h>
#include <cerrno>
#include <vector>

namespace {

// One converter per direction and thread: opening iconv for every short
// text would dominate MARC reading.
struct Converter {
    iconv_t cd;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() { if (cd != (iconv_t)-1) iconv_close(cd); }
};

iconv_t toGbk() { thread_local Converter c("GBK", "UTF-8"); return c.cd; }
iconv_t fromGbk() { thread_local Converter c("UTF-8", "GBK"); return c.cd; }

bool isGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isGbkTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

int utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

QByteArray convert(iconv_t cd, const QByteArray& in, bool inputIsUtf8) {
    QByteArray out;
    if (in.isEmpty() || cd == (iconv_t)-1) return out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buf(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    while (inLeft > 0) {
        char* outPtr = buf.data();
        size_t outLeft = buf.size();
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf.data(), static_cast<int>(buf.size() - outLeft));
        if (r != (size_t)-1) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: the character has no place in the target.
        out.append('?');
        size_t skip = 1;
        if (inputIsUtf8) {
            skip = static_cast<size_t>(utf8Length(static_cast<unsigned char>(*inPtr)));
        } else if (isGbkLead(static_cast<unsigned char>(inPtr[0])) && inLeft >= 2 &&
                   isGbkTrail(static_cast<unsigned char>(inPtr[1]))) {
            // An unmapped pair is one character. A lead byte before a byte
            // that cannot trail (a line end, say) stands alone, so a damaged
            // character never swallows its neighbour.
            skip = 2;
        }
        if (skip > inLeft) skip = inLeft;
        inPtr += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// The bytes the converter makes of `in` as a whole, from its initial state,
// into out (at most 16); -1 when it does not convert all of it.
int convertWhole(iconv_t cd, const char* in, size_t n, char (&out)[16]) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* o = out;
    size_t outLeft = sizeof out;
    char* i = const_cast<char*>(in);
    size_t inLeft = n;
    if (iconv(cd, &i, &inLeft, &o, &outLeft) == (size_t)-1 || inLeft != 0) return -1;
    return static_cast<int>(sizeof out - outLeft);
}

// GBK decoding through a table made once from the converter itself: every
// byte and byte pair reads exactly as the converter reads it, without a
// converter call (and two intermediate copies) per text, which dominated
// reading files of records, where every field of every record is decoded.
struct GbkTable {
    char16_t single[128] = {};     // bytes 0x80-0xFF alone; 0: none
    char16_t pair[128][256] = {};  // lead 0x80-0xFF, then any byte; 0: none
    bool usable = false;
};

const GbkTable& gbkTable() {
    static const GbkTable* table = [] {
        auto* t = new GbkTable;
        iconv_t cd = iconv_open("UTF-16LE", "GBK");
        if (cd == (iconv_t)-1) return t;
        bool usable = true;
        // The one UTF-16 unit the bytes convert to as a whole; 0 when they do
        // not convert, or not to exactly one unit.
        const auto probe = [&](const char* in, size_t n) -> char16_t {
            char out[16];
            const int written = convertWhole(cd, in, n, out);
            if (written < 0) return 0;
            if (written == 4 && n == 2) {
                const char16_t first = static_cast<char16_t>(static_cast<uchar>(out[0]) | (static_cast<uchar>(out[1]) << 8));
                // Two characters of one byte each are not a pair; a surrogate
                // pair is a character the table cannot hold.
                if (first >= 0xD800 && first <= 0xDBFF) usable = false;
                return 0;
            }
            if (written != 2) {
                if (written > 2) usable = false;
                return 0;
            }
            return static_cast<char16_t>(static_cast<uchar>(out[0]) | (static_cast<uchar>(out[1]) << 8));
        };
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char one[1] = {static_cast<char>(b)};
            t->single[b - 0x80] = probe(one, 1);
            for (int c = 0; c <= 0xFF; ++c) {
                const char two[2] = {static_cast<char>(b), static_cast<char>(c)};
                t->pair[b - 0x80][c] = probe(two, 2);
            }
        }
        iconv_close(cd);
        t->usable = usable;
        return t;
    }();
    return *table;
}

// Bytes with at least one of 0x80 and above, through the table: what the
// converter gives, an undecodable byte or pair becoming "?" as in convert.
QString decodeByTable(const GbkTable& t, const char* bytes, qsizetype n) {
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    const auto* p = reinterpret_cast<const uchar*>(bytes);
    qsizetype i = 0;
    while (i < n) {
        const uchar b = p[i];
        if (b < 0x80) {
            *o++ = QChar(b);
            ++i;
            continue;
        }
        if (i + 1 < n) {
            const char16_t c = t.pair[b - 0x80][p[i + 1]];
            if (c) {
                *o++ = QChar(c);
                i += 2;
                continue;
            }
        }
        if (const char16_t c = t.single[b - 0x80]) {
            *o++ = QChar(c);
            ++i;
            continue;
        }
        *o++ = QLatin1Char('?');
        i += isGbkLead(b) && i + 1 < n && isGbkTrail(p[i + 1]) ? 2 : 1;
    }
    out.truncate(o - out.constData());
    return out;
}

// GBK encoding through a table made once from the converter itself, as for
// decoding: each character of the Basic Multilingual Plane gets the bytes the
// converter gives it alone, so a record text is encoded without a converter
// call and a UTF-8 copy (reading records encodes every record whole).
struct GbkEncodeTable {
    quint16 code[0x10000] = {};  // 0: none; below 0x100: one byte; else lead << 8 | trail
    bool usable = false;
};

const GbkEncodeTable& gbkEncodeTable() {
    static const GbkEncodeTable* table = [] {
        auto* t = new GbkEncodeTable;
        iconv_t cd = iconv_open("GBK", "UTF-16LE");
        if (cd == (iconv_t)-1) return t;
        bool usable = true;
        for (int u = 0; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;  // halves of a pair: never alone
            const char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
            char out[16];
            const int written = convertWhole(cd, in, sizeof in, out);
            if (written < 0) continue;
            const auto byte = [&out](int k) { return static_cast<quint16>(static_cast<uchar>(out[k])); };
            if (written == 1 && (u < 0x80 ? byte(0) == u : byte(0) >= 0x80)) {
                t->code[u] = byte(0);
            } else if (written == 2 && byte(0) >= 0x81) {
                t->code[u] = static_cast<quint16>(byte(0) << 8 | byte(1));
            } else {
                usable = false;  // an encoding the table cannot hold: the converter does it all
            }
        }
        iconv_close(cd);
        t->usable = usable;
        return t;
    }();
    return *table;
}

// The text through the table: what the converter gives, a character GBK
// lacks (a pair of surrogates is one) becoming "?" as in convert.
QByteArray encodeByTable(const GbkEncodeTable& t, const QString& text) {
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char* o = out.data();
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) ++i;
            *o++ = '?';
            continue;
        }
        const quint16 code = t.code[c];
        if (!code) {
            *o++ = '?';
        } else if (code < 0x100) {
            *o++ = static_cast<char>(code);
        } else {
            *o++ = static_cast<char>(code >> 8);
            *o++ = static_cast<char>(code & 0xFF);
        }
    }
    out.truncate(o - out.constData());
    return out;
}

bool allAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

QByteArray GbkFromString(const QString& text) {
    if (allAscii(text)) return text.toLatin1();
    const GbkEncodeTable& table = gbkEncodeTable();
    if (table.usable) return encodeByTable(table, text);
    return GbkFromStringByConverter(text);
}

QByteArray GbkFromStringByConverter(const QString& text) { return convert(toGbk(), text.toUtf8(), true); }

QString GbkToString(const QByteArray& bytes) { return GbkToString(bytes.constData(), static_cast<int>(bytes.size())); }

QString GbkToString(const char* bytes, int length) {
    if (length < 0) return GbkToString(QByteArray(bytes, length));  // a negative length: up to the NUL
    if (length == 0) return QString();
    bool ascii = true;
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) { ascii = false; break; }
    if (ascii) return QString::fromLatin1(bytes, length);
    const GbkTable& table = gbkTable();
    if (table.usable) return decodeByTable(table, bytes, length);
    return GbkToStringByConverter(QByteArray(bytes, length));
}

QString GbkToStringByConverter(const QByteArray& bytes) {
    return QString::fromUtf8(convert(fromGbk(), bytes, false));
}

int GbkByteLength(const QString& text) {
    if (allAscii(text)) return static_cast<int>(text.size());
    return static_cast<int>(GbkFromString(text).size());
}

bool GbkIsDoubleByte(QChar ch) {
    if (ch.unicode() < 0x80) return false;
    return GbkFromString(QString(ch)).size() == 2;
}

bool GbkIsDoubleByte(const QString& ch) {
    if (ch.isEmpty()) return false;
    // A surrogate pair stands for one character outside GBK.
    if (ch.at(0).isHighSurrogate()) return false;
    return GbkIsDoubleByte(ch.at(0));
}

int GbkDisplayWidth(const QString& text) { return GbkByteLength(text); }

QByteArray GbkCutBytes(const QByteArray& bytes, int maxBytes) {
    if (maxBytes <= 0) return QByteArray();
    if (bytes.size() <= maxBytes) return bytes;
    int i = 0;
    while (i < bytes.size()) {
        int step = isGbkLead(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return bytes.left(i);
}

QString GbkLeftBytes(const QString& text, int maxBytes) {
    return GbkToString(GbkCutBytes(GbkFromString(text), maxBytes));
}
