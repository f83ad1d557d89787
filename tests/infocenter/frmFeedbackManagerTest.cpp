#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTextBrowser>
#include <QToolBar>

#include "CommandRegistry.h"
#include "InfocenterWindows.h"
#include "LibEnv.h"
#include "frmFeedbackManager.h"
#include "testsupport.h"
#include "units.h"

namespace {

class FeedbackWindow : public ProgramFolderSuite {
protected:
    // Records in order, in opened, every address that would have gone to the system browser.
    BrowserStandIn browser;
};

}  // namespace

TEST_F(FeedbackWindow, ButtonsOpenTheirPageWithTheQuery) {
    frmFeedbackManager w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("反馈信息管理"));
    auto* send = w.tbToolbar->findChild<QAction*>(QStringLiteral("Send"));
    auto* view = w.tbToolbar->findChild<QAction*>(QStringLiteral("View"));
    ASSERT_NE(send, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(send->text(), QStringLiteral("填写反馈单"));
    EXPECT_EQ(view->text(), QStringLiteral("查看回复"));
    EXPECT_TRUE(w.wbBrowse->toPlainText().isEmpty());

    send->trigger();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toString(),
              QStringLiteral("https://feedback.zelvan.example/fb/post.php?mode=1&uid=SYS&uname=SYS"));
    EXPECT_TRUE(w.wbBrowse->toPlainText().contains(QStringLiteral("post.php?mode=1&uid=SYS&uname=SYS")));
    view->trigger();
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(browser.opened[1].toString(),
              QStringLiteral("https://feedback.zelvan.example/fb/list.php?mode=1&uid=SYS&uname=SYS"));
    EXPECT_TRUE(w.wbBrowse->toPlainText().contains(QStringLiteral("list.php?mode=1&uid=SYS&uname=SYS")));
    // Any other key does nothing.
    w.tbToolbar_ButtonClick(QStringLiteral("Other"));
    EXPECT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FeedbackWindow, PagesComeFromTheSettingsAndAMissingOneIsSaid) {
    QFile ini(home->path() + QStringLiteral("/CFG/Help.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file names only FormPage, so View has no address and does not fall back to its default,
    // as the checks below show.
    ini.write("[Feedback]\r\nFormPage=http://fb.library.example/form\r\n");
    ini.close();
    frmFeedbackManager w;
    w.tbToolbar_ButtonClick(QStringLiteral("Send"));
    ASSERT_EQ(browser.opened.size(), 1);
    // The query is appended after '?' to the address taken from the file.
    EXPECT_EQ(browser.opened[0].toString(), QStringLiteral("http://fb.library.example/form?mode=1&uid=SYS&uname=SYS"));
    w.tbToolbar_ButtonClick(QStringLiteral("View"));
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_TRUE(w.wbBrowse->toPlainText().contains(QStringLiteral("没有设置")));
    EXPECT_EQ(frmFeedbackManager::PageAddress(QStringLiteral("View")), QString());
}

TEST_F(FeedbackWindow, PageFillsTheWindowUnderTheToolbarAndIsRegistered) {
    RegisterInfocenterWindows();
    QWidget* window = LoadRegisteredWindow(QStringLiteral("frmFeedbackManager"), nullptr);
    auto* w = qobject_cast<frmFeedbackManager*>(window);
    ASSERT_NE(w, nullptr);
    w->show();
    // Opened by name it keeps at least its design size.
    EXPECT_GE(w->width(), TwipsToPixels(7830));
    EXPECT_GE(w->height(), TwipsToPixels(7635));
    w->resize(700, 600);
    QCoreApplication::processEvents();
    // The browse pane fills everything under the 330-twip toolbar strip: at 700×600 it spans the
    // full width and is 600 minus that strip high.
    EXPECT_EQ(w->wbBrowse->geometry(), QRect(0, TwipsToPixels(330), 700, 600 - TwipsToPixels(330)));
    w->showMinimized();
    w->close();
    // Deferred deletes are flushed and the registry is reset, so later tests start without this
    // window or its registration.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetCommandRegistry();
}
