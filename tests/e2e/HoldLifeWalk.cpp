// The whole life of two holds on one title, as the library lives it: two
// pickup desks take the requests, the stacks serve them in queue order, the
// desks receive the copies, the notices are queued, one reader collects and
// returns, the other's hold runs out and is cancelled with its penalty, and
// both copies go back into the stacks. Every step checks what it leaves.
//
// The walk only says which workstation does what and checks the rows; the
// steps themselves drive the workstation's windows, in whichever process
// plays that workstation.
#include "HoldLifeFixture.h"

#include <QDateEdit>

#include "OraDatabase.h"
#include "frmEmail.h"
#include "frmFindList.h"
#include "msgbox.h"

namespace {

// A list answered as one field (a field of a step's answer holds no line
// break of its own: the lines are the list's items).
QString lines(const QStringList& items) { return items.join(QLatin1Char('\n')); }
QStringList items(const QString& field) {
    return field.isEmpty() ? QStringList() : field.split(QLatin1Char('\n'));
}
std::string shownText(const QStringList& answer) { return answer.join(QLatin1Char('/')).toStdString(); }

}  // namespace

// The steps and their answers:
//   session                     → {backend process id of the client's session}
//   request <card>              → {0 when stored, what the row and the boxes said}
//   serve <barcode>             → the boxes shown
//   receive <barcode>           → {receipt's return code, boxes...}
//   notices <day>               → {arrivals listed, boxes of the 1st "邮件", of the 2nd}
//   collect <card> <barcode>    → {1 when the reader loaded, holds shown waiting, boxes of the scan}
//   cancel <prop_no>            → {return code, cert, keep end, rows left listed, boxes}
//   return <barcode>            → {0 when the desk opened, boxes...}
//   checkin <from> <to> <barcode> → {return code, copies listed, boxes}
QStringList HoldLifeSuite::playStep(Station station, const QStringList& step) {
    const QString name = step.value(0);
    if (name == QLatin1String("session")) return {QString::number(g_objOraDatabase->BackendPid())};
    atStation(station);
    SetServerClock(step.value(1));
    const QString a = step.value(2);
    const QString b = step.value(3);
    if (name == QLatin1String("request")) return requestStep(a);
    if (name == QLatin1String("serve")) return serveStep(a);
    if (name == QLatin1String("receive")) return receiveStep(a);
    if (name == QLatin1String("notices")) return noticesStep(QDate::fromString(a, Qt::ISODate));
    if (name == QLatin1String("collect")) return collectStep(a, b);
    if (name == QLatin1String("cancel")) return cancelStep(a);
    if (name == QLatin1String("return")) return returnStep(a);
    if (name == QLatin1String("checkin"))
        return checkInStep(QDate::fromString(a, Qt::ISODate), QDate::fromString(b, Qt::ISODate), step.value(4));
    return {QStringLiteral("unknown step"), name};
}

QStringList HoldLifeSuite::requestStep(const QString& card) {
    const int rc = submitAtDesk(card);
    delete desk.data();
    return {QString::number(rc), why};
}

// The stacks' "书刊划到" stays open from one copy to the next.
QStringList HoldLifeSuite::serveStep(const QString& barcode) {
    frmFind* f = find ? find.data() : openFind();
    if (!f) return {QStringLiteral("no find window")};
    boxes->clear();
    scan(f->txtFindBook, barcode);
    return boxes->texts();
}

QStringList HoldLifeSuite::receiveStep(const QString& barcode) {
    frmFind* f = find ? find.data() : openFind();
    if (!f) return {QStringLiteral("no find window")};
    boxes->clear();
    return QStringList{QString::number(f->intConnectBook(barcode))} + boxes->texts();
}

// The back office lists the arrivals and queues the notices of the day from
// its "邮件" dialog, twice.
QStringList HoldLifeSuite::noticesStep(const QDate& day) {
    frmFindManage* notices = openManage();
    QStringList listed;
    for (int r = 1; r <= notices->spdBook->MaxRows(); ++r)
        listed << notices->spdBook->GetText(frmFindManage::COL_PROP_NO, r) + QLatin1Char('|') +
                      notices->spdBook->GetText(frmFindManage::COL_CERT_ID, r) + QLatin1Char('|') +
                      notices->spdBook->GetText(frmFindManage::COL_KEEP_END, r);
    QStringList answer{lines(listed)};
    for (int round = 0; round < 2; ++round) {
        boxes->clear();
        onModal([day](QWidget* w) {
            auto* mail = qobject_cast<frmEmail*>(w);
            if (!mail) return;
            mail->dtpBeginDate->setDate(day);
            mail->dtpEndDate->setDate(day);
            mail->cmdSend->click();
        });
        notices->tbFindManage->Choose(QStringLiteral("Email"));
        // The dialog unloads itself once sent: gone before it is opened again.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answer << lines(boxes->texts());
    }
    delete manage.data();
    return answer;
}

// Loading the reader on the lending page shows the holds that wait for them;
// the worker reads the list, presses OK and scans the copy.
QStringList HoldLifeSuite::collectStep(const QString& card, const QString& barcode) {
    if (!openDesk("Lend")) return {QStringLiteral("desk not opened")};
    QStringList waiting;
    onModal([&waiting](QWidget* w) {
        auto* list = qobject_cast<frmFindList*>(w);
        if (!list) return;
        for (int r = 1; r <= list->spdFindList->MaxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 6; ++c) cells << list->spdFindList->GetText(c, r);
            waiting << cells.join(QLatin1Char('|'));
        }
        list->cmdOK->click();
    });
    desk->txtReader->setText(card);
    QTest::keyClick(desk->txtReader, Qt::Key_Return);
    if (desk->fraBack[frmConsign::FRA_READER]->isEnabled()) {
        const QStringList answer{QStringLiteral("0"), lines(waiting), lines(boxes->texts())};
        delete desk.data();
        return answer;
    }
    boxes->clear();
    scan(desk->txtLendBook, barcode);
    const QStringList answer{QStringLiteral("1"), lines(waiting), lines(boxes->texts())};
    delete desk.data();
    return answer;
}

// The back office picks the copy's arrival out of its list and cancels it
// (confirming the question).
QStringList HoldLifeSuite::cancelStep(const QString& prop) {
    frmFindManage* m = openManage();
    int row = 0;
    for (int r = 1; r <= m->spdBook->MaxRows(); ++r)
        if (m->spdBook->GetText(frmFindManage::COL_PROP_NO, r) == prop) row = r;
    if (row == 0) {
        delete manage.data();
        return {QStringLiteral("not listed")};
    }
    const QString cert = m->spdBook->GetText(frmFindManage::COL_CERT_ID, row);
    const QString keepEnd = m->spdBook->GetText(frmFindManage::COL_KEEP_END, row);
    m->spdBook->SetActiveCell(1, row);
    boxes->clear();
    boxes->answer(kMsgOk);  // "cancel the hold?"
    const int rc = m->intCancelArrival();
    const QStringList answer{QString::number(rc), cert, keepEnd, QString::number(m->spdBook->MaxRows()),
                             lines(boxes->texts())};
    delete manage.data();
    return answer;
}

QStringList HoldLifeSuite::returnStep(const QString& barcode) {
    if (!openDesk("Return")) return {QStringLiteral("desk not opened")};
    boxes->clear();
    scan(desk->txtReturnBook, barcode);
    const QStringList answer = QStringList{QStringLiteral("0")} + boxes->texts();
    delete desk.data();
    return answer;
}

// The stacks' check-in stays open from one copy to the next; the worker
// takes in the copies that came back between two days.
QStringList HoldLifeSuite::checkInStep(const QDate& from, const QDate& to, const QString& barcode) {
    frmReturnManage* back = checkIn ? checkIn.data() : openCheckIn();
    back->dtpBegin->setDate(from);
    back->dtpEnd->setDate(to);
    boxes->clear();
    const int rc = back->intCheckInBook(barcode);
    QStringList listed;
    for (int r = 1; r <= back->spdCheck->MaxRows(); ++r) listed << back->spdCheck->GetText(frmReturnManage::COL_PROPNO, r);
    return {QString::number(rc), lines(listed), lines(boxes->texts())};
}

void HoldLifeSuite::walkTwoHolds(const PlayStep& at) {
    const Station desk1 = Station::Desk1;
    const Station desk2 = Station::Desk2;
    const Station stacks = Station::Stacks;
    QStringList r;

    // 1. Desk 1 (QT01) and desk 2 (QT02) each take a request for the title.
    r = at(desk1, {"request", "2026-03-10 10:00:00", "K1"});
    ASSERT_EQ(r.value(0), QStringLiteral("0")) << shownText(r);
    r = at(desk2, {"request", "2026-03-10 10:00:00", "K2"});
    ASSERT_EQ(r.value(0), QStringLiteral("0")) << shownText(r);
    EXPECT_EQ(queue(), (QStringList{"R1:1:0:QT01", "R2:2:0:QT02"}));
    EXPECT_EQ(rows("select cert_id || '|' || location || '|' || relegate_date || '|' || relegate_end_date || '|' || wkr_no "
                   "from relegate_lst order by cert_id"),
              (QStringList{"R1|SK01|2026-03-1010:00:00|2026-04-09|D001", "R2|SK01|2026-03-1010:00:00|2026-04-09|D002"}))
        << "the keep days offered are the reader type's 30";
    EXPECT_EQ(logs("44001"), (QStringList{QString::fromUtf8("D001|R1||总馆书库|I247/1"),
                                          QString::fromUtf8("D002|R2||总馆书库|I247/1")}));
    EXPECT_EQ(dayLog("2026-03-10"), (QStringList{QString::fromUtf8("44001|D001|DESK-QT01|总馆取书处|R1|"),
                                                 QString::fromUtf8("44001|D002|DESK-QT02|东区取书处|R2|")}))
        << "each desk logs its own request";
    EXPECT_TRUE(loans().isEmpty());

    // 2. The stacks: each copy scanned goes to the first eligible requester.
    const QList<int> countsBefore = counts();
    ASSERT_EQ(countsBefore.size(), 10);
    r = at(stacks, {"serve", "2026-03-11 09:00:00", "B1"});
    EXPECT_TRUE(r.isEmpty()) << shownText(r);
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:1:0:QT02"})) << "served, and the next one moved up";
    r = at(stacks, {"serve", "2026-03-11 09:00:00", "B2"});
    EXPECT_TRUE(r.isEmpty()) << shownText(r);
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:0:1:QT02"}));
    EXPECT_EQ(loans(), (QStringList{"R1|P1|2026-03-1109:00:00|2026-04-10", "R2|P2|2026-03-1109:00:00|2026-04-10"}));
    EXPECT_EQ(copy("P1"), QStringLiteral("3|SK01|SK01"));
    EXPECT_EQ(copy("P2"), QStringLiteral("3|SK01|SK01"));
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|1|2026-03-1109:00:00|2026-03-18|-|-|-|QT01"));
    EXPECT_EQ(arrival("P2"), QStringLiteral("R2|1|2026-03-1109:00:00|2026-03-18|-|-|-|QT02"));
    EXPECT_EQ(logs("44002"), (QStringList{QString::fromUtf8("S001|R1|P1|总馆书库|I247/1"),
                                          QString::fromUtf8("S001|R2|P2|总馆书库|I247/1")}));
    EXPECT_EQ(rows("select job_type || '|' || volume || '|' || wkr_no_f from wkr_job_qty"), QStringList{"401|2|S001"});
    // Each lending on hold counts a loan for its reader and a circulation
    // for its copy and the title, and marks its history row as a hold loan.
    const QList<int> countsLent = plus(countsBefore, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2});
    EXPECT_EQ(counts(), countsLent);
    EXPECT_EQ(rows("select prop_no_f || '|' || coalesce(rele_flag, '-') from lend_hist order by 1"),
              (QStringList{"P1|1", "P2|1"}));
    // A third copy finds nobody left waiting.
    r = at(stacks, {"serve", "2026-03-11 09:00:00", "B3"});
    EXPECT_EQ(r, QStringList{QString::fromUtf8("没有任何读者委托该书。")});
    EXPECT_EQ(copy("P3"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(loans().size(), 2);

    // 3. Each pickup desk receives its copy.
    r = at(desk1, {"receive", "2026-03-11 09:00:00", "B1"});
    EXPECT_EQ(r, QStringList{QStringLiteral("0")}) << shownText(r);
    r = at(desk2, {"receive", "2026-03-11 09:00:00", "B2"});
    EXPECT_EQ(r, QStringList{QStringLiteral("0")}) << shownText(r);
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|2|2026-03-1109:00:00|2026-03-18|-|-|-|QT01"));
    EXPECT_EQ(arrival("P2"), QStringLiteral("R2|2|2026-03-1109:00:00|2026-03-18|-|-|-|QT02"));
    EXPECT_EQ(logs("44003"), (QStringList{QString::fromUtf8("D001|R1|P1|总馆书库|I247/1"),
                                          QString::fromUtf8("D002|R2|P2|总馆书库|I247/1")}));
    EXPECT_EQ(dayLog("2026-03-11"), (QStringList{QString::fromUtf8("44002|S001|STACKS-1|总馆书库|R1|P1"),
                                                 QString::fromUtf8("44002|S001|STACKS-1|总馆书库|R2|P2"),
                                                 QString::fromUtf8("44003|D001|DESK-QT01|总馆取书处|R1|P1"),
                                                 QString::fromUtf8("44003|D002|DESK-QT02|东区取书处|R2|P2")}));
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:0:1:QT02"})) << "receipt leaves the queue as it was";

    // 4. Desk 1's back office lists both arrivals and queues the notices of
    // the day, twice: each notice is queued once (it names the copy's own
    // location).
    r = at(desk1, {"notices", "2026-03-11 09:00:00", "2026-03-11"});
    ASSERT_EQ(r.size(), 3) << shownText(r);
    EXPECT_EQ(items(r[0]), (QStringList{"P1|R1|2026-03-18", "P2|R2|2026-03-18"}));
    for (int round = 1; round <= 2; ++round)
        EXPECT_EQ(items(r[round]), QStringList{QString::fromUtf8("已成功将符合条件的委托到书信息放入邮件队列中。")})
            << "round " << round;
    EXPECT_EQ(rows("select cert_id || '|' || email || '|' || type_code || '|' || prop_no || '|' || server_date || '|' || "
                   "loca_name || '|' || send_flag from mail_data order by cert_id"),
              (QStringList{QString::fromUtf8("R1|r1@reader.example|103|P1|2026-03-18|总馆书库|0"),
                           QString::fromUtf8("R2|r2@reader.example|103|P2|2026-03-18|总馆书库|0")}));

    // 5. Reader 1 collects the hold at desk 1: loading the reader shows the
    // hold that waits for them (and only it).
    r = at(desk1, {"collect", "2026-03-12 10:00:00", "K1", "B1"});
    ASSERT_EQ(r.size(), 3) << shownText(r);
    ASSERT_EQ(r[0], QStringLiteral("1")) << "reader not loaded: " << r[2].toStdString();
    EXPECT_EQ(items(r[1]), QStringList{QString::fromUtf8("I247/1|P1|总馆取书处|2026-03-1109:00:00|2026-03-18|活着")});
    EXPECT_TRUE(r[2].isEmpty()) << r[2].toStdString();
    EXPECT_EQ(copy("P1"), QStringLiteral("1|SK01|SK01"));
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|3|2026-03-1109:00:00|2026-03-18|2026-03-12|-|-|QT01"));
    EXPECT_EQ(loans(), (QStringList{"R1|P1|2026-03-1210:00:00|2026-04-11", "R2|P2|2026-03-1109:00:00|2026-04-10"}));
    // The history row stays the one the stacks opened (the hold loan's time).
    EXPECT_EQ(history(), (QStringList{"R1|P1|2026-03-1109:00:00|-", "R2|P2|2026-03-1109:00:00|-"}));
    EXPECT_TRUE(dayLog("2026-03-12").isEmpty());
    EXPECT_EQ(counts(), countsLent) << "collecting counts nothing more";

    // 6. Reader 2 never comes: past the keep period the back office of
    // desk 2 cancels the hold, and the reader is penalised.
    r = at(desk2, {"cancel", "2026-03-20 10:00:00", "P2"});
    ASSERT_EQ(r.size(), 5) << shownText(r);
    EXPECT_EQ(r[0], QStringLiteral("0")) << r[4].toStdString();
    EXPECT_EQ(items(r[4]), QStringList{QString::fromUtf8("确实要删除选择的记录吗？")}) << "only the question";
    EXPECT_EQ(r[1], QStringLiteral("R2"));
    EXPECT_EQ(r[2], QStringLiteral("2026-03-18"));
    EXPECT_EQ(loans(), QStringList{"R1|P1|2026-03-1210:00:00|2026-04-11"});
    EXPECT_EQ(copy("P2"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(arrival("P2"), QStringLiteral("R2|7|2026-03-1109:00:00|2026-03-18|2026-03-20|2026-03-20|QT02|QT02"));
    // One expiry reaches the count of 1: it turns into a week's suspension.
    EXPECT_EQ(rows("select volt_code || '|' || volt_deal_flag || '|' || coalesce(froz_end_date, '') || '|' || "
                   "coalesce(resp_wkr, '') || '|' || coalesce(remark, '') from reader_volt_lst where cert_id = 'R2'"),
              QStringList{QString::fromUtf8("98|1|2026-03-27|D002|因超过委托到书超期限制违章")});
    EXPECT_EQ(sql("select count(*) from reader_volt_lst where cert_id <> 'R2'"), QStringLiteral("0"));
    EXPECT_EQ(sql("select volt_flag from reader where cert_id = 'R2'"), QStringLiteral("1"));
    EXPECT_EQ(history(), QStringList{"R1|P1|2026-03-1109:00:00|-"}) << "the cancelled hold loan leaves no history";
    EXPECT_EQ(counts(), plus(countsBefore, {1, 1, 0, 0, 1, 1, 0, 0, 1, 1}))
        << "nor any count: reader 2, copy 2 and the title are as before it; the collected hold keeps its counts";
    EXPECT_EQ(dayLog("2026-03-20"), QStringList{QString::fromUtf8("44008|D002|DESK-QT02|东区取书处|R2|P2")});
    EXPECT_EQ(r[3], QStringLiteral("0")) << "the list no longer shows the cancelled hold (the other was collected)";

    // 7. Reader 1 returns the copy at desk 1.
    r = at(desk1, {"return", "2026-03-26 10:00:00", "B1"});
    EXPECT_EQ(r, QStringList{QStringLiteral("0")}) << shownText(r);
    EXPECT_TRUE(loans().isEmpty());
    EXPECT_EQ(copy("P1"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|4|2026-03-1109:00:00|2026-03-18|2026-03-12|2026-03-26|QT01|QT01"));
    EXPECT_EQ(history(), QStringList{"R1|P1|2026-03-1109:00:00|2026-03-2610:00:00"}) << "closed by the return";
    EXPECT_TRUE(dayLog("2026-03-26").isEmpty());

    // 8. The stacks check both copies back in (the copies that came back
    // over the last week).
    for (const char* barcode : {"B1", "B2"}) {
        r = at(stacks, {"checkin", "2026-03-27 09:00:00", "2026-03-20", "2026-03-27", barcode});
        ASSERT_EQ(r.size(), 3) << shownText(r);
        EXPECT_EQ(r[0], QStringLiteral("0")) << barcode << ": " << r[2].toStdString();
    }
    EXPECT_EQ(arrival("P1").section('|', 0, 1), QStringLiteral("R1|5"));
    EXPECT_EQ(arrival("P2").section('|', 0, 1), QStringLiteral("R2|5"));
    EXPECT_EQ(copy("P1"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(copy("P2"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(logs("44004"), (QStringList{QString::fromUtf8("S001|R1|P1|总馆书库|I247/1"),
                                          QString::fromUtf8("S001|R2|P2|总馆书库|I247/1")}));
    EXPECT_EQ(dayLog("2026-03-27"), (QStringList{QString::fromUtf8("41006|S001|STACKS-1|总馆书库||P1"),
                                                 QString::fromUtf8("41006|S001|STACKS-1|总馆书库||P2"),
                                                 QString::fromUtf8("44004|S001|STACKS-1|总馆书库|R1|P1"),
                                                 QString::fromUtf8("44004|S001|STACKS-1|总馆书库|R2|P2")}));
    EXPECT_EQ(items(r[1]), (QStringList{"P2", "P1"})) << "the last one on top";
    // Both holds are over: the title's queue is empty and nothing is on loan.
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:0:1:QT02"}));
    EXPECT_TRUE(loans().isEmpty());
}
