#include "FindFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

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
    // Keep end before today is red, the whole row; on today is not.
    const int last = f->spdFindList->MaxCols();
    for (int r : {1, 2})
        for (int c : {1, 4, last}) EXPECT_EQ(f->spdFindList->CellForeColor(r, c), QColor(Qt::red)) << r << "," << c;
    for (int c : {1, 4, last}) EXPECT_NE(f->spdFindList->CellForeColor(3, c), QColor(Qt::red)) << c;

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
    // Each line carries its copy's record.
    for (int n = 1; n <= p.lines(); ++n)
        EXPECT_EQ(p.rowData.value(n + 1).toString(),
                  sql("select marc_rec_no from item where prop_no = " + LIB_SqlQuote(p.line(n).value(2))))
            << n;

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

// The pending-request list reads every row's counts in the list's own
// statement. These tests hold it to the counts a select per row gives (three
// per request, as the list once read them) over every case a row can be in.
class FindListCounts : public FindLists {
protected:
    void SetUp() override {
        FindLists::SetUp();
        // A second title with copies of every kind at SK01 and none at SK02:
        // one not lendable (P5), one lent (P6), shelf numbers missing (P7),
        // with a trailing blank (P8) and equal to another's (P9, P10).
        sql("insert into marc (marc_rec_no, m_title, m_author, m_publisher) values ('M2', '操作系统', '赵六', '高教出版社');"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
            "  book_lend_flag) values "
            "  ('P5', 'M2', 'TP311/2', 'B5', 'SK01', 'SK01', '42', '0'),"
            "  ('P6', 'M2', 'TP311/2', 'B6', 'SK01', 'SK01', '41', '1'),"
            "  ('P7', 'M2', 'TP311/2', 'B7', 'SK01', 'SK01', '41', '0'),"
            "  ('P8', 'M2', 'TP311/2', 'B8', 'SK01', 'SK01', '41', '0'),"
            "  ('P9', 'M2', 'TP311/2', 'B9', 'SK01', 'SK01', '41', '0'),"
            "  ('P10', 'M2', 'TP311/2', 'B10', 'SK01', 'SK01', '41', '0'),"
            "  ('P11', 'M1', 'TP311/1', 'B11', 'SK01', 'SK01', '41', '0');"
            "insert into indi_acct (prop_no, call_no, dis_location, book_stat_code, shelf_no) values "
            "  ('P5', 'TP311/2', 'SK01', '42', 'X-09'), ('P6', 'TP311/2', 'SK01', '41', 'X-08'),"
            "  ('P7', 'TP311/2', 'SK01', '41', null), ('P8', 'TP311/2', 'SK01', '41', 'B-01 '),"
            "  ('P9', 'TP311/2', 'SK01', '41', 'B-01'), ('P10', 'TP311/2', 'SK01', '41', 'B-01'),"
            "  ('P11', 'TP311/1', 'SK01', '41', 'A-01');"
            // R02 has two loans, R01 one, the others none; R04 is of a type
            // with another maximum.
            "insert into lend_lst (cert_id, prop_no) values ('R02', 'P6'), ('R02', 'P5');"
            "update reader set redr_type_code = '02' where cert_id = 'R04';");
        addRequest("R01", 1);                                          // both titles, one reader
        addRequest("R01", 1, "SK01", "2026-03-20", "0", "TP311/2");
        addRequest("R02", 2);
        addRequest("R06", 1, "SK02");                                  // the other location's copy
        addRequest("R03", 2, "SK01", "2026-03-20", "0", "TP311/2");
        addRequest("R04", 1, "SK02", "2026-03-20", "0", "TP311/2");    // no copy there
        addRequest("R05", 3, "SK01", "2026-03-01");                    // ended
        addRequest("R06", 4, "SK01", "2026-03-20", "1");               // not pending
    }

    // The sixteen cells of every listed request as a select per row gives
    // them, for the list's own select (the distinct shelf numbers in their
    // sorted order).
    QVector<QStringList> perRowList(frmFind* f) {
        // The list runs in queue order: unique only while no two pending
        // requests of a queue share a number.
        EXPECT_EQ(PendingQueueTies(dbConnInfo()), QStringList());
        SelectResult list;
        EXPECT_EQ(LIB_DB_SelectData(f->strApplyListSql(), list, 0), 0);
        QVector<QStringList> out;
        for (int rec = 2; rec < list.RecordCount() + 2; ++rec) out << perRowCells(list, rec);
        return out;
    }

    // The cells of one record of the list's select, by three selects of the
    // values as stored (the select counts the trailing blanks its rows come
    // without).
    static QStringList perRowCells(const SelectResult& list, int rec) {
        const QString callNo = list.text(0, rec), certId = list.text(3, rec), location = list.text(5, rec);
        const auto stored = [&list, rec](int field, int blanksField) {
            return list.text(field, rec) + QString(static_cast<int>(list.number(blanksField, rec)), ' ');
        };
        const QString storedCallNo = stored(0, 14), storedLocation = stored(5, 15), storedCertId = stored(3, 16);
        SelectResult copies, loans, shelves;
        EXPECT_EQ(LIB_DB_SelectData(" SELECT book_stat_code,book_lend_flag FROM item WHERE call_no=" +
                                        LIB_SqlQuote(storedCallNo) + " AND location=" + LIB_SqlQuote(storedLocation),
                                    copies, 0),
                  0);
        EXPECT_EQ(LIB_DB_SelectData(" SELECT count(*) FROM lend_lst WHERE cert_id=" + LIB_SqlQuote(storedCertId), loans, 0),
                  0);
        EXPECT_EQ(LIB_DB_SelectData(" SELECT distinct indi_acct.shelf_no FROM indi_acct,item WHERE indi_acct.call_no=" +
                                        LIB_SqlQuote(storedCallNo) + " AND indi_acct.dis_location=" +
                                        LIB_SqlQuote(storedLocation) +
                                        " AND indi_acct.book_stat_code='41' AND item.book_lend_flag='0' "
                                        " AND indi_acct.prop_no=item.prop_no ORDER BY 1",
                                    shelves, 0),
                  0);
        int lendable = 0, onShelf = 0;
        for (int k = 2; k < copies.RecordCount() + 2; ++k) {
            if (copies.text(0, k) != "41") continue;
            ++lendable;
            if (copies.text(1, k) == "0") ++onShelf;
        }
        QStringList shelfNos;
        for (int k = 2; k < shelves.RecordCount() + 2; ++k) shelfNos << shelves.text(0, k);
        return QStringList{callNo, list.text(9, rec), list.text(10, rec), list.text(11, rec),
                           GetLocationName(list.text(2, rec)), certId, list.text(4, rec), GetLocationName(location),
                           QString::number(lendable), QString::number(onShelf), list.text(6, rec), list.text(7, rec),
                           list.text(12, rec), loans.text(0, 2) + "/" + list.text(8, rec), shelfNos.join(','),
                           list.text(13, rec)};
    }

    static QVector<QStringList> shownList(const frmFind* f) {
        QVector<QStringList> out;
        for (int r = 1; r <= f->spdApplyList->MaxRows(); ++r) out << row(f->spdApplyList, r);
        return out;
    }
};

TEST_F(FindListCounts, EveryRowCountsAsASelectPerRowGivesThem) {
    frmFind* f = openApplyList();
    ASSERT_TRUE(f);
    // Every location, then each one alone, then the main campus's group.
    for (int entry = f->cmbApplyLocation->count() - 1; entry >= 0; --entry) {
        SCOPED_TRACE(f->cmbApplyLocation->itemText(entry).toStdString());
        f->cmbApplyLocation->setCurrentIndex(entry);
        f->cmbApplyLocation_Click();
        MessageResponder boxes;
        f->cmdApplySearch->click();
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join('/').toStdString();
        const QVector<QStringList> expected = perRowList(f);
        EXPECT_EQ(shownList(f), expected);
        EXPECT_EQ(f->m_varApplyList.RecordCount(), expected.size());
        // No row is coloured.
        for (int r = 1; r <= f->spdApplyList->MaxRows(); ++r)
            for (int c = 1; c <= 16; ++c) EXPECT_NE(f->spdApplyList->CellForeColor(r, c), QColor(Qt::red));
    }
    f->cmbApplyTeam->setCurrentIndex(0);
    f->cmbApplyLocation->setCurrentIndex(f->cmbApplyLocation->count() - 1);
    f->cmbApplyLocation_Click();
    f->cmdApplySearch->click();
    EXPECT_EQ(shownList(f), perRowList(f));

    // The cases by name, all locations.
    f->cmbApplyTeam->setCurrentIndex(f->cmbApplyTeam->count() - 1);
    f->cmdApplySearch->click();
    const QVector<QStringList> shown = shownList(f);
    ASSERT_EQ(shown.size(), 6);
    auto cells = [&shown](int r) {
        const QStringList& c = shown[r];
        return QStringList{c[0], c[5], c[7], c[8], c[9], c[13], c[14]};
    };
    EXPECT_EQ(cells(0), QStringList({"TP311/1", "R01", "总馆书库", "4", "3", "1/10", "A-01,A-02"}));
    EXPECT_EQ(cells(1), QStringList({"TP311/1", "R02", "总馆书库", "4", "3", "2/10", "A-01,A-02"}));
    EXPECT_EQ(cells(2), QStringList({"TP311/1", "R06", "东区书库", "1", "1", "0/10", "E-01"}));
    EXPECT_EQ(cells(3), QStringList({"TP311/2", "R01", "总馆书库", "5", "4", "1/10", "B-01,B-01,"}));
    EXPECT_EQ(cells(4), QStringList({"TP311/2", "R03", "总馆书库", "5", "4", "0/10", "B-01,B-01,"}));
    EXPECT_EQ(cells(5), QStringList({"TP311/2", "R04", "东区书库", "0", "0", "0/2", ""}));
    // The print still numbers its rows by the list's records.
    EXPECT_EQ(f->m_varApplyList.text(1, 5), "M2");
}

TEST_F(FindListCounts, ListWithThousandsOfRequestsMatchesSelectsPerRow) {
    // Many readers asking for both titles at both locations.
    sql("insert into reader (cert_id, redr_type_code, lend_grd, name, volt_flag, debt_flag, redr_flag) "
        "  select 'X' || g, '0' || (1 + g % 2), '1', '读者' || g, 0, 0, '1' from generate_series(1, 600) g;"
        "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
        "  select 'L' || g, 'M1', 'TP311/1', 'BL' || g, 'SK01', 'SK01', '41', '1' from generate_series(1, 600, 7) g;"
        "insert into lend_lst (cert_id, prop_no) select 'X' || g, 'L' || g from generate_series(1, 600, 7) g;"
        "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days, "
        "  relegate_end_date, relegate_location, wkr_no, relegate_flag) "
        "  select 'X' || g, 'TP311/' || (1 + t), case when g % 3 = 0 then 'SK02' else 'SK01' end, 10 + g, "
        "    '2026-02-2010:00:00', 30, '2026-03-20', 'QT01', 'W002', '0' "
        "  from generate_series(1, 600) g, generate_series(0, 1) t");
    frmFind* f = openApplyList();
    ASSERT_TRUE(f);
    f->cmdApplySearch->click();
    const QVector<QStringList> expected = perRowList(f);
    ASSERT_EQ(expected.size(), 1206);
    EXPECT_EQ(shownList(f), expected);
}

// Two titles whose call numbers differ only by a trailing blank, asked for
// by two readers whose numbers differ the same way, are two titles and two
// readers to the server: each row shows its own title's copies and shelf
// numbers and its own reader's loans, as the selects of the stored values
// give them.
TEST_F(FindListCounts, TitlesDifferingByATrailingBlankCountApart) {
    sql("insert into call_no_lst (call_no, marc_rec_no) values ('ZZ9/1', 'M1'), ('ZZ9/1 ', 'M2');"
        "insert into reader (cert_id, redr_type_code, lend_grd, name, volt_flag, debt_flag, redr_flag) values "
        "  ('R01 ', '01', '1', '甲二', 0, 0, '1');"
        "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
        "  values ('Z1', 'M1', 'ZZ9/1', 'BZ1', 'SK01', 'SK01', '41', '0'), ('Z2', 'M1', 'ZZ9/1', 'BZ2', 'SK01', 'SK01', '41', '0'),"
        "  ('Z3', 'M1', 'ZZ9/1', 'BZ3', 'SK01', 'SK01', '41', '0'), ('Z4', 'M1', 'ZZ9/1', 'BZ4', 'SK01', 'SK01', '41', '1'),"
        "  ('Z5', 'M2', 'ZZ9/1 ', 'BZ5', 'SK01', 'SK01', '41', '0'), ('Z6', 'M2', 'ZZ9/1 ', 'BZ6', 'SK01', 'SK01', '41', '1');"
        "insert into indi_acct (prop_no, call_no, dis_location, book_stat_code, shelf_no) values "
        "  ('Z1', 'ZZ9/1', 'SK01', '41', 'Z-01'), ('Z2', 'ZZ9/1', 'SK01', '41', 'Z-02'), ('Z3', 'ZZ9/1', 'SK01', '41', 'Z-02'),"
        "  ('Z4', 'ZZ9/1', 'SK01', '41', 'Z-04'), ('Z5', 'ZZ9/1 ', 'SK01', '41', 'Z-05'), ('Z6', 'ZZ9/1 ', 'SK01', '41', 'Z-06')");
    addRequest("R01", 1, "SK01", "2026-03-20", "0", "ZZ9/1");
    addRequest("R01 ", 1, "SK01", "2026-03-20", "0", "ZZ9/1 ");
    frmFind* f = openApplyList();
    ASSERT_TRUE(f);
    MessageResponder boxes;
    f->cmdApplySearch->click();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join('/').toStdString();
    EXPECT_EQ(shownList(f), perRowList(f));
    // The two rows by name: call number and reader number look alike.
    QStringList cells;
    for (const QStringList& c : shownList(f))
        if (c[0] == "ZZ9/1") cells << QStringList{c[5], c[6], c[8], c[9], c[13], c[14]}.join('|');
    EXPECT_EQ(cells, QStringList({"R01|甲|4|3|1/10|Z-01,Z-02", "R01|甲二|2|1|0/10|Z-05"}));
}

// A list of tens of thousands of requests is built in parts side by side:
// each part starts on its own title, so the rows where one part ends and the
// next begins show what their own selects give, as do rows spread over the
// whole list; every row shows its own request.
TEST_F(FindListCounts, ListBuiltInPartsMatchesSelectsPerRow) {
    constexpr int kReaders = 15000;  // each asking for both titles
    sql(QStringLiteral(
            "insert into reader (cert_id, redr_type_code, lend_grd, name, volt_flag, debt_flag, redr_flag) "
            "  select 'Y' || g, '0' || (1 + g % 2), '1', '读者' || g, 0, 0, '1' from generate_series(1, %1) g;"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
            "  book_lend_flag) select 'YL' || g, 'M1', 'TP311/1', 'BY' || g, 'SK01', 'SK01', '41', '1' "
            "  from generate_series(1, %1, 11) g;"
            "insert into lend_lst (cert_id, prop_no) select 'Y' || g, 'YL' || g from generate_series(1, %1, 11) g;"
            "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days, "
            "  relegate_end_date, relegate_location, wkr_no, relegate_flag) "
            "  select 'Y' || g, 'TP311/' || (1 + t), case when g % 3 = 0 then 'SK02' else 'SK01' end, 10 + g, "
            "    '2026-02-2010:00:00', 30, '2026-03-20', 'QT01', 'W002', '0' "
            "  from generate_series(1, %1) g, generate_series(0, 1) t")
            .arg(kReaders));
    // Compared row by row with a second run of the select: the queue order
    // must be unique.
    ASSERT_EQ(PendingQueueTies(dbConnInfo()), QStringList());
    frmFind* f = openApplyList();
    ASSERT_TRUE(f);
    f->cmdApplySearch->click();
    SelectResult list;
    ASSERT_EQ(LIB_DB_SelectData(f->strApplyListSql(), list, 0), 0);
    const int count = list.RecordCount();
    ASSERT_GE(count, 2 * kReaders);
    ASSERT_EQ(f->spdApplyList->MaxRows(), count);
    // Every row its own request ...
    int wrong = 0;
    for (int r = 1; r <= count; ++r) {
        const QStringList shown = row(f->spdApplyList, r);
        const bool same = shown.value(0) == list.text(0, r + 1) && shown.value(5) == list.text(3, r + 1) &&
                          shown.value(7) == GetLocationName(list.text(5, r + 1));
        if (!same && ++wrong <= 5) ADD_FAILURE() << "row " << r << ": " << shown.join('|').toStdString();
    }
    EXPECT_EQ(wrong, 0);
    // ... and its counts as its selects give them where a part may end or
    // begin (up to eight parts) and every 500th row.
    QSet<int> rows;
    for (int parts = 2; parts <= 8; ++parts) {
        const int per = (count + parts - 1) / parts;
        for (int at = per; at < count; at += per)
            for (int r : {at - 1, at, at + 1, at + 2}) rows.insert(r);
    }
    for (int r = 1; r <= count; r += 500) rows.insert(r);
    for (int r : rows) {
        if (r < 1 || r > count) continue;
        EXPECT_EQ(row(f->spdApplyList, r), perRowCells(list, r + 1)) << "row " << r;
    }
}

// The arrival list reads its titles from the records of all listed copies at
// once; each line shows what a read of its own record gives.
TEST_F(FindArrivalList, TitlesMatchARecordReadPerLine) {
    // A second record whose text is stored in two chunks, a copy whose record
    // is not there, and a damaged text.
    const QString iso = GbkToString(BM_BuildIso2709(
        QStringLiteral("00000nam0 2200000   450 "),
        {{QStringLiteral("001"), QStringLiteral("M2")},
         {QStringLiteral("200"), QStringLiteral("1 ") + QChar(kMarcSubfieldMark) + QStringLiteral("a操作系统") +
                                     QChar(kMarcSubfieldMark) + QStringLiteral("e第二版")}}));
    // The text in two chunks, the first ending in a blank that must stay.
    const int cut = static_cast<int>(iso.indexOf(QStringLiteral("1 ") + QChar(kMarcSubfieldMark))) + 2;
    sql("insert into marc (marc_rec_no) values ('M2'), ('M3');"
        "insert into marc_data (marc_rec_no, data_serial, marc01) values ('M2', 2, " + LIB_SqlQuote(iso.mid(cut)) +
        "), ('M2', 1, " + LIB_SqlQuote(iso.left(cut)) + "), ('M3', 1, '00099nam  22');"
        "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
        "  values ('P6', 'M2', 'TP311/2', 'B6', 'SK01', 'SK01', '41', '3'), ('P7', 'M9', 'TP311/9', 'B7', 'SK01', 'SK01', "
        "  '41', '3'), ('P8', 'M3', 'TP311/3', 'B8', 'SK01', 'SK01', '41', '3');"
        "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_keep_end_date, "
        "  relegate_keep_days, relegate_location, relegate_find_location, relegate_end_flag) values "
        "  ('R06', 'P6', 'TP311/2', '2026-02-2711:00:00', '2026-03-03', 7, 'QT01', 'SK01', '1'),"
        "  ('R06', 'P7', 'TP311/9', '2026-02-2711:00:00', '2026-02-28', 7, 'QT01', 'SK01', '1'),"
        "  ('R05', 'P8', 'TP311/3', '2026-02-2711:00:00', '2026-03-02', 7, 'QT01', 'SK01', '2'),"
        "  ('R05', 'P2', 'TP311/1', '2026-02-2711:30:00', '2026-03-09', 7, 'QT02', 'SK01', '1')");
    frmFind* f = openFindList();
    ASSERT_TRUE(f);
    f->cmdFindSearch->click();
    ASSERT_EQ(f->spdFindList->MaxRows(), 7);
    const QString today = LIB_GetSysValue(1).toString();
    QStringList titles;
    for (int r = 1; r <= f->spdFindList->MaxRows(); ++r) {
        const MarcRecord rec = BM_ReadMarc(f->m_varFindList.text(3, r + 1));
        EXPECT_EQ(f->spdFindList->GetText(4, r), BM_GetMarcItem(rec, 0)) << r;
        titles << f->spdFindList->GetText(4, r);
        const bool late = today > f->m_varFindList.text(8, r + 1);
        for (int c = 1; c <= 15; ++c) EXPECT_EQ(f->spdFindList->CellForeColor(r, c) == QColor(Qt::red), late) << r << c;
    }
    EXPECT_TRUE(titles.contains("数据库系统"));
    EXPECT_TRUE(titles.contains(BM_GetMarcItem(BM_ReadMarc("M2"), 0)));
    EXPECT_FALSE(BM_GetMarcItem(BM_ReadMarc("M2"), 0).isEmpty());
    // The shared current record holds the last line's record.
    EXPECT_EQ(g_udtCurMarc.marc_rec_no, f->m_varFindList.text(3, f->spdFindList->MaxRows() + 1));
}

// A list of tens of thousands of arrivals is built in parts side by side:
// every row shows its own arrival, its copy's title and, when its keep
// period has ended, red.
TEST_F(FindArrivalList, LongListBuiltInPartsShowsEachArrival) {
    constexpr int kArrivals = 30000;
    sql(QStringLiteral("insert into reader (cert_id, redr_type_code, lend_grd, name, volt_flag, debt_flag, redr_flag) "
                       "  select 'Y' || g, '01', '1', '读者' || g, 0, 0, '1' from generate_series(1, 1000) g;"
                       "insert into reader_cert (redr_cert_id, cert_id, cert_flag) "
                       "  select 'KY' || g, 'Y' || g, '1' from generate_series(1, 1000) g;"
                       "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, "
                       "  relegate_keep_end_date, relegate_keep_days, relegate_location, relegate_find_location, "
                       "  relegate_end_flag) select 'Y' || (1 + g % 1000), 'P' || (1 + g % 4), 'TP311/' || (g % 997), "
                       "  '2026-02-2712:00:00', case when g % 3 = 0 then '2026-02-28' else '2099-12-31' end, 7, "
                       "  case when g % 2 = 0 then 'QT01' else 'QT02' end, 'SK01', '1' from generate_series(1, %1) g")
            .arg(kArrivals));
    frmFind* f = openFindList();
    ASSERT_TRUE(f);
    f->cmdFindSearch->click();
    const int count = f->spdFindList->MaxRows();
    ASSERT_GE(count, kArrivals);
    ASSERT_EQ(f->m_varFindList.RecordCount(), count);
    const QString today = LIB_GetSysValue(1).toString();
    QHash<QString, QString> titles;
    int wrong = 0;
    for (int r = 1; r <= count; ++r) {
        const SelectResult& list = f->m_varFindList;
        const QString no = list.text(3, r + 1);
        if (!titles.contains(no)) titles.insert(no, BM_GetMarcItem(BM_ReadMarc(no), 0));
        const QStringList shown = row(f->spdFindList, r);
        const bool late = today > list.text(8, r + 1);
        const bool same = shown.value(0) == list.text(0, r + 1) && shown.value(1) == GetLocationName(list.text(1, r + 1)) &&
                          shown.value(2) == list.text(2, r + 1) && shown.value(3) == titles.value(no) &&
                          shown.value(4) == GetLocationName(list.text(4, r + 1)) && shown.value(5) == list.text(5, r + 1) &&
                          shown.value(8) == list.text(8, r + 1) &&
                          (f->spdFindList->CellForeColor(r, 1) == QColor(Qt::red)) == late &&
                          (f->spdFindList->CellForeColor(r, 15) == QColor(Qt::red)) == late;
        if (!same && ++wrong <= 5) ADD_FAILURE() << "row " << r << ": " << shown.join('|').toStdString();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(titles.values().contains("数据库系统"));
}
