/*
 * Tests PlatformMessageBox and PlatformBeep in three settings. Under a MessageResponder, which is
 * current while it lives, every box and beep is recorded and answered by a handler, a script or
 * the default button. In a process that has only a console application, beeps and boxes run
 * without windows. With no responder, a real QMessageBox is shown and driven by keys. Responders
 * nest: current gives the newest one, and the outer one is current again once the inner one is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "platform/msgbox.h"

TEST(MessageResponder, RecordsEveryBox) {
    MessageResponder boxes;
    EXPECT_EQ(MessageResponder::current(), &boxes);
    PlatformMessageBox(MsgKind::Error, QStringLiteral("读者证已挂失"), QStringLiteral("图书馆"));
    PlatformMessageBox(MsgKind::Question, QStringLiteral("确定删除？"), QStringLiteral("提示"),
                       MsgButtons::OkCancel, kMsgCancel);
    // The first box passed no buttons, and it is recorded with MsgButtons::Ok.
    ASSERT_EQ(boxes.count(), 2);
    const MsgRecord& first = boxes.boxes().at(0);
    EXPECT_EQ(first.kind, MsgKind::Error);
    EXPECT_EQ(first.text, QStringLiteral("读者证已挂失"));
    EXPECT_EQ(first.title, QStringLiteral("图书馆"));
    EXPECT_EQ(first.buttons, MsgButtons::Ok);
    const MsgRecord& second = boxes.boxes().at(1);
    EXPECT_EQ(second.kind, MsgKind::Question);
    EXPECT_EQ(second.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(second.defaultButton, kMsgCancel);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确定删除？"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("读者证已挂失"), QStringLiteral("确定删除？")}));
}

TEST(MessageResponder, AnswersFromTheScriptThenWithTheDefaultButton) {
    MessageResponder boxes;
    // Scripted answers are used in order, one per box, whatever each box's default is.
    boxes.answer({kMsgCancel, kMsgOk});
    auto ask = [](MsgButtons buttons, int defaultButton) {
        return PlatformMessageBox(MsgKind::Warning, QStringLiteral("?"), QString(), buttons, defaultButton);
    };
    EXPECT_EQ(ask(MsgButtons::OkCancel, kMsgOk), kMsgCancel);
    EXPECT_EQ(ask(MsgButtons::OkCancel, kMsgCancel), kMsgOk);
    // Script used up: the default button answers, and a box with OK alone
    // can only say OK.
    EXPECT_EQ(ask(MsgButtons::OkCancel, kMsgCancel), kMsgCancel);
    EXPECT_EQ(ask(MsgButtons::OkCancel, kMsgOk), kMsgOk);
    EXPECT_EQ(ask(MsgButtons::Ok, kMsgCancel), kMsgOk);
    // Every box is counted, whether a script or the default answered it.
    EXPECT_EQ(boxes.count(), 5);
}

TEST(MessageResponder, HandlerAnswersInsteadOfTheScript) {
    MessageResponder boxes;
    boxes.answer(kMsgOk);
    // The handler decides both answers although an answer was also scripted.
    boxes.setHandler([](const MsgRecord& r) { return r.text == QStringLiteral("no") ? kMsgCancel : kMsgOk; });
    EXPECT_EQ(PlatformMessageBox(MsgKind::Question, QStringLiteral("no"), QString(), MsgButtons::OkCancel), kMsgCancel);
    EXPECT_EQ(PlatformMessageBox(MsgKind::Question, QStringLiteral("yes"), QString(), MsgButtons::OkCancel), kMsgOk);
    EXPECT_EQ(boxes.count(), 2);
}

TEST(MessageResponder, CountsBeepsAndClears) {
    MessageResponder boxes;
    PlatformBeep();
    PlatformBeep();
    PlatformMessageBox(MsgKind::Information, QStringLiteral("x"), QString());
    // Beeps are counted apart from boxes. clear resets the beeps, the boxes and lastText.
    EXPECT_EQ(boxes.beeps(), 2);
    boxes.clear();
    EXPECT_EQ(boxes.beeps(), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(boxes.lastText(), QString());
}

TEST(MessageResponder, InnerResponderGivesWayToTheOuterOne) {
    // No responder is left over from other tests, since each one ends with its scope.
    EXPECT_EQ(MessageResponder::current(), nullptr);
    MessageResponder outer;
    {
        MessageResponder inner;
        PlatformMessageBox(MsgKind::Error, QStringLiteral("inner"), QString());
        EXPECT_EQ(inner.count(), 1);
    }
    // The inner box went only to the inner responder, so outer holds just its own box.
    EXPECT_EQ(MessageResponder::current(), &outer);
    PlatformMessageBox(MsgKind::Error, QStringLiteral("outer"), QString());
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("outer")});
}

// Console programs (the benchmark, data loaders) run the database routines
// without a window system; a failing call beeps, and a report may show a box.
// Neither may bring the program down, and the text must not be lost.
namespace {
// Runs in the death-test child. It destroys the widget application in place and builds a console
// QCoreApplication in its storage. std::_Exit then ends the process without running destructors.
// The exit code is 0 only if the box answered Cancel.
[[noreturn]] void beepAndAskAsAConsoleProgram() {
    // This process turns into a console program: its widget application
    // goes, a plain one takes its place.
    QCoreApplication::instance()->~QCoreApplication();
    int argc = 1;
    char name[] = "tool";
    char* argv[] = {name, nullptr};
    QCoreApplication console(argc, argv);
    PlatformBeep();
    const int answer = PlatformMessageBox(MsgKind::Error, QStringLiteral("cannot reach the database"),
                                          QStringLiteral("loader"), MsgButtons::OkCancel);
    // std::_Exit does not flush stdio, so the box text reaches stderr only through this flush.
    // EXPECT_EXIT looks for it there as title, colon, text.
    std::fflush(nullptr);
    std::_Exit(answer == kMsgCancel ? 0 : 3);
}
}  // namespace

TEST(PlatformWithoutWindows, BeepAndBoxWorkInAConsoleProgram) {
    // The threadsafe style re-runs the test binary for the child instead of forking a process that
    // already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(beepAndAskAsAConsoleProgram(), ::testing::ExitedWithCode(0), "loader: cannot reach the database");
}

// The real box, as a worker meets it: the buttons' texts, the default button
// answering Enter, Escape answering Cancel, and the text shown as written: a
// reader's or a title's text with angle brackets is no markup.
TEST(RealMessageBox, AnswersKeysAndShowsTextAsWritten) {
    // With no responder, PlatformMessageBox shows a real box.
    ASSERT_EQ(MessageResponder::current(), nullptr);
    struct Case {
        MsgKind kind;
        MsgButtons buttons;
        int defaultButton;
        Qt::Key key;
        int answer;
        QMessageBox::Icon icon;
        QStringList buttonTexts;
    };
    const QStringList okOnly{QStringLiteral("确定")};
    const QStringList okCancel{QStringLiteral("确定"), QStringLiteral("取消")};
    // Return gives the default button. Escape gives Cancel when the box has one and Ok on a box
    // with Ok alone.
    const Case cases[] = {
        {MsgKind::Question, MsgButtons::OkCancel, kMsgOk, Qt::Key_Return, kMsgOk, QMessageBox::Question, okCancel},
        {MsgKind::Question, MsgButtons::OkCancel, kMsgCancel, Qt::Key_Return, kMsgCancel, QMessageBox::Question, okCancel},
        {MsgKind::Warning, MsgButtons::OkCancel, kMsgOk, Qt::Key_Escape, kMsgCancel, QMessageBox::Warning, okCancel},
        {MsgKind::Error, MsgButtons::Ok, kMsgOk, Qt::Key_Escape, kMsgOk, QMessageBox::Critical, okOnly},
        {MsgKind::Information, MsgButtons::Ok, kMsgOk, Qt::Key_Return, kMsgOk, QMessageBox::Information, okOnly},
    };
    // The text holds tags and entities. The box must be in PlainText format so they show
    // literally.
    const QString text = QStringLiteral("<b>读者</b> 王<i>小</i>明 &lt;已挂失&gt;");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " default " << c.defaultButton);
        QMessageBox* seen = nullptr;
        Qt::TextFormat format = Qt::AutoText;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttonTexts;
        QTimer poll;
        poll.setInterval(5);
        // PlatformMessageBox blocks in the box's modal loop, so this poll runs inside that loop.
        // It records the first modal box once, guarded by seen, and then presses the key that
        // closes it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || seen) return;
            seen = box;
            format = box->textFormat();
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) buttonTexts << b->text();
            QTest::keyClick(box, c.key);
        });
        poll.start();
        const int answer = PlatformMessageBox(c.kind, text, QStringLiteral("城南图书馆"), c.buttons, c.defaultButton);
        poll.stop();
        // Without a box seen, the answer would not come from a real box at all.
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(title, QStringLiteral("城南图书馆"));
        EXPECT_EQ(icon, c.icon);
        // Sorting both lists makes the check independent of the order in which the box lists its
        // buttons.
        buttonTexts.sort();
        QStringList expected = c.buttonTexts;
        expected.sort();
        EXPECT_EQ(buttonTexts, expected);
    }
}
