// Field and subfield access, display items, display lines and search values
// on records built in the test (no database).
#include <gtest/gtest.h>

#include "MarcTestRecords.h"
#include "basBMFunc.h"
#include "testsupport.h"

namespace {

// The display groups as the shipped parameters define them for CN records.
const char* const kCnDisplay[] = {
    "200", "200a", "701a,702a,711a,712a,200f", "205a", "010a", "225a,4611200a",
    "210a", "606a", "210c", "210d", "215a", "690a"};

// SetUp loads the shared display table with one row per kCnDisplay entry in column 0, the column
// CN records read, and sets both title spec lists. TearDown resets the same globals so no test
// sees another's table.
class BMFunc : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears whatever an earlier test left in the shared globals before this fixture fills
        // them.
        ResetSharedState();
        // Twelve entries, so rows 0 to 11 get groups "01" to "12".
        const int n = static_cast<int>(std::size(kCnDisplay));
        g_intIdxParaMaxRow = n;
        // The table holds one row more than g_intIdxParaMaxRow counts; the extra row stays
        // default.
        g_udtIdxParaDisplay.resize(n + 1);
        for (int r = 0; r < n; ++r) {
            MarcIdxPara& p = g_udtIdxParaDisplay[r][0];
            // Two digits padded with '0': r = 0 gives "01", r = 11 gives "12".
            p.marc_idx_grp = QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0'));
            // A comma list such as "701a,702a,711a,712a,200f" is stored as one string and split by
            // the functions under test.
            p.marc_field = QString::fromLatin1(kCnDisplay[r]);
        }
        // Authority format: heading in the second group.
        g_udtIdxParaDisplay[0][2].marc_field = "200";
        // Only the first two rows of column 2 are filled; the rest keep empty fields.
        g_udtIdxParaDisplay[1][2].marc_field = "200a";
        // Each title list ends in an empty string; TitleFromTheTitleSpecs shows how item 0 is
        // built from these lists.
        g_strTitleFieldCN = {"200a", "200e", ""};
        g_strTitleFieldUS = {"245a", "245b", ""};
    }
    void TearDown() override { ResetSharedState(); }

    // Uses RecordOf's default type, which reads the CN groups set in SetUp. Two 010 fields and two
    // 606 fields give the repeated-field cases the display tests expect.
    static MarcRecord Known() {
        return RecordOf({"001 0000000007",
                         "005 20120301101010.0",
                         "010 ##$a978-7-5063-6543-7$dCNY20.00",
                         "010 ##$a7-5063-3455-9$bpbk",
                         "101 0#$achi",
                         "200 1#$a活着$e长篇小说$f余华著",
                         "205 ##$a2版",
                         "210 ##$a北京$c作家出版社$d2012",
                         "215 ##$a191页$d21cm",
                         "225 2#$a余华作品",
                         "461 #0$12001#$a余华作品集$v3",
                         "606 0#$a长篇小说$x中国$z当代",
                         "606 0#$a小说$y现代",
                         "690 ##$aI247.57$v5",
                         "701 #0$a余华$4著",
                         "702 #0$a张三$4评",
                         "905 ##$aZL$dI247.57$e2345"});
    }
};

// The subfield cursor is global, so a caller resets it before walking. The max cap ends the loop
// even if BM_NextSubfield never returns empty.
QStringList Walk(const MarcRecord& rec, const QString& spec, int max = 10) {
    QStringList got;
    for (int i = 0; i < max; ++i) {
        const QString v = BM_NextSubfield(rec, spec);
        // An empty return marks the end, so an empty subfield value would also stop the walk.
        if (v.isEmpty()) break;
        got << v;
    }
    return got;
}

}  // namespace

TEST_F(BMFunc, NextSubfieldWalksRepeatedFieldsThenResets) {
    const MarcRecord rec = RecordOf({"200 1#$a书名", "701 #0$a王一", "701 #0$a李二$a李三", "702 #0$a赵四"});
    // BM_NextSubfield keeps its place in g_intFieldCursor and g_intSubfieldPos between calls, so
    // each walk starts from a reset.
    BM_ResetFieldCursor();
    EXPECT_EQ(BM_NextSubfield(rec, "701a"), "王一");
    EXPECT_EQ(BM_NextSubfield(rec, "701a"), "李二");
    EXPECT_EQ(BM_NextSubfield(rec, "701a"), "李三");
    EXPECT_EQ(BM_NextSubfield(rec, "701a"), "");
    // After the last value the cursor is back at field 0 and subfield position 1, the reset state,
    // which is why the next call starts over.
    EXPECT_EQ(g_intFieldCursor, 0);
    EXPECT_EQ(g_intSubfieldPos, 1);
    // The walk starts over after its end.
    EXPECT_EQ(BM_NextSubfield(rec, "701a"), "王一");
}

// Within one field every value of the code comes first. "甲" and "丙" both come from the first 606,
// and only then "丁" from the second.
TEST_F(BMFunc, RepeatedSubfieldGivesBothValuesBeforeNextOccurrence) {
    const MarcRecord rec = Known();
    BM_ResetFieldCursor();
    EXPECT_EQ(Walk(rec, "606a"), QStringList({"长篇小说", "小说"}));
    BM_ResetFieldCursor();
    const MarcRecord twice = RecordOf({"606 0#$a甲$x乙$a丙", "606 0#$a丁"});
    EXPECT_EQ(Walk(twice, "606a"), QStringList({"甲", "丙", "丁"}));
    BM_ResetFieldCursor();
    EXPECT_EQ(Walk(twice, "606x"), QStringList({"乙"}));
}

TEST_F(BMFunc, SpecShapesForNextSubfield) {
    const MarcRecord rec = Known();
    struct { const char* spec; QStringList want; } cases[] = {
        {"001", {}},                                   // needs four characters
        {"005x", {"20120301101010.0"}},                // control field comes whole
        {"001a", {"0000000007"}},
        {" 701a ", {"余华"}},                          // the field spec is trimmed
        {"701", {}},
        {"200g", {}},                                  // no such subfield
        {"999a", {}},                                  // no such field
        {"", {}},
        {"210d", {"2012"}},
        {"0104", {}},
    };
    // Each spec is walked from a reset cursor, so one case's position cannot carry into the next.
    for (const auto& c : cases) {
        BM_ResetFieldCursor();
        EXPECT_EQ(Walk(rec, c.spec), c.want) << c.spec;
    }
}

// BM_FindField does not move past the field it finds: the cursor sits at 2 (the first 010, after
// 001 and 005), and a second call gives the same field. BM_NextField then starts there, gives both
// 010s, and returns empty once the cursor reaches dir_count.
TEST_F(BMFunc, FindAndNextFieldMoveTheCursor) {
    const MarcRecord rec = Known();
    BM_ResetFieldCursor();
    EXPECT_EQ(BM_FindField(rec, "010"), Sf("##$a978-7-5063-6543-7$dCNY20.00"));
    EXPECT_EQ(g_intFieldCursor, 2);
    EXPECT_EQ(BM_FindField(rec, "010"), Sf("##$a978-7-5063-6543-7$dCNY20.00"));
    EXPECT_EQ(BM_NextField(rec, "010"), Sf("##$a978-7-5063-6543-7$dCNY20.00"));
    EXPECT_EQ(BM_NextField(rec, "010"), Sf("##$a7-5063-3455-9$bpbk"));
    EXPECT_EQ(BM_NextField(rec, "010"), "");
    EXPECT_EQ(g_intFieldCursor, rec.dir_count);
    // Listing every field in stored order, as the book window does.
    BM_ResetFieldCursor();
    // Passing each directory tag in stored order makes every BM_NextField call return a field, so
    // the cursor advances one field per call.
    QStringList tags;
    for (int i = 0; i < rec.dir_count; ++i)
        if (!BM_NextField(rec, rec.directory[i].tag).isEmpty()) tags << rec.directory[i].tag;
    EXPECT_EQ(tags.size(), rec.dir_count);
}

TEST_F(BMFunc, SubfieldHelpers) {
    const QString f = Sf("$a甲$b乙$a丙");
    EXPECT_EQ(BM_FirstSubfield(f, "a"), "甲");
    EXPECT_EQ(BM_FirstSubfield(f, "b"), "乙");
    EXPECT_EQ(BM_FirstSubfield(f, "c"), "");
    // BM_SubfieldFrom searches from g_intSubfieldPos and leaves it on the mark after the value it
    // returns.
    g_intSubfieldPos = 1;
    EXPECT_EQ(BM_SubfieldFrom(f, "a"), "甲");
    EXPECT_EQ(g_intSubfieldPos, 4);  // on the next mark
    EXPECT_EQ(BM_SubfieldFrom(f, "a"), "丙");
    EXPECT_EQ(BM_SubfieldFrom(f, "a"), "");
    // The first two characters are dropped as indicators and the values are joined by one space. A
    // trailing mark with no code adds nothing. A string without marks still loses its first two
    // characters: "0000000007" gives "00000007".
    EXPECT_EQ(BM_FieldText(Sf("1#$a活着$f余华著")), "活着 余华著");
    EXPECT_EQ(BM_FieldText(Sf("##$a末尾$")), "末尾");
    EXPECT_EQ(BM_FieldText("0000000007"), "00000007");
    EXPECT_EQ(BM_FieldText(""), "");
}

// In "4611200a" the code reads tag 461, its $1, the embedded tag 200 and then $a. "4611701a" picks
// the embedded 701 out of the same field.
TEST_F(BMFunc, EmbeddedSubfieldOfLinkingField) {
    const MarcRecord cn = RecordOf({"200 1#$a本书", "461 #0$12001#$aTitle$v3$17010#$a某人"});
    BM_ResetFieldCursor();
    EXPECT_EQ(BM_EmbeddedSubfield(cn, "4611200a"), "Title");
    EXPECT_EQ(BM_FirstOfSpecs(cn, "4611200a"), "Title");
    EXPECT_EQ(BM_FirstOfSpecs(cn, "4611701a"), "某人");
    EXPECT_EQ(BM_FirstOfSpecs(cn, "4611200x"), "");
    // In a US record the same spec is an ordinary one and finds nothing.
    MarcRecord us = cn;
    us.marc_type = "U";
    EXPECT_EQ(BM_FirstOfSpecs(us, "4611200a"), "");
    // The first linking field without that embedded field: the next one is read.
    const MarcRecord two = RecordOf({"461 #0$17010#$a甲", "461 #0$12001#$a乙集"});
    // The first 461 holds only an embedded 701, so the search goes on to the second 461 for its
    // 200.
    EXPECT_EQ(BM_FirstOfSpecs(two, "4611200a"), "乙集");
    // An embedded 001 comes whole.
    const MarcRecord id = RecordOf({"461 #0$1001CAL001$12001#$a丙"});
    EXPECT_EQ(BM_FirstOfSpecs(id, "4611001a"), "CAL001");
    BM_ResetFieldCursor();
    EXPECT_EQ(BM_EmbeddedSubfield(RecordOf({"200 1#$a无"}), "4611200a"), "");
    // With no 461 in the record the cursor is left at 0.
    EXPECT_EQ(g_intFieldCursor, 0);
}

// Each list is comma separated and the first spec that yields a value wins. A three-character spec
// gives the whole field through BM_FieldText. That is why "001" over "CAL0001" gives "L0001": its
// first two characters are dropped as if they were indicators.
TEST_F(BMFunc, SpecListsTakeTheFirstThatGives) {
    const MarcRecord rec = RecordOf({"001 CAL0001", "200 1#$e副题名$f作者", "215 ##$a300页$d26cm", "701 #0$a张三"});
    struct { const char* list; const char* first; const char* all; } cases[] = {
        {"200a,200e", "副题名", "副题名"},
        {"200a,701a", "张三", "张三"},
        {"200x, 701a", "张三", "张三"},          // blank after the comma: trimmed as a subfield spec
        {"215", "300页 26cm", "300页 26cm"},     // whole field
        {" 215", "", ""},                         // four characters: not a whole field
        {"001", "L0001", "L0001"},                // control field through the whole-field path
        {"", "", ""},
        {" , ", "", ""},
        {"200a,", "", ""},
        {"999a,215a,701a", "300页", "300页"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BM_FirstOfSpecs(rec, c.list), QString::fromUtf8(c.first)) << c.list;
        EXPECT_EQ(BM_AllOfSpecs(rec, c.list), QString::fromUtf8(c.all)) << c.list;
    }
    // BM_AllOfSpecs joins every value of the winning spec with ", ", while BM_FirstOfSpecs keeps
    // only the first.
    const MarcRecord many = Known();
    EXPECT_EQ(BM_AllOfSpecs(many, "606a"), "长篇小说, 小说");
    EXPECT_EQ(BM_FirstOfSpecs(many, "606a"), "长篇小说");
    BM_ResetFieldCursor();
    EXPECT_EQ(BM_JoinSubfields(many, "010a"), "978-7-5063-6543-7, 7-5063-3455-9");
    EXPECT_EQ(BM_JoinSubfields(many, "005x"), "20120301101010.0");
}

// Items 0 to 14 are read through the display rows; item 0 is the title built from
// g_strTitleFieldCN ("活着" and "长篇小说" joined by ':'). Items outside that range, such as -1 and 99,
// give empty text.
TEST_F(BMFunc, EveryDisplayItemOfAKnownRecord) {
    const MarcRecord rec = Known();
    const struct { int item; const char* want; } cases[] = {
        {0, "活着:长篇小说"},
        {1, "余华"},
        {2, "978-7-5063-6543-7, 7-5063-3455-9"},
        {3, "作家出版社"},
        {4, "长篇小说, 小说"},
        {5, "2版"},
        {6, "2012"},
        {7, "北京"},
        {8, "191页"},
        {9, ""},
        {10, "活着"},
        {11, "余华"},
        {12, "2版"},
        {13, "978-7-5063-6543-7"},
        {14, ""},
        {-1, ""},
        {99, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BM_GetMarcItem(rec, c.item), QString::fromUtf8(c.want)) << c.item;
    // An authority record: item 0 is the heading group.
    MarcRecord auth = RecordOf({"200 #0$a鲁迅$f1881-1936"}, "c");
    EXPECT_EQ(BM_GetMarcItem(auth, 0), "鲁迅");
    // A record read without success gives empty items.
    for (int item = 0; item < 15; ++item) EXPECT_EQ(BM_GetMarcItem(MarcRecord(), item), "") << item;
}

// A "U" record reads column 1, which SetUp leaves empty. Item 3 ("作家出版社", the 210c group) comes
// from a row past the third, so after resize(3) it is empty while item 1 still comes through.
TEST_F(BMFunc, DisplayRowBeyondTheLoadedGroupsIsEmpty) {
    MarcRecord us = Known();
    us.marc_type = "U";  // no US display groups loaded
    EXPECT_EQ(BM_GetMarcItem(us, 3), "");
    g_udtIdxParaDisplay.resize(3);
    EXPECT_EQ(BM_GetMarcItem(Known(), 3), "");
    EXPECT_EQ(BM_GetMarcItem(Known(), 1), "余华");
}

// The title follows the field's own subfield order, not the list's. Each part gets a separator
// chosen by its code: ':' before $e, '.' before $h, ',' before $i and '.' before each 517 value,
// while $f is skipped. For example, {"200a", "200h", "200i"} gives "书名.第一部,分册名".
TEST_F(BMFunc, TitleFromTheTitleSpecs) {
    const MarcRecord rec = RecordOf({"200 1#$a书名$b[专著]$e副题名$f作者$h第一部$i分册名", "517 1#$a并列一$a并列二"});
    struct { QStringList cn; const char* want; } cases[] = {
        {{"200a", "200e", ""}, "书名:副题名"},                       // $f passed over
        {{"200a", ""}, "书名"},
        {{"200a", "200h", "200i", ""}, "书名.第一部,分册名"},
        {{"200e", "200a", ""}, "书名:副题名"},                       // the field's order, not the list's
        {{"200a", "517a", ""}, "书名.并列一.并列二"},
        {{"517a", ""}, "并列一.并列二"},
        {{"200b", ""}, "[专著]"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        g_strTitleFieldCN = c.cn;
        EXPECT_EQ(BM_GetMarcItem(rec, 0), QString::fromUtf8(c.want)) << c.cn.join(',').toStdString();
    }
    // Puts the default list back, since the loop leaves the last case's empty list in the global.
    g_strTitleFieldCN = {"200a", "200e", ""};
    EXPECT_EQ(BM_GetMarcItem(RecordOf({"701 #0$a某人"}), 0), "");

    // The US title joins 245 $a and $b with a space and leaves out $c.
    const MarcRecord us = RecordOf({"245 10$aThe history of science :$bfrom antiquity /$cby A. Smith."}, "U");
    EXPECT_EQ(BM_GetMarcItem(us, 0), "The history of science : from antiquity /");
    g_strTitleFieldUS = {"245a", ""};
    EXPECT_EQ(BM_GetMarcItem(us, 0), "The history of science :");
}

// Each rule is a label and a pattern of tag, codes and the separator written before each code. One
// line is made per field occurrence, so two 606s and two 010s give two lines each. "(" before $b
// gives "(pbk)", and ':' before $d gives ":CNY20.00".
TEST_F(BMFunc, DisplayLinesFromTheRules) {
    g_udtMarcInfoRule[0][0] = {"题名与责任者", "200 a=d:e/f;g.h,i{}"};
    g_udtMarcInfoRule[0][1] = {"出版发行", "210 a:c,d{}"};
    g_udtMarcInfoRule[0][2] = {"主题", "606 a-x-y-z{}"};
    g_udtMarcInfoRule[0][3] = {"ISBN", "010 a(b:d{}"};
    g_udtMarcInfoRule[0][4] = {"分类", "690av-."};          // no braces: the list's last character joins
    g_udtMarcInfoRule[0][5] = {"附注", "300a{}"};           // no such field: no line
    g_udtMarcInfoRule[0][6] = {"版本", "205ab(."};          // "(" joins: each value in parentheses
    // The count tells BM_BuildMarcInfoLines how many rules in row 0 to read.
    g_intMarcInfoCount[0] = 7;
    BM_BuildMarcInfoLines(Known());
    QStringList got;
    for (const MarcInfoLine& l : g_udtMarcInfoLine) got << l.label + "|" + l.text;
    EXPECT_EQ(got, QStringList({"题名与责任者|活着:长篇小说/余华著",
                                "出版发行|北京:作家出版社,2012",
                                "主题|长篇小说-中国-当代",
                                "主题|小说-现代",
                                "ISBN|978-7-5063-6543-7:CNY20.00",
                                "ISBN|7-5063-3455-9(pbk)",
                                "分类|I247.57-5",
                                "版本|(2版)"}));
}

// An authority record, or a record without the rule's field, still leaves exactly one line, with
// empty text.
TEST_F(BMFunc, DisplayLinesOnlyForCnAndUsRecords) {
    g_udtMarcInfoRule[0][0] = {"题名", "200 a{}"};
    g_intMarcInfoCount[0] = 1;
    BM_BuildMarcInfoLines(RecordOf({"200 1#$a鲁迅"}, "c"));
    ASSERT_EQ(g_udtMarcInfoLine.size(), 1);
    EXPECT_TRUE(g_udtMarcInfoLine[0].label.isEmpty() && g_udtMarcInfoLine[0].text.isEmpty());
    BM_BuildMarcInfoLines(RecordOf({"210 ##$a北京"}));
    ASSERT_EQ(g_udtMarcInfoLine.size(), 1);
    EXPECT_TRUE(g_udtMarcInfoLine[0].text.isEmpty());
    // A code written first in a list with braces has no separator before it.
    g_udtMarcInfoRule[0][0] = {"题名", "200a:e{}"};
    BM_BuildMarcInfoLines(RecordOf({"200 1#$a甲$a乙$e丙"}));
    // Both values of $a come out unseparated as "甲乙"; only $e gets its ':'.
    EXPECT_EQ(g_udtMarcInfoLine[0].text, "甲乙:丙");
}

// When the text is shorter than the width the result is its length plus one: "abc" gives 4 and ""
// gives 1. A Han character counts two columns, so 29 of them fill 58 of 59. Text exactly the width
// gives its length, and "ab中cd" at width 3 gives 2.
TEST(BMSearch, FitWidthInDisplayColumns) {
    const QString han30 = QString(30, QChar(0x4E2D));
    struct { QString text; int width; int want; } cases[] = {
        {QString(70, 'a'), 60, 60},
        {han30, 59, 29},
        {han30, 60, 30},
        {"abc", 60, 4},
        {QString(58, 'a') + "     ", 60, 58},
        {"", 60, 1},
        {QString("ab") + QChar(0x4E2D) + "cd", 3, 2},
        {QString(60, 'a'), 60, 60},
    };
    for (const auto& c : cases) EXPECT_EQ(BM_FitWidth(c.text, c.width), c.want) << c.text.toStdString() << " " << c.width;
}

// The four strings are the word list, string list and two character lists. Words are matched whole
// without regard to case, and doubled spaces close up. Strings and characters are removed wherever
// they occur, with list entries trimmed, so "AB " still matches. Characters go before words are
// matched: "a.b." becomes "ab" and is kept.
TEST(BMSearch, StripStopwords) {
    // The stopword lists are globals and this test has no fixture, so it resets them itself.
    ResetSharedState();
    struct { const char* words; const char* strings; const char* chars; const char* chars2; const char* text; const char* want; } cases[] = {
        {"THE,OF", "", "", "", "the history of  science", "history science"},
        {"THE,OF", "", "", "", "  The Theory  ", "Theory"},
        {"", "AB , CD,EF", "", "", "xABy CDz EFEF", "xy z "},
        {"", "", "-:", "《》", "《中国-历史:研究》", "中国历史研究"},
        {"A,AN", "", ".", "", "a.b. an apple", "ab apple"},
        {"THE", "", "", "", "   ", ""},
        {"的", "", "", "", "我 的 书", "我 书"},
    };
    for (const auto& c : cases) {
        g_strStopword = {QString::fromUtf8(c.words), QString::fromUtf8(c.strings), QString::fromUtf8(c.chars),
                         QString::fromUtf8(c.chars2)};
        EXPECT_EQ(BM_StripStopwords(QString::fromUtf8(c.text)), QString::fromUtf8(c.want)) << c.text;
    }
    ResetSharedState();
}

// Only column 0 is searched, the group code must match exactly ("2" is not "02"), and the fourth
// field 1 marks a group that uses stopwords.
TEST(BMSearch, GroupUsesStopwordsLooksAtCnSearchGroups) {
    ResetSharedState();
    g_intIdxParaMaxRow = 2;
    g_udtIdxParaSearch.resize(3);
    g_udtIdxParaSearch[0][0] = {"02", "200a", "题名", 1};
    g_udtIdxParaSearch[1][0] = {"03", "701a", "责任者", 0};
    g_udtIdxParaSearch[0][1] = {"09", "245a", "Title", 1};
    EXPECT_TRUE(BM_GroupUsesStopwords("02"));
    EXPECT_FALSE(BM_GroupUsesStopwords("03"));
    EXPECT_FALSE(BM_GroupUsesStopwords("09"));  // only a US group
    EXPECT_FALSE(BM_GroupUsesStopwords("2"));
    ResetSharedState();
    EXPECT_FALSE(BM_GroupUsesStopwords("02"));
}

// Ten digits give "978" plus the first nine: "7506336543" gives "978750633654". A 978 form gives
// digits four to twelve: "750636543". Hyphens are kept and the last digit is dropped. Twelve
// digits, or a hyphenated form too short, give empty text.
TEST(BMSearch, IsbnOtherForm) {
    struct { const char* isbn; const char* want; } cases[] = {
        {"7506336543", "978750633654"},
        {"9787506365437", "750636543"},
        {"9771002123004", "1002123"},
        {"7-5063-3654-3", "978-7-5063-3654-"},
        {"978-7-5063-6543-7", "7-5063-6543-"},
        {"750633654312", ""},
        {"978-7-5063", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BM_IsbnOtherForm(c.isbn), QString::fromLatin1(c.want)) << c.isbn;
}

// Each UTF-16 unit becomes a backslash and four uppercase hex digits. The percent form encodes
// every UTF-8 byte as %XX, ASCII letters included, so "A" gives "%41".
TEST(BMSearch, EscapesAndPercentEncoding) {
    EXPECT_EQ(BM_ToUnistrEscapes("O'Neil"), "\\004F\\0027\\004E\\0065\\0069\\006C");
    EXPECT_EQ(BM_ToUnistrEscapes(QString(QChar(0x4E2D))), "\\4E2D");
    EXPECT_EQ(BM_ToUnistrEscapes(""), "");
    struct { QString text; const char* want; } cases[] = {
        {QString(QChar(0x4E2D)), "%E4%B8%AD"},
        {"A", "%41"},
        {"", ""},
        {"a b\n", "%61%20%62%0A"},
        {QString::fromUtf8("图书馆"), "%E5%9B%BE%E4%B9%A6%E9%A6%86"},
    };
    for (const auto& c : cases) EXPECT_EQ(BM_UrlEncodeUtf8(c.text), QString::fromLatin1(c.want)) << c.text.toStdString();
}
