// Two pickup desks, each a client process of its own (one database session
// each), taking requests for the same title at the same moment, released
// together from a barrier; then the stacks serve both in queue order.
#include <array>
#include <cstdio>

#include "HoldLifeFixture.h"
#include "OraDatabase.h"
#include "racebarrier.h"

namespace {

constexpr int kDeskBarrier = 4727;
const char* const kConn = "QUORIN_E2E_DESK_CONN";
const char* const kCard = "QUORIN_E2E_DESK_CARD";
const char* const kLocation = "QUORIN_E2E_DESK_LOCATION";
const char* const kWorker = "QUORIN_E2E_DESK_WORKER";

}  // namespace

// One desk, run by the race below in a process of its own: its worker loads
// the reader of a card on the request page, lists the title and, at the
// barrier, presses the stacks row's "提交" and confirms the keep days.
TEST(HoldLifeDeskStation, DISABLED_TakesARequestAtTheBarrier) {
    if (qEnvironmentVariableIsEmpty(kConn)) GTEST_SKIP() << "run by the desk race in a process of its own";
    ResetSharedState();
    MessageResponder answers;
    TempProgramFolder home;
    OraSetAnswerBound(300);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kConn)), 0) << g_strErrDesc.toStdString();
    SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    ASSERT_EQ(BM_InitMarcIndexParams(), 0);
    g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
    g_strWorkerNo = qEnvironmentVariable(kWorker);
    g_strLocation = qEnvironmentVariable(kLocation);
    g_strComputerName = QStringLiteral("DESK-") + g_strLocation;
    SelectResult rights(1, 1);
    rights.setData(0, 0, QStringLiteral("MODU_CODE"));
    rights.setData(0, 1, 10);
    rights.setData(0, 2, QStringLiteral("4026"));
    g_varUserAuth = rights;
    RegisterDeskWindows();
    frmConsign d;
    d.show();
    d.subPressCommand(QStringLiteral("Apply"));
    d.txtReader->setText(qEnvironmentVariable(kCard));
    QTest::keyClick(d.txtReader, Qt::Key_Return);
    ASSERT_FALSE(d.fraBack[frmConsign::FRA_READER]->isEnabled()) << answers.lastText().toStdString();
    d.cmbQuery->setCurrentIndex(0);
    d.txtApplyBook->setText(QStringLiteral("I247/1"));
    QTest::keyClick(d.txtApplyBook, Qt::Key_Return);
    int row = 0;
    for (int r = 1; r <= d.spdApplyBook->MaxRows(); ++r)
        if (d.spdApplyBook->GetText(10, r) == QLatin1String("SK01")) row = r;
    ASSERT_GT(row, 0);
    ASSERT_EQ(RaceWaitAtBarrier(kDeskBarrier, qEnvironmentVariable("QUORIN_RACE_NAME")), 0);
    // The keep days are confirmed whenever the dialog comes (the wait for
    // the other desk's queue lock comes first).
    QTimer confirm;
    confirm.setInterval(20);
    QObject::connect(&confirm, &QTimer::timeout, [] {
        if (auto* dlg = qobject_cast<frmReleKeepDay*>(QApplication::activeModalWidget())) dlg->cmdOK->click();
    });
    confirm.start();
    emit d.spdApplyBook->ButtonClicked(row, 9);
    confirm.stop();
    std::printf("RESULT %s|%s\n", d.spdApplyBook->GetText(9, row).toUtf8().constData(),
                answers.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

class HoldLifeRace : public HoldLifeSuite {};

TEST_F(HoldLifeRace, TwoDesksRequestingAtOnceQueueOneAndTwoAndTheStacksServeThemInThatOrder) {
    QList<QProcessEnvironment> desks;
    for (const auto& d : {std::array<const char*, 3>{"K1", "QT01", "D001"}, std::array<const char*, 3>{"K2", "QT02", "D002"}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kConn), dbConnInfo());
        env.insert(QString::fromLatin1(kCard), QString::fromLatin1(d[0]));
        env.insert(QString::fromLatin1(kLocation), QString::fromLatin1(d[1]));
        env.insert(QString::fromLatin1(kWorker), QString::fromLatin1(d[2]));
        desks << env;
    }
    const QStringList results = RaceRun(dbConnInfo(), kDeskBarrier, QStringLiteral("e2e-desk-"),
                                        QStringLiteral("HoldLifeDeskStation.*"), desks);
    EXPECT_EQ(results, (QStringList{QString::fromUtf8("提交成功|"), QString::fromUtf8("提交成功|")}));
    // Both requests stored, numbered 1 and 2 in some order, each with its
    // own desk's pickup location, worker and log record.
    const QStringList q = queue();
    ASSERT_EQ(q.size(), 2) << q.join('/').toStdString();
    EXPECT_EQ(rows("select relegate_no from relegate_lst order by 1"), (QStringList{"1", "2"}));
    EXPECT_EQ(rows("select cert_id || '|' || relegate_location || '|' || wkr_no || '|' || relegate_flag from relegate_lst "
                   "order by cert_id"),
              (QStringList{"R1|QT01|D001|0", "R2|QT02|D002|0"}));
    EXPECT_EQ(logs("44001"), (QStringList{QString::fromUtf8("D001|R1||总馆书库|I247/1"),
                                          QString::fromUtf8("D002|R2||总馆书库|I247/1")}));

    // The stacks serve the first in the queue first.
    const QString first = sql("select cert_id from relegate_lst where relegate_no = 1");
    const QString second = sql("select cert_id from relegate_lst where relegate_no = 2");
    atStacks();
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    boxes->clear();
    scan(f->txtFindBook, QStringLiteral("B1"));
    EXPECT_EQ(sql("select cert_id from relegate_arri_lst where prop_no = 'P1'"), first);
    EXPECT_EQ(sql("select relegate_no || ':' || relegate_flag from relegate_lst where cert_id = '" + second + "'"),
              QStringLiteral("1:0"));
    scan(f->txtFindBook, QStringLiteral("B2"));
    EXPECT_EQ(sql("select cert_id from relegate_arri_lst where prop_no = 'P2'"), second);
    EXPECT_EQ(rows("select relegate_no || ':' || relegate_flag from relegate_lst order by cert_id"),
              (QStringList{"0:1", "0:1"}));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
}
