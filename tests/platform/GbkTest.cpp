#include <gtest/gtest.h>

#include "platform/gbk.h"

namespace {
std::string hex(const QByteArray& b) { return b.toHex().toUpper().toStdString(); }
}  // namespace

TEST(Gbk, TextToBytes) {
    const struct {
        const char* text;
        const char* gbkHex;
    } cases[] = {
        {"", ""},
        {"abc", "616263"},
        {"中文", "D6D0CEC4"},
        {"图书馆a", "CDBCCAE9B9DD61"},
        {"，。", "A3ACA1A3"},
        {"€", "80"},
        // Characters GBK lacks become "?", one per character.
        {"한", "3F"},
        {"a한b", "613F62"},
        {"😀", "3F"},
        {"中😀文", "D6D03FCEC4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(GbkFromString(QString::fromUtf8(c.text))), c.gbkHex) << c.text;
}

TEST(Gbk, BytesToText) {
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {QByteArray(), ""},
        {QByteArray("abc"), "abc"},
        {QByteArray::fromHex("D6D0CEC4"), "中文"},
        {QByteArray::fromHex("80"), "€"},
        // Bytes that are not GBK become "?" without eating their neighbours:
        // a lead byte cut off at the end, a lead byte before a line end, a
        // byte that leads nothing.
        {QByteArray::fromHex("6162D6"), "ab?"},
        {QByteArray::fromHex("D60D0A61"), "?\r\na"},
        {QByteArray::fromHex("FF61"), "?a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GbkToString(c.bytes).toStdString(), c.text) << hex(c.bytes);
}

TEST(Gbk, RoundTripKeepsChineseText) {
    const QString text = QStringLiteral("北京大学图书馆 Library 2024，第1版");
    EXPECT_EQ(GbkToString(GbkFromString(text)), text);
    const QByteArray bytes = GbkFromString(text);
    EXPECT_EQ(GbkToString(bytes.constData(), static_cast<int>(bytes.size())), text);
}

TEST(Gbk, LengthsAndWidthsCountDoubleByteCharactersTwice) {
    const struct {
        const char* text;
        int bytes;
    } cases[] = {{"", 0}, {"abc", 3}, {"中", 2}, {"中文ab", 6}, {"a한", 2}, {"€", 1}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(GbkByteLength(text), c.bytes) << c.text;
        EXPECT_EQ(GbkDisplayWidth(text), c.bytes) << c.text;
    }
    EXPECT_TRUE(GbkIsDoubleByte(QStringLiteral("中")));
    EXPECT_TRUE(GbkIsDoubleByte(QChar(0x4E2D)));
    EXPECT_FALSE(GbkIsDoubleByte(QStringLiteral("a")));
    EXPECT_FALSE(GbkIsDoubleByte(QString()));
    EXPECT_FALSE(GbkIsDoubleByte(QStringLiteral("€")));
    EXPECT_FALSE(GbkIsDoubleByte(QStringLiteral("😀")));
}

TEST(Gbk, CuttingNeverSplitsACharacter) {
    const struct {
        const char* text;
        int maxBytes;
        const char* expected;
    } cases[] = {
        {"中文ab", 0, ""},   {"中文ab", -1, ""},    {"中文ab", 1, ""},
        {"中文ab", 2, "中"}, {"中文ab", 3, "中"},   {"中文ab", 4, "中文"},
        {"中文ab", 5, "中文a"}, {"中文ab", 6, "中文ab"}, {"中文ab", 99, "中文ab"},
        {"a中b", 2, "a"},    {"a中b", 3, "a中"},     {"€中", 2, "€"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(GbkLeftBytes(text, c.maxBytes).toStdString(), c.expected) << c.text << " to " << c.maxBytes;
        EXPECT_EQ(GbkToString(GbkCutBytes(GbkFromString(text), c.maxBytes)).toStdString(), c.expected)
            << c.text << " to " << c.maxBytes;
    }
}

// The decoding table reads every byte and byte pair as the system converter
// does, at the start, in the middle and at the end of a text, and so do
// longer texts of arbitrary bytes.
TEST(Gbk, DecodingReadsEveryByteAsTheConverter) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        for (int c = 0; c <= 0xFF; ++c) {
            const QByteArray pair = QByteArray(1, static_cast<char>(b)) + static_cast<char>(c);
            for (const QByteArray& text : {pair, "a" + pair + "z", pair + "\xD6"}) {
                ASSERT_EQ(GbkToString(text), GbkToStringByConverter(text)) << hex(text);
            }
        }
    }
    quint32 seed = 12345;
    for (int n = 0; n < 2000; ++n) {
        QByteArray text;
        for (int k = 0; k < n % 40 + 1; ++k) {
            seed = seed * 1103515245u + 12345u;
            text.append(static_cast<char>((seed >> 16) & 0xFF));
        }
        ASSERT_EQ(GbkToString(text), GbkToStringByConverter(text)) << hex(text);
    }
}

// The encoding table gives every character what the system converter gives
// it, alone and between others; a character GBK lacks, a pair of surrogates
// and a lone half become "?" as the converter makes them.
TEST(Gbk, EncodingWritesEveryCharacterAsTheConverter) {
    for (int u = 0x80; u < 0x10000; ++u) {
        const QString one(QChar(static_cast<char16_t>(u)));
        for (const QString& text : {one, QStringLiteral("a") + one + QStringLiteral("中")}) {
            ASSERT_EQ(GbkFromString(text), GbkFromStringByConverter(text)) << std::hex << u;
        }
    }
    const QString pair = QString::fromUtf8("x\xF0\x9F\x98\x80y");  // one character outside the plane
    EXPECT_EQ(GbkFromString(pair), GbkFromStringByConverter(pair));
    EXPECT_EQ(GbkFromString(pair), QByteArray("x?y"));
    const QString record = QString::fromUtf8("200 1#$a中文题名$f著者·编\xE2\x82\xAC");
    EXPECT_EQ(GbkFromString(record), GbkFromStringByConverter(record));
}
