// The text viewer of the end-user agreement.
#include "testsupport.h"

#include <QFile>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "frmCommonView.h"
#include "gbk.h"

// Fixture for the agreement viewer: each test starts with a connected database client, so the
// viewer can read parameter '16' when it is constructed.
class CommonView : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
    }
    // A null text deletes parameter '16'. Any other text is inserted, and the conflict clause
    // turns a second call into an update of the same key instead of a key clash.
    void setAgreement(const QString& text) {
        if (text.isNull()) sql("delete from sys_comm_para where sys_para_code = '16'");
        else
            sql(QStringLiteral("insert into sys_comm_para (sys_para_code, sys_para_value) values ('16', '%1') "
                               "on conflict (sys_para_code) do update set sys_para_value = excluded.sys_para_value")
                    .arg(text));
        // Base data is reloaded after every change, so the next frmCommonView built sees the value
        // just written.
        ASSERT_EQ(LIB_LoadBaseData(), 0);
    }
};

TEST_F(CommonView, ShowsTheAgreementOfParameter16) {
    // The stored text uses CRLF line ends, but the box holds three blocks and its plain text joins
    // them with a bare '\n'.
    setAgreement("第一条\r\n第二条\r\n第三条");
    frmCommonView view;
    EXPECT_EQ(view.windowTitle(), "Quorin 最终用户许可协议");
    EXPECT_EQ(view.rtxtLicense->document()->blockCount(), 3);
    EXPECT_EQ(view.rtxtLicense->toPlainText(), "第一条\n第二条\n第三条");
    // An empty file name changes nothing; a file replaces the text.
    view.LoadTextFile(QString());
    // A file that cannot be opened leaves the three lines in place, so a failed load never clears
    // the box.
    view.LoadTextFile("/no/such/file.txt");
    EXPECT_EQ(view.rtxtLicense->document()->blockCount(), 3);
    QTemporaryDir dir;
    QFile f(dir.filePath("a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds GBK bytes, so the comparison below passes only if LoadTextFile reads it as
    // GBK.
    f.write(GbkFromString("协议文本"));
    f.close();
    view.LoadTextFile(f.fileName());
    EXPECT_EQ(view.rtxtLicense->toPlainText(), "协议文本");

    view.show();
    // The view is shown first so the click reaches a visible button. OK then hides the dialog with
    // the Accepted result.
    QTest::mouseClick(view.cmdOk, Qt::LeftButton);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Accepted);
}

TEST_F(CommonView, MissingParameterGivesAnEmptyBox) {
    // With the parameter deleted, the box stays empty and no message box is raised.
    setAgreement(QString());
    frmCommonView view;
    EXPECT_EQ(view.rtxtLicense->toPlainText(), "");
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(CommonView, PrintsEveryPageWithTheCaptionAndItsNumber) {
    QStringList lines;
    // 150 numbered lines are enough for at least three pages, so the caption and page number are
    // checked on more than one sheet.
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("第%1条 本系统仅供本馆工作人员使用。").arg(i);
    frmCommonView view;
    view.rtxtLicense->setPlainText(lines.join("\n"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("license.pdf");
    // PDF output lets the pages be read back as text without a real printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // subPrint draws on the printer it is given and shows no dialog.
    view.subPrint(printer);

    QProcess p;
    // pdftotext writes to standard output ('-') and ends each page with a form feed.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(WaitFinished(p));
    // The CJK font maps some characters to their radical forms and the layout
    // spaces the page number: compare normalised, without blanks.
    const QString text =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).remove(QLatin1Char(' '));
    QStringList pages;
    // The piece after the last form feed is empty and is dropped, so pages holds one entry per
    // sheet.
    for (const QString& page : text.split(QLatin1Char('\f')))
        if (!page.trimmed().isEmpty()) pages << page;
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        // The caption is checked with its blank removed, since all blanks were stripped above.
        // Each sheet carries its 1-based number as "-n-", so the third sheet must contain "-3-".
        EXPECT_TRUE(pages[i].contains("Quorin最终用户许可协议")) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("-%1-").arg(i + 1))) << i;
    }
    // The first and the last line are both present, so nothing at either end was cut off.
    EXPECT_TRUE(text.contains("第1条"));
    EXPECT_TRUE(text.contains("第150条"));
}

// The pages and copies the print dialog sets on the printer: the agreement
// asked for pages 2 to 3 twice prints them twice, collated or page by page
// as asked; pages it does not have are refused with its length.
TEST_F(CommonView, PrintsThePagesAndCopiesAsked) {
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("第%1条 本系统仅供本馆工作人员使用。").arg(i);
    frmCommonView view;
    view.rtxtLicense->setPlainText(lines.join("\n"));
    QTemporaryDir dir;
    const struct {
        bool collate;
        QStringList numbers;
    } cases[] = {{true, {"-2-", "-3-", "-2-", "-3-"}}, {false, {"-2-", "-2-", "-3-", "-3-"}}};
    for (const auto& c : cases) {
        const QString pdf = dir.filePath(c.collate ? "collated.pdf" : "uncollated.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // These three settings are the ones the print dialog would leave on the printer.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        printer.setCopyCount(2);
        printer.setCollateCopies(c.collate);
        ASSERT_TRUE(view.subPrint(printer));
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(WaitFinished(p));
        const QString text = QString::fromUtf8(p.readAllStandardOutput())
                                 .normalized(QString::NormalizationForm_KC)
                                 .remove(QLatin1Char(' '));
        QStringList numbers;
        for (const QString& page : text.split(QLatin1Char('\f'))) {
            if (page.trimmed().isEmpty()) continue;
            // The first "-digits-" on a sheet is taken as its number. A sheet without one adds an
            // empty string, so the list comparison then fails.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("-\\d+-")).match(page);
            numbers << (m.hasMatch() ? m.captured(0) : QString());
            EXPECT_TRUE(page.contains("Quorin最终用户许可协议"));
        }
        EXPECT_EQ(numbers, c.numbers) << c.collate;
        EXPECT_FALSE(text.contains("第1条本系统")) << "page 1 is not asked for";
    }
    // No message for ranges the document has. The last message text is streamed only to explain a
    // failure.
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    const QString none = dir.filePath("none.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(none);
    printer.setPrintRange(QPrinter::PageRange);
    // Pages 40 to 41 lie beyond the end of the document.
    printer.setFromTo(40, 41);
    // The refusal still returns true and creates no file. Only the message below tells the worker.
    EXPECT_TRUE(view.subPrint(printer)) << "no failure of the printer";
    EXPECT_FALSE(QFileInfo::exists(none));
    ASSERT_EQ(boxes->count(), 1);
    // The message starts with this fixed text, followed by the document's page count.
    EXPECT_TRUE(boxes->lastText().startsWith(QStringLiteral("所选的页不在文档中：文档共 "))) << boxes->lastText().toStdString();
}

// A PDF whose text layer cannot be mended stays as Qt wrote it and counts
// as printed: no "不能写入", the file whole, the failure in the day's log.
// Here the mend cannot write: the file's name leaves no room for the name
// of the temporary file it writes beside it (the name and ".XXXXXX").
TEST_F(CommonView, APdfThatCannotBeMendedStaysAsWrittenAndCountsAsPrinted) {
    // A temporary program folder, with the ini read again, gives the day's log a place that
    // LogTexts can read afterwards.
    TempProgramFolder home;
    ASSERT_EQ(LIB_ReadIniFile(), 0);
    frmCommonView view;
    view.rtxtLicense->setPlainText(QStringLiteral("本系统仅供本馆工作人员使用，用户与读者须遵守本协议。"));
    QTemporaryDir dir;
    // 246 'p's plus ".pdf" is a 250-character name. The temporary name adds ".XXXXXX", seven more,
    // giving 257, which is over the usual 255-byte limit for a file name, so that file cannot be
    // created.
    const QString name = QString(246, QLatin1Char('p')) + QStringLiteral(".pdf");
    const QString pdf = dir.filePath(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Printing counts as done: subPrint returns true and no message box appears.
    EXPECT_TRUE(view.subPrint(printer));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    // Hidden files are listed too, so a leftover temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name}) << "nothing beside it";
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(WaitFinished(p));
    // Exit code 0 shows the file Qt wrote is still a readable PDF.
    EXPECT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("本系统仅供本馆工作人员使用"))) << text.toStdString();
    const QStringList log = LogTexts(home);
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    // Exactly one log line: the fixed message followed by the full path of the PDF.
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("PDF文件的文字层未能修正，文件保持原样：") + pdf)) << log[0].toStdString();
}

// On a machine without a printer, 打印 offers the print dialog set to a PDF
// file: accepted, the agreement is in the file; cancelled, nothing is
// written and nothing said.
TEST_F(CommonView, WithoutAPrinterPrintOffersAPdfFile) {
    // The test holds only on a machine with no printer, so it checks that first and stops
    // otherwise.
    ASSERT_TRUE(QPrinterInfo::availablePrinters().isEmpty()) << "a printer is installed on this machine";
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME points at the temporary folder and XDG_CONFIG_HOME is unset, so the dialog's file
    // should be <home>/Documents/最终用户许可协议.pdf.
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    QDir(home.path()).mkpath("Documents");
    frmCommonView view;
    view.rtxtLicense->setPlainText(QStringLiteral("第一条 本系统仅供本馆工作人员使用。"));
    view.show();
    const QString pdf = home.filePath(QStringLiteral("Documents/最终用户许可协议.pdf"));

    // Cancel runs first so that the file's absence is checked before the accepted pass creates it.
    for (bool accept : {false, true}) {
        QString seenFile;
        bool seen = false;
        QTimer poll;
        // The click blocks inside the modal dialog's own loop, so a timer polls every 20 ms for
        // the active modal widget. It stops at the first visible print dialog, so each pass
        // answers the dialog only once.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll.stop();
            seen = true;
            seenFile = dialog->printer()->outputFileName();
            if (accept) dialog->accept();
            else dialog->reject();
        });
        poll.start(20);
        QTest::mouseClick(view.cmdPrint, Qt::LeftButton);
        poll.stop();
        EXPECT_TRUE(seen) << accept;
        EXPECT_EQ(seenFile, pdf) << accept;
        EXPECT_EQ(QFileInfo::exists(pdf), accept) << accept;
        EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    }
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(WaitFinished(p));
    const QString text =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).remove(QLatin1Char(' '));
    EXPECT_TRUE(text.contains("本系统仅供本馆工作人员使用")) << text.toStdString();
    // HOME is put back, and XDG_CONFIG_HOME is restored only when it had a value before.
    qputenv("HOME", oldHome);
    if (!oldConfig.isEmpty()) qputenv("XDG_CONFIG_HOME", oldConfig);
}
