// Bibliographic records on the database: reading records stored in chunks
// (plain and wide columns), the parameters loaded at login, search paths,
// search-value literals and the brief-record table.
#include <QDir>
#include <QFile>
#include <QHash>

#include "MarcTestRecords.h"
#include "basBMFunc.h"
#include "basCaption.h"
#include "basLibCommon.h"
#include "LibMsg.h"
#include "gbk.h"
#include "profile.h"
#include "testsupport.h"

namespace {

QString Lit(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("'") + t + QStringLiteral("'");
}


QString LogText() {
    QString all;
    QDir dir(g_strPath[4]);
    for (const QString& f : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly)) all += GbkToString(file.readAll());
    }
    return all;
}

class MarcDb : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        home = std::make_unique<TempProgramFolder>();
        LIB_ReadIniFile();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
    }
    void TearDown() override {
        home.reset();
        DatabaseSuite::TearDown();
    }

    // Stores a record as the loader does: the text in chunks of `chunk`
    // characters, marc01..marc03 of each row; a chunk may end in blanks.
    void Store(const QString& no, const QByteArray& iso, int chunk, const char* type = "C") {
        sql("delete from marc_data where marc_rec_no=" + Lit(no));
        sql("delete from marc where marc_rec_no=" + Lit(no));
        sql(QStringLiteral("insert into marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, marc_use_flag, "
                           "cata_oper, cata_date, create_oper, create_date, opac_flag, catalog_level, m_title, m_author) "
                           "values (%1, '%2', '11', 'CHI', 'CN', '3', 'ROOT', '2023-03-15', 'AD', '2023-03-01', '1', '2', %3, %4)")
                .arg(Lit(no), QString::fromLatin1(type), Lit(QStringLiteral("题名") + no), Lit(QStringLiteral("作者") + no)));
        const QString text = GbkToString(iso);
        int serial = 0;
        for (qsizetype at = 0; at < text.size(); at += 3 * chunk) {
            QStringList parts;
            for (int c = 0; c < 3; ++c) {
                const QString part = text.mid(at + c * chunk, chunk);
                parts << (part.isEmpty() ? QStringLiteral("null") : Lit(part));
            }
            sql(QStringLiteral("insert into marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) values (%1, %2, %3)")
                    .arg(Lit(no)).arg(++serial).arg(parts.join(',')));
        }
    }

    std::unique_ptr<TempProgramFolder> home;
};

QByteArray ChineseIso() {
    // Blanks fall at chunk ends: the 200's text is followed by a field whose
    // indicators are blanks.
    return IsoOf({"001 0000009001",
                  "200 1#$a中华人民共和国史$e第一卷$f某某著",
                  "210 ##$a北京$c人民出版社$d2020",
                  "215 ##$a350页$d24cm",
                  "606 #0$a中国历史$x现代史",
                  "701 ##$a某某$4著"});
}

}  // namespace

TEST_F(MarcDb, RecordSplitAcrossDataRowsReadsWhole) {
    const QByteArray iso = ChineseIso();
    MarcRecord direct;
    ASSERT_TRUE(BM_ParseIso2709(iso, direct));
    // Chunks of every size cut the text in the middle of fields, of Chinese
    // words and right after blanks.
    for (int chunk : {7, 13, 37, 100, 2000}) {
        Store("0000009001", iso, chunk);
        const MarcRecord rec = BM_ReadMarc("0000009001");
        EXPECT_EQ(rec.leader, direct.leader) << chunk;
        EXPECT_EQ(rec.field_data, direct.field_data) << chunk;
        ASSERT_EQ(rec.dir_count, 6) << chunk;
        EXPECT_EQ(BM_FieldTextAt(rec, 3), Sf("##$a350页$d24cm")) << chunk;
        EXPECT_EQ(BM_FieldTextAt(rec, 5), Sf("##$a某某$4著")) << chunk;
    }
    // The summary columns, padded to their widths.
    const MarcRecord rec = BM_ReadMarc("0000009001");
    EXPECT_EQ(rec.marc_rec_no, "0000009001");
    EXPECT_EQ(rec.status, 0);
    EXPECT_EQ(rec.marc_type, "C");
    EXPECT_EQ(rec.doc_type_code, "11");
    EXPECT_EQ(rec.lang_code, "CHI");
    EXPECT_EQ(rec.country_code, "CN");
    EXPECT_EQ(rec.marc_use_flag, "3");
    EXPECT_EQ(rec.cata_oper, "ROOT");
    EXPECT_EQ(rec.cata_date, "2023-03-15");
    EXPECT_EQ(rec.create_oper, "AD  ");
    EXPECT_EQ(rec.create_date, "2023-03-01");
    EXPECT_EQ(rec.opac_flag, "1");
    EXPECT_EQ(rec.catalog_level, "2");
    EXPECT_EQ(rec.leader.left(5).toInt(), iso.size());
    EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
}

// The same record through wide columns: dumped, decoded, and its positions
// still counted in GBK bytes.
TEST_F(MarcDb, WideColumnsReadTheSameRecord) {
    sql(QString::fromLatin1(kDumpFunction));
    const QByteArray iso = ChineseIso();
    Store("0000009002", iso, 600);  // dumps come in slices of 500 characters
    const MarcRecord plain = BM_ReadMarc("0000009002");
    g_blnWideMarcDb = true;
    const MarcRecord wide = BM_ReadMarc("0000009002");
    g_blnWideMarcDb = false;
    EXPECT_EQ(wide.leader, plain.leader);
    EXPECT_EQ(wide.dir_count, plain.dir_count);
    EXPECT_EQ(wide.marc_type, "C");
    for (int i = 0; i < plain.dir_count; ++i) EXPECT_EQ(BM_FieldTextAt(wide, i), BM_FieldTextAt(plain, i)) << i;
    EXPECT_EQ(BM_FieldTextAt(wide, 2), Sf("##$a北京$c人民出版社$d2020"));
}

TEST_F(MarcDb, RecordsWithoutUsableText) {
    // Not in marc at all, no data rows: only the number comes back.
    const MarcRecord none = BM_ReadMarc("0000009999");
    EXPECT_EQ(none.marc_rec_no, "0000009999");
    EXPECT_EQ(none.dir_count, 0);
    EXPECT_TRUE(none.marc_type.isEmpty());
    EXPECT_EQ(BM_GetMarcItem(none, 0), "");
    // A failed select on marc gives an entirely empty record.
    g_blnSqlAbort = true;
    const MarcRecord failed = BM_ReadMarc("0000009001");
    EXPECT_TRUE(failed.marc_rec_no.isEmpty());
    EXPECT_FALSE(g_blnSqlAbort);
    // A text whose leader has no base address: only the number, and a log line.
    sql("insert into marc (marc_rec_no, marc_type) values ('0000009003', 'C')");
    sql("insert into marc_data (marc_rec_no, data_serial, marc01) values ('0000009003', 1, 'not a record')");
    const MarcRecord garbage = BM_ReadMarc("0000009003");
    EXPECT_EQ(garbage.marc_rec_no, "0000009003");
    EXPECT_EQ(garbage.dir_count, 0);
    EXPECT_TRUE(garbage.marc_type.isEmpty());
    EXPECT_TRUE(LogText().contains("MARC记录[0000009003]格式错误")) << LogText().toStdString();
}

// A damaged stored record reads as far as it goes and says what is wrong in
// the daily log; the windows still get the fields that are intact.
TEST_F(MarcDb, DamagedRecordReadsPartlyAndIsLogged) {
    QByteArray iso = ChineseIso();
    iso.chop(12);  // truncated in the last field
    Store("0000009004", iso, 50);
    const MarcRecord rec = BM_ReadMarc("0000009004");
    EXPECT_EQ(rec.dir_count, 6);
    EXPECT_EQ(BM_FieldTextAt(rec, 2), Sf("##$a北京$c人民出版社$d2020"));
    const QString log = LogText();
    EXPECT_TRUE(log.contains("MARC记录[0000009004]格式错误")) << log.toStdString();
    EXPECT_TRUE(log.contains("字段701超出记录末尾")) << log.toStdString();
}

// Records read together for a list are the records read one by one: every
// summary column, the leader, the directory and the data, for chunked,
// damaged, textless and missing records, plain and wide.
TEST_F(MarcDb, RecordsReadTogetherAreTheRecordsReadAlone) {
    sql(QString::fromLatin1(kDumpFunction));
    QByteArray damaged = ChineseIso();
    damaged.chop(12);
    Store("0000009001", ChineseIso(), 13);
    Store("0000009002", ChineseIso(), 2000, "U");
    Store("0000009004", damaged, 50);
    sql("delete from marc_data where marc_rec_no in ('0000009003', '0000009005');"
        "delete from marc where marc_rec_no in ('0000009003', '0000009005');"
        "insert into marc (marc_rec_no, marc_type) values ('0000009005', 'C'), ('0000009003', 'C');"
        "insert into marc_data (marc_rec_no, data_serial, marc01) values ('0000009003', 1, 'not a record')");
    const QStringList numbers{"0000009001", "0000009002", "0000009003", "0000009004", "0000009005"};
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "plain");
        g_blnWideMarcDb = wide;
        QHash<QString, MarcRecord> together;
        BM_ReadMarcs(numbers, [&together](const QString& no, const MarcRecord& rec) { together.insert(no, rec); });
        EXPECT_EQ(together.size(), numbers.size());
        for (const QString& no : numbers) {
            SCOPED_TRACE(no.toStdString());
            ASSERT_TRUE(together.contains(no));
            const MarcRecord a = together.value(no), b = BM_ReadMarc(no);
            EXPECT_EQ(a.marc_rec_no, b.marc_rec_no);
            EXPECT_EQ(QStringList({a.marc_type, a.doc_type_code, a.lang_code, a.country_code, a.marc_use_flag,
                                   a.cata_oper, a.cata_date, a.create_oper, a.create_date, a.opac_flag,
                                   a.catalog_level}),
                      QStringList({b.marc_type, b.doc_type_code, b.lang_code, b.country_code, b.marc_use_flag,
                                   b.cata_oper, b.cata_date, b.create_oper, b.create_date, b.opac_flag,
                                   b.catalog_level}));
            EXPECT_EQ(a.leader, b.leader);
            EXPECT_EQ(a.dir_count, b.dir_count);
            EXPECT_EQ(a.field_data, b.field_data);
            EXPECT_EQ(a.field_text, b.field_text);
            for (int i = 0; i < b.dir_count; ++i) EXPECT_EQ(BM_FieldTextAt(a, i), BM_FieldTextAt(b, i)) << i;
            EXPECT_EQ(BM_GetMarcItem(a, 0), BM_GetMarcItem(b, 0));
        }
    }
    g_blnWideMarcDb = false;
    // The damage is logged as a read of its own logs it.
    EXPECT_TRUE(LogText().contains("MARC记录[0000009004]格式错误")) << LogText().toStdString();
}

TEST_F(MarcDb, IndexParametersLoadFromTheShippedRows) {
    ASSERT_EQ(BM_InitMarcIndexParams(), 0) << g_strErrDesc.toStdString();
    EXPECT_EQ(g_intIdxParaMaxRow, 12);
    ASSERT_EQ(g_udtIdxParaDisplay.size(), 13);
    EXPECT_EQ(g_udtIdxParaDisplay[0][0].marc_field, "200");
    EXPECT_EQ(g_udtIdxParaDisplay[8][0].marc_idx_grp_name, "出版者");
    EXPECT_EQ(g_udtIdxParaDisplay[11][1].marc_idx_grp, "12");
    EXPECT_EQ(g_udtIdxParaDisplay[2][2].marc_field, "400a,500a");
    EXPECT_TRUE(g_udtIdxParaDisplay[3][2].marc_field.isEmpty());
    EXPECT_TRUE(g_udtIdxParaDisplay[12][0].marc_field.isEmpty());
    EXPECT_EQ(g_udtIdxParaSearch[0][0].marc_idx_grp, "02");
    EXPECT_EQ(g_udtIdxParaSearch[0][0].stopword_flag, 1);
    EXPECT_TRUE(BM_GroupUsesStopwords("02"));
    EXPECT_FALSE(BM_GroupUsesStopwords("03"));
    EXPECT_EQ(g_strTitleFieldCN, QStringList({"200a", "200e", "200h", "200i", ""}));
    EXPECT_EQ(g_strTitleFieldUS.size(), 5);
    EXPECT_TRUE(g_strStopword[0].startsWith("A,AN,THE,OF"));
    EXPECT_FALSE(g_strStopword[3].isEmpty());
    EXPECT_EQ(g_intMarcInfoCount[0], 14);
    EXPECT_EQ(g_intMarcInfoCount[1], 9);
    EXPECT_EQ(g_udtMarcInfoRule[0][1].label, "题名与责任者");
    EXPECT_EQ(g_udtMarcInfoRule[0][1].spec, "200 a=d:e.h,i/f;g{}");

    // The shipped parameters on a known record: every display item and the
    // display lines.
    Store("0000009001", ChineseIso(), 2000);
    const MarcRecord rec = BM_ReadMarc("0000009001");
    const struct { int item; const char* want; } items[] = {
        {0, "中华人民共和国史:第一卷"}, {1, "某某"}, {2, ""}, {3, "人民出版社"}, {4, "中国历史"},
        {5, ""}, {6, "2020"}, {7, "北京"}, {8, "350页"}, {10, "中华人民共和国史"}, {12, ""}};
    for (const auto& c : items) EXPECT_EQ(BM_GetMarcItem(rec, c.item), QString::fromUtf8(c.want)) << c.item;
    BM_BuildMarcInfoLines(rec);
    QStringList lines;
    for (const MarcInfoLine& l : g_udtMarcInfoLine) lines << l.label + "|" + l.text;
    EXPECT_EQ(lines, QStringList({"题名与责任者|中华人民共和国史:第一卷/某某著", "出版发行|北京:人民出版社,2020",
                                  "载体形态|350页;24cm", "主题|中国历史-现代史", "个人责任者|某某 著"}));
}

// Formats with different numbers of groups: the largest count sizes both
// tables, rows loaded earlier stay, the rows past a format's own groups are
// empty.
TEST_F(MarcDb, IndexParametersWithUnevenGroupCounts) {
    sql("create table para_keep as select * from marc_idx_para");
    sql("delete from marc_idx_para where marc_type_id = 1 and use_type = 1 and marc_idx_grp > '08'");
    sql("insert into marc_idx_para (marc_idx_grp, marc_idx_grp_name, stopword_flag, marc_field, marc_type_id, use_type) "
        "select lpad(g::text, 2, '0'), 'x' || g, 0, '200a', 3, 1 from generate_series(4, 14) g");
    const int status = BM_InitMarcIndexParams();
    sql("delete from marc_idx_para; insert into marc_idx_para select * from para_keep; drop table para_keep");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_intIdxParaMaxRow, 14);
    EXPECT_EQ(g_udtIdxParaDisplay.size(), 15);
    EXPECT_EQ(g_udtIdxParaSearch.size(), 8);  // sized when the search groups (7 at most) were loaded
    EXPECT_EQ(g_udtIdxParaDisplay[7][1].marc_field, "650a");
    for (int r = 8; r <= 14; ++r) EXPECT_TRUE(g_udtIdxParaDisplay[r][1].marc_field.isEmpty()) << r;
    EXPECT_EQ(g_udtIdxParaDisplay[13][3].marc_idx_grp, "14");
    EXPECT_EQ(g_udtIdxParaDisplay[11][0].marc_field, "690a");
}

struct InitFailureCase {
    const char* name;
    const char* setupSql;     // run on the suite database first ("" none)
    const char* marcInfo;     // MarcInfo.ini text written instead of the shipped one (nullptr: shipped)
    int status;
    bool logged;
    const char* undoSql;
};

class MarcDbInit : public MarcDb, public ::testing::WithParamInterface<InitFailureCase> {};

TEST_P(MarcDbInit, UnusableParametersFailTheLoad) {
    const InitFailureCase& c = GetParam();
    if (*c.setupSql) sql(QString::fromUtf8(c.setupSql));
    if (c.marcInfo) {
        QFile f(g_strPath[7] + "MarcInfo.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(GbkFromString(QString::fromUtf8(c.marcInfo)));
    }
    const int status = BM_InitMarcIndexParams();
    if (*c.undoSql) sql(QString::fromUtf8(c.undoSql));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(LogText().contains("初始化MARC索引参数出错，请代码管理员检查marc_idx_para数据是否正确。"), c.logged)
        << LogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarcDbInit,
    ::testing::Values(
        InitFailureCase{"Shipped", "", nullptr, 0, false, ""},
        InitFailureCase{"TwoStopwordRows", "create table sw_keep as select * from stopword; delete from stopword where stopword_type > 2",
                        nullptr, -1, true, "delete from stopword; insert into stopword select * from sw_keep; drop table sw_keep"},
        InitFailureCase{"ThreeStopwordRows", "create table sw_keep as select * from stopword; delete from stopword where stopword_type = 4",
                        nullptr, 0, false, "delete from stopword; insert into stopword select * from sw_keep; drop table sw_keep"},
        InitFailureCase{"RuleWithoutBar", "", "[CN]\r\n001=题名|200 a{}\r\n002=出版 210 a{}\r\n", -1, true, ""},
        InitFailureCase{"MissingKeyEndsSection", "", "[CN]\r\n001=题名|200 a{}\r\n002=出版|210 a{}\r\n004=x|215a{}\r\n", 0, false, ""},
        InitFailureCase{"GroupTableMissing", "alter table marc_idx_para rename to marc_idx_para_x", nullptr, -1, false,
                        "alter table marc_idx_para_x rename to marc_idx_para"}),
    [](const ::testing::TestParamInfo<InitFailureCase>& info) { return std::string(info.param.name); });

TEST_F(MarcDb, MarcInfoSectionStopsAtTheFirstMissingKey) {
    QFile f(g_strPath[7] + "MarcInfo.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString ini = "[CN]\r\n001=题名 |  200 a{}  \r\n002=出版|210 a{}\r\n004=x|215a{}\r\n[US]\r\n";
    for (int i = 1; i <= 151; ++i) ini += QStringLiteral("%1=L%1|245a{}\r\n").arg(i, 3, 10, QLatin1Char('0'));
    f.write(GbkFromString(ini));
    f.close();
    ASSERT_EQ(BM_InitMarcIndexParams(), 0);
    EXPECT_EQ(g_intMarcInfoCount[0], 2);
    EXPECT_EQ(g_udtMarcInfoRule[0][0].label, "题名 ");  // the label is not trimmed, the field spec is
    EXPECT_EQ(g_udtMarcInfoRule[0][0].spec, "200 a{}");
    EXPECT_EQ(g_intMarcInfoCount[1], 151);
    // One rule more than the table holds is a broken file.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("152=L152|245a{}\r\n");
    f.close();
    EXPECT_EQ(BM_InitMarcIndexParams(), -1);
}

TEST_F(MarcDb, SearchPathsFromTheConfigurationFile) {
    g_intSearchPathCount = 4;
    g_udtSearchPath = QVector<SearchPath>(21);
    BM_LoadSearchPaths();
    // The shipped file: four index paths, then the three holdings paths.
    ASSERT_EQ(g_udtSearchPath.size(), 7);
    EXPECT_EQ(g_udtSearchPath[0].name, "题名");
    EXPECT_EQ(g_udtSearchPath[0].code, "02");
    EXPECT_EQ(g_udtSearchPath[0].number, 1);
    EXPECT_EQ(g_udtSearchPath[3].code, "09");
    EXPECT_EQ(g_udtSearchPath[4].name, "索书号");
    EXPECT_EQ(g_udtSearchPath[4].code, "91");
    EXPECT_EQ(g_udtSearchPath[5].code, "92");
    EXPECT_EQ(g_udtSearchPath[6].name, "条码号");
    EXPECT_EQ(g_udtSearchPath[6].code, "93");
    EXPECT_EQ(g_intSearchPathCount, 4);

    const QString file = g_strPath[7] + "BM_MarcIDX.ini";
    WritePrivateProfileString("使用检索途径", nullptr, nullptr, file);
    WritePrivateProfileString("使用检索途径", "001", "主题词:04", file);
    WritePrivateProfileString("使用检索途径", "002", "分类号", file);
    WritePrivateProfileString("使用检索途径", "004", "丛编:07:9", file);
    BM_LoadSearchPaths();
    // The lists still show the count read at login: entries past the file's
    // are empty, never missing.
    ASSERT_EQ(g_udtSearchPath.size(), 4);
    EXPECT_EQ(g_udtSearchPath[0].name, "主题词");
    EXPECT_EQ(g_udtSearchPath[0].code, "04");
    EXPECT_EQ(g_udtSearchPath[0].number, 0);
    EXPECT_EQ(g_udtSearchPath[1].name, "分类号");
    EXPECT_EQ(g_udtSearchPath[1].code, "");
    EXPECT_TRUE(g_udtSearchPath[2].name.isEmpty());

    // A section without keys leaves the table as it was.
    WritePrivateProfileString("使用检索途径", nullptr, nullptr, file);
    g_udtSearchPath = QVector<SearchPath>(21);
    g_udtSearchPath[5].name = "kept";
    BM_LoadSearchPaths();
    EXPECT_EQ(g_udtSearchPath.size(), 21);
    EXPECT_EQ(g_udtSearchPath[5].name, "kept");
}

TEST(MarcSearchValue, SqlLiteralsOfSearchValues) {
    ResetSharedState();
    EXPECT_EQ(BM_SqlValue("O'Neil"), "'O''Neil'");
    EXPECT_EQ(BM_SqlValue("三体"), "'三体'");
    EXPECT_EQ(BM_SqlValue(""), "''");
    g_blnWideMarcDb = true;
    EXPECT_EQ(BM_SqlValue("O'Neil"), "unistr('\\004F\\0027\\004E\\0065\\0069\\006C')");
    EXPECT_EQ(BM_SqlValue("三体"), "unistr('\\4E09\\4F53')");
    g_blnWideMarcDb = false;
    g_blnSqlAbort = true;
    EXPECT_EQ(BM_SqlValue("x"), "");
    EXPECT_TRUE(g_blnSqlAbort);
    ResetSharedState();
}

TEST_F(MarcDb, BriefRecordsLoadAndFind) {
    sql("insert into marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, marc_use_flag, m_call_no, m_title, "
        "m_author, m_publisher, m_pub_year, m_isbn) values "
        "('0000008001', 'C', '11', 'CHI', 'CN', '3', 'I247.57/107', '活着', '余华', '作家出版社', '2012', '978-7-5063-6543-7'),"
        "('0000008002', 'C', '11', 'CHI', 'CN', '2', 'I246.57/121', '围城', '钱锺书', '人民文学出版社', '1991', '7-02-009000-X'),"
        "('0000008003', 'U', '12', 'ENG', 'US', '3', 'QA76/1', 'O''Neil''s book', 'O''Neil', 'Wiley', '2001', '0471')");
    sql("create table hits (marc_rec_no varchar(20), n integer)");
    sql("insert into hits values ('0000008002', 1), ('0000008001', 2), ('0000008002', 3), ('0000009999', 4)");

    // Before any load a look-up finds the empty element.
    EXPECT_EQ(BM_FindBriefMarc("0000008001"), 0);
    EXPECT_TRUE(g_udtBriefMarc[0].marc_rec_no.isEmpty());

    BM_LoadBriefMarc("select marc_rec_no from hits", 0);
    ASSERT_EQ(g_udtBriefMarc.size(), 3);  // each record once, then the empty element
    EXPECT_TRUE(g_udtBriefMarc[2].marc_rec_no.isEmpty());
    const int first = BM_FindBriefMarc("0000008001");
    const int second = BM_FindBriefMarc("0000008002");
    EXPECT_NE(first, second);
    EXPECT_TRUE((first == 0 && second == 1) || (first == 1 && second == 0));
    const BriefMarc& b = g_udtBriefMarc[second];
    EXPECT_EQ(b.m_title, "围城");
    EXPECT_EQ(b.m_author, "钱锺书");
    EXPECT_EQ(b.m_publisher, "人民文学出版社");
    EXPECT_EQ(b.m_pub_year, "1991");
    EXPECT_EQ(b.m_isbn, "7-02-009000-X");
    EXPECT_EQ(b.m_call_no, "I246.57/121");
    EXPECT_EQ(b.marc_type, "C");
    EXPECT_EQ(b.doc_type_code, "11");
    EXPECT_EQ(b.lang_code, "CHI");
    EXPECT_EQ(b.country_code, "CN");
    EXPECT_EQ(b.marc_use_flag, "2");
    // A record that is not in the table is told apart from the first one: it
    // finds the empty element.
    const int missing = BM_FindBriefMarc("0000009999");
    EXPECT_EQ(missing, 2);
    EXPECT_TRUE(g_udtBriefMarc[missing].m_title.isEmpty());

    // Record-number literals work as well as a sub-select.
    BM_LoadBriefMarc("'0000008003'", 0);
    ASSERT_EQ(g_udtBriefMarc.size(), 2);
    EXPECT_EQ(g_udtBriefMarc[0].m_title, "O'Neil's book");
    EXPECT_EQ(BM_FindBriefMarc("0000008003"), 0);
    EXPECT_EQ(BM_FindBriefMarc("0000008001"), 1);

    // No records: one empty element.
    BM_LoadBriefMarc("select marc_rec_no from hits where n > 99", 0);
    ASSERT_EQ(g_udtBriefMarc.size(), 1);
    EXPECT_EQ(BM_FindBriefMarc("0000008001"), 0);

    // A failed select is reported and leaves the table as it was.
    BM_LoadBriefMarc("'0000008001'", 0);
    BM_LoadBriefMarc("select no_such_column from hits", 0);
    EXPECT_EQ(boxes->count(), 1);
    ASSERT_EQ(g_udtBriefMarc.size(), 2);
    EXPECT_EQ(g_udtBriefMarc[0].m_title, "活着");
    sql("drop table hits");
}

TEST_F(MarcDb, BriefRecordsOfOrderCatalogueAndWideColumns) {
    sql("insert into asord_marc (asord_marc_rec_no, doc_type_code, marc_type, lang_code, country_code, m_title, m_author) "
        "values ('A000000001', '11', 'C', 'CHI', 'CN', '待订图书', '某人')");
    BM_LoadBriefMarc("'A000000001'", 1);
    ASSERT_EQ(g_udtBriefMarc.size(), 2);
    EXPECT_EQ(g_udtBriefMarc[0].marc_rec_no, "A000000001");
    EXPECT_EQ(g_udtBriefMarc[0].m_title, "待订图书");
    EXPECT_TRUE(g_udtBriefMarc[0].marc_use_flag.isEmpty());

    // Wide columns: the summary columns are dumped by the rewritten query and
    // arrive as text.
    sql(QString::fromLatin1(kDumpFunction));
    sql("insert into marc (marc_rec_no, marc_type, m_title, m_author) values ('0000008101', 'C', '三体', '刘慈欣')");
    g_blnWideMarcDb = true;
    BM_LoadBriefMarc("select marc_rec_no from marc where marc_rec_no = '0000008101'", 0);
    g_blnWideMarcDb = false;
    EXPECT_TRUE(g_strSql.contains(" dump(M_TITLE,16) ")) << g_strSql.toStdString();
    ASSERT_EQ(g_udtBriefMarc.size(), 2);
    EXPECT_EQ(g_udtBriefMarc[0].m_title, "三体");
    EXPECT_EQ(g_udtBriefMarc[0].m_author, "刘慈欣");
    EXPECT_EQ(g_udtBriefMarc[0].marc_rec_no, "0000008101");
}

namespace {

// Every member of two records, the field texts included.
void ExpectSameRecord(const MarcRecord& got, const MarcRecord& want, const QString& no) {
    const std::string at = no.toStdString();
    EXPECT_EQ(got.status, want.status) << at;
    EXPECT_EQ(got.marc_rec_no, want.marc_rec_no) << at;
    const QStringList gotHead = {got.marc_type, got.doc_type_code, got.lang_code, got.country_code, got.marc_use_flag,
                                 got.cata_oper, got.cata_date, got.create_oper, got.create_date, got.opac_flag,
                                 got.catalog_level};
    const QStringList wantHead = {want.marc_type, want.doc_type_code, want.lang_code, want.country_code,
                                  want.marc_use_flag, want.cata_oper, want.cata_date, want.create_oper,
                                  want.create_date, want.opac_flag, want.catalog_level};
    EXPECT_EQ(gotHead, wantHead) << at;
    EXPECT_EQ(got.leader, want.leader) << at;
    ASSERT_EQ(got.dir_count, want.dir_count) << at;
    ASSERT_EQ(got.directory.size(), want.directory.size()) << at;
    for (int i = 0; i < got.directory.size(); ++i) {
        EXPECT_EQ(got.directory[i].tag, want.directory[i].tag) << at << " " << i;
        EXPECT_EQ(got.directory[i].start, want.directory[i].start) << at << " " << i;
        EXPECT_EQ(got.directory[i].length, want.directory[i].length) << at << " " << i;
    }
    EXPECT_EQ(got.field_data, want.field_data) << at;
    EXPECT_EQ(got.field_text, want.field_text) << at;
    for (int i = 0; i < got.dir_count; ++i) EXPECT_EQ(BM_FieldTextAt(got, i), BM_FieldTextAt(want, i)) << at << " " << i;
}

}  // namespace

// A list of thousands of lines reads its records in a few statements: every
// record is the one the lone read gives, whatever the line holds.
TEST_F(MarcDb, ReadingManyRecordsAtOnceGivesEachAsReadAlone) {
    sql(QString::fromLatin1(kDumpFunction));
    Store("0000009001", ChineseIso(), 7);  // many data rows, cut inside fields
    Store("0000009002", IsoOf({"001 0000009002", "245 10$aDream of the red chamber"}), 2000, "U");
    QByteArray cut = ChineseIso();
    cut.chop(12);
    Store("0000009004", cut, 50);  // damaged: read as far as it goes
    Store("O'Neil 1", IsoOf({"001 O'Neil 1", "200 1#$a引号"}), 2000);  // a quote in the number
    Store("0000009005 ", IsoOf({"001 0000009005", "200 1#$a尾随空格"}), 2000);  // a blank at its end
    sql("delete from marc_data where marc_rec_no in ('0000009003', '0000009006')");
    sql("delete from marc where marc_rec_no in ('0000009003', '0000009006')");
    sql("insert into marc (marc_rec_no, marc_type) values ('0000009003', 'C')");
    sql("insert into marc_data (marc_rec_no, data_serial, marc01) values ('0000009003', 1, 'not a record')");
    sql("insert into marc (marc_rec_no, marc_type) values ('0000009006', 'c')");  // no text yet
    // Records of their own, of both formats, for lists of several batches.
    const QString sample = Lit(GbkToString(IsoOf({"001 x", "200 1#$a批量", "245 10$aBatch", "701 #0$a某某"})));
    sql("insert into marc (marc_rec_no, marc_type) select 'B' || lpad(g::text, 6, '0'), "
        "case when g % 3 = 0 then 'U' else 'C' end from generate_series(1, 30) g");
    sql("insert into marc_data (marc_rec_no, data_serial, marc01) select 'B' || lpad(g::text, 6, '0'), 1, " + sample +
        " from generate_series(1, 30) g");

    const QStringList special = {"0000009001", "0000009002", "0000009001", "0000009004", "O'Neil 1", "0000009005 ",
                                 "0000009005", "0000009003", "0000009006", "0000009999", " 0000009001", "0000009002"};
    QStringList numbers = special;
    for (int g = 30; g >= 1; --g) numbers << QStringLiteral("B%1").arg(g, 6, 10, QLatin1Char('0'));
    numbers << special;
    g_intMarcReadBatch = 7;  // several batches, the repeated numbers in other batches than their first

    for (const bool wide : {false, true}) {
        g_blnWideMarcDb = wide;
        const QStringList& asked = numbers;
        QStringList handed;
        int read = 0;
        BM_ReadMarcs(asked, [&](const QString& no, const MarcRecord& rec) {
            handed << no;
            ++read;
            ExpectSameRecord(rec, BM_ReadMarc(no), no + (wide ? " wide" : ""));
        });
        QStringList distinct = asked;
        distinct.removeDuplicates();
        EXPECT_EQ(handed, distinct) << "each number once, in the order of its first line";
        EXPECT_EQ(read, distinct.size());
    }
    g_blnWideMarcDb = false;

    // The batch read finds what the lone read finds, checked on a few values.
    QHash<QString, QString> titles;
    BM_ReadMarcs(numbers, [&](const QString& no, const MarcRecord& rec) {
        BM_ResetFieldCursor();
        titles[no] = BM_NextSubfield(rec, rec.marc_type == "U" ? "245a" : "200a");
    });
    EXPECT_EQ(titles.value("0000009001"), "中华人民共和国史");
    EXPECT_EQ(titles.value("0000009002"), "Dream of the red chamber");
    EXPECT_EQ(titles.value("O'Neil 1"), "引号");
    EXPECT_EQ(titles.value("0000009005 "), "尾随空格");
    EXPECT_EQ(titles.value("0000009005"), "") << "a stored number matches only itself";
    EXPECT_EQ(titles.value(" 0000009001"), "");
    EXPECT_EQ(titles.value("B000001"), "批量");
    EXPECT_EQ(titles.value("B000030"), "Batch");
    EXPECT_EQ(titles.size(), 40);

    // A statement that cannot run: every record of its batch is empty, as
    // the lone read gives an empty record.
    g_blnSqlAbort = true;
    int empty = 0;
    BM_ReadMarcs({"0000009001", "0000009002"}, [&](const QString&, const MarcRecord& rec) {
        empty += rec.marc_rec_no.isEmpty() && rec.dir_count == 0;
    });
    EXPECT_EQ(empty, 2);
    EXPECT_FALSE(g_blnSqlAbort);
}

// A long list's records are taken apart side by side: every one is still the
// record its lone read gives, handed over in the list's order, with a record
// stored in several rows put together in their order and each damaged
// record logged.
TEST_F(MarcDb, ALongListIsItemisedAsEachRecordReadAlone) {
    sql(QString::fromLatin1(kDumpFunction));
    const QString sample = Lit(GbkToString(IsoOf({"001 x", "200 1#$a长单000000", "245 10$aLong 000000", "701 #0$a某某"})));
    constexpr int kRecords = 1500;
    sql(QStringLiteral("insert into marc (marc_rec_no, marc_type) select 'L' || lpad(g::text, 6, '0'), "
                       "case when g % 4 = 0 then 'U' else 'C' end from generate_series(1, %1) g")
            .arg(kRecords));
    // Every 10th record in two rows (the second stored first), every 100th
    // cut short.
    sql(QStringLiteral("create table long_texts as select 'L' || lpad(g::text, 6, '0') as no, g, "
                       "case when g % 100 = 0 then left(t, length(t) - 12) else t end as t "
                       "from (select g, replace(%1, '000000', lpad(g::text, 6, '0')) as t "
                       "from generate_series(1, %2) g) s")
            .arg(sample)
            .arg(kRecords));
    sql("insert into marc_data (marc_rec_no, data_serial, marc01) select no, 2, substr(t, 41) from long_texts "
        "where g % 10 = 0");
    sql("insert into marc_data (marc_rec_no, data_serial, marc01) select no, 1, "
        "case when g % 10 = 0 then substr(t, 1, 40) else t end from long_texts;"
        "drop table long_texts");
    QStringList numbers;
    for (int g = kRecords; g >= 1; --g) {
        numbers << QStringLiteral("L%1").arg(g, 6, 10, QLatin1Char('0'));
        if (g % 500 == 0) numbers << QStringLiteral("L9%1").arg(g, 5, 10, QLatin1Char('0'));  // not stored
    }
    g_intMarcReadBatch = 2000;

    for (const bool wide : {false, true}) {
        g_blnWideMarcDb = wide;
        QStringList handed;
        QHash<QString, MarcRecord> together;
        BM_ReadMarcs(numbers, [&](const QString& no, const MarcRecord& rec) {
            handed << no;
            together.insert(no, rec);
        });
        EXPECT_EQ(handed, numbers);
        for (const QString& no : numbers) ExpectSameRecord(together.value(no), BM_ReadMarc(no), no + (wide ? " wide" : ""));
        BM_ResetFieldCursor();
        EXPECT_EQ(BM_NextSubfield(together.value("L000011"), "200a"), "长单000011");
        BM_ResetFieldCursor();
        EXPECT_EQ(BM_NextSubfield(together.value("L000010"), "200a"), "长单000010") << "two rows put together";
    }
    g_blnWideMarcDb = false;
    const QString log = LogText();
    for (int g = 100; g <= kRecords; g += 100)
        EXPECT_TRUE(log.contains(QStringLiteral("MARC记录[L%1]格式错误").arg(g, 6, 10, QLatin1Char('0')))) << g;
    EXPECT_FALSE(log.contains("MARC记录[L000099]")) << "only the damaged records are logged";
}
