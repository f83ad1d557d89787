// The return list, the check-in list and the four prints of the
// return-to-stacks window, on the real server: which arrival records each
// list takes by date, state, lend flag, group and location, what the grids
// show and what the prints hand to the preview.
#include "BackOfficeFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "PlatformGrid.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "frmReturnManage.h"
#include "previewcapture.h"

namespace {

const QString kAll = QStringLiteral("所有馆藏地");
// Grid rows as texts of columns 1..N, sorted: the lists ask for no order.
QStringList sortedRows(const PlatformGrid* grid) {
    QStringList out;
    for (int r = 1; r <= grid->MaxRows(); ++r) out << grid->RowTexts(r).mid(1).join(QLatin1Char('|'));
    std::sort(out.begin(), out.end());
    return out;
}
QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}
QStringList sortedLines(const CapturedPreview& p) {
    QStringList out;
    for (int n = 1; n <= p.lines(); ++n)
        out << p.rowData.value(n + 1).toString() + QLatin1Char('#') + p.line(n).join(QLatin1Char('|'));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

class ReturnLists : public BackOfficeSuite {
protected:
    void SetUp() override {
        BackOfficeSuite::SetUp();
        RegisterPrintingWindows();
        // Copies of group 01 (SK01, QT01) and one of the branch (BR01, group
        // 13), returned to various places between 27 November and today.
        ret(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-30"), QStringLiteral("QT01"));
        ret(QStringLiteral("P01"), QStringLiteral("R3"), QStringLiteral("7"), QStringLiteral("2026-11-29"), QStringLiteral("QT03"));
        // On the end day: both bounds are included.
        ret(QStringLiteral("P03"), QStringLiteral("R2"), QStringLiteral("7"), QStringLiteral("2026-12-01"), QStringLiteral("QT03"));
        ret(QStringLiteral("P04"), QStringLiteral("R1"), QStringLiteral("8"), QStringLiteral("2026-11-28"), QStringLiteral("BR01"));
        ret(QStringLiteral("P02"), QStringLiteral("R4"), QStringLiteral("5"), QStringLiteral("2026-11-30"), QStringLiteral("QT01"));
        // Lent again since: off the return list, still on the check-in list.
        ret(QStringLiteral("P06"), QStringLiteral("R5"), QStringLiteral("4"), QStringLiteral("2026-11-30"), QStringLiteral("QT01"));
        sql("update item set book_lend_flag = '1' where prop_no = 'P06'");
        ret(QStringLiteral("P06"), QStringLiteral("R2"), QStringLiteral("4"), QStringLiteral("2026-11-27"), QStringLiteral("QT01"));
        ret(QStringLiteral("P05"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-30"), QStringLiteral("QT01"));
    }
    void TearDown() override {
        delete form.data();
        BackOfficeSuite::TearDown();
    }
    void ret(const QString& prop, const QString& cert, const QString& flag, const QString& date, const QString& where) {
        arrival(prop, cert, flag, date);
        sql(QStringLiteral("update relegate_arri_lst set relegate_ret_location = '%1' where prop_no = '%2' and "
                           "cert_id = '%3' and relegate_ret_date = '%4'")
                .arg(where, prop, cert, date));
    }
    frmReturnManage* open() {
        form = new frmReturnManage;
        form->resize(1000, 700);
        form->show();
        for (QDateEdit* d : {form->dtpReturnBegin, form->dtpCheckBegin, form->dtpBegin}) d->setDate(QDate(2026, 11, 28));
        for (QDateEdit* d : {form->dtpReturnEnd, form->dtpCheckEnd, form->dtpEnd}) d->setDate(QDate(2026, 12, 1));
        return form;
    }
    static void choose(QComboBox* combo, const QString& text) {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
    }
    void chooseReturnLocation(const QString& text) {
        choose(form->cmbReturnLocation, text);
        form->cmbReturnLocation_Click();
    }
    void chooseCheckLocation(const QString& text) {
        choose(form->cmbCheckLocation, text);
        form->cmbCheckLocation_Click();
    }

    QPointer<frmReturnManage> form;
};

const QString kP01a = QStringLiteral("I246/1|P01|围城|钱锺书|人民文学出版社|闭架书库|M1");
const QString kP03 = QStringLiteral("I246/2|P03|边城|沈从文|北岳文艺出版社|闭架书库|M2");
const QString kP04 = QStringLiteral("I246/2|P04|边城|沈从文|北岳文艺出版社|总馆取书处|M2");
const QString kP02 = QStringLiteral("I246/1|P02|围城|钱锺书|人民文学出版社|闭架书库|M1");
const QString kP06 = QStringLiteral("I210/3|P06|呐喊|鲁迅|人民文学出版社|闭架书库|M3");

TEST_F(ReturnLists, ReturnListOfTheGroupWithAllLocations) {
    open();
    choose(form->cmbReturnTeam, QStringLiteral("借书处"));
    form->cmbReturnTeam_Click();
    chooseReturnLocation(kAll);
    form->cmdReturnSearch->click();
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    // Two records of P01 give two rows; the lent copy, the checked-in one,
    // the one before the range and the branch copy are left out.
    EXPECT_EQ(sortedRows(form->spdReturnList),
              QStringList({kP01a + "|南区取书处", kP01a + "|总馆取书处", kP03 + "|南区取书处", kP04 + "|分馆书库"}));
    EXPECT_EQ(form->m_strDateFrom, QStringLiteral("2026-11-28"));
    EXPECT_EQ(form->m_strDateTo, QStringLiteral("2026-12-01"));
    EXPECT_FALSE(form->spdReturnList->ColHidden(frmReturnManage::kListLocationCol));
    EXPECT_TRUE(form->spdReturnList->ColHidden(7));

    // Only holds returned at a location of the local group.
    form->chkReleRetLoca->setChecked(true);
    form->cmdReturnSearch_Click();
    EXPECT_EQ(form->spdReturnList->MaxRows(), 3);
    EXPECT_FALSE(sortedRows(form->spdReturnList).join(',').contains(QStringLiteral("P04")));
}

TEST_F(ReturnLists, ReturnListOfOneLocationAndOfAnotherGroup) {
    open();
    chooseReturnLocation(QStringLiteral("闭架书库"));
    form->cmdReturnSearch_Click();
    // The location column is neither shown nor written.
    QStringList expected{QStringLiteral("I246/1|P01|围城|钱锺书|人民文学出版社||M1|南区取书处"),
                         QStringLiteral("I246/1|P01|围城|钱锺书|人民文学出版社||M1|总馆取书处"),
                         QStringLiteral("I246/2|P03|边城|沈从文|北岳文艺出版社||M2|南区取书处")};
    EXPECT_EQ(sortedRows(form->spdReturnList), expected);
    EXPECT_TRUE(form->spdReturnList->ColHidden(frmReturnManage::kListLocationCol));

    // The group of the group list, whatever the local group is.
    choose(form->cmbReturnTeam, QStringLiteral("东区分馆"));
    form->cmbReturnTeam_Click();
    chooseReturnLocation(kAll);
    form->cmdReturnSearch_Click();
    EXPECT_EQ(sortedRows(form->spdReturnList),
              QStringList({QStringLiteral("I210/3|P05|呐喊|鲁迅|人民文学出版社|分馆书库|M3|总馆取书处")}));
}

TEST_F(ReturnLists, EmptyRangesEmptyTheGridsAndSaySo) {
    open();
    chooseReturnLocation(kAll);
    form->cmdReturnSearch_Click();
    ASSERT_EQ(form->spdReturnList->MaxRows(), 4);
    chooseCheckLocation(kAll);
    form->cmdCheckSearch_Click();
    ASSERT_GT(form->spdCheckList->MaxRows(), 0);
    // A begin after the end finds nothing.
    form->dtpReturnBegin->setDate(QDate(2026, 12, 2));
    form->cmdReturnSearch_Click();
    EXPECT_EQ(form->spdReturnList->MaxRows(), 0);
    EXPECT_EQ(boxes->texts(), QStringList({"没有任何委托回库数据。"}));
    boxes->clear();
    form->dtpCheckEnd->setDate(QDate(2026, 11, 27));
    form->cmdCheckSearch_Click();
    EXPECT_EQ(form->spdCheckList->MaxRows(), 0);
    EXPECT_EQ(boxes->texts(), QStringList({"没有任何委托验收数据。"}));
    // The query dates are the last search's, on whichever page it ran.
    EXPECT_EQ(form->m_strDateFrom, QStringLiteral("2026-11-28"));
    EXPECT_EQ(form->m_strDateTo, QStringLiteral("2026-11-27"));
    // An empty grid prints nothing.
    PreviewCapture preview;
    boxes->clear();
    form->cmdReturnPrint_Click();
    form->cmdCheckPrint_Click();
    EXPECT_EQ(preview.count(), 0);
    EXPECT_EQ(boxes->texts(), QStringList({"没有任何委托回库数据。", "没有任何委托验收数据。"}));
}

TEST_F(ReturnLists, CheckListByStateGroupAndLocation) {
    open();
    chooseCheckLocation(kAll);
    choose(form->cmbCheckTeam, QStringLiteral("所有馆藏组"));
    const struct {
        int option;
        QStringList rows;
    } cases[] = {{0, {kP01a, kP01a, kP02, kP03, kP04, kP06}},
                 {1, {kP02}},
                 {2, {kP01a, kP01a, kP03, kP04, kP06}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        form->optType[c.option]->setChecked(true);
        form->cmdCheckSearch->click();
        EXPECT_EQ(sortedRows(form->spdCheckList), sorted(c.rows));
    }
    // A group of the list: the hold's return location must lie in it.
    form->optType[0]->setChecked(true);
    choose(form->cmbCheckTeam, QStringLiteral("借书处"));
    form->cmdCheckSearch_Click();
    EXPECT_EQ(sortedRows(form->spdCheckList), sorted({kP01a, kP01a, kP02, kP03, kP06}));
    // One location.
    chooseCheckLocation(QStringLiteral("总馆取书处"));
    choose(form->cmbCheckTeam, QStringLiteral("所有馆藏组"));
    form->cmdCheckSearch_Click();
    EXPECT_EQ(sortedRows(form->spdCheckList), QStringList({QStringLiteral("I246/2|P04|边城|沈从文|北岳文艺出版社||M2")}));
    // A workstation without a location group finds nothing.
    g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {});
    chooseCheckLocation(kAll);
    form->cmdCheckSearch_Click();
    EXPECT_EQ(form->spdCheckList->MaxRows(), 0);
    EXPECT_EQ(boxes->texts(), QStringList({"没有任何委托验收数据。"}));
}

TEST_F(ReturnLists, GridPrintsFollowTheCombosAtThePrint) {
    open();
    chooseReturnLocation(kAll);
    form->cmdReturnSearch_Click();
    PreviewCapture preview;
    form->cmdReturnPrint->click();
    ASSERT_EQ(preview.count(), 1);
    const CapturedPreview& p = preview.last();
    EXPECT_EQ(p.strApp, QStringLiteral("委托回库清单"));
    EXPECT_EQ(p.simplePrint, 0);
    EXPECT_EQ(p.captions(), QStringList({"索书号", "财产号", "题名", "责任者", "出版社", "馆藏地"}));
    EXPECT_EQ(p.pageTexts.mid(0, 7),
              QStringList({"委托回库清单", "还书起始日期：2026-11-28", "还书截止日期：2026-12-01", "馆藏组：借书处",
                           "馆藏地：所有馆藏地", "总计：4册", "制表日期：2026-12-01  经手人：S001"}));
    // The hold's return location is never printed; column 0 carries the record.
    EXPECT_EQ(sortedLines(p), sorted({"M1#I246/1|P01|围城|钱锺书|人民文学出版社|闭架书库",
                                           "M1#I246/1|P01|围城|钱锺书|人民文学出版社|闭架书库",
                                           "M2#I246/2|P03|边城|沈从文|北岳文艺出版社|闭架书库",
                                           "M2#I246/2|P04|边城|沈从文|北岳文艺出版社|总馆取书处"}));
    EXPECT_EQ(p.printCols, 6);
    EXPECT_EQ(p.printRows, 4);

    // The location switched after the search: five columns, line 4 follows.
    chooseReturnLocation(QStringLiteral("闭架书库"));
    form->cmdReturnPrint_Click();
    ASSERT_EQ(preview.count(), 2);
    EXPECT_EQ(preview.last().printCols, 5);
    EXPECT_EQ(preview.last().captions(), QStringList({"索书号", "财产号", "题名", "责任者", "出版社"}));
    EXPECT_EQ(preview.last().pageTexts.value(4), QStringLiteral("馆藏地：闭架书库"));

    // The check-in list: the option at the print names it.
    chooseCheckLocation(kAll);
    choose(form->cmbCheckTeam, QStringLiteral("所有馆藏组"));
    form->optType[1]->setChecked(true);
    form->cmdCheckSearch_Click();
    form->optType[2]->setChecked(true);
    form->cmdCheckPrint->click();
    ASSERT_EQ(preview.count(), 3);
    const CapturedPreview& c = preview.last();
    EXPECT_EQ(c.strApp, QStringLiteral("委托验收清单(未验收)"));
    EXPECT_EQ(c.pageTexts.mid(0, 6),
              QStringList({"委托验收清单(未验收)", "还书起始日期：2026-11-28", "还书截止日期：2026-12-01",
                           "委托馆藏组：所有馆藏组", "馆藏地：所有馆藏地", "总计：1册"}));
    EXPECT_EQ(sortedLines(c), QStringList({"M1#I246/1|P02|围城|钱锺书|人民文学出版社|闭架书库"}));
    for (int i = 0; i < 3; ++i) {
        form->optType[i]->setChecked(true);
        EXPECT_EQ(form->strCheckListTitle(),
                  QStringList({"委托验收清单(全部)", "委托验收清单(已验收)", "委托验收清单(未验收)"}).at(i));
    }
}

TEST_F(ReturnLists, DirectPrintsCoverTheLocalGroup) {
    open();
    // The list pages' combos play no part.
    choose(form->cmbCheckLocation, QStringLiteral("闭架书库"));
    PreviewCapture preview;
    form->cmdCheck->click();
    ASSERT_EQ(preview.count(), 1);
    EXPECT_EQ(preview.last().strApp, QStringLiteral("书刊验收清单(已验收)"));
    EXPECT_EQ(preview.last().pageTexts.mid(0, 7),
              QStringList({"书刊验收清单(已验收)", "还书起始日期：2026-11-28", "还书截止日期：2026-12-01", "", "",
                           "总计：1册", "制表日期：2026-12-01  经手人：S001"}));
    EXPECT_EQ(sortedLines(preview.last()), QStringList({"M1#I246/1|P02|围城|钱锺书|人民文学出版社|闭架书库"}));

    // Waiting copies, lent again or not; twice for two records.
    form->cmdUnCheck->click();
    ASSERT_EQ(preview.count(), 2);
    EXPECT_EQ(preview.last().strApp, QStringLiteral("书刊验收清单(未验收)"));
    EXPECT_EQ(preview.last().pageTexts.value(5), QStringLiteral("总计：5册"));
    EXPECT_EQ(preview.last().printCols, 6);
    EXPECT_EQ(sortedLines(preview.last()), sorted({"M1#I246/1|P01|围城|钱锺书|人民文学出版社|闭架书库",
                                                        "M1#I246/1|P01|围城|钱锺书|人民文学出版社|闭架书库",
                                                        "M2#I246/2|P03|边城|沈从文|北岳文艺出版社|闭架书库",
                                                        "M2#I246/2|P04|边城|沈从文|北岳文艺出版社|总馆取书处",
                                                        "M3#I210/3|P06|呐喊|鲁迅|人民文学出版社|闭架书库"}));

    // A grid print after a direct print shows the direct print's dates.
    chooseReturnLocation(kAll);
    form->cmdReturnSearch_Click();
    form->dtpBegin->setDate(QDate(2026, 11, 30));
    form->cmdCheck_Click();
    form->cmdReturnPrint_Click();
    ASSERT_EQ(preview.count(), 4);
    EXPECT_EQ(preview.last().pageTexts.value(1), QStringLiteral("还书起始日期：2026-11-30"));

    // Nothing in range.
    boxes->clear();
    form->dtpBegin->setDate(QDate(2026, 12, 2));
    form->cmdUnCheck_Click();
    EXPECT_EQ(preview.count(), 4);
    EXPECT_EQ(boxes->texts(), QStringList({"没有任何书刊验收数据。"}));
}

// Quotes typed nowhere reach the SQL, but location codes come from the
// database: a code with a quote is still written as a literal.
TEST_F(ReturnLists, CodesAreWrittenAsLiterals) {
    open();
    form->m_varReturnLocation = MakeSelectResult({QStringLiteral("LOCATION")}, {{QStringLiteral("S'K")}});
    form->cmbReturnLocation->clear();
    form->cmbReturnLocation->addItems({QStringLiteral("x"), kAll});
    form->cmbReturnLocation->setCurrentIndex(0);
    EXPECT_TRUE(form->strReturnListSql().contains(QStringLiteral("item.location='S''K'")));
    form->cmdReturnSearch_Click();
    EXPECT_EQ(boxes->texts(), QStringList({"没有任何委托回库数据。"}));
}
