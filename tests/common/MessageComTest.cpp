/*
 * Tests the message and error helpers. BugAssert shows a box, recorded by MessageResponder, only
 * when its condition is false. RaiseApiError and ApiErrorText turn a system error code into a
 * number, a source and a text, and SharedErrNumber puts vbObjectError's bits onto a code.
 */
#include "MessageCom.h"
#include "syserror.h"
#include "testsupport.h"

#include <QCoreApplication>

TEST(MessageCom, BugAssertShowsOnlyWhenTheConditionFails) {
    MessageResponder boxes;
    BugAssert(true, QStringLiteral("never shown"));
    EXPECT_EQ(boxes.count(), 0);
    BugAssert(false, QStringLiteral("view mapped"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("BugAssert failed: view mapped"));
    EXPECT_EQ(boxes.boxes().last().title, QCoreApplication::applicationName());
    EXPECT_EQ(boxes.boxes().last().buttons, MsgButtons::Ok);
}

TEST(MessageCom, RaiseApiErrorBuildsNumberSourceAndText) {
    const RaisedError e = RaiseApiError(kSysErrAlreadyExists);
    // The number is vbObjectError plus the system code, which is 183 here.
    EXPECT_EQ(e.number, -2147221504 + 183);
    EXPECT_EQ(e.source, ProgramFileTitle() + QStringLiteral(".Windows"));
    EXPECT_EQ(e.description, ApiErrorText(kSysErrAlreadyExists));
    EXPECT_FALSE(e.description.isEmpty());
    EXPECT_EQ(ProgramFileTitle(), QStringLiteral("test_common"));
}

TEST(MessageCom, ApiErrorTextOfUnknownCodeIsEmpty) {
    EXPECT_EQ(ApiErrorText(123456), QString());
    EXPECT_TRUE(ApiErrorText(kSysErrAccessDenied).endsWith(QStringLiteral("\r\n")));
}

TEST(MessageCom, SharedErrNumberSetsTheBaseBits) {
    const struct {
        qint32 code;
        qint32 number;
    } cases[] = {{0, vbObjectError},
                 {5, vbObjectError | 5},
                 {1001, static_cast<qint32>(0x800403E9u)},
                 {vbObjectError + 7, vbObjectError + 7},
                 {0x00050000, static_cast<qint32>(0x80050000u)}};
    // The bits are ORed, not added: 0x00050000 | 0x80040000 gives 0x80050000, and a code already
    // holding them, such as vbObjectError + 7, comes back unchanged.
    for (const auto& c : cases) EXPECT_EQ(SharedErrNumber(c.code), c.number) << c.code;
    EXPECT_EQ(vbObjectError, -2147221504);
}
