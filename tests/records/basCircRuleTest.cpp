#include "testsupport.h"

#include "basCircRule.h"
#include "basCodeTable.h"

namespace {

struct MatchCase {
    const char* code;
    const char* pattern;
    bool matches;
};

class MatchRuleValueTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchRuleValueTest, MatchesAsTheAssignmentsMean) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchRuleValue(QString::fromUtf8(c.code), QString::fromUtf8(c.pattern)), c.matches)
        << "code [" << c.code << "] pattern [" << c.pattern << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, MatchRuleValueTest,
    ::testing::Values(
        // The star alone, blanks around it or not, matches every code, the empty one too.
        MatchCase{"01", "*", true}, MatchCase{"", "*", true}, MatchCase{"XYZ", "  * ", true},
        // A leading star matches every non-empty code.
        MatchCase{"Q", "*X", true}, MatchCase{"", "*X", false},
        // Prefix before the first star.
        MatchCase{"AB", "A*", true}, MatchCase{"A", "A*", true}, MatchCase{"BA", "A*", false},
        MatchCase{"SK01", "SK*", true}, MatchCase{"sk01", "SK*", false},
        // Prefix and list together: A*,B matches AB by prefix and B by the list, not C.
        MatchCase{"AB", "A*,B", true}, MatchCase{"B", "A*,B", true}, MatchCase{"C", "A*,B", false},
        // Comma lists compare exactly, untrimmed.
        MatchCase{"01", "01,02", true}, MatchCase{"02", "01,02", true}, MatchCase{"1", "01,02", false},
        MatchCase{"02", "01, 02", false}, MatchCase{" 02", "01, 02", true},
        MatchCase{"01", "01,", true}, MatchCase{"", "01,", false},
        MatchCase{"01", "01", true}, MatchCase{"010", "01", false},
        // An empty pattern matches nothing, not even the empty code.
        MatchCase{"", "", false}, MatchCase{"01", "", false}));

SelectResult ruleComp(const QList<QVariantList>& rows) {
    return MakeSelectResult({"no", "rule_no", "loca_code_c", "circ_type_code_c", "redr_type_code_c", "r_dep_id"}, rows);
}

SelectResult circRules(const QStringList& ruleNos) {
    QList<QVariantList> rows;
    for (const QString& r : ruleNos) rows << QVariantList{r, QStringLiteral("规则") + r, QStringLiteral("D"), 30.0};
    return MakeSelectResult({"rule_no", "rule_name", "time_unit", "norm_term"}, rows);
}

class FindCircRuleTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
};

struct RuleCase {
    const char* location;
    const char* circType;
    const char* readerType;
    int index;  // in g_varCircRule, -1 none
};

TEST_F(FindCircRuleTest, HighestMatchingAssignmentWins) {
    // Loaded as the login loads them: highest assignment number first.
    g_varRuleComp = ruleComp({
        {9.0, "0000000009", "JY01", "02", "1,2", "*"},
        {5.0, "0000000005", "A*", "*", "*", "*"},
        {4.0, "0000000004", "SK*", "01,02", "*", "*"},
        {3.0, "0000000003", "*", "*", "*", "*"},
    });
    g_varCircRule = circRules({"0000000003", "0000000004", "0000000005", "0000000009"});
    const RuleCase cases[] = {
        {"AB", "01", "1", 2},     // assignment 5 (A*) before 3 (*)
        {"B", "01", "1", 0},      // only the star
        {"SK01", "02", "3", 1},   // prefix SK* with the list 01,02
        {"SK01", "03", "3", 0},   // circulation type outside the list
        {"JY01", "02", "2", 3},   // every pattern of 9
        {"JY01", "02", "3", 0},   // reader type not in 1,2
        {"", "", "", 0},          // the star matches empty codes
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(FindCircRule(QString::fromUtf8(c.location), QString::fromUtf8(c.circType),
                               QString::fromUtf8(c.readerType)),
                  c.index)
            << c.location << "/" << c.circType << "/" << c.readerType;
}

TEST_F(FindCircRuleTest, NoAssignmentOrUnknownRuleGivesNone) {
    g_varCircRule = circRules({"0000000001"});
    EXPECT_EQ(FindCircRule("SK01", "01", "1"), -1);  // tables never loaded

    g_varRuleComp = ruleComp({{7.0, "0000000001", "QT*", "01", "1", "*"}});
    EXPECT_EQ(FindCircRule("SK01", "01", "1"), -1);  // no assignment matches
    EXPECT_EQ(FindCircRule("QT01", "01", "1"), 0);

    // The first matching assignment names a rule that does not exist: no
    // rule, even though a lower assignment would name one.
    g_varRuleComp = ruleComp({{8.0, "0000000077", "*", "*", "*", "*"}, {7.0, "0000000001", "*", "*", "*", "*"}});
    EXPECT_EQ(FindCircRule("SK01", "01", "1"), -1);
}

class GetCircLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        g_varWorkLocation = MakeSelectResult(
            {"location", "location_name", "location_property", "short_loca_name", "lend_location", "ret_location",
             "fine_location", "group_id"},
            {{"SK01", "闭架书库", "01", "书库", "A,B", "B", "", "G1"},
             {"QT01", "取书处一", "01", "取书处", "QT01,JY01", "", "JY01,QT01", "G1"}});
    }
    void TearDown() override { ResetSharedState(); }
};

struct LocationCase {
    const char* copyLocation;
    const char* deskLocation;
    int kind;
    const char* answer;
};

TEST_F(GetCircLocationTest, AnswersPerKind) {
    const LocationCase cases[] = {
        {"SK01", "B", kCircLend, ""},
        {"SK01", "C", kCircLend, "A,B"},
        {"SK01", "A", kCircReturn, "B"},
        {"SK01", "B", kCircReturn, ""},
        {"SK01", "B", kCircFine, "未设置"},
        {"QT01", "QT01", kCircReturn, "未设置"},
        {"QT01", "QT01", kCircFine, ""},
        {"QT01", "JY0", kCircLend, "QT01,JY01"},
        {"SK01", "B", 3, ""},
        {"XX99", "B", kCircLend, "书刊或机器所在地不属于流通部门,请检查参数设置"},
        {"sk01", "B", kCircLend, "书刊或机器所在地不属于流通部门,请检查参数设置"},
    };
    for (const LocationCase& c : cases)
        EXPECT_EQ(GetCircLocation(QString::fromUtf8(c.copyLocation), QString::fromUtf8(c.deskLocation), c.kind),
                  QString::fromUtf8(c.answer))
            << c.copyLocation << " at " << c.deskLocation << " kind " << c.kind;
}

TEST_F(GetCircLocationTest, UnloadedTableRefusesAndEmptyTableIsOutsideCirculation) {
    g_varWorkLocation = SelectResult();
    EXPECT_EQ(GetCircLocation("SK01", "B", kCircLend), "False");
    g_varWorkLocation = MakeSelectResult({"location", "location_name", "location_property", "short_loca_name",
                                          "lend_location", "ret_location", "fine_location", "group_id"},
                                         {});
    EXPECT_EQ(GetCircLocation("SK01", "B", kCircLend), "书刊或机器所在地不属于流通部门,请检查参数设置");
}

}  // namespace
