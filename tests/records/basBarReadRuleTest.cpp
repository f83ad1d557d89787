#include "testsupport.h"

#include "basBarReadRule.h"
#include "basLibCommon.h"
#include "gbk.h"

#include <QDir>
#include <QFile>

namespace {

class BarReadRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        home = std::make_unique<TempProgramFolder>();
        LIB_ReadIniFile();
        DeleteSetting(kCircFamilyApp, QStringLiteral("BarReadRule"));
    }
    void TearDown() override {
        DeleteSetting(kCircFamilyApp, QStringLiteral("BarReadRule"));
        home.reset();
        ResetSharedState();
    }
    // Shipped under "LT"; the program asks for "Lt" and finds it all the same.
    QString ruleFile() const { return home->path() + QStringLiteral("/CFG/LT/BarReadRule.ini"); }
    // The rule file as the settings dialog writes it: GBK lines ended by CR LF.
    void writeRule(const QStringList& lines) {
        QDir().mkpath(QFileInfo(ruleFile()).absolutePath());
        QFile f(ruleFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& l : lines) f.write(GbkFromString(l) + "\r\n");
    }
    void settings(const QString& type, const QString& used) {
        SaveSetting(kCircFamilyApp, QStringLiteral("BarReadRule"), QStringLiteral("Type"), type);
        SaveSetting(kCircFamilyApp, QStringLiteral("BarReadRule"), QStringLiteral("Used"), used);
    }

    std::unique_ptr<TempProgramFolder> home;
};

struct ApplyCase {
    bool startAndLength;
    QStringList pieces;
    const char* scanned;
    const char* result;
};

TEST_F(BarReadRuleTest, AppliesBothKinds) {
    const ApplyCase cases[] = {
        {false, {}, "ABC*SS*", "ABC成"},
        {true, {}, "ABC*SS*", "ABC成"},
        {true, {"3,4", "10,2"}, "ABCDEFGHIJKL", "CDEFJK"},
        {true, {"3,4", "10,2"}, "ABCDE", "ABCDE"},          // first piece runs past the end
        {true, {"3,4", "10,2"}, "ABCDEF", "CDEF"},          // first piece just fits, second finds nothing
        {true, {"1,3", "10,5"}, "ABCDEFGHIJK", "ABCJK"},    // second piece cut at the end
        {true, {}, "ABCDEFG", "ABCDEFG"},                   // no pieces
        {true, {"3,4"}, "", ""},
        {true, {"2,0"}, "ABC", ""},                        // a piece of length 0
        {true, {"3,4"}, "AB*SS*", "AB成"},                  // marker first, then too short
        {false, {}, "ABCDEFG025=a=b=c=KLMNOPQRS", "5KLMNOPQR"},
        {false, {}, "ABCDEFG025=a=b=c=KLM", "5KLM"},
        {false, {}, "ABCDEFG025=a=b=c=", ""},
        {false, {}, "ABCDEFG025=a=b", ""},
        {false, {}, "ABCDEF", "ABCDEF"},
        {false, {}, "ABCDEFG026=a=b=c=KLM", "ABCDEFG026=a=b=c=KLM"},
        {false, {}, "ABCDEFG025=a=b=c=XY*SS*", "5XY成"},
        {false, {}, "", ""},
        // Bad pieces: the rule reads nothing, the code goes on unchanged.
        {true, {"3"}, "ABCDEFGH", "ABCDEFGH"},
        {true, {"0,2"}, "ABCDEFGH", "ABCDEFGH"},
        {true, {"2,-1"}, "ABCDEFGH", "ABCDEFGH"},
        {true, {"1,2", "x,2"}, "ABCDEFGH", "ABCDEFGH"},
        {true, {"1,99999"}, "ABCDEFGH", "ABCDEFGH"},
        // A blank line is no piece: an editor's empty last line, or one
        // between the pieces, does not switch the rule off.
        {true, {"3,4", "10,2", ""}, "ABCDEFGHIJKL", "CDEFJK"},
        {true, {"3,4", "", "10,2"}, "ABCDEFGHIJKL", "CDEFJK"},
        {true, {"3,4", "  "}, "ABCDEFGHIJKL", "CDEF"},
        {true, {""}, "ABCDEFG", "ABCDEFG"},
    };
    for (const ApplyCase& c : cases) {
        settings(c.startAndLength ? "True" : "False", "1");
        QFile::remove(ruleFile());
        g_udtBarReadPair.clear();
        if (!c.pieces.isEmpty()) writeRule(c.pieces);
        LoadBarReadRule();
        EXPECT_EQ(ApplyBarReadRule(QString::fromUtf8(c.scanned)), QString::fromUtf8(c.result))
            << c.scanned << " with " << c.pieces.join(' ').toStdString();
    }
}

TEST_F(BarReadRuleTest, LoadReadsSettingsAndPieces) {
    // Nothing stored, no rule file: the defaults.
    QFile::remove(ruleFile());
    LoadBarReadRule();
    EXPECT_EQ(g_intBarReadRuleUsed, 0);
    EXPECT_FALSE(g_blnBarReadRuleType);
    EXPECT_TRUE(g_udtBarReadPair.isEmpty());

    settings("True", "1");
    writeRule({"3,8", "12,2", "7"});
    LoadBarReadRule();
    EXPECT_EQ(g_intBarReadRuleUsed, 1);
    EXPECT_TRUE(g_blnBarReadRuleType);
    ASSERT_EQ(g_udtBarReadPair.size(), 3);
    EXPECT_EQ(g_udtBarReadPair[0].start, "3");
    EXPECT_EQ(g_udtBarReadPair[0].length, "8");
    EXPECT_EQ(g_udtBarReadPair[1].start, "12");
    EXPECT_EQ(g_udtBarReadPair[2].start, "7");
    EXPECT_EQ(g_udtBarReadPair[2].length, "");

    // The rule file gone: the pieces stay as they were; the settings reload.
    QFile::remove(ruleFile());
    settings("False", "2");
    LoadBarReadRule();
    EXPECT_EQ(g_intBarReadRuleUsed, 2);
    EXPECT_FALSE(g_blnBarReadRuleType);
    EXPECT_EQ(g_udtBarReadPair.size(), 3);

    // A "Type" that is no Boolean ends the load there: "Used" and the pieces keep.
    settings("maybe", "0");
    writeRule({"1,1"});
    g_blnBarReadRuleType = true;
    LoadBarReadRule();
    EXPECT_TRUE(g_blnBarReadRuleType);
    EXPECT_EQ(g_intBarReadRuleUsed, 2);
    EXPECT_EQ(g_udtBarReadPair.size(), 3);
}

TEST_F(BarReadRuleTest, ShippedRuleFileLoads) {
    // The program folder carries a rule file; with the start-and-length kind
    // switched on its pieces read a code.
    ASSERT_TRUE(QFile::exists(ruleFile()));
    settings("True", "1");
    LoadBarReadRule();
    EXPECT_FALSE(g_udtBarReadPair.isEmpty());
}

}  // namespace
