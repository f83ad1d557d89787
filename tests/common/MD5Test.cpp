/*
 * Tests two MD5 classes, clsMD5 and clsMD5Chi, against published vectors and QCryptographicHash,
 * always comparing upper-case hex text. A string reaches clsMD5 as one byte per character and
 * clsMD5Chi as GBK bytes, so the two agree on ASCII and part ways where a character needs two
 * bytes. The incremental path is MD5Init, then MD5Update calls, then MD5Final, after which
 * GetValues reads the digest. Failed reports a refused operation, and text is capped at 32767
 * bytes while files are digested at any size.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "common/basLibCommon.h"
#include "platform/gbk.h"

namespace {

// Turns the result into std::string so EXPECT_EQ compares it by content with the const char*
// digests in the tables.
std::string s(const QString& q) { return q.toStdString(); }

// The reference digest of some bytes, in the upper-case form the classes give.
QString reference(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Bytes 0..n-1 cycling through printable ASCII, so both string members can
// take them.
QByteArray asciiBytes(int n) {
    QByteArray b;
    // i % 95 keeps each byte from ' ' to '~' (i = 95 wraps back to ' '), so fromLatin1 maps every
    // byte to exactly one character and back.
    for (int i = 0; i < n; ++i) b.append(static_cast<char>(' ' + i % 95));
    return b;
}

}  // namespace

TEST(MD5, Rfc1321SuiteInUpperCaseThroughBothStringMembers) {
    const struct {
        const char* message;
        const char* digest;
    } suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    clsMD5 md5;
    clsMD5Chi md5Chi;
    for (const auto& c : suite) {
        EXPECT_EQ(s(md5.DigestStrToHexStr(QString::fromLatin1(c.message))), c.digest) << c.message;
        EXPECT_EQ(s(md5Chi.Md5_String_Calc(QString::fromLatin1(c.message))), c.digest) << c.message;
    }
}

TEST(MD5, BlockBoundariesGiveTheStandardDigest) {
    clsMD5 md5;
    clsMD5Chi md5Chi;
    // Lengths straddle the padding edge: up to 55 bytes, the 0x80 byte and the 8-byte length fit
    // in the last block, but 56 + 1 + 8 = 65 needs another. 64 and 128 fill blocks exactly, and
    // 119 to 121 repeat the edge for the second block.
    for (int n : {55, 56, 57, 63, 64, 65, 119, 120, 121, 128, 1000}) {
        const QByteArray bytes = asciiBytes(n);
        const QString expected = reference(bytes);
        EXPECT_EQ(md5.DigestStrToHexStr(QString::fromLatin1(bytes)), expected) << n;
        EXPECT_EQ(md5Chi.Md5_String_Calc(QString::fromLatin1(bytes)), expected) << n;
    }
}

TEST(MD5, UpdatesSplitAtAnyPointGiveTheSameDigest) {
    const QByteArray bytes = asciiBytes(121);
    const QString expected = reference(bytes);
    // Each split sums to 121, including a zero-length update, 63 then 1 across a block edge, and
    // 64 ending right on it. Bytes left over from one call must carry into the next.
    const QList<QList<int>> splits = {{121}, {0, 121}, {1, 120}, {55, 66}, {63, 1, 57},
                                      {64, 57}, {7, 7, 7, 100}, {120, 1}};
    for (const QList<int>& split : splits) {
        clsMD5Chi md5;
        md5.MD5Init();
        int at = 0;
        for (int len : split) {
            // The whole remainder from offset at is passed, so the digest only matches if len, not
            // the buffer size, bounds what is taken.
            md5.MD5Update(len, bytes.mid(at));
            at += len;
        }
        md5.MD5Final();
        EXPECT_EQ(md5.GetValues(), expected) << "split " << split.size() << " first " << split.first();
    }
}

TEST(MD5, ChineseTextIsDigestedAsItsGbkBytes) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"中", "5301DA37E5FFCA1823A5CEF67488D4BF"},
        {"中文", "BCCE109775E8E1972E9F5FCDA3E12895"},
        {"图书馆", "71BC6B57053E535FCD593F31BD9EC46A"},
        {"密码abc123", "E088B7F7BF6FD43DF089539B2BD11B2F"},
    };
    clsMD5Chi md5Chi;
    clsMD5 md5;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(s(md5Chi.Md5_String_Calc(text)), c.digest) << c.text;
        // One byte per character cannot take a double-byte character: no
        // digest, and in particular not the text itself.
        EXPECT_EQ(md5.DigestStrToHexStr(text), QString()) << c.text;
        EXPECT_TRUE(md5.Failed());
    }
}

TEST(MD5, CharactersTheCodePageLacksAreDigestedAsQuestionMarks) {
    clsMD5 md5;
    clsMD5Chi md5Chi;
    const QString question = QStringLiteral("D1457B72C3FB323A2671125AEF3EAB5D");  // "?"
    EXPECT_EQ(md5.DigestStrToHexStr(QStringLiteral("한")), question);
    EXPECT_EQ(md5Chi.Md5_String_Calc(QStringLiteral("한")), question);
    // The euro sign has the single-byte code 0x80.
    EXPECT_EQ(md5.DigestStrToHexStr(QStringLiteral("€")), reference(QByteArray("\x80")));
    EXPECT_EQ(md5Chi.Md5_String_Calc(QStringLiteral("€")), reference(QByteArray("\x80")));
}

TEST(MD5, TextsUpTo32767BytesAreDigested) {
    clsMD5 md5;
    clsMD5Chi md5Chi;
    // 32767 bytes is the largest text accepted; one more gives an empty result and sets Failed on
    // both classes.
    const QString longest(32767, QLatin1Char('x'));
    const QString expected = reference(QByteArray(32767, 'x'));
    EXPECT_EQ(md5.DigestStrToHexStr(longest), expected);
    EXPECT_EQ(md5Chi.Md5_String_Calc(longest), expected);

    const QString tooLong(32768, QLatin1Char('x'));
    EXPECT_EQ(md5.DigestStrToHexStr(tooLong), QString());
    EXPECT_TRUE(md5.Failed());
    EXPECT_EQ(md5Chi.Md5_String_Calc(tooLong), QString());
    EXPECT_TRUE(md5Chi.Failed());

    // The GBK limit counts bytes: 16,383 Chinese characters and one letter
    // fit, 16,384 Chinese characters do not.
    const QString chinese = QString(16383, QChar(0x4E2D)) + QLatin1Char('a');
    // 16383 characters at two GBK bytes each make 32766, plus 'a' gives exactly 32767. 16384
    // characters make 32768, one over.
    EXPECT_EQ(md5Chi.Md5_String_Calc(chinese), reference(GbkFromString(chinese)));
    EXPECT_EQ(md5Chi.Md5_String_Calc(QString(16384, QChar(0x4E2D))), QString());
    // A failure does not stick: the next digest is sound.
    EXPECT_EQ(md5Chi.Md5_String_Calc(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_FALSE(md5Chi.Failed());
}

TEST(MD5, UpdatesTheDigestCannotTakeFailIt) {
    clsMD5 md5;
    const QByteArray bytes = asciiBytes(10);
    // Three refused updates: a negative length, 11 for a 10-byte buffer, and one over the cap.
    // Each leaves Failed set and GetValues empty, and a later MD5Init on the same instance still
    // starts afresh.
    const struct {
        int length;
        QByteArray buffer;
    } cases[] = {{-1, bytes}, {11, bytes}, {32768, QByteArray(32768, 'x')}};
    for (const auto& c : cases) {
        md5.MD5Init();
        md5.MD5Update(c.length, c.buffer);
        md5.MD5Final();
        EXPECT_TRUE(md5.Failed()) << c.length;
        EXPECT_EQ(md5.GetValues(), QString()) << c.length;
    }
    md5.MD5Init();
    md5.MD5Update(32767, QByteArray(32767, 'x'));
    md5.MD5Final();
    EXPECT_EQ(md5.GetValues(), reference(QByteArray(32767, 'x')));
}

TEST(MD5, RegistersReadTheChainingWordsInSignedDecimal) {
    clsMD5 md5;
    EXPECT_EQ(md5.GetValues(), QString(32, QLatin1Char('0')));  // nothing started
    EXPECT_EQ(md5.RegisterA(), QStringLiteral("0"));
    md5.MD5Init();
    // The registers print the 32-bit words as signed numbers. For example, the second word
    // 0xEFCDAB89 is 4023233417, and minus 2^32 that reads -271733879.
    EXPECT_EQ(md5.RegisterA(), QStringLiteral("1732584193"));
    EXPECT_EQ(md5.RegisterB(), QStringLiteral("-271733879"));
    EXPECT_EQ(md5.RegisterC(), QStringLiteral("-1732584194"));
    EXPECT_EQ(md5.RegisterD(), QStringLiteral("271733878"));
    // The digest is the four words lowest byte first.
    EXPECT_EQ(md5.GetValues(), QStringLiteral("0123456789ABCDEFFEDCBA9876543210"));
}

TEST(MD5, LongLeftRotateTakesTheCountModulo32) {
    clsMD5Chi md5;
    // The count is reduced with C++ %, which keeps its sign. 33 becomes 1, so 0x80000001 rotates
    // its top bit to bit 0 and gives 3. -33 becomes -1, and a negative count, like 0 or 32, leaves
    // the value as it was. Both arguments are written back.
    const struct {
        qint32 value;
        qint32 bits;
        qint32 rotated;
        qint32 bitsAfter;
    } cases[] = {
        {static_cast<qint32>(0x80000001u), 33, 3, 1},
        {static_cast<qint32>(0x80000001u), 1, 3, 1},
        {1, 31, static_cast<qint32>(0x80000000u), 31},
        {0x12345678, 4, 0x23456781, 4},
        {0x12345678, 32, 0x12345678, 0},
        {0x12345678, 0, 0x12345678, 0},
        {0x12345678, -1, 0x12345678, -1},
        {0x12345678, -33, 0x12345678, -1},
    };
    for (const auto& c : cases) {
        qint32 value = c.value, bits = c.bits;
        EXPECT_EQ(md5.LongLeftRotate(value, bits), c.rotated) << c.value << " by " << c.bits;
        EXPECT_EQ(value, c.rotated) << c.value << " by " << c.bits;
        EXPECT_EQ(bits, c.bitsAfter) << c.value << " by " << c.bits;
    }
}

TEST(MD5, FilesGiveTheDigestOfAllTheirBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    clsMD5 md5;
    clsMD5Chi md5Chi;
    for (int n : {0, 1, 63, 64, 65, 128, 32767, 32768, 100000}) {
        QByteArray bytes(n, Qt::Uninitialized);
        // 7 is coprime to 256, so files of 256 bytes or more hold every byte value, not just
        // printable ones. The sizes past 32767 show that files have no text cap.
        for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xff);
        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(n));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_EQ(md5.DigestFileToHexStr(path), reference(bytes)) << n;
        EXPECT_EQ(md5Chi.Md5_File_Calc(path), reference(bytes)) << n;
    }
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    EXPECT_EQ(md5.DigestFileToHexStr(missing), QString());
    EXPECT_TRUE(md5.Failed());
    EXPECT_EQ(md5Chi.Md5_File_Calc(missing), QString());
    EXPECT_EQ(md5Chi.Md5_File_Calc(dir.path()), QString());
}

// The calls interleave, so digest state shared between instances would mix "a" with "abc".
TEST(MD5, InstancesDoNotInterfere) {
    clsMD5 first;
    clsMD5 second;
    first.MD5Init();
    second.MD5Init();
    first.MD5Update(1, QByteArray("a"));
    second.MD5Update(3, QByteArray("abc"));
    first.MD5Final();
    second.MD5Final();
    EXPECT_EQ(first.GetValues(), QStringLiteral("0CC175B9C0F1B6A831C399E269772661"));
    EXPECT_EQ(second.GetValues(), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
}
