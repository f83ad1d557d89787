/*
 * Checks three loaders that fill shared globals: reader and certificate captions and book settings
 * read from GBK INI files under a fresh program folder's CFG tree, and reader portraits fetched
 * from the database, written to the DOC folder and shown in a QLabel. Each caption test rewrites a
 * configuration file with writeFile and then calls a loader, so results depend only on that file
 * and on the state ResetSharedState leaves. The portrait suite sets up the reader rows itself in
 * SetUp. Failure cases check the return value, which globals are left alone and that no message
 * box appears.
 */
#include "testsupport.h"

#include "basCaption.h"
#include "basLibCommon.h"
#include "gbk.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

namespace {

// Each test gets its own program folder, and LIB_ReadIniFile runs only after it exists, so the
// loaders resolve their CFG paths inside that folder.
class CaptionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        home = std::make_unique<TempProgramFolder>();
        LIB_ReadIniFile();
    }
    // The folder is dropped before the shared state is reset, so the next test cannot see files or
    // values from this one.
    void TearDown() override {
        home.reset();
        ResetSharedState();
    }
    QString cfg(const QString& rel) const { return home->path() + QStringLiteral("/CFG/") + rel; }
    // Replaces a configuration file with GBK lines ended by CR LF.
    void writeFile(const QString& rel, const QStringList& lines) {
        // Subfolders such as BM/BaseParam may not exist yet, and the open below would fail without
        // them.
        QDir().mkpath(QFileInfo(cfg(rel)).absolutePath());
        QFile f(cfg(rel));
        // The ASSERT returns only from this helper, so the calling test goes on and its own checks
        // then fail.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The loaders are tested against GBK bytes and CR LF endings, so each line is converted
        // rather than written as UTF-8.
        for (const QString& l : lines) f.write(GbkFromString(l) + "\r\n");
    }
    void writeBook(const QStringList& lines) { writeFile(QStringLiteral("LT/LT_book.ini"), lines); }

    std::unique_ptr<TempProgramFolder> home;
};

// Uses the configuration files the fresh folder starts with; index 34 of the reader captions and
// index 8 of the certificate captions stay empty because those files fill nothing past them.
TEST_F(CaptionFilesTest, ShippedFilesLoad) {
    EXPECT_EQ(LoadReaderCaptions(), 0);
    EXPECT_EQ(g_strRedrCaption[0], "证件号");
    EXPECT_EQ(g_strRedrCaption[3], "身份证号");
    EXPECT_EQ(g_strRedrCaption[4], "姓名");
    EXPECT_EQ(g_strRedrCaption[33], "其他编号");
    EXPECT_EQ(g_strRedrCaption[34], "");
    EXPECT_EQ(g_strCertCaption[0], "读者条码号");
    EXPECT_EQ(g_strCertCaption[8], "");

    EXPECT_EQ(LoadBookConfig(), 0);
    ASSERT_EQ(g_intLendItemCount, 3);
    EXPECT_EQ(g_udtLendItem[0].caption, "题名");
    EXPECT_EQ(g_udtLendItem[0].width, 1800);
    EXPECT_EQ(g_udtLendItem[0].item, "0");
    EXPECT_EQ(g_udtLendItem[2].item, "3");
    EXPECT_EQ(g_intIndexFieldCount, 2);
    EXPECT_EQ(g_udtIndexField[0].caption, "题名");
    EXPECT_EQ(g_udtIndexField[0].field, "200a");
    EXPECT_EQ(g_intReadType, 0);
    // Four index paths and the three holdings paths.
    ASSERT_EQ(g_intSearchPathCount, 7);
    EXPECT_EQ(g_udtSearchPath.size(), 21);
    // Name before the first ":", the rest (code and number) as the code.
    EXPECT_EQ(g_udtSearchPath[0].name, "题名");
    EXPECT_EQ(g_udtSearchPath[0].code, "02:1");
    EXPECT_EQ(g_udtSearchPath[2].name, "ISBN");
    EXPECT_EQ(g_udtSearchPath[6].name, "条码号");
    EXPECT_EQ(g_udtSearchPath[6].code, "93:7");
}

// Only keys that appear overwrite a slot: R001 is absent, so "kept" survives, and R034 and the
// certificate key R008 lie beyond what is read, so their slots do not change.
TEST_F(CaptionFilesTest, ReaderCaptionsFillOnlyKeysPresent) {
    g_strRedrCaption[1] = "kept";
    g_strRedrCaption[34] = "never read";
    writeFile(QStringLiteral("LT/LT_reader.ini"),
              {"[读者]", "R000=证号", "R005=性别", "R034=不读", "R002=", "[读者证件]", "R007=第八", "R008=不读"});
    EXPECT_EQ(LoadReaderCaptions(), 0);
    EXPECT_EQ(g_strRedrCaption[0], "证号");
    EXPECT_EQ(g_strRedrCaption[1], "kept");
    EXPECT_EQ(g_strRedrCaption[2], "");
    EXPECT_EQ(g_strRedrCaption[5], "性别");
    EXPECT_EQ(g_strRedrCaption[34], "never read");
    EXPECT_EQ(g_strCertCaption[7], "第八");
    EXPECT_EQ(g_strCertCaption[8], "");

    // A value longer than the 255-byte buffer is cut there.
    writeFile(QStringLiteral("LT/LT_reader.ini"), {"[读者]", "R000=" + QString(200, QChar(0x8BFB))});
    EXPECT_EQ(LoadReaderCaptions(), 0);
    EXPECT_EQ(GbkByteLength(g_strRedrCaption[0]), 254);

    // A missing file still returns 0 and leaves the captions from the previous load in place.
    QFile::remove(cfg(QStringLiteral("LT/LT_reader.ini")));
    EXPECT_EQ(LoadReaderCaptions(), 0);
    EXPECT_EQ(g_strRedrCaption[0], QString(127, QChar(0x8BFB)));
}

// Key 003 is missing, so the lend list stops at two entries and 004 is never read; blanks around
// 600 still parse, no [INDEX FIELD] section gives zero index fields, and "2.6 份" gives read type
// 3.
TEST_F(CaptionFilesTest, BookConfigStopsAtFirstMissingKey) {
    writeBook({"[LEND]", "001=题名;800;0", "002=责任者; 600 ;1", "004=出版者;700;3", "[阅览类型]", "Type=2.6 份"});
    EXPECT_EQ(LoadBookConfig(), 0);
    EXPECT_EQ(g_intLendItemCount, 2);
    EXPECT_EQ(g_udtLendItem[0].caption, "题名");
    EXPECT_EQ(g_udtLendItem[0].width, 800);
    EXPECT_EQ(g_udtLendItem[0].item, "0");
    EXPECT_EQ(g_udtLendItem[1].width, 600);
    EXPECT_EQ(g_intIndexFieldCount, 0);
    EXPECT_EQ(g_intReadType, 3);

    // Twenty-five search paths: only 21 fit.
    QStringList paths = {"[使用检索途径]"};
    // Writes keys 001 to 025 with values such as "途径21:21:21"; the name is the part before the
    // first colon and the code is "21:21".
    for (int i = 1; i <= 25; ++i) paths << QStringLiteral("%1=途径%2:%3:%2").arg(i, 3, 10, QLatin1Char('0')).arg(i).arg(i, 2, 10, QLatin1Char('0'));
    writeFile(QStringLiteral("BM/BaseParam/BM_MarcIDX.ini"), paths);
    EXPECT_EQ(LoadBookConfig(), 0);
    EXPECT_EQ(g_intSearchPathCount, 21);
    EXPECT_EQ(g_udtSearchPath[20].name, "途径21");
    EXPECT_EQ(g_udtSearchPath[20].code, "21:21");
}

// -1 means the test sets the count to 99 first and expects it still to be 99 after the failed
// load.
struct BadBookCase {
    QStringList lines;
    int lendCount;    // -1: left as it was
    int indexCount;   // -1: left as it was
    int readType;     // -1: left as it was
};

// A lend entry with too few parts or a width that is not a number gives -1 and leaves the lend
// count as it was; in the last case the lend section is done (count 1), then an index entry
// without a colon stops the reading before the read type.
TEST_F(CaptionFilesTest, MalformedValueStopsTheReading) {
    const BadBookCase cases[] = {
        {{"[LEND]", "001=题名;800;0", "002=责任者;600", "[INDEX FIELD]", "001=题名:200a"}, -1, -1, -1},
        {{"[LEND]", "001=题名;宽;0", "[INDEX FIELD]", "001=题名:200a"}, -1, -1, -1},
        {{"[LEND]", "001=题名;;0"}, -1, -1, -1},
        {{"[LEND]", "001=题名;800;0", "[INDEX FIELD]", "001=题名:200a", "002=责任者", "[阅览类型]", "Type=4"}, 1, -1, -1},
    };
    for (const BadBookCase& c : cases) {
        ResetSharedState();
        LIB_ReadIniFile();
        // The counts start at 99, so any count the failed load writes shows up as a different
        // value.
        g_intLendItemCount = g_intIndexFieldCount = g_intReadType = 99;
        writeBook(c.lines);
        EXPECT_EQ(LoadBookConfig(), -1) << c.lines.join('|').toStdString();
        EXPECT_EQ(g_intLendItemCount, c.lendCount < 0 ? 99 : c.lendCount);
        EXPECT_EQ(g_intIndexFieldCount, c.indexCount < 0 ? 99 : c.indexCount);
        EXPECT_EQ(g_intReadType, c.readType < 0 ? 99 : c.readType);
        // ResetSharedState set this to 0, and it stays 0 because BM_MarcIDX.ini is never opened
        // after the book file fails.
        EXPECT_EQ(g_intSearchPathCount, 0);  // the second file is not read
    }
    // The entries read before the bad one stay.
    writeBook({"[LEND]", "001=题名;800;0", "002=坏"});
    EXPECT_EQ(LoadBookConfig(), -1);
    EXPECT_EQ(g_udtLendItem[0].caption, "题名");

    // A search path without ":" stops the second file.
    writeBook({"[LEND]"});
    writeFile(QStringLiteral("BM/BaseParam/BM_MarcIDX.ini"), {"[使用检索途径]", "001=题名:02:1", "002=责任者"});
    g_intSearchPathCount = 99;
    EXPECT_EQ(LoadBookConfig(), -1);
    EXPECT_EQ(g_intSearchPathCount, 99);
    EXPECT_EQ(g_udtSearchPath[0].name, "题名");
}

// Without a CFG folder both loaders report success and load nothing; the search path array still
// has its 21 slots.
TEST_F(CaptionFilesTest, MissingFilesLoadNothing) {
    QDir(home->path() + QStringLiteral("/CFG")).removeRecursively();
    EXPECT_EQ(LoadReaderCaptions(), 0);
    EXPECT_EQ(LoadBookConfig(), 0);
    EXPECT_EQ(g_intLendItemCount, 0);
    EXPECT_EQ(g_intIndexFieldCount, 0);
    EXPECT_EQ(g_intSearchPathCount, 0);
    EXPECT_EQ(g_udtSearchPath.size(), 21);
    EXPECT_EQ(g_strRedrCaption[0], "");
}

}  // namespace

namespace {

// Each test starts with readers R1 to R4, no portrait rows and an empty DOC folder for the files
// the portrait code writes.
class ReaderPortrait : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        home = std::make_unique<TempProgramFolder>();
        QDir().mkpath(home->path() + QStringLiteral("/DOC"));
        LIB_ReadIniFile();
        ASSERT_EQ(connectClient(), 0);
        sql("delete from reader_portrait; delete from reader");
        sql("insert into reader (cert_id, name) values ('R1', '甲'), ('R2', '乙'), ('R3', '丙'), ('R4', '丁')");
    }
    void TearDown() override {
        home.reset();
        DatabaseSuite::TearDown();
    }
    // Encodes a solid image of the given size in the named format, so the test knows both the
    // exact bytes stored and the size the label should show.
    static QByteArray image(const char* format, QSize size = QSize(8, 6)) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(20, 120, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, format);
        return bytes;
    }
    // Stores the bytes through a hex bytea literal, so the column holds the image bytes unchanged.
    void storePortrait(const QString& certId, const QByteArray& bytes) {
        sql(QStringLiteral("insert into reader_portrait (p_cert_id, rearder_portrait) values ('%1', '\\x%2'::bytea)")
                .arg(certId, QString::fromLatin1(bytes.toHex())));
    }
    // Gives an empty array when the file is missing, so a file that was never written fails the
    // byte comparison.
    QByteArray docFile(const QString& name) {
        QFile f(home->path() + QStringLiteral("/DOC/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // 3 by 3 so it cannot be mistaken for the stored 8 by 6 images or the 5 by 5 placeholders.
    QPixmap defaultPicture() {
        QPixmap p(3, 3);
        p.fill(Qt::red);
        return p;
    }

    std::unique_ptr<TempProgramFolder> home;
};

// The return value gives the stored format (1 for BMP, 0 otherwise), and the file name in DOC
// follows it; the bytes are written unchanged, so the PNG ends up in portrait.jpg.
TEST_F(ReaderPortrait, WrittenToDocFolderInItsFormat) {
    struct Case {
        const char* cert;
        QByteArray bytes;
        const char* file;
        int kind;
    };
    const QByteArray bmp = image("BMP");
    const QByteArray png = image("PNG");  // any kind other than BMP and GIF is kept as JPEG
    // Makes sure the sample really begins with the BMP signature, so the case tests the BMP
    // branch.
    ASSERT_TRUE(bmp.startsWith("BM"));
    storePortrait("R1", bmp);
    storePortrait("R2", png);
    const Case cases[] = {{"R1", bmp, "portrait.bmp", 1}, {"R2", png, "portrait.jpg", 0}};
    for (const Case& c : cases) {
        QLabel photo;
        EXPECT_EQ(ShowReaderPortrait(c.cert, &photo, defaultPicture()), c.kind) << c.cert;
        EXPECT_EQ(docFile(c.file), c.bytes) << c.file;
        EXPECT_EQ(photo.pixmap().size(), QSize(8, 6));
    }
    EXPECT_EQ(boxes->count(), 0);
}

// A program folder copied from another system spells its folders in other
// letter cases; the portrait still finds its scratch folder.
TEST_F(ReaderPortrait, DocFolderInAnotherLetterCase) {
    // On a case-sensitive file system this leaves only Doc, so the portrait is written there only
    // if the folder is found regardless of letter case.
    ASSERT_TRUE(QDir(home->path()).rename(QStringLiteral("DOC"), QStringLiteral("Doc")));
    const QByteArray bmp = image("BMP");
    storePortrait("R1", bmp);
    QLabel photo;
    EXPECT_EQ(ShowReaderPortrait("R1", &photo, defaultPicture()), 1);
    QFile written(home->path() + QStringLiteral("/Doc/portrait.bmp"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bmp);
    EXPECT_EQ(photo.pixmap().size(), QSize(8, 6));
}

// 20,480 bytes is two full chunks of 10,240, so the reading loop must stop on an empty third read,
// and the GIF of 6 + 10,235 = 10,241 bytes needs one extra byte in a second chunk.
TEST_F(ReaderPortrait, PortraitOfExactlyTwoChunks) {
    // A BMP padded to 20,480 bytes: two full chunks, then an empty read.
    QByteArray bmp = image("BMP", QSize(40, 30));
    ASSERT_LT(bmp.size(), 20480);
    bmp.append(QByteArray(20480 - bmp.size(), '\0'));
    storePortrait("R3", bmp);
    QLabel photo;
    EXPECT_EQ(ShowReaderPortrait("R3", &photo, QPixmap()), 1);
    EXPECT_EQ(docFile("portrait.bmp").size(), 20480);
    EXPECT_EQ(docFile("portrait.bmp"), bmp);
    EXPECT_EQ(photo.pixmap().size(), QSize(40, 30));

    // A GIF one byte over a chunk.
    QByteArray gif = "GIF89a" + QByteArray(10235, 'x');
    storePortrait("R4", gif);
    // The GIF is written whole, but the result is 0 and the label keeps the 40 by 30 picture from
    // the BMP call because the bytes do not decode.
    EXPECT_EQ(ShowReaderPortrait("R4", &photo, QPixmap()), 0);  // written, but no picture in it
    EXPECT_EQ(docFile("portrait.gif").size(), 10241);
    EXPECT_EQ(photo.pixmap().size(), QSize(40, 30));  // keeps the picture it had
}

// A null column, a reader with no row, and an ID containing quotes all give -1 and show the
// default picture, so no earlier reader's face stays on screen.
TEST_F(ReaderPortrait, NoPortraitShowsTheDefaultPicture) {
    sql("insert into reader_portrait (p_cert_id, rearder_portrait) values ('R1', null)");
    QLabel photo;
    photo.setPixmap(QPixmap(5, 5));
    // An empty column, and a reader without a row (never the previous reader's face).
    for (const char* cert : {"R1", "R2", "R' or 'x'='x"}) {
        // The placeholder is set again before each call so every call has to replace it on its
        // own.
        photo.setPixmap(QPixmap(5, 5));
        EXPECT_EQ(ShowReaderPortrait(cert, &photo, defaultPicture()), -1) << cert;
        EXPECT_EQ(photo.pixmap().size(), QSize(3, 3));
    }
    // An empty default picture clears the control.
    EXPECT_EQ(ShowReaderPortrait("R2", &photo, QPixmap()), -1);
    EXPECT_TRUE(photo.pixmap().isNull());
}

// Covers both a file that cannot be written and a query that fails: each returns 0, the label
// keeps its picture, no box appears, and no error code is left set.
TEST_F(ReaderPortrait, FailureKeepsThePictureQuietly) {
    storePortrait("R1", image("BMP"));
    QLabel photo;
    photo.setPixmap(QPixmap(5, 5));
    // The DOC folder missing: the file cannot be written.
    QDir(home->path() + QStringLiteral("/DOC")).removeRecursively();
    EXPECT_EQ(ShowReaderPortrait("R1", &photo, defaultPicture()), 0);
    EXPECT_EQ(photo.pixmap().size(), QSize(5, 5));
    // The query fails: nothing shown, nothing left pending for the next report.
    sql("alter table reader_portrait rename to reader_portrait_gone");
    const int kind = ShowReaderPortrait("R1", &photo, defaultPicture());
    sql("alter table reader_portrait_gone rename to reader_portrait");
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(photo.pixmap().size(), QSize(5, 5));
    EXPECT_EQ(g_lngErrCode, 0);
    EXPECT_EQ(boxes->count(), 0);
}

}  // namespace
