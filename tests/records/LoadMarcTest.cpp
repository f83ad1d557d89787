// The MARC loader (quorin-load-marc): records, their chunks, their search
// index and their copies, as the client will read them.
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "MarcTestRecords.h"
#include "basBMFunc.h"
#include "basLibCommon.h"
#include "gbk.h"
#include "testsupport.h"

namespace {

// Result of one loader run; exitCode stays -1 when the process does not end normally, so a crash
// never passes for one of the loader's own exit codes.
struct LoaderRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the loader binary from the test executable's own directory, blocks in WaitFinished, then
// reads both streams with the local 8-bit codec; the exit code is only taken on a normal exit.
LoaderRun LoadMarc(const QStringList& args) {
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + "/quorin-load-marc");
    p.setArguments(args);
    p.start();
    WaitFinished(p);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString DemoIso() { return TestSourceDir() + "/server/demo/records.iso"; }

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class LoadMarcDb : public DatabaseSuite {};
class LoadMarcDamaged : public DatabaseSuite {};

}  // namespace

// The shipped demo file is what the readable form in records.txt makes.
TEST(LoadMarc, ConvertMakesTheShippedDemoFile) {
    QTemporaryDir tmp;
    const QString out = tmp.filePath("demo.iso");
    const LoaderRun r = LoadMarc({"--convert", TestSourceDir() + "/server/demo/records.txt", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("32 records")) << r.out.toStdString();
    EXPECT_EQ(ReadFile(out), ReadFile(DemoIso()));
    // Argument errors give exit code 2: "--db" with no value, and an unknown "--type" value; this
    // is distinct from 3, which means records were skipped.
    EXPECT_EQ(LoadMarc({"--db"}).exitCode, 2);
    EXPECT_EQ(LoadMarc({"--type", "X", "--db", "x", "f.iso"}).exitCode, 2);
}

// The demo records stand for a real catalogue: every ISBN carries a valid
// check digit, and the region code of each record (102$b) is that of its
// place of publication (210$a).
TEST(LoadMarc, DemoRecordsAreSoundCatalogueRecords) {
    // Place of publication (210$a) mapped to its six-digit region code; a place missing from this
    // map fails the record outright rather than skipping the region check.
    const QMap<QString, QString> regions{{"北京", "110000"}, {"太原", "140000"}, {"上海", "310000"},
                                         {"武汉", "420000"}, {"长沙", "430000"}, {"重庆", "500000"}};
    const QVector<QByteArray> file = BM_SplitIso2709Stream(ReadFile(DemoIso()));
    ASSERT_GE(file.size(), 30);
    for (const QByteArray& iso : file) {
        MarcRecord rec;
        QString problems;
        ASSERT_TRUE(BM_ParseIso2709(iso, rec, &problems));
        EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
        rec.marc_type = "C";
        BM_ResetFieldCursor();
        const QString no = BM_FindField(rec, "001");
        // The ISBNs come back joined with ", ", so splitting on the same separator yields one
        // entry per 010$a.
        const QStringList isbns = BM_JoinSubfields(rec, "010a").split(", ");
        ASSERT_FALSE(isbns.isEmpty()) << no.toStdString();
        for (const QString& isbn : isbns) {
            const QString d = QString(isbn).remove('-');
            int sum = 0;
            bool valid = false;
            // ISBN-13: digits weighted 1,3,1,3…; e.g. 9787506365437 sums to
            // 9+21+8+21+5+0+6+9+6+15+4+9+7 = 120, which is divisible by 10, so it is valid.
            if (d.size() == 13) {
                for (int i = 0; i < 13; ++i) sum += d[i].digitValue() * (i % 2 ? 3 : 1);
                valid = sum % 10 == 0;
            } else if (d.size() == 10) {
                // ISBN-10: weights 10 down to 1, with a final X counted as 10, and the sum must be
                // divisible by 11; any length other than 10 or 13 leaves valid false.
                for (int i = 0; i < 10; ++i) sum += (d[i] == 'X' ? 10 : d[i].digitValue()) * (10 - i);
                valid = sum % 11 == 0;
            }
            EXPECT_TRUE(valid) << no.toStdString() << " " << isbn.toStdString();
        }
        const QString place = BM_FirstOfSpecs(rec, "210a");
        ASSERT_TRUE(regions.contains(place)) << no.toStdString() << " " << place.toStdString();
        EXPECT_EQ(BM_FirstOfSpecs(rec, "102b"), regions.value(place)) << no.toStdString() << " " << place.toStdString();
    }
}

TEST_F(LoadMarcDb, DemoRecordsLoadWithTheirIndexAndCopies) {
    const LoaderRun r = LoadMarc({"--db", dbConnInfo(), "--copies", "--chunk", "100", "--doc-type", "11", "--circ-type", "01",
                            "--lend-grd", "1", "--cls-id", "1", DemoIso()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("32 records loaded, 0 skipped")) << r.out.toStdString();
    // A record whose text fits in a single marc_data row would show up here; with 100-character
    // chunks, each demo record needs at least two rows.
    EXPECT_EQ(sql("select count(*) from marc"), "32");
    // Chunks of 100 characters, three to a row: every record spans rows.
    EXPECT_EQ(sql("select count(*) from marc m where (select count(*) from marc_data d where d.marc_rec_no = m.marc_rec_no) < 2"), "0");
    // rows() joins the columns of each row with '|', so one string stands for a whole row.
    EXPECT_EQ(rows("select marc_type, doc_type_code, lang_code, country_code, marc_use_flag, m_title, m_author, m_publisher, "
                   "m_pub_year, m_isbn, m_call_no from marc where marc_rec_no = '0000000016'"),
              QStringList({"C|11|CHI|CN|3|三体.Ⅱ,黑暗森林|刘慈欣|重庆出版社|2008|978-7-229-00064-6|I247.55/212"}));

    // Search index: title, author, ISBN (with and without hyphens), publisher.
    EXPECT_EQ(rows("select marc_rec_no from marc_idx where marc_idx_grp = '02' and marc_idx_cont like '三体%' order by 1"),
              QStringList({"0000000015", "0000000016", "0000000017"}));
    // The title group (02) holds the parts of the title and the series title as separate entries.
    EXPECT_EQ(rows("select marc_idx_cont from marc_idx where marc_rec_no = '0000000016' and marc_idx_grp = '02' order by 1"),
              QStringList({"三体", "中国科幻基石丛书", "黑暗森林"}));
    EXPECT_EQ(rows("select marc_rec_no from marc_idx where marc_idx_grp = '03' and marc_idx_cont = '余华'"), QStringList({"0000000001"}));
    // The ISBN group (05) holds each ISBN both as written and with the hyphens removed.
    EXPECT_EQ(rows("select marc_idx_cont from marc_idx where marc_rec_no = '0000000001' and marc_idx_grp = '05' order by 1"),
              QStringList({"978-7-5063-6543-7", "9787506365437"}));
    EXPECT_EQ(rows("select marc_rec_no from marc_idx where marc_idx_grp = '09' and marc_idx_cont like '中华书局%' order by 1"),
              QStringList({"0000000026", "0000000027", "0000000028"}));
    // Every one of the 32 records has at least one author entry (group 03).
    EXPECT_EQ(sql("select count(distinct marc_rec_no) from marc_idx where marc_idx_grp = '03'"), "32");

    // Copies: two to four per title, lendable, on the shelf, at their locations.
    int copies = 0;
    // Record n gets 2 + n % 3 copies: 3, 4, 2 repeating, so 11×3 + 11×4 + 10×2 = 97 in all.
    for (int n = 1; n <= 32; ++n) copies += 2 + n % 3;
    EXPECT_EQ(sql("select count(*) from item"), QString::number(copies));
    // One call-number row per title, however many copies it has.
    EXPECT_EQ(sql("select count(*) from call_no_lst"), "32");
    EXPECT_EQ(rows("select prop_no, marc_rec_no, call_no, location, cur_loca, book_stat_code, book_lend_flag, price "
                   "from item where bar_code = 'T000103'"),
              QStringList({"T000103|0000000001|I247.57/107|JY01|JY01|41|0|20.00"}));
    EXPECT_EQ(rows("select marc_rec_no, circ_type_code, lend_grd, cls_id, total_circ_times from call_no_lst where call_no = 'I247.57/107'"),
              QStringList({"0000000001|01|1|1|0"}));
    EXPECT_EQ(sql("select count(*) from item where location not in ('SK01', 'JY01')"), "0");

    // The client reads every record back exactly as the file holds it.
    ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
    const QVector<QByteArray> file = BM_SplitIso2709Stream(ReadFile(DemoIso()));
    ASSERT_EQ(file.size(), 32);
    for (int i = 0; i < file.size(); ++i) {
        MarcRecord direct;
        ASSERT_TRUE(BM_ParseIso2709(file[i], direct));
        // Record numbers are the 1-based position in the file padded to ten digits: position 0
        // reads "0000000001".
        const MarcRecord read = BM_ReadMarc(QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')));
        EXPECT_EQ(read.leader, direct.leader) << i;
        EXPECT_EQ(read.field_data, direct.field_data) << i;
        EXPECT_EQ(read.marc_type, "C");
    }

    // Loading again leaves what is there; --replace reloads the records and
    // keeps the copies.
    const LoaderRun again = LoadMarc({"--db", dbConnInfo(), "--copies", DemoIso()});
    // Exit code 3 means some records were skipped; here every record already exists, so all 32 are
    // skipped.
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_TRUE(again.out.contains("0 records loaded, 32 skipped")) << again.out.toStdString();
    // Changes the title first, so that the reload can be seen restoring it from the file.
    sql("update marc set m_title = 'changed' where marc_rec_no = '0000000001'");
    const LoaderRun replaced = LoadMarc({"--db", dbConnInfo(), "--copies", "--replace", DemoIso()});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    // With --replace the records are rewritten, but existing copies are reported and left alone,
    // so the item count stays at 97.
    EXPECT_TRUE(replaced.err.contains("copy T000101 already exists")) << replaced.err.toStdString();
    EXPECT_EQ(sql("select m_title from marc where marc_rec_no = '0000000001'"), "活着");
    EXPECT_EQ(sql("select count(*) from item"), QString::number(copies));
    // After the reload the title index of record 1 holds one entry, not the old one plus a new
    // one.
    EXPECT_EQ(sql("select count(*) from marc_idx where marc_rec_no = '0000000001' and marc_idx_grp = '02'"), "1");
}

// Damaged records are not stored; the rest of the file is.
TEST_F(LoadMarcDamaged, DamagedRecordsAreSkippedAndReported) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("mixed.iso");
    QByteArray truncated = IsoOf({"001 0000007002", "200 1#$a残缺记录", "701 #0$a某人"});
    // Drops the last six bytes and adds a record terminator, so the record ends properly but its
    // data falls short of its directory.
    truncated.chop(6);
    truncated.append(kMarcRecordEnd);
    QByteArray badLeader = IsoOf({"001 0000007003", "200 1#$a坏头标"});
    // Offset 12 holds the five-digit base address; the non-digit makes the leader unreadable.
    badLeader.replace(12, 5, "0000x");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(IsoOf({"001 0000007001", "200 1#$a完好记录$f某人著", "210 ##$c某出版社"}));
    f.write(truncated);
    f.write(badLeader);
    // Numbered 0000007002 in the result: the next number after 0000007001 is free, because the
    // truncated record claiming it was never stored.
    f.write(IsoOf({"200 1#$a无号记录"}));  // no 001: gets the next number
    f.close();
    const LoaderRun r = LoadMarc({"--db", dbConnInfo(), path});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.contains("2 records loaded, 2 skipped")) << r.out.toStdString();
    // Skipped records are named by their 1-based position in the file, not by their 001.
    EXPECT_TRUE(r.err.contains("record 2 skipped")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("record 3 skipped")) << r.err.toStdString();
    EXPECT_EQ(rows("select marc_rec_no, m_title, m_publisher from marc order by 1"),
              QStringList({"0000007001|完好记录|某出版社", "0000007002|无号记录|"}));
    // No --copies was given, so no items are created even for the stored records.
    EXPECT_EQ(sql("select count(*) from item"), "0");
}
