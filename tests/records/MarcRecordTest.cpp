// Taking ISO 2709 records apart: structure, GBK byte positions, and damaged
// records that must read as far as they go without a crash.
#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "MarcIsoFile.h"
#include "MarcTestRecords.h"
#include "gbk.h"
#include "testsupport.h"

namespace {

QByteArray SampleIso() {
    return IsoOf({"001 0000000042",
                  "200 1#$a活着$f余华著",
                  "210 ##$a北京$c作家出版社$d2012",
                  "701 #0$a余华$4著"});
}

}  // namespace

TEST(MarcRecord, ParsesLeaderDirectoryAndFields) {
    MarcRecord rec;
    QString problems;
    ASSERT_TRUE(BM_ParseIso2709(SampleIso(), rec, &problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
    ASSERT_EQ(rec.dir_count, 4);
    ASSERT_EQ(rec.directory.size(), 5);  // one empty entry after the last
    EXPECT_TRUE(rec.directory[4].tag.isEmpty());
    EXPECT_EQ(rec.directory[0].tag, "001");
    EXPECT_EQ(rec.directory[0].start, 0);
    EXPECT_EQ(rec.directory[0].length, 11);
    EXPECT_EQ(BM_FieldTextAt(rec, 0), "0000000042");
    EXPECT_EQ(BM_FieldTextAt(rec, 1), Sf("1#$a活着$f余华著"));
    EXPECT_EQ(BM_FieldTextAt(rec, 3), Sf("#0$a余华$4著"));
    EXPECT_EQ(BM_FieldTextAt(rec, 4), "");
    EXPECT_EQ(BM_FieldTextAt(rec, -1), "");
    EXPECT_EQ(rec.leader.size(), 24);
    EXPECT_EQ(rec.leader.mid(5), QString::fromLatin1(kTestLeader).mid(5, 7) + "00073   450 ");
    EXPECT_EQ(rec.leader.left(5).toInt(), SampleIso().size());
}

// Chinese characters take two bytes each: the fields after a Chinese field
// are found where the byte-counted directory says, and the rewritten length
// counts bytes, not characters.
TEST(MarcRecord, ChineseTextBeforeLaterFieldsKeepsPositions) {
    const QByteArray iso = IsoOf({"200 1#$a中华人民共和国史$e第一卷",
                                  "210 ##$a北京$c人民出版社",
                                  "215 ##$a350页"});
    MarcRecord rec;
    ASSERT_TRUE(BM_ParseIso2709(iso, rec));
    const int titleBytes = GbkByteLength(Sf("1#$a中华人民共和国史$e第一卷")) + 1;
    EXPECT_EQ(rec.directory[1].start, titleBytes);
    EXPECT_EQ(BM_FieldTextAt(rec, 1), Sf("##$a北京$c人民出版社"));
    EXPECT_EQ(BM_FieldTextAt(rec, 2), Sf("##$a350页"));
    EXPECT_EQ(rec.leader.left(5).toInt(), iso.size());
    EXPECT_GT(iso.size(), GbkToString(iso).size());

    // The same record delivered as Unicode text (wide databases).
    MarcRecord wide;
    QString problems;
    ASSERT_TRUE(BM_ParseIso2709Wide(GbkToString(iso), wide, &problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
    EXPECT_EQ(wide.leader, rec.leader);
    EXPECT_EQ(BM_FieldTextAt(wide, 1), Sf("##$a北京$c人民出版社"));
    EXPECT_EQ(BM_FieldTextAt(wide, 2), Sf("##$a350页"));
}

TEST(MarcRecord, RecordWithoutFinalTerminatorReadsTheSame) {
    QByteArray iso = SampleIso();
    MarcRecord whole, cut;
    ASSERT_TRUE(BM_ParseIso2709(iso, whole));
    iso.chop(1);
    QString problems;
    ASSERT_TRUE(BM_ParseIso2709(iso, cut, &problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
    EXPECT_EQ(cut.leader, whole.leader);
    EXPECT_EQ(cut.field_data, whole.field_data);
}

// A line break stored inside a field reads as a blank; the field after it
// stays where the directory puts it.
TEST(MarcRecord, LineBreakInFieldReadsAsBlank) {
    const QByteArray iso = IsoOf({"330 ##$a第一段\r\n第二段", "606 0#$a小说"});
    MarcRecord rec;
    ASSERT_TRUE(BM_ParseIso2709(iso, rec));
    EXPECT_EQ(BM_FieldTextAt(rec, 0), Sf("##$a第一段  第二段"));
    EXPECT_EQ(BM_FieldTextAt(rec, 1), Sf("0#$a小说"));
}

// A wrong stated length is replaced by the length of the record as read.
TEST(MarcRecord, WrongLeaderLengthIsRewrittenAndReported) {
    QByteArray iso = SampleIso();
    const int real = static_cast<int>(iso.size());
    iso.replace(0, 5, "00999");
    MarcRecord rec;
    QString problems;
    ASSERT_TRUE(BM_ParseIso2709(iso, rec, &problems));
    EXPECT_EQ(rec.leader.left(5).toInt(), real);
    EXPECT_TRUE(problems.contains("头标记录长度999")) << problems.toStdString();
    EXPECT_EQ(BM_FieldTextAt(rec, 2), Sf("##$a北京$c作家出版社$d2012"));
}

// Damaged records: each is read as far as it goes, the damage is described,
// and nothing reads outside the text.
struct DamageCase {
    const char* name;
    std::function<void(QByteArray&)> damage;
    bool readable;            // the structure could be taken apart
    const char* problem;      // part of the description ("" none expected)
    int field;                // a field to read afterwards (-1 none)
    const char* fieldText;    // what it reads
};

class MarcRecordDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(MarcRecordDamage, ReadsWhatIsThereAndDescribesTheDamage) {
    const DamageCase& c = GetParam();
    QByteArray iso = SampleIso();
    c.damage(iso);
    MarcRecord rec;
    QString problems;
    EXPECT_EQ(BM_ParseIso2709(iso, rec, &problems), c.readable);
    if (*c.problem) {
        EXPECT_TRUE(problems.contains(QString::fromUtf8(c.problem))) << problems.toStdString();
    } else {
        EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
    }
    if (c.readable && c.field >= 0) {
        EXPECT_EQ(BM_FieldTextAt(rec, c.field), Sf(QString::fromUtf8(c.fieldText)));
    }
    // Every field can be asked for without harm.
    for (int i = -1; i <= rec.dir_count + 1; ++i) (void)BM_FieldTextAt(rec, i);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarcRecordDamage,
    ::testing::Values(
        DamageCase{"EmptyText", [](QByteArray& t) { t.clear(); }, false, "基地址无效", 0, ""},
        DamageCase{"LeaderOnlyPart", [](QByteArray& t) { t = t.left(10); }, false, "基地址无效", 0, ""},
        DamageCase{"BaseAddressNotDigits", [](QByteArray& t) { t.replace(12, 5, "ab#de"); }, false, "基地址无效", 0, ""},
        DamageCase{"BaseAddressBelowDirectory", [](QByteArray& t) { t.replace(12, 5, "00018"); }, false, "基地址无效", 0, ""},
        DamageCase{"BaseAddressPastTheEnd", [](QByteArray& t) { t.replace(12, 5, "09000"); }, true, "超出记录末尾", 0, ""},
        DamageCase{"DirectoryEntryPastTheEnd", [](QByteArray& t) { t.replace(24 + 12 + 7, 5, "09990"); }, true, "字段200超出记录末尾", 1, ""},
        DamageCase{"FieldLengthPastTheEnd", [](QByteArray& t) { t.replace(24 + 36 + 3, 4, "0900"); }, true, "字段701超出记录末尾", 3, "#0$a余华$4著"},
        DamageCase{"FieldTerminatorMissing", [](QByteArray& t) { t[t.indexOf(kMarcFieldEnd, 73)] = 'x'; }, true, "字段001结束符缺失", 0, "0000000042"},
        DamageCase{"DirectoryTerminatorMissing", [](QByteArray& t) { t[72] = ' '; }, true, "目录结束符缺失", 0, "0000000042"},
        DamageCase{"TruncatedData", [](QByteArray& t) { t.chop(8); }, true, "超出记录末尾", 3, "#0$a余"},
        DamageCase{"TruncatedDirectory", [](QByteArray& t) { t = t.left(40); }, true, "目录被截断", 0, ""},
        DamageCase{"DirectoryNotTwelveWide", [](QByteArray& t) { t.replace(12, 5, "00080"); }, true, "12的倍数", -1, ""},
        DamageCase{"GarbageDigitsInDirectory", [](QByteArray& t) { t.replace(24 + 3, 9, "xxxxxxxxx"); }, true, "目录项无效", 1, "1#$a活着$f余华著"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A text cut short inside its leader still has a base address: the leader
// keeps its width of 24 (the record terminator added to the text, then
// blanks in place of what is missing) and states the length of what was read.
TEST(MarcRecord, LeaderOfARecordCutShortKeepsItsWidth) {
    MarcRecord rec;
    QString problems;
    ASSERT_TRUE(BM_ParseIso2709("00120nam0 2200025", rec, &problems));
    EXPECT_EQ(rec.dir_count, 0);
    EXPECT_EQ(rec.leader, "00025nam0 2200025" + QString(QChar(kMarcRecordEnd)) + QString(6, ' '));
    EXPECT_TRUE(problems.contains("记录不足头标长度")) << problems.toStdString();
    MarcRecord wide;
    ASSERT_TRUE(BM_ParseIso2709Wide("00120nam0 2200025", wide));
    EXPECT_EQ(wide.leader, rec.leader);
}

TEST(MarcRecord, MidByBytesCountsGbkBytes) {
    const QString text = QString::fromUtf8("中A");
    struct { int start; int length; const char* want; } cases[] = {
        {3, 1, "A"}, {1, 2, "中"}, {1, -1, "中A"}, {3, -1, "A"}, {4, 1, ""}, {1, 3, "中A"}};
    for (const auto& c : cases)
        EXPECT_EQ(BM_MidByBytes(text, c.start, c.length), QString::fromUtf8(c.want)) << c.start << "," << c.length;
    EXPECT_EQ(BM_MidByBytes(QString(), 1, 2), "");
}

TEST(MarcRecord, FixedTextPadsAndCuts) {
    EXPECT_EQ(BM_FixedText("C", 1), "C");
    EXPECT_EQ(BM_FixedText("", 2), "  ");
    EXPECT_EQ(BM_FixedText("2012-01-01X", 10), "2012-01-01");
}

// Files hold records back to back, sometimes with line ends between them.
TEST(MarcRecord, SplitsAStreamOfRecords) {
    const QByteArray a = SampleIso();
    const QByteArray b = IsoOf({"001 0000000043", "200 1#$a兄弟"});
    const auto parts = BM_SplitIso2709Stream(a + "\r\n" + b + "\n");
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], a);
    EXPECT_EQ(parts[1], b);
    const auto withTail = BM_SplitIso2709Stream(a + b.left(30));
    ASSERT_EQ(withTail.size(), 2);
    EXPECT_EQ(withTail[1], b.left(30));
    EXPECT_TRUE(BM_SplitIso2709Stream("\r\n").isEmpty());
}

// A file is split into views of its own bytes and read where the records
// lie: the same records as the copying split, none copied, and a record read
// from a view is the record read from a copy, even when the view is cut short
// of its terminator and the bytes after it belong to the next record.
TEST(MarcRecord, FileRecordsAreViewsIntoTheFile) {
    const QByteArray a = SampleIso();
    const QByteArray b = IsoOf({"001 0000000043", "200 1#$a兄弟"});
    const QByteArray c = IsoOf({"001 0000000044", "200 1#$a许三观卖血记"});
    const QByteArray stream = a + "\r\n" + b + c + "\n" + c.left(40);
    const QVector<QByteArrayView> views = BM_SplitIso2709Views(stream);
    const QVector<QByteArray> copies = BM_SplitIso2709Stream(stream);
    ASSERT_EQ(views.size(), 4);
    ASSERT_EQ(copies.size(), 4);
    for (int i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i].toByteArray(), copies[i]) << i;
        EXPECT_TRUE(views[i].data() >= stream.constData() && views[i].data() + views[i].size() <= stream.constData() + stream.size())
            << i;
    }
    EXPECT_EQ(copies[0], a);
    EXPECT_EQ(copies[3], c.left(40));
    EXPECT_TRUE(BM_SplitIso2709Views(QByteArrayView("\r\n  \n")).isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.iso"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(stream);
    }
    MarcIsoFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_EQ(file.records().size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(file.records()[i].toByteArray(), copies[i]) << i;
    MarcIsoFile missing;
    EXPECT_FALSE(missing.open(dir.filePath(QStringLiteral("none.iso"))));
    EXPECT_TRUE(missing.records().isEmpty());

    // A view cut before its terminator, and one holding a line end, read as
    // their copies do; the bytes after the view are never read.
    const QByteArray two = b + c;
    const struct {
        QByteArrayView view;
        QByteArray copy;
    } cases[] = {{QByteArrayView(two).first(b.size()), b},
                 {QByteArrayView(two).first(b.size() - 1), b.chopped(1)},
                 {QByteArrayView(two).first(30), b.left(30)}};
    for (const auto& k : cases) {
        MarcRecord fromView, fromCopy;
        QString viewProblems, copyProblems;
        EXPECT_EQ(BM_ParseIso2709(k.view, fromView, &viewProblems), BM_ParseIso2709(k.copy, fromCopy, &copyProblems));
        EXPECT_EQ(fromView.leader, fromCopy.leader);
        EXPECT_EQ(fromView.field_data, fromCopy.field_data);
        EXPECT_EQ(viewProblems, copyProblems);
        EXPECT_EQ(BM_FieldTextAt(fromView, 1), BM_FieldTextAt(fromCopy, 1));
    }
    // The blank second indicator of the 200 written as a line end, as some
    // exports do: it reads as the blank.
    const qsizetype indicator = b.size() - 9;
    ASSERT_EQ(b.at(indicator), ' ');
    QByteArray withLineEnd = b;
    withLineEnd[indicator] = '\n';
    const QByteArray held = withLineEnd + c;
    MarcRecord fromView, original;
    ASSERT_TRUE(BM_ParseIso2709(QByteArrayView(held).first(withLineEnd.size()), fromView));
    ASSERT_TRUE(BM_ParseIso2709(b, original));
    EXPECT_EQ(fromView.field_data, original.field_data);
    EXPECT_EQ(held.at(indicator), '\n') << "the file's bytes stay as they are";
}

// Fields are decoded once when the record is taken apart; a record whose
// data area or directory is changed afterwards (or copied and then changed)
// reads what it now holds, never the texts decoded before.
TEST(MarcRecord, FieldTextsFollowChangesAfterParsing) {
    MarcRecord rec;
    ASSERT_TRUE(BM_ParseIso2709(SampleIso(), rec));
    const MarcRecord kept = rec;
    EXPECT_EQ(BM_FieldTextAt(rec, 1), Sf("1#$a活着$f余华著"));

    MarcRecord changed = rec;
    changed.field_data.replace(changed.directory[1].start + 4, 4, GbkFromString("死亡"));
    EXPECT_EQ(BM_FieldTextAt(changed, 1), Sf("1#$a死亡$f余华著"));
    EXPECT_EQ(BM_FieldTextAt(rec, 1), Sf("1#$a活着$f余华著"));

    MarcRecord moved = rec;
    moved.directory[1] = moved.directory[2];
    EXPECT_EQ(BM_FieldTextAt(moved, 1), Sf("##$a北京$c作家出版社$d2012"));

    MarcRecord built;
    built.dir_count = 1;
    built.directory = {{"200", 0, 9}, {}};
    built.field_data = GbkFromString(Sf("1#$a兄弟")) + kMarcFieldEnd;
    EXPECT_EQ(BM_FieldTextAt(built, 0), Sf("1#$a兄弟"));

    // The wide form likewise.
    MarcRecord wide;
    ASSERT_TRUE(BM_ParseIso2709Wide(GbkToString(SampleIso()), wide));
    EXPECT_EQ(BM_FieldTextAt(wide, 3), Sf("#0$a余华$4著"));
    wide.field_text.replace(QString::fromUtf8("余华"), QString::fromUtf8("莫言"));
    EXPECT_EQ(BM_FieldTextAt(wide, 3), Sf("#0$a莫言$4著"));
    EXPECT_EQ(BM_FieldTextAt(kept, 3), Sf("#0$a余华$4著"));
}
