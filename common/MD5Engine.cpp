/*
 * Computes MD5 digests from four chaining words, a 64-byte block buffer and a byte count. MD5Init
 * resets them. MD5Update and the file reader pass bytes to take, which fills the buffer and calls
 * transform on each full 64-byte block. MD5Final pads the message, and GetValues then writes the
 * words as hexadecimal. A rejected call sets the failure flag, after which MD5Update and MD5Final
 * do nothing and GetValues gives "" until the next MD5Init.
 */
#include "MD5Engine.h"

#include <QFile>

#include <cstring>

namespace {

// Additive constants, shift amounts and message-word order of the 64 steps.
constexpr quint32 kConstants[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Rotation amounts indexed by group (step / 16) and by step % 4, so each group of 16 steps cycles
// through its own four shifts.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Every caller passes a shift from 1 to 31, so v >> 32, which C++ leaves undefined, never occurs
// here.
inline quint32 rotl(quint32 v, int bits) { return (v << bits) | (v >> (32 - bits)); }

// The four MD5 round functions, one for each group of 16 steps.
inline quint32 stepF(quint32 x, quint32 y, quint32 z) { return (x & y) | (~x & z); }
inline quint32 stepG(quint32 x, quint32 y, quint32 z) { return (x & z) | (y & ~z); }
inline quint32 stepH(quint32 x, quint32 y, quint32 z) { return x ^ y ^ z; }
inline quint32 stepI(quint32 x, quint32 y, quint32 z) { return y ^ (x | ~z); }

// Writes the word's bytes lowest first, high nibble before low: 0x67452301 becomes "01234567".
QString wordToHex(quint32 w) {
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    s.reserve(8);
    for (int i = 0; i < 4; ++i) {
        const int byte = (w >> (8 * i)) & 0xff;
        s += QLatin1Char(digits[byte >> 4]);
        s += QLatin1Char(digits[byte & 0xf]);
    }
    return s;
}

}  // namespace

// The words change only when a whole block is transformed, so during a digest these show the state
// after the last full block.
QString MD5Engine::RegisterA() const { return QString::number(static_cast<qint32>(m_words[0])); }
QString MD5Engine::RegisterB() const { return QString::number(static_cast<qint32>(m_words[1])); }
QString MD5Engine::RegisterC() const { return QString::number(static_cast<qint32>(m_words[2])); }
QString MD5Engine::RegisterD() const { return QString::number(static_cast<qint32>(m_words[3])); }

QString MD5Engine::GetValues() const {
    if (m_failed) return QString();
    return wordToHex(m_words[0]) + wordToHex(m_words[1]) + wordToHex(m_words[2]) +
           wordToHex(m_words[3]);
}

// Clearing the failure flag here is the only way back from a failure. The buffer is not cleared
// because a count of 0 makes take write it from its start.
void MD5Engine::MD5Init() {
    m_words[0] = 0x67452301;
    m_words[1] = 0xefcdab89;
    m_words[2] = 0x98badcfe;
    m_words[3] = 0x10325476;
    m_count = 0;
    m_failed = false;
}

// A count larger than the buffer is refused rather than read past its end. A count of 0 passes
// through take without effect.
void MD5Engine::MD5Update(qint32 InputLen, const QByteArray& InputBuffer) {
    if (m_failed) return;
    if (InputLen < 0 || InputLen > kMaxUpdateBytes || InputLen > InputBuffer.size()) {
        m_failed = true;
        return;
    }
    take(reinterpret_cast<const uchar*>(InputBuffer.constData()), InputLen);
}

// Completes the partly filled buffer first, then transforms each whole block straight from the
// caller's bytes and keeps the rest. With 10 bytes buffered and a length of 150, room is 54: the
// buffer is completed and transformed, bytes 54 to 117 form one block, and the last 32 bytes are
// buffered, which matches the count of 160 modulo 64.
void MD5Engine::take(const uchar* bytes, qint64 length) {
    const qint64 buffered = m_count % 64;
    const qint64 room = 64 - buffered;
    m_count += length;
    qint64 i = 0;
    if (length >= room) {
        std::memcpy(m_buffer + buffered, bytes, static_cast<size_t>(room));
        transform(m_buffer);
        for (i = room; i + 63 < length; i += 64) transform(bytes + i);
        std::memcpy(m_buffer, bytes + i, static_cast<size_t>(length - i));
    } else {
        std::memcpy(m_buffer + buffered, bytes, static_cast<size_t>(length));
    }
}

// The bit count is taken before the padding, so the padding is not counted in it. The padding
// brings the count to 56 modulo 64, adding a whole block when 56 or more bytes are buffered: 10
// buffered needs 46 bytes, 60 buffered needs 60 bytes, and 56 buffered needs 64.
void MD5Engine::MD5Final() {
    if (m_failed) return;
    const quint64 bits = static_cast<quint64>(m_count) * 8;
    uchar padding[72] = {0x80};
    const qint64 buffered = m_count % 64;
    const qint64 padLength = buffered < 56 ? 56 - buffered : 120 - buffered;
    take(padding, padLength);
    uchar length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uchar>(bits >> (8 * i));
    take(length, 8);
}

// With Bits 33 the shift becomes 1, and the qint32 minimum (top bit alone) becomes 1.
qint32 MD5Engine::LongLeftRotate(qint32& value, qint32& Bits) const {
    Bits = Bits % 32;
    if (Bits <= 0) return value;
    value = static_cast<qint32>(rotl(static_cast<quint32>(value), Bits));
    return value;
}

// Reads the block as 16 little-endian words, runs the 64 steps on a copy of the chaining words,
// and adds that copy back into them at the end.
void MD5Engine::transform(const uchar* block) {
    quint32 x[16];
    for (int k = 0; k < 16; ++k)
        x[k] = static_cast<quint32>(block[4 * k]) | (static_cast<quint32>(block[4 * k + 1]) << 8) |
               (static_cast<quint32>(block[4 * k + 2]) << 16) |
               (static_cast<quint32>(block[4 * k + 3]) << 24);

    quint32 w[4] = {m_words[0], m_words[1], m_words[2], m_words[3]};
    for (int step = 0; step < 64; ++step) {
        const int group = step / 16;
        // Steps rotate through the words: a, d, c, b, a, ...
        const int ia = (64 - step) % 4;
        // The index ia runs 0, 3, 2, 1. At step 1, a is w[3] and b is w[0], the word that step 0
        // has just computed.
        quint32& a = w[ia];
        const quint32 b = w[(ia + 1) % 4], c = w[(ia + 2) % 4], d = w[(ia + 3) % 4];
        quint32 f = 0;
        int k = 0;
        switch (group) {
            case 0: f = stepF(b, c, d); k = step; break;
            // The message word follows the step number: step 16 takes x[(5*16+1) % 16], which is
            // x[1].
            case 1: f = stepG(b, c, d); k = (5 * step + 1) % 16; break;
            case 2: f = stepH(b, c, d); k = (3 * step + 5) % 16; break;
            default: f = stepI(b, c, d); k = (7 * step) % 16; break;
        }
        a = b + rotl(a + f + x[k] + kConstants[step], kShifts[group][step % 4]);
    }
    for (int i = 0; i < 4; ++i) m_words[i] += w[i];
}

// The size is checked before the qint32 cast below, which could otherwise wrap a huge size into a
// count that MD5Update accepts.
QString MD5Engine::digestBytes(const QByteArray& bytes) {
    MD5Init();
    if (bytes.size() > kMaxUpdateBytes) {
        m_failed = true;
        return QString();
    }
    MD5Update(static_cast<qint32>(bytes.size()), bytes);
    MD5Final();
    return GetValues();
}

// Reads in chunks of 511 blocks and hands them straight to take, bypassing MD5Update's byte limit,
// so a file of any size is digested. A read error marks the digest failed.
QString MD5Engine::digestFile(const QString& path) {
    MD5Init();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_failed = true;
        return QString();
    }
    QByteArray chunk(64 * 511, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0) {
            m_failed = true;
            return QString();
        }
        if (n == 0) break;
        take(reinterpret_cast<const uchar*>(chunk.constData()), n);
    }
    MD5Final();
    return GetValues();
}
