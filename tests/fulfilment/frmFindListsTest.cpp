#include "FindFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include "MarcRecord.h"
#include "basBMFunc.h"
#include "PlatformGrid.h"
#include "gbk.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "msgbox.h"
#include "previewcapture.h"

// The pending-request list and the arrival list of the fulfilment window,
// and their prints.
class FindLists : public FindSuite {
protected:
    void SetUp() override {
        FindSuite::SetUp();
        RegisterPrintingWindows();
        // A second stacks location SK02 of the east campus, both stacks
        // locations serve requests; the title has a record and shelf numbers.
        sql("delete from marc_data; delete from marc; delete from indi_acct; delete from location_sort;"
            "delete from location_lst where location = 'SK02';"
            "insert into location_lst (location, location_name, location_property, rele_flag) values "
            "  ('SK02', '东区书库', '13', '1');"
            "update location_lst set rele_flag = '1' where location = 'SK01';"
            "insert into location_sort (location, oper_type, sequence) values ('SK01', '3', 1), ('SK02', '3', 2),"
            "  ('QT01', '3', 3);"
            "insert into marc (marc_rec_no, m_title, m_author, m_publisher) values "
            "  ('M1', '数据库原理', '王五', '清华出版社');"
            "update reader set tele = '6001', mobile = '1380', email = 'a@b.cn' where cert_id = 'R01';"
            "update item set book_lend_flag = '1' where prop_no = 'P3';"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
            "  book_lend_flag) values ('P4', 'M1', 'TP311/1', 'B4', 'SK02', 'SK02', '41', '0');"
            "insert into indi_acct (prop_no, call_no, dis_location, book_stat_code, shelf_no) values "
            "  ('P1', 'TP311/1', 'SK01', '41', 'A-01'), ('P2', 'TP311/1', 'SK01', '41', 'A-02'),"
            "  ('P3', 'TP311/1', 'SK01', '41', 'A-03'), ('P4', 'TP311/1', 'SK02', '41', 'E-01');"
            "insert into lend_lst (cert_id, prop_no) values ('R01', 'P3');");
        ASSERT_EQ(LoadBaseCodes(), 0);  // the new location's name
        ResetPrintTable();
    }

    frmFind* openApplyList() {
        frmFind* f = openFind();
        if (f) {
            f->subPressCommand(QStringLiteral("ApplyList"));
            f->dtpApplyBegin->setDate(QDate(2026, 2, 20));
            f->dtpApplyEnd->setDate(QDate(2026, 2, 20));
            // Every group: the window opens on the first one.
            for (QComboBox* c : {f->cmbApplyTeam, f->cmbApplyTeamII}) c->setCurrentIndex(c->count() - 1);
            f->cmbApplyTeamII_Click();
        }
        return f;
    }
    static QStringList row(const PlatformGrid* g, int r) { return g->RowTexts(r).mid(1); }
};

TEST_F(FindLists, PendingRequestsOfTwoLocationsWithCounts) {
    addRequest("R01", 1);                                                       // SK01
    addRequest("R02", 1, "SK02");                                               // SK02
    addRequest("R03", 2, "SK01", "2026-03-01");                                 // ended
    addRequest("R04", 3, "SK01", "2026-03-20", "1");                            // not pending
    frmFind* f = openApplyList();
    ASSERT_TRUE(f);
    // Request locations of every group, in their order, then the "all" entry.
    QStringList entries;
    for (int i = 0; i < f->cmbApplyLocation->count(); ++i) entries << f->cmbApplyLocation->itemText(i);
    EXPECT_EQ(entries, QStringList({"总馆书库", "东区书库", "所有馆藏地"}));
    MessageResponder boxes;
    f->cmdApplySearch->click();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join('/').toStdString();
    ASSERT_EQ(f->spdApplyList->MaxRows(), 2);
    EXPECT_EQ(row(f->spdApplyList, 1),
              QStringList({"TP311/1", "数据库原理", "王五", "清华出版社", "总馆取书处", "R01", "甲", "总馆书库", "3",
                           "2", "6001", "1380", "a@b.cn", "1/10", "A-01,A-02", "三号楼"}));
    EXPECT_EQ(row(f->spdApplyList, 2),
              QStringList({"TP311/1", "数据库原理", "王五", "清华出版社", "总馆取书处", "R02", "乙", "东区书库", "1",
                           "1", "", "", "", "0/10", "E-01", "三号楼"}));
    EXPECT_FALSE(f->spdApplyList->ColHidden(8));
    EXPECT_EQ(f->m_strApplyBegin, "2026-02-20");

    // One location only: its requests, column 8 hidden.
    f->cmbApplyLocation->setCurrentIndex(1);
    f->cmbApplyLocation_Click();
    EXPECT_TRUE(f->spdApplyList->ColHidden(8));
    f->cmdApplySearch->click();
    ASSERT_EQ(f->spdApplyList->MaxRows(), 1);
    EXPECT_EQ(f->spdApplyList->GetText(6, 1), "R02");

    // The requested group of the main campus leaves only its locations.
    f->cmbApplyTeamII->setCurrentIndex(0);
    f->cmbApplyTeamII_Click();
    entries.clear();
    for (int i = 0; i < f->cmbApplyLocation->count(); ++i) entries << f->cmbApplyLocation->itemText(i);
    EXPECT_EQ(entries, QStringList({"总馆书库", "所有馆藏地"}));
}

TEST_F(FindLists, NoPendingRequestIsReported) {
    frmFind* f = openApplyList();
    ASSERT_TRUE(f);
    MessageResponder boxes;
    f->cmdApplySearch->click();
    EXPECT_EQ(boxes.lastText(), "没有任何委托申请数据。");
    f->cmdApplyPrint->click();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), "没有任何委托申请数据。");
}

TEST_F(FindLists, PendingRequestPrintFollowsTheLocationChoice) {
    addRequest("R01", 1);
    addRequest("R02", 1, "SK02");
    frmFind* f = openApplyList();
    ASSERT_TRUE(f);
    f->cmdApplySearch->click();
    PreviewCapture preview;
    f->cmdApplyPrint->click();
    ASSERT_EQ(preview.count(), 1);
    const CapturedPreview& all = preview.last();
    EXPECT_EQ(all.printCols, 15);
    EXPECT_EQ(all.strApp, "委托申请清单");
    EXPECT_EQ(all.captions(), QStringList({"索书号", "题名", "责任者", "出版社", "委托馆藏地", "证件号", "姓名", "馆藏地",
                                           "可借数量", "在馆数量", "电话", "移动电话", "邮箱", "已借/最大", "密集库排架号"}));
    EXPECT_EQ(all.rowData[2].toString(), "M1");
    EXPECT_EQ(all.pageTexts.mid(0, 7),
              QStringList({"委托申请清单", "申请起始日期：2026-02-20", "申请截止日期：2026-02-20", "委托馆藏组：所有馆藏组",
                           "馆藏地：所有馆藏地", "总计：2册", "制表日期：2026-03-02  经手人：W001"}));
    // A single location chosen after the search: 14 columns, same rows.
    f->cmbApplyLocation->setCurrentIndex(0);
    f->cmbApplyLocation_Click();
    f->cmdApplyPrint->click();
    ASSERT_EQ(preview.count(), 2);
    const CapturedPreview& one = preview.last();
    EXPECT_EQ(one.printCols, 14);
    EXPECT_EQ(one.lines(), 2);
    EXPECT_EQ(one.captions().value(7), "可借数量");
    EXPECT_EQ(one.line(1).value(13), "A-01,A-02");
    EXPECT_EQ(one.pageTexts.value(4), "馆藏地：总馆书库");
}

class FindArrivalList : public FindLists {
protected:
    void SetUp() override {
        FindLists::SetUp();
        // R01 has two valid cards; R03's only card is not valid.
        sql("insert into reader_cert (redr_cert_id, cert_id, cert_flag) values ('CR01B', 'R01', '1');"
            "update reader_cert set cert_flag = '0' where cert_id = 'R03';"
            "update item set book_lend_flag = '3' where prop_no in ('P1', 'P2', 'P3', 'P4');"
            "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_keep_end_date, "
            "  relegate_keep_days, relegate_location, relegate_find_location, relegate_end_flag, rele_send_addr) values "
            "  ('R01', 'P1', 'TP311/1', '2026-02-2710:00:00', '2026-03-01', 7, 'QT01', 'SK01', '1', null),"
            "  ('R02', 'P2', 'TP311/2', '2026-02-2710:05:00', '2026-03-02', 7, 'QT02', 'SK01', '2', '三号楼'),"
            "  ('R03', 'P3', 'TP311/3', '2026-02-2710:06:00', '2026-03-06', 7, 'QT01', 'SK01', '1', null),"
            "  ('R04', 'P4', 'TP311/4', '2026-02-2610:00:00', '2026-03-06', 7, 'QT01', 'SK02', '1', null),"
            "  ('R05', 'P4', 'TP311/5', '2026-02-2710:07:00', '2026-03-06', 7, 'QT01', 'SK02', '3', null);");
        // The arrival list reads the title from the catalogue record itself,
        // with the record parameters the login loads.
        ASSERT_EQ(BM_InitMarcIndexParams(), 0);
        const QString iso = GbkToString(BM_BuildIso2709(
            QStringLiteral("00000nam0 2200000   450 "),
            {{QStringLiteral("001"), QStringLiteral("M1")},
             {QStringLiteral("200"), QStringLiteral("1 ") + QChar(kMarcSubfieldMark) + QStringLiteral("a数据库系统")}}));
        sql("delete from marc_data; insert into marc_data (marc_rec_no, data_serial, marc01) values ('M1', 1, " +
            LIB_SqlQuote(iso) + ")");
    }
    frmFind* openFindList() {
        frmFind* f = openFind();
        if (f) {
            f->subPressCommand(QStringLiteral("FindList"));
            f->dtpFindBegin->setDate(QDate(2026, 2, 27));
            f->dtpFindEnd->setDate(QDate(2026, 2, 27));
            for (QComboBox* c : {f->cmbFindTeam, f->cmbFindTeamII}) c->setCurrentIndex(c->count() - 1);
        }
        return f;
    }
};

TEST_F(FindArrivalList, RowsStatesCardsAndLateRows) {
    frmFind* f = openFindList();
    ASSERT_TRUE(f);
    f->cmdFindSearch->click();
    // Out of the range (R04), returned (R05) and no valid card (R03): not
    // listed; R01 once per valid card.
    ASSERT_EQ(f->spdFindList->MaxRows(), 3);
    EXPECT_EQ(row(f->spdFindList, 1),
              QStringList({"TP311/1", "总馆书库", "P1", "数据库系统", "总馆取书处", "R01", "甲", "2026-02-2710:00:00",
                           "2026-03-01", f->spdFindList->GetText(10, 1), "6001", "1380", "M1", "7", ""}));
    QStringList cards{f->spdFindList->GetText(10, 1), f->spdFindList->GetText(10, 2)};
    cards.sort();
    EXPECT_EQ(cards, QStringList({"CR01", "CR01B"}));
    EXPECT_EQ(f->spdFindList->GetText(6, 3), "R02");
    // Keep end before today is red; on today is not.
    EXPECT_EQ(f->spdFindList->CellForeColor(1, 4), QColor(Qt::red));
    EXPECT_NE(f->spdFindList->CellForeColor(3, 4), QColor(Qt::red));

    f->optType[2]->setChecked(true);
    f->cmdFindSearch->click();
    EXPECT_EQ(f->spdFindList->MaxRows(), 2);
    f->optType[0]->setChecked(true);
    f->chkSend->setChecked(true);
    f->cmdFindSearch->click();
    ASSERT_EQ(f->spdFindList->MaxRows(), 1);
    EXPECT_EQ(f->spdFindList->GetText(15, 1), "三号楼");
}

TEST_F(FindArrivalList, PrintTitleFollowsTheOptionAndBatchReceiptReadsTheList) {
    frmFind* f = openFindList();
    ASSERT_TRUE(f);
    f->optType[2]->setChecked(true);
    f->cmdFindSearch->click();
    ASSERT_EQ(f->spdFindList->MaxRows(), 2);
    f->optType[0]->setChecked(true);
    PreviewCapture preview;
    f->cmdFindPrint->click();
    ASSERT_EQ(preview.count(), 1);
    const CapturedPreview& p = preview.last();
    EXPECT_EQ(p.strApp, "委托到书清单(全部)");
    EXPECT_EQ(p.printCols, 13);
    EXPECT_EQ(p.lines(), 2);
    EXPECT_EQ(p.captions().value(8), "到书保留截至日期");
    EXPECT_EQ(p.captions().value(12), "送书地");
    EXPECT_EQ(p.pageTexts.value(0), "委托到书清单(全部)");
    EXPECT_EQ(p.pageTexts.value(5), "总计：2册");

    // The batch receipt receives the listed arrival of R01 (both card rows
    // stand for the same record).
    MessageResponder boxes;
    f->cmdConnect->click();
    EXPECT_EQ(sql("select relegate_end_flag from relegate_arri_lst where prop_no = 'P1'"), "2");
}

TEST_F(FindLists, FoundListPrint) {
    frmFind* f = openFind();
    ASSERT_TRUE(f);
    MessageResponder boxes;
    EXPECT_EQ(f->intPrintFindBook(), 0);
    EXPECT_EQ(boxes.lastText(), "没有任何书刊划到数据。");
    f->spdFind->SetTable({QStringList({"", "TP311/1", "总馆书库", "P1", "数据库原理", "总馆取书处", "R01", "甲",
                                       "2026-03-02", "2026-03-09", "", "", "", "M1"})});
    PreviewCapture preview;
    EXPECT_EQ(f->intPrintFindBook(), 0);
    ASSERT_EQ(preview.count(), 1);
    EXPECT_EQ(preview.last().printCols, 9);
    EXPECT_EQ(preview.last().rowData[2].toString(), "M1");
    EXPECT_EQ(preview.last().pageTexts.mid(0, 4),
              QStringList({"书刊划到清单", "总计：1册", "制表日期：2026-03-02", "经手人：W001"}));
}
