#pragma once
// The MD5 message digest (RFC 1321) that clsMD5 and clsMD5Chi share. The two
// classes differ only in how a text becomes bytes; the chaining words, the
// block buffer and the hexadecimal form are kept here once.
//
// Failures do not throw: a call the digest cannot take (a negative count, a
// count beyond the buffer or beyond kMaxUpdateBytes, an unreadable file)
// marks the digest in progress as failed, and GetValues then gives "" until
// the next MD5Init. An empty text is never taken for a digest by a caller,
// whereas a partial digest would be.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class MD5Engine {
public:
    // The most bytes one MD5Update call takes (its counters were 16 bits
    // wide); it also bounds the texts the string members digest.
    static constexpr qint32 kMaxUpdateBytes = 32767;

    // The chaining words A..D in signed decimal: a word with its top bit set
    // reads negative.
    QString RegisterA() const;
    QString RegisterB() const;
    QString RegisterC() const;
    QString RegisterD() const;

    // A, B, C and D, each as its four bytes lowest first, each byte as two
    // upper-case hexadecimal digits: 32 characters. "" after a failure.
    QString GetValues() const;

    // Starts a new digest (count 0, the initial words of RFC 1321).
    void MD5Init();
    // Takes in the first InputLen bytes of InputBuffer.
    void MD5Update(qint32 InputLen, const QByteArray& InputBuffer);
    // Ends the message: 0x80, zero bytes up to 56 modulo 64, the length in
    // bits as 64-bit little-endian, and transforms the last block.
    void MD5Final();

    // Rotates value left by Bits modulo 32 (the remainder keeps the sign of
    // Bits and is written back); a remainder of 0 or below leaves value as
    // it is. The rotated value is written back into value and returned.
    qint32 LongLeftRotate(qint32& value, qint32& Bits) const;

    // True when a call since MD5Init could not be taken.
    bool Failed() const { return m_failed; }

protected:
    MD5Engine() = default;
    // MD5Init, every byte of the text, MD5Final, GetValues.
    QString digestBytes(const QByteArray& bytes);
    // The digest of a whole file's bytes; "" when it cannot be read.
    QString digestFile(const QString& path);
    void markFailed() { m_failed = true; }

private:
    void transform(const uchar* block);
    void take(const uchar* bytes, qint64 length);

    quint32 m_words[4] = {0, 0, 0, 0};
    // Bytes taken in since MD5Init. 64 bits wide, so the bit length of a
    // large file does not overflow (a 32-bit count stopped at 256 MiB).
    qint64 m_count = 0;
    uchar m_buffer[64] = {};
    bool m_failed = false;
};
