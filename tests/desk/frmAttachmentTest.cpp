/*
 * Tests frmAttachment against a bare frmConsign that is not opened through the command registry.
 * Each test shows the dialog modelessly with a given accessory text. It then checks the layout and
 * captions, the twenty-character input limit, what each button writes back to the opener, and that
 * closing the window leaves the opener alone. Each test gets its own program folder and message
 * responder, and shared state is reset on both sides of it.
 */
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "CommandRegistry.h"
#include "frmAttachment.h"
#include "frmConsign.h"
#include "settings.h"

// The accessories dialog hands its answer to the lending window that opened
// it, through that window's m_strAttachment.
class Attachment : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        home = std::make_unique<TempProgramFolder>();
        DeleteSetting(kProgramTitle);
        boxes = std::make_unique<MessageResponder>();
        desk = new frmConsign;
    }
    void TearDown() override {
        // The dialog is deleted before its parent desk; through the QPointer this is a no-op if it
        // has already gone.
        delete dlg.data();
        delete desk.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeleteSetting(kProgramTitle);
        boxes.reset();
        home.reset();
        ResetSharedState();
    }
    // The dialog as the opener shows it (modeless here, so the test can act).
    frmAttachment* open(const QString& text) {
        // The opener's text is set before the dialog is built and shown, so the dialog finds it
        // whenever it reads it.
        desk->m_strAttachment = text;
        dlg = new frmAttachment(desk);
        // The dialog writes its answer back to this window.
        dlg->m_frmLend = desk;
        dlg->show();
        return dlg;
    }
    // Delivers pending deferred deletions, so the QPointer shows whether the dialog has removed
    // itself.
    void flush() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TempProgramFolder> home;
    std::unique_ptr<MessageResponder> boxes;
    QPointer<frmConsign> desk;
    QPointer<frmAttachment> dlg;
};

TEST_F(Attachment, ShowsTheOpenersTextAsDesigned) {
    frmAttachment* d = open(QStringLiteral("光盘1张"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("附件判断"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("是否包含以下附件（可以修改）："));
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("txtAttachment"))->text(), QStringLiteral("光盘1张"));
    EXPECT_EQ(d->cmdYes->text(), QStringLiteral("包含(&Y)"));
    EXPECT_EQ(d->cmdNO->text(), QStringLiteral("不包含(&N)"));
    EXPECT_TRUE(d->cmdYes->isDefault());
    EXPECT_TRUE(d->isModal());
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(Attachment, TheBoxTakesAtMostTwentyCharacters) {
    frmAttachment* d = open(QString());
    d->txtAttachment->setFocus();
    // 25 letters are typed and only the first 20 are kept.
    QTest::keyClicks(d->txtAttachment, QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    EXPECT_EQ(d->txtAttachment->text(), QStringLiteral("abcdefghijklmnopqrst"));
    // Chinese text as an input method hands it over: the same limit.
    d->txtAttachment->clear();
    // insert() puts the text in without key events, the way an input method commits it, and more
    // than twenty characters are still cut to twenty.
    d->txtAttachment->insert(QStringLiteral("一二三四五六七八九十一二三四五六七八九十多出来的"));
    EXPECT_EQ(d->txtAttachment->text(), QStringLiteral("一二三四五六七八九十一二三四五六七八九十"));
}

TEST_F(Attachment, ButtonsHandTheTextBack) {
    struct Case {
        const char* name;
        const char* typed;  // nullptr: the box as loaded
        bool yes;
        const char* result;
    };
    const Case cases[] = {
        {"yes keeps the text", nullptr, true, "说明书1册"},
        {"yes with an edited text drops its blanks", "  光盘2张 ", true, "光盘2张"},
        {"yes after clearing the box", "", true, ""},
        {"no lends without accessories", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmAttachment* d = open(QStringLiteral("说明书1册"));
        if (c.typed) d->txtAttachment->setText(QString::fromUtf8(c.typed));
        (c.yes ? d->cmdYes : d->cmdNO)->click();
        flush();
        EXPECT_TRUE(dlg.isNull()) << "the dialog unloads itself";
        EXPECT_EQ(desk->m_strAttachment, QString::fromUtf8(c.result));
        // The answer must also be readable as a Qt property of the opener, not only as the member.
        EXPECT_EQ(desk->property("m_strAttachment").toString(), QString::fromUtf8(c.result));
    }
}

// An edited box that is closed without a button leaves the opener's text as it was.
TEST_F(Attachment, TheCloseBoxChangesNothing) {
    frmAttachment* d = open(QStringLiteral("光盘1张"));
    d->txtAttachment->setText(QStringLiteral("改了"));
    d->close();
    flush();
    EXPECT_TRUE(dlg.isNull());
    EXPECT_EQ(desk->m_strAttachment, QStringLiteral("光盘1张"));
}
