// The mail options window: the six settings and the two template files
// saved and read back, the signature list's commands, and the password kept
// scrambled in the settings store.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include "BackofficeWindows.h"
#include "CommandRegistry.h"
#include "PlatformGrid.h"
#include "UserSettings.h"
#include "basCaption.h"
#include "basEmailOption.h"
#include "frmEmailOption.h"
#include "gbk.h"
#include "settings.h"
#include "testsupport.h"

namespace {

// Tests the mail options window by driving its widgets and handlers, then checking the settings
// store, the global mail variables and the two template files under the configuration folder. Each
// test starts with the program's settings and both files removed, then opens the window through
// the command registry. The signature grid is read back as name|mark|text strings. Saved files are
// compared byte for byte with GBK encodings, so CRLF endings, trimming and the "*" default marker
// in the name file all count, and the login loader is checked against what the window wrote.
const QString kDefault = QStringLiteral("默认签名");

// Returns "<missing>" instead of empty bytes when the file cannot be opened, so an absent file
// never passes as an expected empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE can only return from this void helper, so a failed open fails the test while the
// caller keeps running; WriteOnly replaces any earlier content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class EmailOption : public ProgramFolderSuite {
protected:
    // Clears stored settings and removes both template files so nothing from an earlier test is
    // loaded, and re-registers the windows so LoadRegisteredWindow can find frmEmailOption.
    void SetUp() override {
        ProgramFolderSuite::SetUp();
        DeleteSetting(kProgramTitle);
        ResetCommandRegistry();
        RegisterBackofficeWindows();
        names = CfgFilePath(QStringLiteral("LT")) + QStringLiteral("/Vek_Email_Name.ini");
        body = CfgFilePath(QStringLiteral("LT")) + QStringLiteral("/Vek_Email_Body.ini");
        QFile::remove(names);
        QFile::remove(body);
    }
    void TearDown() override {
        // data() is null when the window already destroyed itself, for example after OK, and
        // deleting null does nothing.
        delete form.data();
        ResetCommandRegistry();
        DeleteSetting(kProgramTitle);
        ProgramFolderSuite::TearDown();
    }
    frmEmailOption* open() {
        // The registry hands back one live window per name, so the old one is deleted first; that
        // forces a fresh load from settings and files.
        delete form.data();
        form = qobject_cast<frmEmailOption*>(LoadRegisteredWindow(QStringLiteral("frmEmailOption"), nullptr));
        return form;
    }
    QStringList list() const {
        QStringList out;
        // Rows are numbered from 1; mid(1) drops each row's first cell, leaving name, mark and
        // text, e.g. "乙|默认签名|B".
        for (int r = 1; r <= form->spdName->MaxRows(); ++r) out << form->spdName->RowTexts(r).mid(1).join('|');
        return out;
    }
    void clickRow(int row) {
        // Moves the current cell to the name column, then calls the click handler directly, the
        // way a mouse click would.
        form->spdName->SetCurrentCell(row, frmEmailOption::COL_NAME);
        form->spdName_Click();
    }

    QString names, body;
    QPointer<frmEmailOption> form;
};

TEST_F(EmailOption, SavesAndReloadsEverySettingAndBothFilesByteForByte) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("邮件选项"));
    EXPECT_EQ(form->stEmailOption->currentIndex(), 0);
    EXPECT_EQ(form->stEmailOption->tabText(1), QStringLiteral("签名设置"));
    // Without files the list is empty.
    EXPECT_EQ(form->spdName->MaxRows(), 0);
    EXPECT_FALSE(form->txtUser->isEnabled());
    EXPECT_EQ(form->txtPassWord->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->txtSmtpAddress->maxLength(), 255);

    // The surrounding spaces are expected to be trimmed on save, as checked against
    // g_strSmtpAddress below.
    form->txtSmtpAddress->setText(QStringLiteral("  smtp.library.example "));
    form->txtEmailAddress->setText(QStringLiteral("desk@library.example"));
    form->chkSmtp->click();
    EXPECT_TRUE(form->txtUser->isEnabled());
    form->txtUser->setText(QStringLiteral("desk"));
    // The '=' and the non-ASCII character check that scrambling round-trips any text.
    form->txtPassWord->setText(QStringLiteral("s3cr=t 密"));
    form->chkBak->setChecked(true);
    form->cmdNew->click();
    EXPECT_EQ(list(), QStringList({"新增签名|默认签名|"}));
    form->spdName->SetText(frmEmailOption::COL_NAME, 1, QStringLiteral("图书馆"));
    // Only spaces are trimmed from the ends: the leading line break survives, and each \n is kept
    // as \r\n in the row.
    form->txtName->setPlainText(QStringLiteral("  \n图书馆流通部\n电话 1234  "));
    // The handler first commits the edited text into row 1, then appends row 2.
    form->cmdNew_Click();
    EXPECT_EQ(list(), QStringList({"图书馆|默认签名|\r\n图书馆流通部\r\n电话 1234", "新增签名||"}));
    // The new row is now current, so clearing the editor leaves row 2's text empty.
    form->txtName->setPlainText(QStringLiteral(""));
    form->txtBody->setPlainText(QStringLiteral(" 您预约的图书已到。\n请尽快取书。 "));
    form->cmdOk->click();
    // On failure, prints the message box texts to show why the save was refused.
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join('/').toStdString();
    EXPECT_TRUE(form.isNull() || !form->isVisible());

    EXPECT_EQ(g_strSmtpAddress, QStringLiteral("smtp.library.example"));
    EXPECT_EQ(g_intSmtpAuth, 1);
    EXPECT_EQ(g_intMailBak, 1);
    EXPECT_EQ(g_strMailPassword, QStringLiteral("s3cr=t 密"));
    const QString section = QStringLiteral("EmailOption");
    EXPECT_EQ(GetSetting(kProgramTitle, section, QStringLiteral("Vek_strSmtpAddress")), QStringLiteral("smtp.library.example"));
    EXPECT_EQ(GetSetting(kProgramTitle, section, QStringLiteral("Vek_strEmailAddress")), QStringLiteral("desk@library.example"));
    EXPECT_EQ(GetSetting(kProgramTitle, section, QStringLiteral("Vek_strSmtp")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(kProgramTitle, section, QStringLiteral("Vek_strUser")), QStringLiteral("desk"));
    EXPECT_EQ(GetSetting(kProgramTitle, section, QStringLiteral("Vek_strBak")), QStringLiteral("1"));
    // The password is stored scrambled, never as typed.
    const QString stored = GetSetting(kProgramTitle, section, QStringLiteral("Vek_strPassWord"));
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cr")));
    EXPECT_EQ(GetSecretSetting(kProgramTitle, section, QStringLiteral("Vek_strPassWord")), QStringLiteral("s3cr=t 密"));

    // Each block is "[name]", plus "*" when it is the default, then its text lines and a closing
    // "*" line. Row 1's text starts with a line break, which gives the blank line after its
    // header. Row 2's empty text is written as one empty line.
    const QByteArray nameBytes =
        GbkFromString(QStringLiteral("[图书馆]*\r\n\r\n图书馆流通部\r\n电话 1234\r\n*\r\n[新增签名]\r\n\r\n*\r\n"));
    EXPECT_EQ(readFile(names), nameBytes);
    // Body spaces at both ends are dropped, and the file ends with CRLF.
    const QByteArray bodyBytes = GbkFromString(QStringLiteral("您预约的图书已到。\r\n请尽快取书。\r\n"));
    EXPECT_EQ(readFile(body), bodyBytes);

    // The login's loader reads what was written.
    ResetEmailOption();
    LoadEmailOption();
    // The default row's text is what the loader puts in g_strMailSubject.
    EXPECT_EQ(g_strMailSubject, QStringLiteral("\r\n图书馆流通部\r\n电话 1234"));
    EXPECT_EQ(g_strMailBody, QStringLiteral("您预约的图书已到。\r\n请尽快取书。"));
    EXPECT_EQ(g_strMailPassword, QStringLiteral("s3cr=t 密"));

    // Opened again: everything back; OK unchanged writes the same bytes.
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(form->txtSmtpAddress->text(), QStringLiteral("smtp.library.example"));
    EXPECT_EQ(form->txtPassWord->text(), QStringLiteral("s3cr=t 密"));
    EXPECT_TRUE(form->chkSmtp->isChecked());
    EXPECT_TRUE(form->chkBak->isChecked());
    EXPECT_EQ(list(), QStringList({"图书馆|默认签名|\r\n图书馆流通部\r\n电话 1234", "新增签名||"}));
    EXPECT_EQ(form->txtName->toPlainText(), QStringLiteral("\n图书馆流通部\n电话 1234"));
    EXPECT_EQ(form->txtBody->toPlainText(), QStringLiteral("您预约的图书已到。\n请尽快取书。"));
    // intSave returns 0 on success; saving unchanged content must reproduce the same bytes.
    ASSERT_EQ(form->intSave(), 0);
    EXPECT_EQ(readFile(names), nameBytes);
    EXPECT_EQ(readFile(body), bodyBytes);
}

TEST_F(EmailOption, CancelWritesNothingAndUncheckedAuthKeepsTheTexts) {
    // These globals stand for values loaded at login; with no settings stored, the window shows
    // them.
    g_intSmtpAuth = 1;
    g_strMailUser = QStringLiteral("desk");
    g_strMailPassword = QStringLiteral("pw");
    g_strMailBody = QStringLiteral("登录时的正文");
    ASSERT_NE(open(), nullptr);
    // Without a body file the body loaded at login shows.
    EXPECT_EQ(form->txtBody->toPlainText(), QStringLiteral("登录时的正文"));
    EXPECT_TRUE(form->txtPassWord->isEnabled());
    // Unchecking authentication disables both fields but keeps their texts, which are still saved
    // below.
    form->chkSmtp->click();
    EXPECT_FALSE(form->txtUser->isEnabled());
    EXPECT_FALSE(form->txtPassWord->isEnabled());
    EXPECT_EQ(form->txtUser->text(), QStringLiteral("desk"));
    form->cmdNew_Click();
    // Cancel writes neither file and leaves g_intSmtpAuth at 1, even after the unchecking and the
    // added row.
    form->cmdCancel->click();
    EXPECT_FALSE(QFile::exists(names));
    EXPECT_FALSE(QFile::exists(body));
    EXPECT_EQ(g_intSmtpAuth, 1);

    ASSERT_NE(open(), nullptr);
    // The box opens checked again because g_intSmtpAuth is still 1, so this click unchecks it and
    // "0" is saved.
    form->chkSmtp->click();
    ASSERT_EQ(form->intSave(), 0);
    EXPECT_EQ(GetSetting(kProgramTitle, QStringLiteral("EmailOption"), QStringLiteral("Vek_strSmtp")), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(kProgramTitle, QStringLiteral("EmailOption"), QStringLiteral("Vek_strUser")), QStringLiteral("desk"));
    EXPECT_EQ(GetSecretSetting(kProgramTitle, QStringLiteral("EmailOption"), QStringLiteral("Vek_strPassWord")), QStringLiteral("pw"));
    // An empty list gives an empty file.
    EXPECT_EQ(readFile(names), QByteArray());
}

TEST_F(EmailOption, ListCommands) {
    // The second block's "*" after its header marks it default; the third block's two lines join
    // as "C1\r\nC2".
    writeFile(names, GbkFromString(QStringLiteral("[甲]\r\nA\r\n*\r\n[乙]*\r\nB\r\n*\r\n[丙]\r\nC1\r\nC2\r\n*\r\n")));
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(list(), QStringList({"甲||A", "乙|默认签名|B", "丙||C1\r\nC2"}));
    // Opening makes row 1 the edit row and shows its text.
    EXPECT_EQ(form->m_intEditRow, 1);
    EXPECT_EQ(form->txtName->toPlainText(), QStringLiteral("A"));
    // A row click keeps the edited text of the row left.
    form->txtName->setPlainText(QStringLiteral(" A2 "));
    // Leaving row 1 commits " A2 " trimmed to "A2".
    clickRow(3);
    EXPECT_EQ(form->spdName->GetText(frmEmailOption::COL_TEXT, 1), QStringLiteral("A2"));
    EXPECT_EQ(form->txtName->toPlainText(), QStringLiteral("C1\nC2"));
    // Default: exactly one row marked.
    form->cmdDefault->click();
    EXPECT_EQ(list(), QStringList({"甲||A2", "乙||B", "丙|默认签名|C1\r\nC2"}));
    // Deleting the default marks the row then active; its edit is dropped.
    form->txtName->setPlainText(QStringLiteral("lost"));
    // Deletes row 3, the default, so row 2 becomes current and default; the "lost" edit is
    // discarded.
    form->cmdDelete->click();
    EXPECT_EQ(list(), QStringList({"甲||A2", "乙|默认签名|B"}));
    EXPECT_EQ(form->txtName->toPlainText(), QStringLiteral("B"));
    clickRow(1);
    form->cmdDelete_Click();
    EXPECT_EQ(list(), QStringList({"乙|默认签名|B"}));
    form->cmdDelete_Click();
    EXPECT_EQ(form->spdName->MaxRows(), 0);
    EXPECT_EQ(form->txtName->toPlainText(), QString());
    // With the grid empty, Delete and Default change nothing and must not fail.
    form->cmdDelete_Click();
    form->cmdDefault_Click();
    EXPECT_EQ(form->spdName->MaxRows(), 0);
}

TEST_F(EmailOption, FilesOfUnusualShapes) {
    const struct {
        const char* file;
        QStringList rows;
        // A null pointer means the save must write the file's bytes back unchanged.
        const char* written;  // nullptr: the same bytes
    } cases[] = {
        // Two defaults stay two defaults.
        {"[a]*\r\nx\r\n*\r\n[b]*\r\ny\r\n*\r\n", {"a|默认签名|x", "b|默认签名|y"}, nullptr},
        // A text line beginning "[" reads as a second signature; its block's
        // first part is never closed and stays empty.
        {"[a]\r\nx\r\n[b]\r\ny\r\n*\r\n", {"a||", "b||y"}, "[a]\r\n\r\n*\r\n[b]\r\ny\r\n*\r\n"},
        // Line breaks at the ends of a text stay.
        {"[a]\r\n\r\nx\r\n\r\n*\r\n", {"a||\r\nx\r\n"}, nullptr},
        // A block with no line between header and "*".
        {"[a]\r\n*\r\n", {"a||"}, "[a]\r\n\r\n*\r\n"},
    };
    // Each case writes the file, reopens the window, checks the rows, then saves and compares the
    // bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(names, QByteArray(c.file));
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(list(), c.rows);
        ASSERT_EQ(form->intSave(), 0);
        EXPECT_EQ(readFile(names), QByteArray(c.written ? c.written : c.file));
    }
}

TEST_F(EmailOption, OneWindowFromTheMenu) {
    QWidget* a = LoadRegisteredWindow(QStringLiteral("frmEmailOption"), nullptr);
    QWidget* b = LoadRegisteredWindow(QStringLiteral("frmEmailOption"), nullptr);
    // Loading the same name twice returns the same widget.
    EXPECT_EQ(a, b);
    form = qobject_cast<frmEmailOption*>(a);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The templates shipped with the program read and written back unchanged.
TEST_F(EmailOption, ShippedTemplatesRoundTrip) {
    // QUORIN_SOURCE_DIR locates the source tree that holds the shipped templates.
    const QString source = QString::fromLocal8Bit(qgetenv("QUORIN_SOURCE_DIR")) + QStringLiteral("/server/CFG/LT/");
    const QByteArray shippedNames = readFile(source + QStringLiteral("Vek_Email_Name.ini"));
    const QByteArray shippedBody = readFile(source + QStringLiteral("Vek_Email_Body.ini"));
    // Only the name file is required to exist; a missing body reads as "<missing>" and is written
    // back as those bytes.
    ASSERT_NE(shippedNames, QByteArray("<missing>"));
    writeFile(names, shippedNames);
    writeFile(body, shippedBody);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(list(), QStringList({"流通部||图书馆流通部",
                                   "取书处|默认签名|图书馆取书处\r\n工作时间：周一至周六 8:00-20:00"}));
    // Only the start of the shipped body is checked; the byte comparison after saving covers the
    // rest.
    EXPECT_TRUE(form->txtBody->toPlainText().startsWith(QStringLiteral("您好！")));
    ASSERT_EQ(form->intSave(), 0);
    EXPECT_EQ(readFile(names), shippedNames);
    EXPECT_EQ(readFile(body), shippedBody);
}
