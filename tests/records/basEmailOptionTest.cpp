/*
 * Checks LoadEmailOption, which reads the mail settings from the user's settings store under the
 * EmailOption section and two GBK-encoded template files under CFG/LT of the program folder, and
 * checks StripCheckDigit. The fixture gives each test a fresh program folder and deletes the
 * EmailOption section before and after it, so no setting passes from one test to the next. The
 * name file supplies the default signature, which becomes g_strMailSubject, and the body file
 * becomes g_strMailBody. A missing or unreadable template leaves the global it feeds as it was,
 * and a failed load logs a line without showing a box.
 */
#include "testsupport.h"

#include "basEmailOption.h"
#include "basLibCommon.h"
#include "gbk.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

class EmailOptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        // The folder is made before LIB_ReadIniFile so the settings and templates come from it.
        home = std::make_unique<TempProgramFolder>();
        LIB_ReadIniFile();
        DeleteSetting(kProgramTitle, QStringLiteral("EmailOption"));
    }
    void TearDown() override {
        DeleteSetting(kProgramTitle, QStringLiteral("EmailOption"));
        home.reset();
        ResetSharedState();
    }
    QString names() const { return home->path() + QStringLiteral("/CFG/LT/Vek_Email_Name.ini"); }
    QString body() const { return home->path() + QStringLiteral("/CFG/LT/Vek_Email_Body.ini"); }
    void write(const QString& path, const QByteArray& gbkBytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbkBytes);
    }
    void writeLines(const QString& path, const QStringList& lines) {
        QByteArray out;
        // Each line is encoded to GBK and ended with CRLF, so the last line also ends with a line
        // break.
        for (const QString& l : lines) out += GbkFromString(l) + "\r\n";
        write(path, out);
    }
    void save(const char* key, const QString& value) {
        SaveSetting(kProgramTitle, QStringLiteral("EmailOption"), QString::fromLatin1(key), value);
    }

    std::unique_ptr<TempProgramFolder> home;
    // Records the message boxes the code raises; the failure test expects none.
    MessageResponder boxes;
};

TEST_F(EmailOptionTest, WithoutSettingsTheDefaultsAndShippedTemplates) {
    // With the section deleted, strings default to empty and integers to 0, while both templates
    // come from the files already in the new program folder.
    LoadEmailOption();
    EXPECT_EQ(g_strSmtpAddress, "");
    EXPECT_EQ(g_strEmailAddress, "");
    EXPECT_EQ(g_intSmtpAuth, 0);
    EXPECT_EQ(g_strMailUser, "");
    EXPECT_EQ(g_strMailPassword, "");
    EXPECT_EQ(g_intMailBak, 0);
    // The shipped default signature has two lines.
    EXPECT_EQ(g_strMailSubject, "图书馆取书处\r\n工作时间：周一至周六 8:00-20:00");
    EXPECT_TRUE(g_strMailBody.startsWith("您好！"));
    // The body's final line break is dropped, so it never ends in CRLF.
    EXPECT_FALSE(g_strMailBody.endsWith("\r\n"));
}

TEST_F(EmailOptionTest, SettingsAreRead) {
    save("Vek_strSmtpAddress", "smtp.library.example");
    save("Vek_strEmailAddress", "desk@library.example");
    save("Vek_strSmtp", "1");
    save("Vek_strUser", "desk");
    // Saved through SaveSecretSetting, the password is read back as the original text, quote and
    // non-Latin characters included.
    SaveSecretSetting(kProgramTitle, QStringLiteral("EmailOption"), QStringLiteral("Vek_strPassWord"), "s3cret'口令");
    save("Vek_strBak", "1");
    LoadEmailOption();
    EXPECT_EQ(g_strSmtpAddress, "smtp.library.example");
    EXPECT_EQ(g_strEmailAddress, "desk@library.example");
    EXPECT_EQ(g_intSmtpAuth, 1);
    EXPECT_EQ(g_strMailUser, "desk");
    EXPECT_EQ(g_strMailPassword, "s3cret'口令");
    EXPECT_EQ(g_intMailBak, 1);

    // The password never lies in the store in clear, and only its owner reads the store.
    auto store = OpenUserSettings(kProgramTitle);
    QFile file(store->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("s3cret"));
    // Neither the group nor others may read the file.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A password stored in clear by an older version still reads; integers
    // that are no numbers count as 0.
    save("Vek_strPassWord", "plain");
    // "yes" and the empty string below are no numbers and read as 0.
    save("Vek_strSmtp", "yes");
    save("Vek_strBak", "");
    LoadEmailOption();
    EXPECT_EQ(g_strMailPassword, "plain");
    EXPECT_EQ(g_intSmtpAuth, 0);
    EXPECT_EQ(g_intMailBak, 0);
}

struct SignatureCase {
    QStringList lines;
    const char* subject;  // nullptr: left as it was
};

TEST_F(EmailOptionTest, DefaultSignatureBecomesTheSubject) {
    // In the name file "[name]" starts a signature, a "*" after the header marks the default, and
    // a line holding "*" closes it; the default's lines, joined by CRLF, become the subject.
    // Without a default, or without a closing line, the subject stays as it was.
    const SignatureCase cases[] = {
        {{"[甲]", "第一行", "第二行", "*", "[乙]*", "乙的签名", "*"}, "乙的签名"},
        {{"[甲]", "第一行", "*", "[乙]", "乙的签名", "*"}, nullptr},       // no default
        {{"[甲]*", "", "*"}, ""},                                          // an empty signature
        {{"[甲]*", "一", "二", "*", "[乙]", "乙", "*"}, "一\r\n二"},
        {{"[甲]*", "未完"}, nullptr},                                       // never closed
        {{"[甲]", "*", "*", "[乙]*", "乙", "*"}, "乙"},                     // "*" lines before the default are text
    };
    for (const SignatureCase& c : cases) {
        // Reset before each case so an untouched subject shows as "before".
        g_strMailSubject = "before";
        writeLines(names(), c.lines);
        LoadEmailOption();
        EXPECT_EQ(g_strMailSubject, c.subject ? QString::fromUtf8(c.subject) : QStringLiteral("before"))
            << c.lines.join('|').toStdString();
    }
    // Without the name file the subject also stays as it was.
    QFile::remove(names());
    g_strMailSubject = "before";
    LoadEmailOption();
    EXPECT_EQ(g_strMailSubject, "before");
}

TEST_F(EmailOptionTest, BodyDropsItsFinalLineBreak) {
    // The trailing CRLF is dropped; a file holding only CRLF gives an empty body, and CRLF inside
    // the text stays.
    write(body(), GbkFromString("通知") + "\r\n");
    LoadEmailOption();
    EXPECT_EQ(g_strMailBody, "通知");

    write(body(), "\r\n");
    LoadEmailOption();
    EXPECT_EQ(g_strMailBody, "");

    write(body(), GbkFromString("第一段\r\n第二段") + "\r\n");
    LoadEmailOption();
    EXPECT_EQ(g_strMailBody, "第一段\r\n第二段");

    // Without the body file the previous body stays.
    QFile::remove(body());
    g_strMailBody = "kept";
    LoadEmailOption();
    EXPECT_EQ(g_strMailBody, "kept");
}

// A body saved by an editor that ends lines with LF alone loses that line
// break only, never the last character of the text.
TEST_F(EmailOptionTest, BodyWithLfLineEndsKeepsItsLastCharacter) {
    struct Case {
        QByteArray file;
        const char* body;
    };
    // Only one line break goes at the end: of two LFs the first stays, and a CRLF ending still
    // loses both of its characters.
    const Case cases[] = {
        {GbkFromString("通知") + "\n", "通知"},
        {GbkFromString("第一段\n第二段") + "\n", "第一段\n第二段"},
        {"\n\n", "\n"},
        {GbkFromString("通知") + "\r\n", "通知"},
    };
    for (const Case& c : cases) {
        write(body(), c.file);
        g_strMailBody = "before";
        LoadEmailOption();
        EXPECT_EQ(g_strMailBody, QString::fromUtf8(c.body)) << c.file.toHex().constData();
    }
}

TEST_F(EmailOptionTest, UnreadableTemplateEndsTheLoadQuietly) {
    // A default signature closed right after its header: the load ends there,
    // the settings read before stay, the body is not read.
    save("Vek_strUser", "desk");
    writeLines(names(), {"[甲]*", "*"});
    g_strMailSubject = "before";
    g_strMailBody = "kept";
    LoadEmailOption();
    EXPECT_EQ(g_strMailUser, "desk");
    EXPECT_EQ(g_strMailSubject, "before");
    EXPECT_EQ(g_strMailBody, "kept");

    // A body file of one character.
    writeLines(names(), {"[甲]*", "签名", "*"});
    // A one-character body counts as unreadable: the subject from the valid name file is set, the
    // body keeps "kept", and this second failure adds the second log line.
    write(body(), "x");
    LoadEmailOption();
    EXPECT_EQ(g_strMailSubject, "签名");
    EXPECT_EQ(g_strMailBody, "kept");
    // Each failed load writes the same line to the log in the program folder and shows no box.
    EXPECT_EQ(LogTexts(*home), QStringList({"初始化邮件参数出错，请与代码管理员联系。",
                                             "初始化邮件参数出错，请与代码管理员联系。"}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST(StripCheckDigit, DropsTheCheckCharacterWhenOn) {
    struct Case {
        const char* option;
        const char* barcode;
        const char* result;
    };
    // Only an option that reads as 1 once trimmed and taken as a number, such as "1.0" or " 1 ",
    // drops the barcode's last character; "0", "2", blank and non-numbers keep it, and an empty
    // barcode stays empty.
    const Case cases[] = {
        {"1", "12345678", "1234567"}, {"1.0", "12345678", "1234567"}, {" 1 ", "A1", "A"},
        {"1", "", ""},                {"0", "12345678", "12345678"}, {"2", "12345678", "12345678"},
        {"", "12345678", "12345678"}, {"x", "12345678", "12345678"},
    };
    for (const Case& c : cases) {
        g_strSdsd = QString::fromUtf8(c.option);
        EXPECT_EQ(StripCheckDigit(QString::fromUtf8(c.barcode)), QString::fromUtf8(c.result)) << "option " << c.option;
    }
    // A plain TEST has no fixture, so the shared option is reset here for the tests that follow.
    ResetSharedState();
}

}  // namespace
