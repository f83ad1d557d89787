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

bool allAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

QByteArray GbkFromString(const QString& text) {
    if (allAscii(text)) return text.toLatin1();
    return convert(toGbk(), text.toUtf8(), true);
}

QString GbkToString(const QByteArray& bytes) {
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    if (ascii) return QString::fromLatin1(bytes);
    return QString::fromUtf8(convert(fromGbk(), bytes, false));
}

QString GbkToString(const char* bytes, int length) {
    return GbkToString(QByteArray(bytes, length));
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
