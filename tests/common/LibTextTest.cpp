/*
 * Checks the shared text helpers case by case against exact outputs: blank trimming around
 * double-byte characters, replacement from a start position, splitting and delimiter extraction
 * that consume their input, GBK double-byte detection, date normalisation to a pattern, and
 * backslash escaping for LIKE patterns. Each table row's input is streamed into the failure
 * message so the failing row can be found. LIB_Replace, LIB_SplitToken and LIB_GetBetween write
 * back through reference arguments, so their tests check the remaining text or the reset start as
 * well as the returned value.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "common/basLibCommon.h"

namespace {

// Converting to std::string lets each case compare against its const char* expectation and prints
// readable text on failure.
std::string s(const QString& q) { return q.toStdString(); }

struct TextCase {
    const char* input;
    const char* expected;
};

}  // namespace

// Runs of ASCII spaces shrink to one and the ends are trimmed, while a space beside a double-byte
// character is dropped: "a  中  b  c" becomes "a中b c".
TEST(LibTrimBlanks, CollapsesBlanksAndClosesUpAroundDoubleByteCharacters) {
    const TextCase cases[] = {
        {"  a   b  ", "a b"},
        {"中 国", "中国"},
        {"a 中", "a中"},
        {"中 a", "中a"},
        {"a b", "a b"},
        {"   ", ""},
        {"", ""},
        {"图书   馆 ab  cd 书", "图书馆ab cd书"},
        {"a  中  b  c", "a中b c"},
        // Tabs and full-width spaces are no blanks.
        {"a\tb", "a\tb"},
        {"中\u3000国", "中\u3000国"},
        {" x ", "x"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(s(LIB_TrimBlanks(QString::fromUtf8(c.input))), c.expected) << "input [" << c.input << "]";
}

// start counts from 1, and 0 means the whole text. In "aXbXc", start 3 skips the X at position 2,
// while 9 and -1 replace nothing. Matches are taken left to right without rescanning, so "aaaa"
// with "aa" to "a" gives "aa" and doubled quotes are not doubled again. An empty search changes
// nothing.
TEST(LibReplace, ReplacesFromTheStartPositionAndResetsIt) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        int start;
        const char* expected;
    } const cases[] = {
        {"O'Brien", "'", "''", 0, "O''Brien"},
        {"it's Bob's", "'", "''", 0, "it''s Bob''s"},
        {"''", "'", "''", 0, "''''"},
        {"1998-05-01", "-", "", 0, "19980501"},
        {"北京大学图书馆", "图书馆", "", 0, "北京大学"},
        {"a_b_c", "_", " ", 0, "a b c"},
        {"abc", "x", "y", 0, "abc"},
        {"", "a", "b", 0, ""},
        {"abc", "", "x", 0, "abc"},
        {"aXbXc", "X", "-", 1, "a-b-c"},
        {"aXbXc", "X", "-", 3, "aXb-c"},
        {"aXbXc", "X", "-", 9, "aXbXc"},
        {"aXbXc", "X", "-", -1, "aXbXc"},
        {"AxA", "a", "b", 0, "AxA"},  // case-sensitive
        {"aaaa", "aa", "a", 0, "aa"},
    };
    for (const Case& c : cases) {
        // A copy, because the call writes 0 back into it, which is checked below.
        int start = c.start;
        EXPECT_EQ(s(LIB_Replace(QString::fromUtf8(c.text), QString::fromUtf8(c.search),
                                QString::fromUtf8(c.replacement), start)),
                  c.expected)
            << c.text << " / " << c.search << " from " << c.start;
        EXPECT_EQ(start, 0) << c.text;
    }
}

TEST(LibReplace, ReplacesBeyondCharacter32767) {
    // The quote sits at index 40000, beyond the signed 16-bit range, and still gets doubled: 40001
    // characters in, 40002 out.
    QString text = QString(40000, QLatin1Char('x')) + QStringLiteral("'");
    int start = 0;
    const QString out = LIB_Replace(text, QStringLiteral("'"), QStringLiteral("''"), start);
    EXPECT_EQ(out.size(), 40002);
    EXPECT_TRUE(out.endsWith(QStringLiteral("''")));
}

// The part before the first separator comes back and is cut from text together with the separator.
// With no separator, or an empty one, the whole text comes back and text is left empty.
TEST(LibSplitToken, TakesThePartBeforeTheSeparator) {
    struct Case {
        const char* text;
        const char* separator;
        const char* token;
        const char* rest;
    } const cases[] = {
        {"a,b,c", ",", "a", "b,c"},
        {"abc", ",", "abc", ""},
        {",b", ",", "", "b"},
        {"a,", ",", "a", ""},
        {"", ",", "", ""},
        {"甲||乙||丙", "||", "甲", "乙||丙"},
        {"abc", "", "abc", ""},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(s(LIB_SplitToken(text, QString::fromUtf8(c.separator))), c.token) << c.text;
        EXPECT_EQ(s(text), c.rest) << c.text;
    }
}

TEST(LibSplitToken, WalksAListToItsEnd) {
    // Each call shortens text and the last one empties it, so the loop collects 01, 02 and 03 and
    // stops.
    QString text = QStringLiteral("01,02,03");
    QStringList tokens;
    while (!text.isEmpty()) tokens << LIB_SplitToken(text, QStringLiteral(","));
    EXPECT_EQ(tokens, (QStringList{"01", "02", "03"}));
}

// The second delimiter is searched only after the first: in "a;b$c;d" the ';' before '$' is
// skipped, "c" comes back and "d" is left. Text before the first delimiter is discarded. With no
// first delimiter the result is empty, text is emptied and ok stays true. Malformed input returns
// empty with ok false and text emptied.
TEST(LibGetBetween, TakesTheTextBetweenTwoDelimiters) {
    struct Case {
        const char* text;
        const char* first;
        const char* second;
        const char* result;
        const char* rest;
        bool ok;
    } const cases[] = {
        {"$200a;.x", "$", ";", "200a", ".x", true},
        {"x$200a;.x", "$", ";", "200a", ".x", true},
        {"200a;.x", "$", ";", "", "", true},
        {";a.b", ";", ".", "a", "b", true},
        {"$;rest", "$", ";", "", "rest", true},
        {"", "$", ";", "", "", true},
        {"a;b$c;d", "$", ";", "c", "d", true},
        // Malformed: no second delimiter, the same delimiter twice, or a
        // second delimiter that overlaps the first.
        {"$200a", "$", ";", "", "", false},
        {"$a$b", "$", "$", "", "", false},
        {"<<a>b", "<<", "<a", "", "", false},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        // Starting from the opposite of the expected flag shows that the call sets ok in every
        // case.
        bool ok = !c.ok;
        EXPECT_EQ(s(LIB_GetBetween(text, QString::fromUtf8(c.first), QString::fromUtf8(c.second), &ok)),
                  c.result)
            << c.text;
        EXPECT_EQ(s(text), c.rest) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(LibGetBetween, ReadsAMarcColumnField) {
    QString column = QStringLiteral("$200a;.x");
    // The ok pointer can be left out. This call leaves ".x"; with ';' put in front nothing lies
    // between ';' and '.', so an empty string returns and "x" remains.
    EXPECT_EQ(LIB_GetBetween(column, QStringLiteral("$"), QStringLiteral(";")), QStringLiteral("200a"));
    column = QStringLiteral(";") + column;
    EXPECT_EQ(LIB_GetBetween(column, QStringLiteral(";"), QStringLiteral(".")), QString());
    EXPECT_EQ(column, QStringLiteral("x"));
}

// Only the first character decides: "中a" is double-byte and "a中" is not.
TEST(LibIsDoubleByte, TellsTwoByteCharacters) {
    EXPECT_TRUE(LIB_IsDoubleByte(QStringLiteral("中")));
    EXPECT_TRUE(LIB_IsDoubleByte(QStringLiteral("，")));
    EXPECT_TRUE(LIB_IsDoubleByte(QStringLiteral("中a")));
    EXPECT_FALSE(LIB_IsDoubleByte(QStringLiteral("a")));
    EXPECT_FALSE(LIB_IsDoubleByte(QStringLiteral("a中")));
    EXPECT_FALSE(LIB_IsDoubleByte(QString()));
    // Characters GBK lacks are written as "?": one byte.
    EXPECT_FALSE(LIB_IsDoubleByte(QStringLiteral("한")));
    EXPECT_FALSE(LIB_IsDoubleByte(QStringLiteral("😀")));
}

// Two-digit years pivot at 50: "50" is 2050 and "51" is 1951. 民国 years add 1911, so 89 gives 2000
// and 05 gives 1916, while 100 is not read. A year alone, or a year with only a month after 年,
// gives January 1, but "1998-5" keeps its month. Pattern letters ignore case, and a single m or d
// prints without padding: "2004-2-9" as "yyyy.m.d" is "2004.2.9". "yyyy-m-d" is eight characters
// long, so "2004-12-25" is cut to "2004-12-".
TEST(LibFormatDate, NormalisesDateTexts) {
    struct Case {
        QVariant value;
        const char* pattern;
        const char* expected;
    } const cases[] = {
        {QDate(2003, 7, 9), "yyyy-mm-dd", "2003-07-09"},
        {QDate(2003, 7, 9), "yyyy", "2003"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 5)), "yyyy-mm-dd", "1999-12-31"},
        {QStringLiteral("98"), "yyyy-mm-dd", "1998-01-01"},
        {QStringLiteral("05"), "yyyy-mm-dd", "2005-01-01"},
        {QStringLiteral("50"), "yyyy-mm-dd", "2050-01-01"},
        {QStringLiteral("51"), "yyyy-mm-dd", "1951-01-01"},
        {QStringLiteral("民国89年"), "yyyy-mm-dd", "2000-01-01"},
        {QStringLiteral("民國89"), "yyyy", "2000"},
        {QStringLiteral("民国05年"), "yyyy", "1916"},
        {QStringLiteral("1998.5.1"), "yyyy-mm-dd", "1998-05-01"},
        {QStringLiteral("1998/05/01 10:20"), "yyyy-mm-dd", "1998-05-01"},
        {QStringLiteral("1998-5"), "yyyy-mm-dd", "1998-05-01"},
        {QStringLiteral("1998年5月"), "yyyy-mm-dd", "1998-01-01"},
        {QStringLiteral("约出版于1998年前后"), "yyyy-mm-dd", "1998-01-01"},
        {QStringLiteral("[1998]"), "yyyy-mm-dd", "1998-01-01"},
        {QStringLiteral("89年"), "yyyy", "1989"},
        {QStringLiteral(""), "yyyy-mm-dd", ""},
        {QVariant(), "yyyy-mm-dd", ""},
        {QStringLiteral("2004-02-29"), "yyyy-mm-dd", "2004-02-29"},
        {QStringLiteral("2004-2-9"), "yyyy.m.d", "2004.2.9"},
        {QStringLiteral("2004-12-25"), "YYYY/MM/DD", "2004/12/25"},
        {QStringLiteral("2004-12-25"), "yymmdd", "041225"},
        {QStringLiteral("2004-12-25"), "yyyy年mm月dd日", "2004年12月25日"},
        // The written text keeps the pattern's length.
        {QStringLiteral("2004-12-25"), "yyyy-m-d", "2004-12-"},
        {QStringLiteral("2004-12-25"), "yyyy-mm", "2004-12"},
        // Texts that do not read as a year-first date come back as given.
        {QStringLiteral("2003-02-30"), "yyyy-mm-dd", "2003-02-30"},
        {QStringLiteral("民国100年"), "yyyy-mm-dd", "民国100年"},
        {QStringLiteral("5"), "yyyy-mm-dd", "5"},
        {QStringLiteral("25/12/2004"), "yyyy-mm-dd", "25/12/2004"},
        {QStringLiteral("19980501"), "yyyy-mm-dd", "19980501"},
        {QStringLiteral("不详"), "yyyy-mm-dd", "不详"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(LIB_FormatDate(c.value, QString::fromUtf8(c.pattern))), c.expected)
            << s(c.value.toString()) << " as " << c.pattern;
}

TEST(LibLikeText, BackslashStaysAnOrdinaryCharacter) {
    // Each backslash is doubled and nothing else changes, so % and _ keep their wildcard meaning.
    EXPECT_EQ(LIB_LikeText("TP\\3"), "TP\\\\3");
    EXPECT_EQ(LIB_LikeText("\\\\"), "\\\\\\\\");
    // The pattern characters keep their meaning.
    EXPECT_EQ(LIB_LikeText("A%B_"), "A%B_");
    EXPECT_EQ(LIB_LikeText(""), "");
}
