/*
 * Tests receipt at the pickup desk, where an arrival record moves from end flag '1' (on its way)
 * to '2'. SetUp puts two copies in lent-on-hold state '3', P1 for R01 picked up at QT01 and P2 for
 * R02 at QT02, with arrival and keep dates before the fixture's clock. Tests go through the
 * receipt page (typing into txtConnectBook and pressing Return) or call intConnectBook and
 * intConnectList directly. They check the arrival record, the 44003 log row, the grids and the
 * boxes. Parameter 39 restarts the keep period from the server clock, parameter 40 limits receipt
 * to the pickup campus, and a batch runs as one unit.
 */
#include "FindFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "PlatformGrid.h"
#include "units.h"

// Receipt at the pickup location: one copy by its barcode on the receipt
// page, or the arrival list in one batch.
class FindConnect : public FindSuite {
protected:
    void SetUp() override {
        FindSuite::SetUp();
        // Two copies lent on hold: P1 for R01 to QT01, P2 for R02 to QT02.
        sql("update item set book_lend_flag = '3' where prop_no in ('P1', 'P2');"
            "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date, "
            "  relegate_keep_end_date, relegate_keep_days, relegate_location, relegate_find_location, "
            "  relegate_end_flag, resp_wkr) values "
            "  ('R01', 'P1', 'TP311/1', '2026-02-2710:00:00', '2026-02-27', '2026-03-06', 7, 'QT01', 'SK01', '1', 'W009'),"
            "  ('R02', 'P2', 'TP311/1', '2026-02-2710:05:00', '2026-02-27', '2026-03-06', 7, 'QT02', 'SK01', '1', 'W009');");
    }
    // Return on the line edit is the worker's path, so this goes through the window's key handling
    // rather than calling intConnectBook.
    void receive(frmFind* f, const QString& text) {
        f->txtConnectBook->setText(text);
        QTest::keyClick(f->txtConnectBook, Qt::Key_Return);
    }
    // End flag, arrival date, notice date and keep end date, joined by '|'.
    QString record(const QString& prop) {
        return sql(QStringLiteral("select relegate_end_flag||'|'||relegate_arri_date||'|'||relegate_noti_date||'|'||"
                                  "relegate_keep_end_date from relegate_arri_lst where prop_no = '%1'")
                       .arg(prop));
    }
    // One string per log row, in property-number order, so a batch over P1 and P2 compares in a
    // fixed order.
    QStringList logs() {
        return rows("select log_type||'|'||marc_rec_no||'|'||prop_no||'|'||cert_id||'|'||data1||'|'||data2 "
                    "from log_detl order by prop_no");
    }
    // An arrival-list row as the list search shows it.
    static void addListRow(PlatformGrid* g, const QString& prop, const QString& cert, const QString& keepDays) {
        // Sixteen columns, of which the receipt reads these: call number (1), location name (2),
        // property number (3), reader (6), arrival date (8), keep end (9), bibliographic record
        // (13) and keep days (14).
        QStringList cells(16);
        cells[1] = QStringLiteral("TP311/1");
        cells[2] = QStringLiteral("总馆书库");
        cells[3] = prop;
        cells[6] = cert;
        cells[8] = QStringLiteral("2026-02-2710:00:00");
        cells[9] = QStringLiteral("2026-03-06");
        cells[13] = QStringLiteral("M1");
        cells[14] = keepDays;
        g->AddRow(cells);
    }
};

// The barcode " b1 " is trimmed and upper-cased to B1. With parameter 39 off the record's dates
// stay as they were and only the end flag changes; P2's record is left alone. The log row carries
// the stacks' location name and the call number.
TEST_F(FindConnect, ByBarcodeTheRecordIsReceivedOnceAndShown) {
    frmFind* f = openFind();
    f->subPressCommand(QStringLiteral("Connect"));
    receive(f, QStringLiteral(" b1 "));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(record("P1"), QStringLiteral("2|2026-02-2710:00:00|2026-02-27|2026-03-06"));
    EXPECT_EQ(record("P2").left(1), QStringLiteral("1"));
    EXPECT_EQ(logs(), QStringList{QStringLiteral("44003|M1|P1|R01|总馆书库|TP311/1")});
    EXPECT_EQ(f->txtPropnoII->text(), QStringLiteral("P1"));
    EXPECT_EQ(f->txtBarCodeII->text(), QStringLiteral("B1"));
    EXPECT_TRUE(f->txtConnectBook->text().isEmpty());
    ASSERT_EQ(f->spdConnect->MaxRows(), 1);
    EXPECT_EQ(f->spdConnect->RowTexts(1).mid(1, 10),
              (QStringList{"TP311/1", "总馆书库", "P1", "", "总馆取书处", "R01", "甲", "2026-02-2710:00:00", "2026-03-06", "M1"}));
    // The newest receipt row is marked with BGR 0xFFFFC0.
    EXPECT_EQ(ColorToBgr(f->spdConnect->CellBackColor(1, 1)), 0xFFFFC0u);

    // Again: nothing left to receive, no second log record; the copy stays shown.
    receive(f, QStringLiteral("B1"));
    // With the flag already '2' there is no record on its way for B1, so the box appears and the
    // shown copy stays.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("委托到书记录不存在。")});
    EXPECT_EQ(logs().size(), 1);
    EXPECT_EQ(f->txtPropnoII->text(), QStringLiteral("P1"));
    EXPECT_EQ(f->spdConnect->MaxRows(), 1);

    boxes->clear();
    // An unknown barcode gives its own message and empties the copy fields.
    receive(f, QStringLiteral("NOPE"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该书刊条码不存在！")});
    EXPECT_TRUE(f->txtPropnoII->text().isEmpty());
}

// With parameter 39 on, arrival and notice dates become the server clock, and the keep end becomes
// the clock's date plus the record's seven keep days.
TEST_F(FindConnect, ParameterThirtyNineRestartsTheKeepPeriod) {
    setSysPara("39", "1");
    frmFind* f = openFind();
    ASSERT_EQ(f->intConnectBook(QStringLiteral("B1")), 0);
    EXPECT_EQ(record("P1"), QStringLiteral("2|2026-03-0209:30:00|2026-03-0209:30:00|2026-03-09"));
    EXPECT_EQ(f->spdConnect->GetText(8, 1), QStringLiteral("2026-03-0209:30:00"));
    EXPECT_EQ(f->spdConnect->GetText(9, 1), QStringLiteral("2026-03-09"));
}

// Without parameter 40, QT01 receives P2 even though its pickup is QT02.
TEST_F(FindConnect, ParameterFortyLetsOnlyThePickupCampusReceive) {
    frmFind* f = openFind();
    // Off: any workstation receives any copy.
    ASSERT_EQ(f->intConnectBook(QStringLiteral("B2")), 0);
    // The flag goes back to '1' so the same copy can be tried again with the rule on.
    sql("update relegate_arri_lst set relegate_end_flag = '1'");
    setSysPara("40", "1");
    // Refused with 1 rather than -1: QT02's property '13' is not the workstation's '01', so the
    // record stays on its way.
    EXPECT_EQ(f->intConnectBook(QStringLiteral("B2")), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("本地不是该书的接收地。"));
    EXPECT_EQ(record("P2").left(1), QStringLiteral("1"));
    // P1's pickup QT01 is the workstation's own campus, so it is received.
    EXPECT_EQ(f->intConnectBook(QStringLiteral("B1")), 0);
    EXPECT_EQ(record("P1").left(1), QStringLiteral("2"));
}

// P2's record is already received, so the batch skips that row. The count in the information box
// counts only the rows changed, here 1.
TEST_F(FindConnect, TheBatchReceivesOnlyWhatIsStillFoundAndSaysHowMany) {
    sql("update relegate_arri_lst set relegate_end_flag = '2' where prop_no = 'P2'");
    frmFind* f = openFind();
    f->subPressCommand(QStringLiteral("FindList"));
    addListRow(f->spdFindList, QStringLiteral("P1"), QStringLiteral("R01"), QStringLiteral("7"));
    addListRow(f->spdFindList, QStringLiteral("P2"), QStringLiteral("R02"), QStringLiteral("7"));
    QTest::mouseClick(f->cmdConnect, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("批次接收正常结束。共接收1册。")});
    EXPECT_EQ(boxes->boxes().value(0).kind, MsgKind::Information);
    EXPECT_EQ(record("P1").left(1), QStringLiteral("2"));
    // One log record, for the row the batch changed.
    EXPECT_EQ(logs(), QStringList{QStringLiteral("44003|M1|P1|R01|总馆书库|TP311/1")});
}

// The keep days come from column 14 of the row, 3 here, so the keep end is three days after the
// clock's date, not seven. The grid's date cells are rewritten too.
TEST_F(FindConnect, TheBatchWithParameterThirtyNineRewritesTheDatesOfWhatItReceived) {
    setSysPara("39", "1");
    frmFind* f = openFind();
    addListRow(f->spdFindList, QStringLiteral("P1"), QStringLiteral("R01"), QStringLiteral("3"));
    ASSERT_EQ(f->intConnectList(f->spdFindList), 0);
    EXPECT_EQ(record("P1"), QStringLiteral("2|2026-03-0209:30:00|2026-03-0209:30:00|2026-03-05"));
    EXPECT_EQ(f->spdFindList->GetText(8, 1), QStringLiteral("2026-03-0209:30:00"));
    EXPECT_EQ(f->spdFindList->GetText(9, 1), QStringLiteral("2026-03-05"));
}

// Both grids empty: each returns 0 with the message for its own list, and nothing is written.
TEST_F(FindConnect, EmptyListsAndTheCampusRuleOfTheBatch) {
    frmFind* f = openFind();
    EXPECT_EQ(f->intConnectList(f->spdFindList), 0);
    EXPECT_EQ(f->intConnectList(f->spdFind), 0);
    EXPECT_EQ(boxes->texts(), (QStringList{"没有任何委托到书数据。", "没有任何书刊划到数据。"}));

    setSysPara("40", "1");
    addListRow(f->spdFindList, QStringLiteral("P1"), QStringLiteral("R01"), QStringLiteral("7"));
    boxes->clear();
    // "所有馆藏组" is never the workstation's group.
    f->cmbFindTeam->setCurrentIndex(f->cmbFindTeam->count() - 1);
    EXPECT_EQ(f->intConnectList(f->spdFindList), 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("本地不是该书的接收地。")});
    EXPECT_EQ(record("P1").left(1), QStringLiteral("1"));
    // The workstation's own group ("01", the first entry) receives.
    f->cmbFindTeam->setCurrentIndex(0);
    EXPECT_EQ(f->intConnectList(f->spdFindList), 0);
    EXPECT_EQ(record("P1").left(1), QStringLiteral("2"));
}

// The trigger makes the server refuse the update of P2's row, the second in the batch, after P1's
// row has gone through.
TEST_F(FindConnect, AFailedRowUndoesTheWholeBatch) {
    frmFind* f = openFind();
    addListRow(f->spdFindList, QStringLiteral("P1"), QStringLiteral("R01"), QStringLiteral("7"));
    addListRow(f->spdFindList, QStringLiteral("P2"), QStringLiteral("R02"), QStringLiteral("7"));
    // The second row's statement fails on the server.
    sql("create function refuse_p2() returns trigger language plpgsql as $$ begin "
        "if new.prop_no = 'P2' then raise exception 'refused'; end if; return new; end $$;"
        "create trigger refuse_p2 before update on relegate_arri_lst for each row execute function refuse_p2();");
    // The failure undoes P1's receipt as well: the flag is back to '1', there are no log rows, and
    // one error box is the only message.
    EXPECT_EQ(f->intConnectList(f->spdFindList), -1);
    // Dropped straight after the call, since SetUp never removes functions or triggers and later
    // tests would meet it.
    sql("drop trigger refuse_p2 on relegate_arri_lst; drop function refuse_p2();");
    EXPECT_EQ(boxes->boxes().value(0).kind, MsgKind::Error);
    EXPECT_EQ(boxes->count(), 1) << "no final box";
    EXPECT_EQ(record("P1").left(1), QStringLiteral("1"));
    EXPECT_TRUE(logs().isEmpty());
}
