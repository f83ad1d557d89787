// Rights tests against an in-memory login state, and the system parameters read by
// their text code.
#include <gtest/gtest.h>

#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "basLTMore.h"
#include "testsupport.h"

namespace {

// Builds a SelectResult laid out as the shared tables are: each column f holds its field name in
// row 0, the value 10 in row 1 and the records from row 2 on. Each record needs at least
// fields.size() entries.
SelectResult table(const QStringList& fields, const QList<QStringList>& records) {
    SelectResult r(static_cast<int>(records.size()), static_cast<int>(fields.size()));
    for (int f = 0; f < fields.size(); ++f) {
        r.setData(f, 0, fields[f]);
        r.setData(f, 1, 10);
        for (int i = 0; i < records.size(); ++i) r.setData(f, i + 2, records[i][f]);
    }
    return r;
}

class Rights : public ::testing::Test {
protected:
    // Shared state is reset on both sides of each test so the globals do not leak. W001 holds 4025
    // and 4029, and the only message is ECM504, whose %S is filled with the refused code.
    void SetUp() override {
        ResetSharedState();
        boxes = std::make_unique<MessageResponder>();
        g_strWorkerNo = QStringLiteral("W001");
        g_varUserAuth = table({QStringLiteral("MODU_CODE")}, {{QStringLiteral("4025")}, {QStringLiteral("4029")}});
        g_varMsgTable = table({QStringLiteral("MSG_ID"), QStringLiteral("MSG_CONTENT")},
                              {{QStringLiteral("ECM504"), QStringLiteral("您没有此项操作权限（%S）！")}});
    }
    void TearDown() override { ResetSharedState(); }
    std::unique_ptr<MessageResponder> boxes;
};

}  // namespace

TEST_F(Rights, TableOfCases) {
    struct Case { const char* worker; const char* code; int mode; bool show; bool code2; bool expected; bool message; };
    const Case cases[] = {
        {"W001", "4029", 0, true, false, true, false},
        {"W001", "4026", 0, true, false, false, true},
        {"W001", "4026", 0, false, false, false, false},  // refusal without the message
        {"W001", "402", 0, true, false, false, true},     // codes compare whole
        {"ROOT", "4026", 0, true, false, true, false},    // ROOT holds every right
        {"ROOT", "9999", 7, true, false, true, false},
        {"root", "4026", 0, true, false, false, true},    // ROOT compared exactly
        {"W001", "4026", 4, true, false, true, false},
        {"W001", "4026", 5, true, true, true, false},
        {"W001", "4026", 5, true, false, false, false},   // mode 5 never shows a message
        {"W001", "4029", 1, true, false, false, true},    // other modes refuse
    };
    // Example: "402" against the held "4025" is refused and shows "您没有此项操作权限（402）！", one box of
    // kind Error.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.worker << " " << c.code << " mode " << c.mode);
        boxes->clear();
        g_strWorkerNo = QString::fromLatin1(c.worker);
        g_blnWorkerCode2 = c.code2;
        EXPECT_EQ(LIB_HasRight(QString::fromLatin1(c.code), c.mode, c.show), c.expected);
        EXPECT_EQ(boxes->count(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(boxes->lastText(), QStringLiteral("您没有此项操作权限（%1）！").arg(QString::fromLatin1(c.code)));
            EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Error);
        }
    }
}

// With an empty rights table the answer is a refusal, and because show is false no box is
// expected.
TEST_F(Rights, NoRightsLoadedRefuses) {
    g_varUserAuth = SelectResult();
    EXPECT_FALSE(LIB_HasRight(QStringLiteral("4025"), 0, false));
}

TEST(SysParaText, FindsTheParameterByItsTrimmedCodeExactly) {
    // Reset first so that g_varSysPara is empty: the lookup then gives a null QString.
    ResetSharedState();
    EXPECT_EQ(GetSysParaText(QStringLiteral("QR_TYPE")), QString()) << "table not loaded";
    g_varSysPara = table({QStringLiteral("SYS_PARA_CODE"), QStringLiteral("SYS_PARA_VALUE")},
                         {{QStringLiteral("1"), QStringLiteral("城南图书馆")},
                          {QStringLiteral(" QR_ADDR "), QStringLiteral(" http://qr.example/decode")},
                          {QStringLiteral("QR_TYPE"), QStringLiteral("3")},
                          {QStringLiteral("QR_TYPE"), QStringLiteral("4")}});
    EXPECT_EQ(GetSysParaText(QStringLiteral("QR_ADDR")), QStringLiteral(" http://qr.example/decode"))
        << "the code is trimmed, the value comes as stored";
    EXPECT_EQ(GetSysParaText(QStringLiteral("QR_TYPE")), QStringLiteral("3")) << "the first row decides";
    EXPECT_EQ(GetSysParaText(QStringLiteral("qr_type")), QString()) << "case counts";
    EXPECT_EQ(GetSysParaText(QStringLiteral(" QR_TYPE")), QString()) << "the argument is not trimmed";
    EXPECT_EQ(GetSysParaText(QStringLiteral("QR_ID")), QString());
    // Clears the table loaded here so that later tests do not see it.
    ResetSharedState();
}
