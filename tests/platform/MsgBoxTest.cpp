#include <gtest/gtest.h>

#include "platform/msgbox.h"

TEST(MessageResponder, RecordsEveryBox) {
    MessageResponder boxes;
    EXPECT_EQ(MessageResponder::current(), &boxes);
    PlatformMessageBox(MsgKind::Error, QStringLiteral("读者证已挂失"), QStringLiteral("图书馆"));
    PlatformMessageBox(MsgKind::Question, QStringLiteral("确定删除？"), QStringLiteral("提示"),
                       MsgButtons::OkCancel, kMsgCancel);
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
    EXPECT_EQ(boxes.count(), 5);
}

TEST(MessageResponder, HandlerAnswersInsteadOfTheScript) {
    MessageResponder boxes;
    boxes.answer(kMsgOk);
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
    EXPECT_EQ(boxes.beeps(), 2);
    boxes.clear();
    EXPECT_EQ(boxes.beeps(), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(boxes.lastText(), QString());
}

TEST(MessageResponder, InnerResponderGivesWayToTheOuterOne) {
    EXPECT_EQ(MessageResponder::current(), nullptr);
    MessageResponder outer;
    {
        MessageResponder inner;
        PlatformMessageBox(MsgKind::Error, QStringLiteral("inner"), QString());
        EXPECT_EQ(inner.count(), 1);
    }
    EXPECT_EQ(MessageResponder::current(), &outer);
    PlatformMessageBox(MsgKind::Error, QStringLiteral("outer"), QString());
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("outer")});
}
