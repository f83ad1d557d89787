// The pick lists of the reader search and parameters read by text code.
#include "testsupport.h"

#include <QTimer>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "MainSettings.h"
#include "basLTMore.h"
#include "OraDatabase.h"
#include "basCodeTable.h"

#include <libpq-fe.h>
#include "httpserver.h"
#include "inet.h"

class LTMore : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
    }
    QStringList list(const SelectResult& r) {
        QStringList out;
        for (int row = 2; row < r.RecordCount() + 2; ++row) out << r.text(0, row);
        return out;
    }
};

TEST_F(LTMore, LoadsTheFivePickListsSorted) {
    sql("delete from tmp_itemlist;"
        "insert into tmp_itemlist (itemtype, itemcontent) values "
        "('11', '乙'), ('11', '甲'), ('12', 'b'), ('12', 'a'), ('13', 'x'), ('15', 'z'), ('16', 'never')");
    int limit = 0;
    ASSERT_EQ(LoadItemLists(limit), 0);
    EXPECT_EQ(list(g_varItemList11), QStringList({"乙", "甲"}));  // binary order of the texts
    EXPECT_EQ(list(g_varItemList12), QStringList({"a", "b"}));
    EXPECT_EQ(list(g_varItemList13), QStringList({"x"}));
    EXPECT_EQ(g_varItemList14.RecordCount(), 0);
    EXPECT_EQ(g_varItemList14.FieldCount(), 1);
    EXPECT_EQ(list(g_varItemList15), QStringList({"z"}));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(LTMore, LimitCutsEachListTo999) {
    sql("delete from tmp_itemlist;"
        "insert into tmp_itemlist (itemtype, itemcontent) select '11', lpad(i::text, 5, '0') from generate_series(1, 1005) i");
    int limit = 1;
    ASSERT_EQ(LoadItemLists(limit), 0);
    EXPECT_EQ(g_varItemList11.RecordCount(), 999);
    const QStringList l = list(g_varItemList11);
    QStringList sorted = l;
    sorted.sort();
    EXPECT_EQ(l, sorted);
    limit = 0;
    ASSERT_EQ(LoadItemLists(limit), 0);
    EXPECT_EQ(g_varItemList11.RecordCount(), 1005);
}

TEST_F(LTMore, AFailedListIsReportedAndTheRestStayUnloaded) {
    ResetItemLists();
    sql("alter table tmp_itemlist rename to tmp_itemlist_away");
    int limit = 0;
    EXPECT_EQ(LoadItemLists(limit), -1);
    sql("alter table tmp_itemlist_away rename to tmp_itemlist");
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);
    EXPECT_TRUE(g_varItemList12.isEmpty());
}

TEST_F(LTMore, SysParaTextFindsTheTrimmedCodeExactly) {
    sql("insert into sys_comm_para (sys_para_code, sys_para_value) values (' QR_X ', ' value ') "
        "on conflict do nothing");
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    EXPECT_EQ(GetSysParaText("QR_TYPE"), "0");
    EXPECT_EQ(GetSysParaText("QR_X"), " value");  // as stored (the select trims the right)
    EXPECT_EQ(GetSysParaText("qr_x"), "");
    EXPECT_EQ(GetSysParaText(" QR_X"), "");
    EXPECT_EQ(GetSysParaText("QR_ADDR"), "");
    EXPECT_EQ(GetSysParaText("NO_SUCH"), "");
    g_varSysPara = SelectResult();
    EXPECT_EQ(GetSysParaText("QR_TYPE"), "");
}

TEST_F(LTMore, LocaPropertyIsTheLocationGroupOrTheCodeItself) {
    g_varLocation = MakeSelectResult({"location", "location_name", "location_property"},
                                     {{"QT01", "总馆取书处", "01"}, {"QT02", "东区取书处", "13"},
                                      {"QT02", "重复", "99"}, {"qt03", "小写", "05"}});
    EXPECT_EQ(GetLocaProperty("QT01"), "01");
    EXPECT_EQ(GetLocaProperty("QT02"), "13");  // the first row of a code
    EXPECT_EQ(GetLocaProperty("QT03"), "QT03");  // exact case only
    EXPECT_EQ(GetLocaProperty("XX"), "XX");
    g_varLocation = SelectResult();
    EXPECT_EQ(GetLocaProperty("QT01"), "QT01");
}

TEST_F(LTMore, WaitRowLockRunsTheSelectWithoutNowaitAndLetsGo) {
    sql("create table if not exists wait_probe (id int); delete from wait_probe; insert into wait_probe values (1)");
    LIB_DB_BeginTrans();
    ASSERT_EQ(LIB_DB_Execute("update wait_probe set id = 2"), 0);
    EXPECT_EQ(WaitRowLock("select id from wait_probe FOR UPDATE nowait"), 0);
    EXPECT_EQ(g_strSql, "select id from wait_probe FOR UPDATE ");
    // The caller's open transaction is rolled back with the wait's lock.
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
    EXPECT_EQ(sql("select id from wait_probe"), "1");
    EXPECT_EQ(g_lngErrCode, 0);
}

TEST_F(LTMore, WaitRowLockEndsAtTheSessionsLockTimeout) {
    sql("create table if not exists wait_probe (id int); delete from wait_probe; insert into wait_probe values (1)");
    // Another desk holds the row and never lets go.
    PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "begin"));
    PQclear(PQexec(other, "select * from wait_probe for update"));
    ASSERT_EQ(LIB_DB_Execute("set lock_timeout = '300ms'"), 0);
    EXPECT_EQ(WaitRowLock("select id from wait_probe FOR UPDATE nowait"), 0);
    EXPECT_EQ(g_lngErrCode, 0);  // the ended wait is not reported again
    EXPECT_EQ(boxes->count(), 0);
    PQfinish(other);
}

// Scanned virtual cards and QR codes against a stand-in service.
class ScannedCode : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        home = std::make_unique<TempProgramFolder>();
        LIB_ReadIniFile();
        ASSERT_EQ(connectClient(), 0);
        sql("delete from reader_cert; delete from reader;"
            "insert into reader (cert_id, name) values ('R1', 'a'), ('R2', 'b');"
            "insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) values"
            " ('K1', 'R1', '1', '2024-01-0110:00:00'), ('K1L', 'R1', '2', '2020-01-0110:00:00'),"
            " ('K2', 'R2', '1', '2024-01-0110:00:00')");
        g_strQrAddr = server.baseUrl() + QStringLiteral("/svc");
        g_strQrId = QStringLiteral("WXQR");
        transfer.setRequestTimeoutMsec(2000);
    }
    void TearDown() override {
        home.reset();
        DatabaseSuite::TearDown();
    }
    void reply(const QByteArray& body) { server.setReply({200, body, "text/plain; charset=utf-8"}); }

    std::unique_ptr<TempProgramFolder> home;
    TestHttpServer server;
    InetTransfer transfer;
};

TEST_F(ScannedCode, ECardCodesAreAskedOnlyInTheirForm) {
    g_strQrType = QStringLiteral("1");
    reply("{\"code\":\"0\",\"card_number\":\"r1\"}");
    const struct {
        const char* code;
        const char* result;
        bool asked;
    } cases[] = {
        {"WXQR1234567890123", "WXQR1234567890123", false},    // 17 characters
        {"WXQR123456789012345", "WXQR123456789012345", false},  // 19
        {"wxqr12345678901234", "wxqr12345678901234", false},  // prefix in another case
        {"WXQQ12345678901234", "WXQQ12345678901234", false},
        {"WXQR12345678901234", "K1L", true},  // the lost card sorts before the valid one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const int before = static_cast<int>(server.targets().size());
        EXPECT_EQ(ResolveRedrCode(QString::fromLatin1(c.code), transfer), QString::fromLatin1(c.result));
        EXPECT_EQ(server.targets().size() - before, c.asked ? 1 : 0);
    }
    EXPECT_EQ(server.targets().last(), QByteArray("/svc?auth_code=WXQR12345678901234"));
    EXPECT_EQ(boxes->count(), 0);
    // No address: nothing is asked whatever the type says.
    g_strQrAddr.clear();
    EXPECT_EQ(ResolveRedrCode(QStringLiteral("WXQR12345678901234"), transfer), QStringLiteral("WXQR12345678901234"));
}

TEST_F(ScannedCode, ECardFailuresAreShownLoggedAndStopTheLookup) {
    g_strQrType = QStringLiteral("1");
    const QString code = QStringLiteral("WXQR12345678901234");
    const QString url = g_strQrAddr + QStringLiteral("?auth_code=") + code;
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"{\"code\":\"10001\",\"card_number\":\"\"}", "卡券未通过审核或已注销"},
        {"{\"code\":\"10002\",\"card_number\":\"\"}", "服务异常，请联系微校处理"},
        {"{\"code\":\"10003\",\"card_number\":\"\"}", "code校验不通过"},
        {"{\"code\":\"77\",\"card_number\":\"\"}", "未知错误：77"},
        {"{\"code\":\"0\",\"card_number\":\"NOBODY\"}", "未找到对应读者信息"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        boxes->clear();
        reply(c.body);
        EXPECT_EQ(ResolveRedrCode(code, transfer), QString());
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);
        EXPECT_EQ(boxes->lastText(), QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(LogTexts(*home).contains(QStringLiteral("服务异常，请联系微校处理") + url));
}

TEST_F(ScannedCode, AServiceThatDoesNotAnswerCountsAsBusy) {
    transfer.setRequestTimeoutMsec(300);
    server.setReply(HttpReply::Silent());
    g_strQrType = QStringLiteral("1");
    EXPECT_EQ(ResolveRedrCode(QStringLiteral("WXQR12345678901234"), transfer), QString());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("网络忙")});
    // The decode gives up the same way and the code itself goes on.
    boxes->clear();
    g_strQrType = QStringLiteral("3");
    const QString qr = QStringLiteral("HTTPS://QR.EXAMPLE/ABCDEFGHIJKLMN");
    EXPECT_EQ(ResolveRedrCode(qr, transfer), qr);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("解码失败")});
    EXPECT_FALSE(transfer.StillExecuting());
}

TEST_F(ScannedCode, ABusyControlAsksNothing) {
    g_strQrType = QStringLiteral("1");
    server.setHandler([](const QByteArray& target) {
        HttpReply r;
        r.body = "{\"code\":\"0\",\"card_number\":\"R2\"}";
        r.delayMs = target.contains("FIRST") ? 500 : 0;
        return r;
    });
    QString second;
    QTimer::singleShot(100, [&] { second = ResolveRedrCode(QStringLiteral("WXQR1234567890SCND"), transfer); });
    EXPECT_EQ(ResolveRedrCode(QStringLiteral("WXQR12345678FIRST1"), transfer), QStringLiteral("K2"));
    EXPECT_EQ(second, QString());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("网络忙")});
    EXPECT_EQ(server.targets().size(), 1);
}

TEST_F(ScannedCode, QrCodesAreDecodedByLengthAndByKnownCards) {
    const QString longCode = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");  // 21 characters
    const struct {
        const char* type;
        QString code;
        QByteArray answer;
        QString result;
        bool asked;
    } cases[] = {
        {"3", QStringLiteral("ABCDEFGHIJKLMNOPQRST"), "R1", QStringLiteral("ABCDEFGHIJKLMNOPQRST"), false},  // 20: as typed
        {"3", longCode, "r2", QStringLiteral("K2"), true},                 // a reader number: its card
        {"3", longCode, "k1l", QStringLiteral("K1L"), true},               // a card number
        {"3", longCode, "stranger", QStringLiteral("STRANGER"), true},     // unknown: upper-cased
        {"3", longCode, "ABCDEFGHIJKLMNOPQRSTUV", longCode, true},         // too long to be a reader number
        {"3", longCode, "", longCode, true},                               // empty answer
        {"4", QStringLiteral("k2"), "R1", QStringLiteral("k2"), false},    // a known card, as typed
        {"4", QStringLiteral("abc"), "r2", QStringLiteral("K2"), true},    // short but no card: decoded
        {"2", longCode, "R1", longCode, false},
        {"4 ", longCode, "R1", longCode, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.code.toStdString() + " -> " + c.answer.toStdString());
        g_strQrType = QString::fromLatin1(c.type);
        reply(c.answer);
        const int before = static_cast<int>(server.targets().size());
        EXPECT_EQ(ResolveRedrCode(c.code, transfer), c.result);
        EXPECT_EQ(server.targets().size() - before, c.asked ? 1 : 0);
    }
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();

    // A failed decode is told and the scanned code goes on.
    g_strQrType = QStringLiteral("4");
    reply("-1");
    EXPECT_EQ(ResolveRedrCode(QStringLiteral("abc"), transfer), QStringLiteral("abc"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("解码失败")});
    EXPECT_TRUE(LogTexts(*home).contains(QStringLiteral("解码失败") + g_strQrAddr + QStringLiteral("abc")));
}

TEST_F(ScannedCode, TheCodeCannotChangeTheRequest) {
    g_strQrType = QStringLiteral("3");
    reply("R1");
    EXPECT_EQ(ResolveRedrCode(QStringLiteral("X&card=K2#frag?y=1 z/../admin"), transfer), QStringLiteral("K1L"));
    ASSERT_EQ(server.targets().size(), 1);
    // Every character that means something in an address arrives escaped
    // (dots need none), so the code stays one part of the address.
    EXPECT_EQ(QString::fromLatin1(server.targets().first()), QStringLiteral("/svcX%26card%3DK2%23frag%3Fy%3D1+z%2F..%2Fadmin"));
}
