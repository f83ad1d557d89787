// The text layer of a PDF file written through Qt: a search or a copy finds
// 用户, 工作人员, 读者 as they were printed, not the radicals (⽤, ⼯, ⼈)
// that the CJK fonts draw with the same glyphs, and the mended file is one
// that a reader opens without repairing it.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "PdfTextLayer.h"
#include "testsupport.h"

namespace {

struct Read {
    QString text;
    QString errors;
};

// The text as pdftotext reads it, not normalised: a radical stays a radical.
Read pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    WaitFinished(p);
    return {QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Every object the cross-reference table names stands at its offset.
QStringList misplacedObjects(const QByteArray& pdf) {
    QStringList out;
    const qsizetype sx = pdf.lastIndexOf("startxref");
    const qsizetype xref = pdf.mid(sx + 9, 24).trimmed().split('\n').first().trimmed().toLongLong();
    if (pdf.mid(xref, 4) != "xref") return {QStringLiteral("startxref does not name the table")};
    const QList<QByteArray> head = pdf.mid(xref + 5, 40).split('\n').first().split(' ');
    const int first = head.value(0).toInt();
    const int count = head.value(1).toInt();
    const qsizetype entries = pdf.indexOf('\n', xref + 5) + 1;
    for (int k = 0; k < count; ++k) {
        const QByteArray e = pdf.mid(entries + 20 * k, 20);
        if (e.size() < 18 || e[17] != 'n') continue;
        const qsizetype offset = e.left(10).toLongLong();
        if (!pdf.mid(offset, 24).startsWith(QByteArray::number(first + k) + " 0 obj")) out << QString::number(first + k);
    }
    return out;
}

// A page of text in the font the print grids use, written by Qt's PDF
// writer without the mending.
void writePdf(const QString& file, const QStringList& lines) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QPainter p(&printer);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(12);
    p.setFont(f);
    int y = 300;
    for (const QString& line : lines) {
        p.drawText(300, y, line);
        y += 300;
    }
    p.end();
}

}  // namespace

TEST(PdfTextLayer, PrintedIdeographsAreFoundAsPrinted) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    // Kangxi radicals (用 工 人 言), supplement radicals (民 见), a stroke's
    // ideograph (乙), beside Latin letters, digits and ideographs of no
    // radical; enough glyphs for the map to run in ranges.
    const QStringList lines = {QStringLiteral("用户 工作人员 读者"), QStringLiteral("人民 言语 见 乙"),
                               QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789"),
                               QStringLiteral("高等教育出版社 委托到书保留天数修改")};
    writePdf(pdf, lines);
    // As Qt writes it, a radical stands for 用 (the fault being mended; when
    // a later Qt names glyphs rightly this still passes below).
    const bool radicalBefore = pdfText(pdf).text.contains(QChar(0x2F64));
    QFile in(pdf);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();

    ASSERT_TRUE(PdfRestoreIdeographs(pdf));
    const Read read = pdfText(pdf);
    EXPECT_TRUE(read.errors.isEmpty()) << read.errors.toStdString();
    for (const QString& line : lines)
        for (const QString& word : line.split(QLatin1Char(' ')))
            EXPECT_TRUE(read.text.contains(word)) << word.toStdString() << " not found in: " << read.text.toStdString();
    static const QRegularExpression radicals(QStringLiteral("[\\x{2E80}-\\x{2FDF}\\x{31C0}-\\x{31EF}]"));
    EXPECT_FALSE(read.text.contains(radicals)) << read.text.toStdString();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray after = out.readAll();
    EXPECT_EQ(misplacedObjects(after), QStringList());
    if (radicalBefore) {
        EXPECT_NE(before, after);
    }

    // Mending a mended file changes nothing.
    ASSERT_TRUE(PdfRestoreIdeographs(pdf));
    QFile again(pdf);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), after);
}

// A file of several megabytes (a long printed list) is mended as a short
// one: the maps stand past the first megabytes, read a piece at a time.
TEST(PdfTextLayer, LongFilesAreMendedAsShortOnes) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter p(&printer);
        QFont f(QStringLiteral("宋体"));
        f.setPointSize(12);
        p.setFont(f);
        // Pictures of noise, which no compression makes smaller.
        QImage noise(700, 700, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int page = 1; page <= 8; ++page) {
            if (page > 1) printer.newPage();
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
            p.drawImage(QRect(300, 1200, 3000, 3000), noise);
            p.drawText(300, 600, QStringLiteral("第%1页 用户 工作人员 人民").arg(page));
        }
    }
    ASSERT_GT(QFileInfo(pdf).size(), 3 << 20);
    ASSERT_TRUE(PdfRestoreIdeographs(pdf));
    const Read read = pdfText(pdf);
    EXPECT_TRUE(read.errors.isEmpty()) << read.errors.toStdString();
    for (const QString& word : {QStringLiteral("第8页"), QStringLiteral("用户"), QStringLiteral("工作人员"), QStringLiteral("人民")})
        EXPECT_TRUE(read.text.contains(word)) << word.toStdString();
    static const QRegularExpression radicals(QStringLiteral("[\\x{2E80}-\\x{2FDF}\\x{31C0}-\\x{31EF}]"));
    EXPECT_FALSE(read.text.contains(radicals)) << read.text.toStdString();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(misplacedObjects(out.readAll()), QStringList());
}

TEST(PdfTextLayer, RadicalsNameTheirIdeographs) {
    const struct {
        char32_t radical;
        char32_t ideograph;
    } cases[] = {{0x2F64, 0x7528}, {0x2F2F, 0x5DE5}, {0x2F08, 0x4EBA}, {0x2EA0, 0x6C11},
                 {0x2EC5, 0x89C1}, {0x2E87, 0x20628}, {0x7528, 0}, {0x41, 0}, {0x2FFF, 0}};
    for (const auto& c : cases) EXPECT_EQ(IdeographOfRadical(c.radical), c.ideograph) << std::hex << uint(c.radical);
}

TEST(PdfTextLayer, FilesItCannotReadAreLeftAlone) {
    QTemporaryDir dir;
    EXPECT_FALSE(PdfRestoreIdeographs(dir.filePath(QStringLiteral("missing.pdf"))));
    // Not a PDF of Qt's (nothing to mend): unchanged, and no failure.
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n% not a document\n");
    f.close();
    EXPECT_TRUE(PdfRestoreIdeographs(other));
    EXPECT_EQ(QFileInfo(other).size(), 26);
}
