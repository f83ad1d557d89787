// The reader window: frame, reader list, tab strip, card tabs and page print.
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMoney.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "gridcells.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "ReadersWindows.h"
#include "basCodeTable.h"
#include "basRedrFormat.h"
#include "frmRedrInfo.h"
#include "previewcapture.h"
#include "units.h"
#include "zvCommandBar.h"

namespace {

// The pink that a click on column 0 gives a row. A second click turns it white.
const QColor kMark(255, 225, 225);

// Skips column 0 by default. Pass from = 0 to include that column.
QStringList rowTexts(const PlatformGrid* g, int row, int from = 1) { return g->RowTexts(row).mid(from); }

}  // namespace

// Tests share one seeded database and drive the window through the globals that pInitialize reads.
class RedrInfo : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        // Seeds once per process. Reader A1 has four cards, with flags 1, 2, 3 and 0, and three
        // loss reports. B1 carries a union-card code, C1 has codes found in no table, and D1 has a
        // single card.
        static bool seeded = false;
        if (!seeded) {
            seeded = true;
            sql("insert into reader_type (redr_type_code, redr_type_name) values ('T1', '测试本科生') "
                "on conflict do nothing;"
                "insert into lend_grd (lend_grd, remark) values ('G1', '测试普通') on conflict do nothing;"
                // A: suspended, lost and valid cards; two lost-card reports.
                "insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, occupation, code01, "
                "  r_dep_id, code02, deposit, obligate) values "
                "('A1', 'T1', 'G1', '110101199001011234', '甲一', '中文系', '学生', '2024级', 'D9', '', 0.5, 12.5),"
                "('B1', 'T1', 'G1', '220', '乙一', '理学院', '', '', '', 'UC77-', 0, 0),"
                "('C1', 'XX', 'YY', '', '丙无证', '', '', '', '', '', 0, 0),"
                "('D1', 'T1', 'G1', '', '丁一', '', '', '', '', '', 0, 0);"
                "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, charge, "
                "  resp_wkr) values "
                "('A1-V', 'A1', '1', '2024-01-01', '2027-01-01', '2026-03-0109:00:00', 15, 'w1'),"
                "('A1-L', 'A1', '2', '2024-02-01', '2027-01-01', '2025-03-0109:00:00', 0.5, 'w2'),"
                "('A1-S', 'A1', '3', '2024-03-01', '2027-01-01', '2024-03-0109:00:00', 0, 'w3'),"
                "('A1-X', 'A1', '0', '2023-01-01', '2024-01-01', '2023-01-0109:00:00', 0, 'w4'),"
                "('B1-V', 'B1', '1', '2024-01-01', '2027-01-01', '2024-01-0109:00:00', 0, 'w1'),"
                "('D1-V', 'D1', '1', '2024-01-01', '2027-01-01', '2024-01-0109:00:00', 0, 'w1');"
                "insert into cert_loss (redr_cert_id, lose_date, solv_date, cert_lose_flag, resp_wkr, remark) values "
                "('A1-L', '2025-03-0210:00:00', '', '1', 'w2', '丢失'),"
                "('A1-V', '2024-05-0108:00:00', '2024-05-0918:30:00', '0', 'w1', '已找回'),"
                "('A1-S', '2024-04-01', '', '', 'w3', '');");
        }
        // The worker number is printed as the 制表人 in the print test.
        g_strWorkerNo = "1001";
        // Makes the print preview window available to subPrintPage.
        RegisterPrintingWindows();
    }
    // A window opened as the main window opens it.
    void open(frmRedrInfo& w, const QString& certId, const QString& barcode = QString()) {
        g_strRedrCertId = certId;
        g_strRedrBarcode = barcode;
        // pInitialize reads the cert id and barcode from the globals, so they must be set first.
        w.pInitialize();
    }
    // A select result of cert ids, as the lookups hand them over.
    SelectResult certIds(const QStringList& ids) {
        QList<QVariantList> rows;
        // One single-column row per id, in the given order; the list keeps that order.
        for (const QString& id : ids) rows << QVariantList{id};
        return MakeSelectResult({"CERT_ID"}, rows);
    }
    // A loader for the current-loans tab that writes n numbered rows.
    void fakeLendInfo(int n) {
        // Replaces the loader for the loans tab. The first value goes to column 0, so the
        // cert-based text lands in column 3. The cert id is read when the loader runs, not when it
        // is registered.
        RegisterRedrInfoLoader(QStringLiteral("LendInfo"), [n](frmRedrInfo& w) {
            for (int i = 1; i <= n; ++i)
                w.vsInfo->AddRow({QString::number(i), "TP" + QString::number(i), "P" + QString::number(i),
                                  g_strRedrCertId + "-" + QString::number(i)});
        });
    }
};

// ---------------------------------------------------------------- frame

TEST_F(RedrInfo, OpenedWithoutDeskReaderShowsCaptionsOnly) {
    MessageResponder boxes;
    frmRedrInfo w;
    // A sentinel: if the SQL text is unchanged, no reader query was built.
    g_strSql = "untouched";
    open(w, QString());
    EXPECT_EQ(g_strSql, "untouched");  // no query ran
    EXPECT_EQ(w.windowTitle(), "读者信息查询");
    EXPECT_EQ(w.vsRedrInfo->Rows(), 1);
    // The header grid puts captions at columns 1, 4 and 7 of rows 1, 3 and 5, with the value to
    // the right of each.
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 1), "条 码 号：");
    EXPECT_EQ(w.vsRedr->TextMatrix(3, 4), "读者类型：");
    EXPECT_EQ(w.vsRedr->TextMatrix(5, 7), "年 级 组：");
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 2), "");
    // With no reader the loans tab is still selected, showing only its caption row.
    EXPECT_EQ(w.tbsRedrInfo->currentIndex(), 5);
    EXPECT_EQ(w.SelectedKey(), "LendInfo");
    EXPECT_EQ(w.vsInfo->Rows(), 1);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 1), "索书号");
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "");
    EXPECT_FALSE(w.tbStandard->Command("General")->Enabled());
    EXPECT_EQ(w.cboQuery->count(), 5);
    EXPECT_EQ(w.lRedrSearch, 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RedrInfo, OpenedForReaderShowsSuspendedCardAndMaskedIdCard) {
    frmRedrInfo w;
    // The barcode passed is A1-V, yet the header shows A1-S, the card with flag 3.
    open(w, "A1", "A1-V");
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 2), "A1-S");
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 5), "甲一");
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 8), "测试普通");
    EXPECT_EQ(w.vsRedr->TextMatrix(3, 2), "A1");
    EXPECT_EQ(w.vsRedr->TextMatrix(3, 5), "测试本科生");
    EXPECT_EQ(w.vsRedr->TextMatrix(3, 8), "D9");  // a code missing from its table shows as itself
    // The identity card shows one asterisk per character: 18 for this number.
    EXPECT_EQ(w.vsRedr->TextMatrix(5, 2), QString(18, '*'));
    EXPECT_EQ(w.vsRedr->TextMatrix(5, 5), "中文系");
    EXPECT_EQ(w.vsRedr->TextMatrix(5, 8), "2024级");
    ASSERT_EQ(w.vsRedrInfo->Rows(), 2);
    // Column 0 of the list is empty, and column 11 holds the raw type code, which stays hidden.
    EXPECT_EQ(rowTexts(w.vsRedrInfo, 1, 0),
              QStringList({"", "A1-S", "A1", "甲一", QString(18, '*'), "测试本科生", "中文系", "测试普通", "学生",
                           "2024级", "D9", "T1"}));
    EXPECT_TRUE(w.vsRedrInfo->ColHidden(11));
    EXPECT_EQ(w.tbsRedrInfo->tabText(w.tbsRedrInfo->currentIndex()), "书刊借阅");
    EXPECT_FALSE(w.tbStandard->Command("General")->Enabled());
}

TEST_F(RedrInfo, ReaderWithoutCardOrCodesShowsTheFieldsThatExist) {
    frmRedrInfo w;
    open(w, "C1");
    EXPECT_EQ(w.vsRedr->TextMatrix(3, 2), "C1");
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 5), "丙无证");
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 2), "");
    // Type code XX is in no table, so the header shows it empty, while the list keeps the raw
    // code.
    EXPECT_EQ(w.vsRedr->TextMatrix(3, 5), "");
    ASSERT_EQ(w.vsRedrInfo->Rows(), 2);
    EXPECT_EQ(w.vsRedrInfo->TextMatrix(1, 2), "C1");
    EXPECT_EQ(w.vsRedrInfo->TextMatrix(1, 3), "丙无证");
    EXPECT_EQ(w.vsRedrInfo->TextMatrix(1, 11), "XX");
}

TEST_F(RedrInfo, UnionCardRule) {
    struct Case {
        const char* code02;
        bool general;
        const char* card;
    };
    // As the cases show, a code names a union card only when its single hyphen is its last
    // character. The card id is what precedes it, possibly empty. Two hyphens, a trailing suffix
    // or no hyphen all fail.
    const Case cases[] = {
        {"UC77-", true, "UC77"}, {"-", true, ""},      {"UC77-X", false, ""},
        {"UC77", false, ""},     {"", false, ""},       {"A-B-", false, ""},
    };
    for (const Case& c : cases) {
        QString card;
        EXPECT_EQ(frmRedrInfo::blnUnionCard(QString::fromUtf8(c.code02), &card), c.general) << c.code02;
        if (c.general) {
            EXPECT_EQ(card, QString::fromUtf8(c.card)) << c.code02;
        }
    }
    // In the window: the key follows the reader shown, and the union-card
    // window gets the card id when it is there.
    RegisterWindow("frmGeneralInfo", [&](QWidget*) {
        return new QDialog;
    });
    frmRedrInfo w;
    open(w, "B1");
    EXPECT_TRUE(w.General());
    EXPECT_TRUE(w.tbStandard->Command("General")->Enabled());
    // Opening another reader in the same window re-evaluates the key.
    open(w, "A1");
    EXPECT_FALSE(w.General());
    EXPECT_FALSE(w.tbStandard->Command("General")->Enabled());
    UnregisterWindow("frmGeneralInfo");
}

TEST_F(RedrInfo, ListModeListsEveryReaderThenShowsTheFirst) {
    fakeLendInfo(2);
    frmRedrInfo w;
    open(w, QString());
    // Setting one row and lRedrSearch = 1 puts the window in list mode before the ids are handed
    // over.
    w.vsRedrInfo->SetRows(1);
    w.lRedrSearch = 1;
    w.frmRedrInfoSet(QString(), QString(), certIds({"D1", "A1", "C1", "B1"}));
    ASSERT_EQ(w.vsRedrInfo->Rows(), 5);
    EXPECT_EQ(w.vsRedrInfo->TextMatrix(1, 2), "D1");
    EXPECT_EQ(w.vsRedrInfo->TextMatrix(2, 2), "A1");
    // A reader's list row shows the same card the header would, A1-S for A1.
    EXPECT_EQ(w.vsRedrInfo->TextMatrix(2, 1), "A1-S");
    EXPECT_EQ(w.vsRedrInfo->TextMatrix(3, 2), "C1");
    EXPECT_EQ(w.vsRedrInfo->TextMatrix(4, 2), "B1");
    // The first listed reader is shown, in pick mode, with its loans.
    EXPECT_EQ(w.lRedrSearch, 2);
    EXPECT_EQ(g_strRedrCertId, "D1");
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 5), "丁一");
    EXPECT_EQ(w.SelectedKey(), "LendInfo");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 3), "D1-1");
    EXPECT_FALSE(w.HandingOver());
    EXPECT_TRUE(w.tbsRedrInfo->isEnabled());
}

TEST_F(RedrInfo, CloseMidListStopsTheHandOver) {
    QPointer<frmRedrInfo> w = new frmRedrInfo;
    w->setAttribute(Qt::WA_DeleteOnClose);
    open(*w, QString());
    w->show();
    // A zero interval lets queued events, including the worker's timer, run between listed
    // readers.
    w->m_msEventInterval = 0;
    w->lRedrSearch = 1;
    // The worker closes the window once two readers are listed; meanwhile the
    // toolbar, query bar and tabs start nothing.
    bool lockedWhileHanding = false;
    QTimer worker;
    worker.setInterval(0);
    QObject::connect(&worker, &QTimer::timeout, [&] {
        // Three rows mean the caption and two readers. The Unloading check keeps the worker from
        // closing the window twice.
        if (w && w->vsRedrInfo->Rows() == 3 && !w->Unloading()) {
            lockedWhileHanding = w->HandingOver() && !w->tbsRedrInfo->isEnabled() && !w->tbStandard->isEnabled() &&
                                 !w->txtQuery->isEnabled();
            w->close();
        }
    });
    worker.start();
    w->frmRedrInfoSet(QString(), QString(), certIds({"A1", "B1", "C1", "D1"}));
    worker.stop();
    EXPECT_TRUE(lockedWhileHanding);
    // The window was closed during the call, yet it still exists and has stopped listing at two
    // readers.
    ASSERT_FALSE(w.isNull());  // deleted only when control returns to the event loop
    EXPECT_TRUE(w->Unloading());
    EXPECT_EQ(w->vsRedrInfo->Rows(), 3);
    EXPECT_FALSE(w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(RedrInfo, ListClickShowsThePickedReader) {
    frmRedrInfo w;
    open(w, QString());
    // With only the caption row, a click changes nothing.
    w.vsRedrInfo_Click();  // caption row alone: nothing
    EXPECT_EQ(g_strRedrCertId, "");
    w.lRedrSearch = 1;
    w.frmRedrInfoSet(QString(), QString(), certIds({"A1", "B1"}));
    w.SelectTab(5);
    // Row 2 is B1. Any column of the row picks it.
    w.vsRedrInfo->SetCurrentCell(2, 3);
    w.vsRedrInfo_Click();
    EXPECT_EQ(g_strRedrCertId, "B1");
    // Picking sets both globals; the barcode comes from B1's card.
    EXPECT_EQ(g_strRedrBarcode, "B1-V");
    EXPECT_EQ(w.lRedrSearch, 2);
    EXPECT_EQ(w.vsRedrInfo->Rows(), 3);  // the list stays
    EXPECT_EQ(w.vsRedr->TextMatrix(1, 5), "乙一");
    EXPECT_EQ(w.SelectedKey(), "LendInfo");
    // B1 carries a union-card code, so the key follows the pick.
    EXPECT_TRUE(w.General());
}

// ---------------------------------------------------------------- tab strip

TEST_F(RedrInfo, TabsInOrderWithTheirCaptionLists) {
    frmRedrInfo w;
    open(w, QString());
    const QStringList captions = {"基本权限", "详细信息", "适应规则", "证件挂失", "办证情况", "书刊借阅", "借阅历史",
                                  "违章情况", "超期违约", "书刊预约", "预约到馆", "遗失赔偿", "书刊委托", "委托到馆",
                                  "账目清单", "限制担保", "读者书架", "积分明细", "荐购历史", "读者阅览"};
    ASSERT_EQ(w.tbsRedrInfo->count(), 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(w.tbsRedrInfo->tabText(i), captions[i]);
    struct Case {
        const char* key;
        int n;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"BaseAuth", 10, "读者类型", "说    明"},    {"PartInfo", 39, "条码号", "总积分"},
        {"Rule", 36, "适用馆藏地", "规则状态"},     {"CertLost", 6, "条码号", "说明"},
        {"CertInfo", 9, "条码号", "经手人"},        {"LendInfo", 15, "索书号", "借阅规则"},
        {"LendHistoryInfo", 24, "索书号", "借阅规则"}, {"VoltInfo", 15, "索书号", "说明"},
        {"ExceedInfo", 22, "索书号", "说明"},       {"PregInfo", 11, "索书号", "预约状态"},
        {"PregArriInfo", 15, "索书号", "到书状态"}, {"LostInfo", 16, "索书号", "说明"},
        {"ReleInfo", 11, "索书号", "委托状态"},     {"ReleArriInfo", 18, "索书号", "经手人"},
        {"Deposit", 8, "交费项目", "说明"},         {"Limit", 10, "处理状态", "操作时间"},
        {"Class", 9, "书架名称", "创建日期"},       {"Credit", 6, "积分类型代码", "经手人"},
        {"Suggest", 6, "题名", "处理备注"},         {"ReadStat", 5, "阅览类型", "经手人"},
    };
    for (int i = 0; i < 20; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(w.tbsRedrInfo->tabData(i).toString(), c.key);
        // SelectTab counts from 1, so SelectTab(i + 1) shows tab i. Each page grid has one column
        // more than its caption list, for column 0.
        w.SelectTab(i + 1);
        EXPECT_EQ(w.vsInfo->Cols(), c.n + 1) << c.key;
        EXPECT_EQ(w.vsInfo->Rows(), 1) << c.key;
        EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "") << c.key;
        EXPECT_EQ(w.vsInfo->TextMatrix(0, 1), QString::fromUtf8(c.first)) << c.key;
        EXPECT_EQ(w.vsInfo->TextMatrix(0, c.n), QString::fromUtf8(c.last)) << c.key;
    }
    EXPECT_EQ(RedrInfoCaptions("BaseAuth")[7], "预约(委托)保留天数");
    EXPECT_EQ(RedrInfoCaptions("Deposit")[2], "借方（收入）");
    // An unknown key gives no captions.
    EXPECT_TRUE(RedrInfoCaptions("Nope").isEmpty());
}

TEST_F(RedrInfo, DateBarDefaultsFollowTheServerClock) {
    SetServerClock("2026-06-15 10:00:00");
    frmRedrInfo w;
    w.resize(1000, 700);
    open(w, "A1");
    // The date bar appears only on some tabs. SelectTab(7) is the history tab, which also offers
    // the backup button.
    EXPECT_FALSE(w.fraDate->isVisibleTo(w.picOtherInfo));
    w.SelectTab(7);
    EXPECT_TRUE(w.fraDate->isVisibleTo(w.picOtherInfo));
    EXPECT_TRUE(w.cmdBak->isVisibleTo(w.fraDate));
    EXPECT_EQ(w.cboLend->count(), 2);
    EXPECT_EQ(w.cboLend->itemText(0), "借阅时间范围");
    EXPECT_EQ(w.cboLend->itemText(1), "还书时间范围");
    EXPECT_EQ(w.cboLend->currentIndex(), 0);
    EXPECT_EQ(w.dtpTo->date(), QDate(2026, 6, 15));
    // History reaches back 1826 days from the server date by default. Points (SelectTab(18)) reach
    // back 730 days.
    EXPECT_EQ(w.dtpFrom->date(), QDate(2026, 6, 15).addDays(-1826));
    EXPECT_EQ(w.tbsRedrInfo->toolTip(), "按 Insert 键可显示借阅历史备份表中的借阅历史记录");
    EXPECT_EQ(w.cmdRefresh->toolTip(), "刷新显示指定时间段借阅历史");
    EXPECT_GT(w.vsInfo->y(), w.fraDate->y());
    w.dtpFrom->setDate(QDate(2020, 1, 1));
    w.SelectTab(18);
    EXPECT_EQ(w.cboLend->count(), 1);
    EXPECT_EQ(w.cboLend->itemText(0), "时间范围");
    EXPECT_FALSE(w.cmdBak->isVisibleTo(w.fraDate));
    EXPECT_EQ(w.dtpFrom->date(), QDate(2026, 6, 15).addDays(-730));
    EXPECT_EQ(w.tbsRedrInfo->toolTip(), "默认显示最近2年的积分明细记录；按“刷新”按钮按指定时间段查看");
    EXPECT_EQ(w.cmdRefresh->toolTip(), "刷新显示指定时间段积分明细");
    // Returning to history resets the start date to the default rather than keeping the one chosen
    // earlier.
    w.SelectTab(7);
    EXPECT_EQ(w.dtpFrom->date(), QDate(2026, 6, 15).addDays(-1826));
    w.SelectTab(8);
    // SelectTab(8) hides the bar and clears the tab strip's tooltip.
    EXPECT_FALSE(w.fraDate->isVisibleTo(w.picOtherInfo));
    EXPECT_EQ(w.tbsRedrInfo->toolTip(), "");
    SetServerClock(QString());
}

TEST_F(RedrInfo, CornerCountAlignmentAndMarks) {
    fakeLendInfo(3);
    frmRedrInfo w;
    open(w, "A1");
    // The corner cell shows the number of data rows and is empty when there are none.
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "3");
    EXPECT_EQ(w.vsInfo->CellAlignment(2, 3) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    fakeLendInfo(1);
    // Selecting a tab reloads it, so the newly registered loader's rows replace the old ones.
    w.SelectTab(6);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "1");
    fakeLendInfo(0);
    w.SelectTab(6);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "");

    fakeLendInfo(3);
    w.SelectTab(6);
    // A colour set by a loader on column 0 is replaced by the mark, and unmarking leaves white,
    // not the loader's colour.
    w.vsInfo->SetCellBackColor(3, 0, QColor(0, 255, 0));  // a loader's colour
    w.vsInfo_Click(2, 0);
    EXPECT_EQ(w.vsInfo->CellBackColor(2, 0), kMark);
    w.vsInfo_Click(2, 0);
    EXPECT_EQ(w.vsInfo->CellBackColor(2, 0), QColor(255, 255, 255));
    w.vsInfo_Click(3, 0);
    EXPECT_EQ(w.vsInfo->CellBackColor(3, 0), kMark);
    w.vsInfo_Click(3, 0);
    EXPECT_EQ(w.vsInfo->CellBackColor(3, 0), QColor(255, 255, 255));
    // Only clicks on column 0 toggle a mark.
    w.vsInfo_Click(1, 2);  // another column: no mark
    EXPECT_NE(w.vsInfo->CellBackColor(1, 0), kMark);
}

TEST_F(RedrInfo, InsertAppendsTheBackupOncePerLoad) {
    int appended = 0;
    RegisterRedrInfoLoader(kRedrLoaderLendHistBak, [&](frmRedrInfo& w) {
        ++appended;
        w.vsInfo->AddRow({"", "bak"});
    });
    frmRedrInfo w;
    open(w, "A1");
    auto insert = [&](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    // Insert does nothing on the current-loans tab.
    insert(w.vsInfo);  // current loans: nothing
    EXPECT_EQ(appended, 0);
    w.SelectTab(7);
    // On the history tab, Insert on either widget and the backup button together append only once
    // per load. BakCertId records the reader whose backup was appended.
    insert(w.vsInfo);
    insert(w.tbsRedrInfo);
    w.cmdBak->click();
    EXPECT_EQ(appended, 1);
    EXPECT_EQ(w.BakCertId(), "A1");
    EXPECT_EQ(w.vsInfo->Rows(), 2);
    // Reselecting the tab reloads it and clears BakCertId, so one more append is allowed.
    w.SelectTab(7);  // a new load lets it append once more
    EXPECT_EQ(w.BakCertId(), "");
    w.cmdBak->click();
    w.cmdBak->click();
    EXPECT_EQ(appended, 2);

    // No reader on display: nothing.
    frmRedrInfo empty;
    // With no reader shown, even the history tab appends nothing.
    open(empty, QString());
    empty.SelectTab(7);
    insert(empty.vsInfo);
    EXPECT_EQ(appended, 2);
}

// Cells are white where nothing marks them, the row-number column 0 too
// (a row mark toggles it between pink and white); the area beyond the last
// row keeps the window's grey. As painted on the screen, not only as stored.
TEST_F(RedrInfo, UnmarkedCellsAreWhiteColumnZeroIncluded) {
    fakeLendInfo(3);
    frmRedrInfo w;
    open(w, "A1");
    w.resize(TwipsToPixels(14760), TwipsToPixels(10680));
    w.show();
    QApplication::processEvents();
    const QColor white(255, 255, 255);
    auto painted = [](PlatformGrid* g, int row, int col) {
        // Selection and the current cell are cleared first so a highlight does not change the
        // sampled colour.
        g->clearSelection();
        g->setCurrentIndex(QModelIndex());
        QApplication::processEvents();
        const QImage shot = g->viewport()->grab().toImage();
        // The model excludes the fixed rows and columns, so grid coordinates are shifted before
        // asking for the cell's rectangle.
        const QRect r = g->visualRect(g->model()->index(row - g->FixedRows(), col - g->FixedCols()));
        // The cell's right end, clear of its text and of the grid lines.
        return QColor(shot.pixel(r.right() - 3, r.top() + 3));
    };
    for (PlatformGrid* g : {w.vsInfo, w.vsRedrInfo}) {
        ASSERT_GT(g->Rows(), 1) << g->objectName().toStdString();
        for (int col : {0, 1}) {
            // Both the stored colour and the painted pixel are checked.
            EXPECT_EQ(g->ShownBackColor(1, col), white) << g->objectName().toStdString() << " column " << col;
            EXPECT_EQ(painted(g, 1, col), white) << g->objectName().toStdString() << " column " << col;
        }
        // The bottom-right corner of the viewport lies beyond the last row of both grids at this
        // size.
        const QImage shot = g->viewport()->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), w.palette().color(QPalette::Window))
            << g->objectName().toStdString() << ": the area beyond the cells";
    }
    w.vsInfo_Click(2, 0);
    EXPECT_EQ(painted(w.vsInfo, 2, 0), kMark);
    w.vsInfo_Click(2, 0);
    EXPECT_EQ(painted(w.vsInfo, 2, 0), white);
    w.close();
}

// On a window as narrow as a small screen gives, the header's first value
// column keeps the card, the cert id and the identity-card mask whole; on a
// wide one the three value columns share the width evenly.
TEST_F(RedrInfo, HeaderKeepsTheIdentityCardWholeWhenNarrow) {
    frmRedrInfo w;
    open(w, "A1");
    // 620 by 420 pixels stands for a small screen.
    w.resize(620, 420);
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.vsRedr->TextMatrix(5, 2).size(), 18);
    // CutCells lists the cells in the given columns whose text does not fit. An empty list means
    // column 2 shows all its values whole.
    EXPECT_EQ(CutCells(w.vsRedr, {2}), QStringList());
    w.resize(TwipsToPixels(14760), TwipsToPixels(10680));
    QApplication::processEvents();
    EXPECT_EQ(CutCells(w.vsRedr, {2}), QStringList());
    // At the full size, columns 2, 5 and 8 get equal widths.
    EXPECT_EQ(w.vsRedr->ColWidth(2), w.vsRedr->ColWidth(5));
    EXPECT_EQ(w.vsRedr->ColWidth(5), w.vsRedr->ColWidth(8));
    w.close();
}

TEST_F(RedrInfo, ColumnChooserOffersCaptionedColumnsAndShowsHiddenAgain) {
    frmRedrInfo w;
    open(w, "A1");
    // The reader list: ten captioned columns.
    w.vsRedrInfo->SetColHidden(10, true);
    w.subBuildColMenu(w.vsRedrInfo);
    int shown = 0;
    // Item 0 is never shown. Columns 1 to 10 carry captions, while the uncaptioned column 11 gets
    // no visible item.
    for (QAction* a : w.mnuItem) shown += a->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 10);
    EXPECT_FALSE(w.mnuItem[0]->isVisible());
    EXPECT_EQ(w.mnuItem[1]->text(), "条码号");
    EXPECT_EQ(w.mnuItem[10]->text(), "系别");
    EXPECT_TRUE(w.mnuItem[1]->isChecked());
    // A column's item is checked while the column is shown. Column 10 was just hidden.
    EXPECT_FALSE(w.mnuItem[10]->isChecked());
    // Choosing with no grid recorded turns the check only.
    w.mnuItem_Click(10);
    EXPECT_TRUE(w.vsRedrInfo->ColHidden(10));
    // The check is reset so the trigger below flips it on and shows the column.
    w.mnuItem[10]->setChecked(false);
    // Opened on the list: showing the hidden last captioned column again.
    QTimer::singleShot(0, &w, [&] {
        w.mnuItem[10]->trigger();
        w.mnuPopup->close();
    });
    w.subShowColMenu(w.vsRedrInfo, QPoint(10, 10));
    EXPECT_EQ(w.PopupGrid(), w.vsRedrInfo);
    EXPECT_FALSE(w.vsRedrInfo->ColHidden(10));
    EXPECT_TRUE(w.vsRedrInfo->ColHidden(11));
    // Closing the popup leaves only items 0 and 1 in the menu.
    EXPECT_EQ(w.mnuItem.size(), 2);  // cleared back to items 0 and 1

    // The page grid: hide a column by its caption, then show it again.
    w.SelectTab(5);
    w.subBuildColMenu(w.vsInfo);
    QTimer::singleShot(0, &w, [&] {
        // Column 3 of the card tab is its third caption, and triggering a checked item hides that
        // column.
        w.mnuItem[3]->trigger();  // 办证日期
        w.mnuPopup->close();
    });
    w.subShowColMenu(w.vsInfo, QPoint(10, 10));
    EXPECT_TRUE(w.vsInfo->ColHidden(3));
    w.subBuildColMenu(w.vsInfo);
    EXPECT_FALSE(w.mnuItem[3]->isChecked());
    // The grid recorded by the last popup is still set, so this click shows the column again.
    w.mnuItem_Click(3);
    EXPECT_FALSE(w.vsInfo->ColHidden(3));
    w.subClearColMenu();
    // Two columns with one caption: the last of them.
    w.vsInfo->SetTextMatrix(0, 9, "条码号");
    // With two columns sharing a caption, the search returns the later one. A caption that is
    // absent gives 0.
    EXPECT_EQ(w.intColByCaption(w.vsInfo, "条码号"), 9);
    EXPECT_EQ(w.intColByCaption(w.vsInfo, "无此列"), 0);
}

// ---------------------------------------------------------------- card tabs

TEST_F(RedrInfo, LostCardTab) {
    frmRedrInfo w;
    open(w, "A1");
    w.SelectTab(4);
    ASSERT_EQ(w.vsInfo->Rows(), 4);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "3");
    // Newest report first; "否" only while the card is still reported lost.
    EXPECT_EQ(rowTexts(w.vsInfo, 1, 0), QStringList({"", "A1-L", "2025-03-02", "", "否", "w2", "丢失"}));
    EXPECT_EQ(rowTexts(w.vsInfo, 2, 0), QStringList({"", "A1-V", "2024-05-01", "2024-05-09", "是", "w1", "已找回"}));
    EXPECT_EQ(rowTexts(w.vsInfo, 3, 0), QStringList({"", "A1-S", "2024-04-01", "", "是", "w3", ""}));
    open(w, "D1");
    w.SelectTab(4);
    // A reader with no reports leaves only the caption row and an empty corner.
    EXPECT_EQ(w.vsInfo->Rows(), 1);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "");
}

TEST_F(RedrInfo, CardTabStatesMoneyAndColours) {
    frmRedrInfo w;
    open(w, "A1");
    w.SelectTab(5);
    ASSERT_EQ(w.vsInfo->Rows(), 5);
    // Cards are listed with flags 1, 2, 3 and 0 showing 有效, 挂失, 停借 and 注销. The operation time is
    // shown as stored; charge, reader deposit and reader obligate use the short money form.
    EXPECT_EQ(rowTexts(w.vsInfo, 1, 0), QStringList({"", "A1-V", "有效", "2026-03-0109:00:00", "2024-01-01",
                                                     "2027-01-01", "15.00", ".50", "12.50", "w1"}));
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 2), "挂失");
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 6), ".50");
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 2), "停借");
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 6), ".00");
    EXPECT_EQ(w.vsInfo->TextMatrix(4, 2), "注销");
    EXPECT_EQ(w.vsInfo->TextMatrix(4, 7), ".50");  // deposit repeats on every card
    // A valid card's row is left uncoloured or black.
    EXPECT_FALSE(w.vsInfo->CellForeColor(1, 1).isValid() && w.vsInfo->CellForeColor(1, 1) != QColor(Qt::black));
    EXPECT_EQ(w.vsInfo->CellForeColor(2, 1), QColor(0, 0, 128));
    EXPECT_EQ(w.vsInfo->CellForeColor(3, 9), QColor(0, 0, 128));
    // Lost and suspended cards are navy and cancelled ones red, but column 0 is never coloured
    // red.
    EXPECT_EQ(w.vsInfo->CellForeColor(4, 5), QColor(255, 0, 0));
    EXPECT_NE(w.vsInfo->CellForeColor(4, 0), QColor(255, 0, 0));
}

TEST(RedrValueForms, MoneyAndDates) {
    // The short form drops a leading zero: 0 gives .00 and -0.5 gives -.50. Both 1.005 and 2.675
    // round up in the last place.
    const std::pair<double, const char*> shortForms[] = {{0, ".00"}, {0.5, ".50"}, {12.5, "12.50"}, {15, "15.00"},
                                                         {-0.5, "-.50"}, {1.005, "1.01"}, {2.675, "2.68"}};
    for (const auto& [v, text] : shortForms) EXPECT_EQ(LIB_MoneyTextShort(v), text) << v;
    EXPECT_EQ(LIB_MoneyText(0), "0.00");
    // A value that rounds to zero shows without a minus sign.
    EXPECT_EQ(LIB_MoneyText(-0.001), "0.00");
    EXPECT_EQ(RedrMoneyShort(""), ".00");
    EXPECT_EQ(RedrMoneyShort("abc"), ".00");
    EXPECT_EQ(RedrMoney("3"), "3.00");
    // By the expectations, mode 1 cuts to one decimal (1.26 gives 1.2), mode 2 rounds to one
    // decimal (1.26 gives 1.3, 1.24 gives 1.2) and mode 0 leaves the value as it is.
    EXPECT_DOUBLE_EQ(LIB_RoundMoney(1.26, 1), 1.2);
    EXPECT_DOUBLE_EQ(LIB_RoundMoney(1.26, 2), 1.3);
    EXPECT_DOUBLE_EQ(LIB_RoundMoney(1.26, 0), 1.26);
    EXPECT_DOUBLE_EQ(LIB_RoundMoney(1.24, 2), 1.2);
    // A run-together date and time get a space between them. A date alone stays bare in
    // RedrDateTimeLend but gains a trailing space in RedrDateTimeText.
    EXPECT_EQ(RedrDateTimeLend("2026-01-0209:30:00"), "2026-01-02 09:30:00");
    EXPECT_EQ(RedrDateTimeLend("2026-01-02"), "2026-01-02");
    EXPECT_EQ(RedrDateTimeText("2026-01-02"), "2026-01-02 ");
    EXPECT_EQ(RedrDateTimeText("2026-01-0209:30:00"), "2026-01-02 09:30:00");
    EXPECT_EQ(RedrMaskIdCard("12345"), "*****");
}

// ---------------------------------------------------------------- print

TEST_F(RedrInfo, PrintAllMarkedOrNothing) {
    SetServerClock("2026-06-15 10:00:00");
    fakeLendInfo(3);
    frmRedrInfo w;
    open(w, "A1");
    // Row 2 is marked and column 2 hidden before printing. The hidden column still counts among
    // the 15 printed columns.
    w.vsInfo->SetColHidden(2, true);  // hidden columns print all the same
    w.vsInfo_Click(2, 0);
    MessageResponder boxes;
    PreviewCapture preview;

    // Answer 1 is OK to the question and prints every row. Answer 2 prints only the marked rows.
    boxes.answer(1);
    w.subPrintPage();
    ASSERT_EQ(preview.count(), 1);
    EXPECT_EQ(boxes.lastText(), "点击确定打印全部记录，否则打印选中记录");
    const CapturedPreview& all = preview.last();
    EXPECT_EQ(all.printRows, 3);
    EXPECT_EQ(all.printCols, 15);
    EXPECT_EQ(all.strApp, "读者信息");
    EXPECT_EQ(all.simplePrint, 1);
    EXPECT_EQ(all.captions().mid(0, 3), QStringList({"索书号", "财产号", "条码号"}));
    // Printed values start at column 1, so column 0 is not printed.
    EXPECT_EQ(all.line(2).mid(0, 3), QStringList({"TP2", "P2", "A1-2"}));
    EXPECT_EQ(all.pageTexts[0], "书刊借阅清单");
    // The date comes from the server clock and the preparer is the worker number. The page's title
    // is the tab's caption followed by 清单.
    EXPECT_EQ(all.pageTexts[3], "制表日期：2026-06-15");
    EXPECT_EQ(all.pageTexts[4], "制表人：1001");
    EXPECT_EQ(all.pageTexts[1], "");

    boxes.answer(2);
    w.subPrintPage();
    ASSERT_EQ(preview.count(), 2);
    EXPECT_EQ(preview.last().printRows, 1);
    EXPECT_EQ(preview.last().line(1).mid(0, 3), QStringList({"TP2", "P2", "A1-2"}));
    // Printing leaves the marks in place.
    EXPECT_EQ(w.vsInfo->CellBackColor(2, 0), kMark);  // marks stay

    // With no marks, choosing marked rows prints nothing.
    w.vsInfo_Click(2, 0);  // no marks left: Cancel prints nothing
    boxes.answer(2);
    w.subPrintPage();
    EXPECT_EQ(preview.count(), 2);

    // A page with no rows returns before asking anything.
    fakeLendInfo(0);  // an empty page: not even the question
    w.SelectTab(6);
    const int asked = boxes.count();
    w.subPrintPage();
    EXPECT_EQ(boxes.count(), asked);
    EXPECT_EQ(preview.count(), 2);

    w.SelectTab(8);
    // Moving away and back reloads tab 5; the title then follows the card tab.
    w.SelectTab(5);  // the card tab, for the title
    boxes.answer(1);
    w.subPrintPage();
    ASSERT_EQ(preview.count(), 3);
    EXPECT_EQ(preview.last().pageTexts[0], "办证情况清单");
    SetServerClock(QString());
}

TEST_F(RedrInfo, PrintWithoutPreviewSaysNotAvailable) {
    fakeLendInfo(1);
    frmRedrInfo w;
    open(w, "A1");
    // Without the preview window registered, printing only reports the function as unavailable.
    UnregisterWindow("frmFlexPrint");
    MessageResponder boxes;
    w.tbStandard->Choose("Print");
    EXPECT_EQ(boxes.lastText(), "该功能暂未提供。");
}

TEST_F(RedrInfo, SearchAndGeneralWithoutTheirWindowsSayNotAvailable) {
    frmRedrInfo w;
    open(w, "B1");
    MessageResponder boxes;
    // An empty box opens the general search, which is not there.
    UnregisterWindow("frmRedrSearch");
    // An empty query box opens the general search window by name, which is absent here.
    w.tbStandard->Choose("Search");
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "该功能暂未提供。");
    // A text is looked up.
    w.txtQuery->setText("x");
    w.tbStandard->Choose("Search");
    EXPECT_EQ(boxes.count(), 2);
    // A non-empty box is looked up as a reader barcode, and "x" matches none.
    EXPECT_EQ(boxes.lastText(), "读者条码不存在！");
    UnregisterWindow("frmGeneralInfo");
    w.tbStandard->Choose("General");
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.lastText(), "该功能暂未提供。");
}

TEST_F(RedrInfo, RegisteredForTheMainWindowAndResizesSafely) {
    RegisterReadersWindows();
    ASSERT_TRUE(IsWindowRegistered("frmRedrInfo"));
    QWidget* w = LoadRegisteredWindow("frmRedrInfo", nullptr);
    ASSERT_NE(qobject_cast<frmRedrInfo*>(w), nullptr);
    g_strRedrCertId = "A1";
    // pInitialize is called by name, as the main window does.
    EXPECT_TRUE(CallWindowProc(w, "pInitialize"));
    // The window is resized very small, shown, enlarged, minimised and restored without error.
    w->resize(100, 60);
    w->show();
    w->resize(1200, 800);
    w->showMinimized();
    w->showNormal();
    EXPECT_TRUE(w->close());
    // Closing deletes the window once deferred deletions run, and it is then no longer listed as
    // loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LoadedWindow("frmRedrInfo"), nullptr);
}

TEST_F(RedrInfo, ScreenshotOfTheDesksReader) {
    // With department D9 loaded into the code tables, the header shows its name rather than the
    // raw code seen elsewhere.
    sql("insert into department (dep_id, dep_name, use_flag) values ('D9', '测试学院', '1') on conflict do nothing");
    LoadBaseCodes();
    QTemporaryDir tmp;
    const QString dir = qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR") ? qEnvironmentVariable("QUORIN_SCREENSHOT_DIR")
                                                                            : tmp.path();
    // As the main window opens it for the reader served at the desk.
    g_strCurCertId = "A1";
    RegisterReadersWindows();
    QWidget* w = LoadRegisteredWindow("frmRedrInfo", nullptr);
    // Copies the desk reader into the globals, as the main window does before initialising.
    g_strRedrCertId = g_strCurCertId;
    g_strRedrBarcode = "A1-V";
    CallWindowProc(w, "pInitialize");
    w->resize(TwipsToPixels(14760), TwipsToPixels(10680));
    w->show();
    auto* f = qobject_cast<frmRedrInfo*>(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->vsRedr->TextMatrix(3, 8), "测试学院");
    // The shot is taken on tab 5.
    f->SelectTab(5);
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + "/reader-window.png"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
