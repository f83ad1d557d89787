#include <QScrollBar>
#include <QScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "DeskWindows.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "basLibCommon.h"
#include "frmAdmAuth.h"
#include "frmConsign.h"
#include "frmMain.h"
#include "settings.h"
#include "testsupport.h"
#include "units.h"
#include "zvCommandBar.h"

#include <QPushButton>

#include "BackofficeWindows.h"
#include "MainSettings.h"
#include "MarcRecord.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "frmSelRedr.h"
#include "gridcells.h"
#include "frmReleKeepDay.h"
#include "gbk.h"
#include "httpserver.h"
#include "OraDatabase.h"

#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <vector>

// The request desk as a worker opens it from the main window and moves
// between its pages.
class DeskWindow : public DatabaseSuite {
protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral("insert into location_lst (location, location_name, location_property) "
                                             "values ('QT01', '总馆取书处', '01');"));
    }

    void SetUp() override {
        DatabaseSuite::SetUp();
        home = std::make_unique<TempProgramFolder>();
        DeleteSetting(kProgramTitle);
        ResetCommandRegistry();
        RegisterDeskWindows();
        ASSERT_EQ(ConnectClient(dbConnInfo()), 0) << g_strErrDesc.toStdString();
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        g_strWorkerNo = QStringLiteral("D001");
        g_strComputerName = QStringLiteral("DESK-1");
        g_strLocation = QStringLiteral("QT01");
        GiveRights({QStringLiteral("4025"), QStringLiteral("4026")});
    }

    void TearDown() override {
        CloseTestMainWindow(main);
        delete desk.data();
        ResetCommandRegistry();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeleteSetting(kProgramTitle);
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    frmMain* openMain() { return main = OpenTestMainWindow(1100, 760); }

    // The desk as the main window's "Apply" leaves it.
    frmConsign* openDesk() {
        openMain()->subOpenApply();
        QApplication::processEvents();
        desk = qobject_cast<frmConsign*>(LoadedWindow(QStringLiteral("frmConsign")));
        return desk;
    }

    // Whether the frame is the front one of the stacked page frames.
    static bool inFront(frmConsign* d, int index) {
        const QObjectList order = d->children();
        const qsizetype at = order.indexOf(d->fraBack[index]);
        for (int i = frmConsign::FRA_APPLY; i <= frmConsign::FRA_VOLT; ++i)
            if (i != index && order.indexOf(d->fraBack[i]) > at) return false;
        return true;
    }
    static bool gridInFront(PlatformGrid* g) {
        const QObjectList order = g->parentWidget()->children();
        for (QObject* o : order)
            if (qobject_cast<PlatformGrid*>(o) && o != g && order.indexOf(o) > order.indexOf(g)) return false;
        return true;
    }
    static bool pressed(frmConsign* d, const char* key) { return d->tbConsign->Command(QString::fromLatin1(key))->Pressed(); }
    static bool enabled(frmConsign* d, const char* key) { return d->tbConsign->Command(QString::fromLatin1(key))->Enabled(); }

    std::unique_ptr<TempProgramFolder> home;
    QPointer<frmMain> main;
    QPointer<frmConsign> desk;
};

TEST_F(DeskWindow, OpensFromTheMainWindowOnItsRequestPage) {
    frmConsign* d = openDesk();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    auto* sub = qobject_cast<QMdiSubWindow*>(d->parentWidget());
    ASSERT_NE(sub, nullptr) << "an MDI child of the main window";
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("委托申请"));
    EXPECT_EQ(d->m_intDeskMode, frmConsign::DESK_MODE_APPLY);
    EXPECT_TRUE(pressed(d, "Apply"));
    EXPECT_TRUE(inFront(d, frmConsign::FRA_APPLY));
    EXPECT_TRUE(gridInFront(d->spdApplyBook));
    // Waiting for a reader.
    EXPECT_TRUE(d->fraBack[frmConsign::FRA_READER]->isEnabled());
    EXPECT_FALSE(d->fraBack[frmConsign::FRA_APPLY]->isEnabled());
    EXPECT_EQ(d->lblTitle[3]->text(), QStringLiteral("证件号："));
    for (const char* key : {"Detail", "Auth", "Rule", "ApplyList", "LendDetail"}) EXPECT_FALSE(enabled(d, key)) << key;
    EXPECT_EQ(d->spdApplyBook->MaxRows(), 0);
    // Chosen again, the same window comes forward.
    main->subOpenApply();
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmConsign")), d);
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
}

TEST_F(DeskWindow, WithoutRight4026ItDoesNotOpen) {
    GiveRights({QStringLiteral("4025"), QStringLiteral("4027"), QStringLiteral("4028")});
    openMain()->subOpenApply();
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmConsign")), nullptr);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QStringLiteral("ECM5044026")));
}

TEST_F(DeskWindow, PageSwitchHonoursTheRightOfEachPage) {
    frmConsign* d = openDesk();
    ASSERT_NE(d, nullptr);
    struct Step {
        const char* key;
        QStringList rights;
        const char* refusal;  // ECM504 + right, or nullptr
        int mode;             // mode afterwards
        int frame;            // front frame afterwards
    };
    const QString apply = QStringLiteral("4026"), lend = QStringLiteral("4027"), ret = QStringLiteral("4028");
    const Step steps[] = {
        {"Lend", {apply}, "ECM5044027", frmConsign::DESK_MODE_APPLY, frmConsign::FRA_APPLY},
        {"Return", {apply, lend}, "ECM5044028", frmConsign::DESK_MODE_APPLY, frmConsign::FRA_APPLY},
        {"Lend", {apply, lend}, nullptr, frmConsign::DESK_MODE_LEND, frmConsign::FRA_LEND},
        {"Return", {ret}, nullptr, frmConsign::DESK_MODE_RETURN, frmConsign::FRA_RETURN},
        {"Apply", {lend, ret}, "ECM5044026", frmConsign::DESK_MODE_RETURN, frmConsign::FRA_RETURN},
        {"Apply", {apply}, nullptr, frmConsign::DESK_MODE_APPLY, frmConsign::FRA_APPLY},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " with " + s.rights.join(QLatin1Char(',')).toStdString());
        GiveRights(s.rights);
        boxes->clear();
        // As the worker clicks it: the button turns over first.
        ASSERT_TRUE(d->tbConsign->Choose(QString::fromLatin1(s.key)));
        if (s.refusal) {
            ASSERT_EQ(boxes->count(), 1);
            EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QString::fromLatin1(s.refusal)));
            EXPECT_FALSE(pressed(d, s.key)) << "the command is released";
        } else {
            EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
            EXPECT_TRUE(pressed(d, s.key));
        }
        EXPECT_EQ(d->m_intDeskMode, s.mode);
        EXPECT_TRUE(inFront(d, s.frame));
        int pressedPages = 0;
        for (const char* k : {"Apply", "Lend", "Return"}) pressedPages += pressed(d, k) ? 1 : 0;
        EXPECT_LE(pressedPages, 1) << "one page pressed at most";
    }
}

TEST_F(DeskWindow, TheMainWindowsLendAndReturnLaunchersReachTheirPages) {
    GiveRights({QStringLiteral("4027"), QStringLiteral("4028")});
    openMain()->subOpenLend();
    desk = qobject_cast<frmConsign*>(LoadedWindow(QStringLiteral("frmConsign")));
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->m_intDeskMode, frmConsign::DESK_MODE_LEND);
    EXPECT_TRUE(inFront(desk, frmConsign::FRA_LEND));
    main->subOpenReturn();
    EXPECT_EQ(desk->m_intDeskMode, frmConsign::DESK_MODE_RETURN);
    EXPECT_TRUE(pressed(desk, "Return"));
    EXPECT_FALSE(pressed(desk, "Lend"));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
}

TEST_F(DeskWindow, ReturnPageTakesCopiesNotReaders) {
    frmConsign* d = openDesk();
    GiveRights({QStringLiteral("4028")});
    d->spdReturnBook->SetMaxRows(3);  // returns of this session
    d->subPressCommand(QStringLiteral("Return"));
    EXPECT_EQ(d->m_intDeskMode, frmConsign::DESK_MODE_RETURN);
    EXPECT_FALSE(d->fraBack[frmConsign::FRA_READER]->isEnabled());
    EXPECT_EQ(d->lblTitle[3]->text(), QStringLiteral("条码号："));
    EXPECT_EQ(d->spdReturnBook->MaxRows(), 3) << "the return grid keeps its rows";
    EXPECT_EQ(QApplication::focusWidget() == d->txtReturnBook || d->txtReturnBook->hasFocus() ||
                  d->focusWidget() == d->txtReturnBook,
              true);
}

TEST_F(DeskWindow, FunctionKeysPressThePages) {
    frmConsign* d = openDesk();
    GiveRights({QStringLiteral("4026"), QStringLiteral("4027"), QStringLiteral("4028")});
    QTest::keyClick(d, Qt::Key_F2);
    EXPECT_EQ(d->m_intDeskMode, frmConsign::DESK_MODE_LEND);
    QTest::keyClick(d->txtReader, Qt::Key_F3);  // from the reader box too
    EXPECT_EQ(d->m_intDeskMode, frmConsign::DESK_MODE_RETURN);
    QTest::keyClick(d, Qt::Key_F1);
    EXPECT_EQ(d->m_intDeskMode, frmConsign::DESK_MODE_APPLY);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(DeskWindow, ApplyWhileServingAReaderStartsAfresh) {
    frmConsign* d = openDesk();
    // A reader being served.
    d->fraBack[frmConsign::FRA_READER]->setEnabled(false);
    d->fraBack[frmConsign::FRA_APPLY]->setEnabled(true);
    d->txtReader->setText(QStringLiteral("C0001"));
    for (QLineEdit* b : d->txtDetail) b->setText(QStringLiteral("x"));
    d->txtApplyBook->setText(QStringLiteral("围城"));
    for (PlatformGrid* g : {d->spdApplyBook, d->spdApplyList, d->spdLendDetail}) g->SetMaxRows(4);
    for (const char* key : {"Detail", "Auth", "Rule", "ApplyList", "LendDetail"})
        d->tbConsign->Command(QString::fromLatin1(key))->SetEnabled(true);

    main->subOpenApply();
    EXPECT_TRUE(d->txtReader->text().isEmpty());
    for (QLineEdit* b : d->txtDetail) EXPECT_TRUE(b->text().isEmpty());
    EXPECT_TRUE(d->txtApplyBook->text().isEmpty());
    for (PlatformGrid* g : {d->spdApplyBook, d->spdApplyList, d->spdLendDetail}) EXPECT_EQ(g->MaxRows(), 0);
    for (const char* key : {"Detail", "Auth", "Rule", "ApplyList", "LendDetail"}) EXPECT_FALSE(enabled(d, key)) << key;
    EXPECT_TRUE(d->fraBack[frmConsign::FRA_READER]->isEnabled());
    EXPECT_FALSE(d->fraBack[frmConsign::FRA_APPLY]->isEnabled());
}

TEST_F(DeskWindow, ListTogglesExcludeEachOther) {
    frmConsign* d = openDesk();
    d->fraBack[frmConsign::FRA_APPLY]->setEnabled(true);
    for (const char* key : {"ApplyList", "LendDetail"}) d->tbConsign->Command(QString::fromLatin1(key))->SetEnabled(true);
    d->spdLendDetail->SetMaxRows(2);

    ASSERT_TRUE(d->tbConsign->Choose(QStringLiteral("ApplyList")));
    EXPECT_TRUE(gridInFront(d->spdApplyList));
    EXPECT_FALSE(enabled(d, "LendDetail"));
    EXPECT_FALSE(d->tbConsign->Choose(QStringLiteral("LendDetail"))) << "disabled while the request list is pressed";
    ASSERT_TRUE(d->tbConsign->Choose(QStringLiteral("ApplyList")));
    EXPECT_TRUE(gridInFront(d->spdApplyBook));
    EXPECT_TRUE(enabled(d, "LendDetail"));

    ASSERT_TRUE(d->tbConsign->Choose(QStringLiteral("LendDetail")));
    EXPECT_TRUE(gridInFront(d->spdLendDetail));
    EXPECT_FALSE(enabled(d, "ApplyList"));
    EXPECT_EQ(d->spdLendDetail->MaxRows(), 0) << "no loans could be listed: emptied";
    ASSERT_TRUE(d->tbConsign->Choose(QStringLiteral("LendDetail")));
    EXPECT_TRUE(gridInFront(d->spdApplyBook));
    EXPECT_TRUE(enabled(d, "ApplyList"));
}

TEST_F(DeskWindow, SearchModeSurvivesAndLaterChangesMoveTheFocus) {
    frmConsign* d = openDesk();
    EXPECT_EQ(d->cmbQuery->count(), 4);
    EXPECT_EQ(d->cmbQuery->itemText(2), QStringLiteral("责任者"));
    EXPECT_EQ(d->cmbQuery->currentIndex(), 0);
    EXPECT_EQ(d->m_intQueryReady, 1);
    // A reader being served: the request page takes input.
    d->fraBack[frmConsign::FRA_APPLY]->setEnabled(true);
    d->spdApplyBook->setFocus();
    d->cmbQuery->setCurrentIndex(2);
    EXPECT_TRUE(d->txtApplyBook->hasFocus() || d->focusWidget() == d->txtApplyBook);
    // Closed and opened again: the mode chosen is back, and selecting it
    // again at load moves no focus.
    qobject_cast<QMdiSubWindow*>(d->parentWidget())->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(desk.isNull());
    EXPECT_EQ(GetSettingInt(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("QuerySelect"), -1), 2);
    main->subOpenApply();
    desk = qobject_cast<frmConsign*>(LoadedWindow(QStringLiteral("frmConsign")));
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->cmbQuery->currentIndex(), 2);
    EXPECT_EQ(g_intQuerySelect, 2);
    // A stored mode outside the list starts on the call number.
    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("QuerySelect"), 7);
    frmConsign other;
    EXPECT_EQ(other.cmbQuery->currentIndex(), 0);
}

TEST_F(DeskWindow, ReaderDialogsOpenByNameWithTheReaderOfThePage) {
    frmConsign* d = openDesk();
    for (const char* key : {"Detail", "Auth", "Rule"}) {
        SCOPED_TRACE(key);
        boxes->clear();
        d->tbConsign->Command(QString::fromLatin1(key))->SetEnabled(true);
        ASSERT_TRUE(d->tbConsign->Choose(QString::fromLatin1(key)));
        EXPECT_EQ(boxes->lastText(), kMsgNotAvailable.mid(1)) << "not built yet";
    }
    // A dialog registered under the name gets the reader of the page.
    QStringList seen;
    RegisterWindow(QStringLiteral("frmRedrDetail"), [&seen](QWidget*) -> QWidget* {
        auto* dlg = new QDialog;
        QObject::connect(dlg, &QDialog::finished, dlg, &QObject::deleteLater);
        QMetaObject::invokeMethod(dlg, [&seen, dlg] { seen << g_strRedrBarcode; dlg->accept(); }, Qt::QueuedConnection);
        return dlg;
    });
    d->txtReader->setText(QStringLiteral("C0001"));
    d->txtDetail[3]->setText(QStringLiteral("C0002"));
    d->subPressCommand(QStringLiteral("Detail"));
    GiveRights({QStringLiteral("4028")});
    d->subPressCommand(QStringLiteral("Return"));
    d->txtDetail[3]->setText(QStringLiteral("C0002"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    d->subPressCommand(QStringLiteral("Detail"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("C0001"), QStringLiteral("C0002")}));
}

TEST_F(DeskWindow, MembersTheMainWindowReadsAndTheOverrideStaysOff) {
    frmConsign* d = openDesk();
    d->m_strRetRedr = QStringLiteral("R0001");
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmConsign"))->property("m_strRetRedr").toString(), QStringLiteral("R0001"));
    EXPECT_TRUE(SetWindowValue(d, "m_strAttachment", QStringLiteral("光盘")));
    EXPECT_EQ(d->m_strAttachment, QStringLiteral("光盘"));
    EXPECT_FALSE(d->blnCheckAdmAuth(QStringLiteral("ELT106")));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(DeskWindow, ControlsCarryTheirNamesAndTheGridsTheirColumns) {
    frmConsign* d = openDesk();
    for (const char* name : {"fraBack_0", "fraBack_5", "txtReader", "txtDetail_8", "lblTitle_12", "cmbQuery", "txtApplyBook",
                             "spdApplyBook", "spdApplyList", "spdLendDetail", "txtLendBook", "spdLendBook", "txtReturnBook",
                             "spdReturnBook", "spdVolt", "tbConsign", "imgPhoto"})
        EXPECT_NE(d->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(d->spdApplyBook->MaxCols(), 13);
    // Captions are never cut.
    for (int c = 1; c <= 9; ++c)
        EXPECT_GE(d->spdApplyBook->ColWidth(c),
                  d->spdApplyBook->fontMetrics().horizontalAdvance(d->spdApplyBook->GetText(c, 0)) + 12)
            << c << " " << d->spdApplyBook->ColWidth(c);
    EXPECT_EQ(d->spdApplyBook->GetText(9, 0), QStringLiteral("提交申请"));
    for (int c = 10; c <= 13; ++c) EXPECT_TRUE(d->spdApplyBook->ColHidden(c)) << c;
    EXPECT_EQ(d->spdApplyList->GetText(1, 0), QStringLiteral("删除申请"));
    EXPECT_EQ(d->spdApplyList->ColType(1), PlatformGrid::CellType::Button);
    EXPECT_TRUE(d->spdApplyList->ColHidden(10));
    EXPECT_EQ(d->spdReturnBook->GetText(7, 0), QStringLiteral("超期天数"));
    EXPECT_EQ(d->spdVolt->MaxCols(), 11);
    EXPECT_EQ(d->spdLendBook->GetText(10, 0), QStringLiteral("书刊状态"));
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(d->txtDetail[i]->isEnabled()) << i;
    EXPECT_EQ(d->lblTitle[6]->text(), QStringLiteral("借书册数(已借/最大)："));
    // The toolbar: the reader dialogs, the two lists, the lending and return
    // pages; "Apply" is pressed from the main window.
    EXPECT_EQ(d->tbConsign->Bar(QStringLiteral("Standard"))->Keys(),
              (QStringList{QStringLiteral("Lend"), QStringLiteral("Return"), QStringLiteral("Split1"), QStringLiteral("Detail"),
                           QStringLiteral("Auth"), QStringLiteral("Rule"), QStringLiteral("Split3"), QStringLiteral("ApplyList"),
                           QStringLiteral("Split4"), QStringLiteral("LendDetail"), QStringLiteral("Split5")}));
    EXPECT_EQ(d->tbConsign->ButtonOf(QStringLiteral("Detail"))->toolTip(), QStringLiteral("读者详细信息"));
    EXPECT_EQ(d->tbConsign->Command(QStringLiteral("Apply"))->Kind(), zvCommand::CheckItem);
}

TEST_F(DeskWindow, EveryPageGrowsWithTheWindow) {
    frmConsign* d = openDesk();
    const QSize before = d->fraBack[frmConsign::FRA_APPLY]->size();
    main->resize(1300, 900);
    QApplication::processEvents();
    const QSize after = d->fraBack[frmConsign::FRA_APPLY]->size();
    EXPECT_GT(after.width(), before.width());
    EXPECT_GT(after.height(), before.height());
    EXPECT_EQ(d->fraBack[frmConsign::FRA_VOLT]->size(), after);
    EXPECT_EQ(d->fraBack[frmConsign::FRA_RETURN]->size(), after) << "no page shows around a smaller one";
    const QSize grid(after.width() - TwipsToPixels(200), after.height() - TwipsToPixels(960));
    for (PlatformGrid* g : {d->spdApplyBook, d->spdVolt, d->spdLendBook, d->spdReturnBook})
        EXPECT_EQ(g->size(), grid) << g->objectName().toStdString();
}

// ---------------------------------------------------------------------------
// The reader at the desk: entry, load and checks, the reader's requests.

namespace {

// What the worker is told when the request the list shows waits no more.
const QString kRequestGone = QStringLiteral("该委托申请已被处理（划到或删除），没有删除。");

// Another desk's view of a row: "locked" when a NOWAIT lock on it is refused.
const char* const kLockProbe =
    "create or replace function lock_probe(q text) returns text language plpgsql as $$ "
    "begin execute q; return 'free'; exception when lock_not_available then return 'locked'; end $$";

// The record of a title as the catalogue stores it (one chunk).
void storeTitle(const QString& connInfo, const QString& marcRecNo, const QString& callNo, const char* title) {
    const QString iso = GbkToString(
        BM_BuildIso2709(QString::fromLatin1("00000nam0 2200000   450 "),
                        {{QStringLiteral("001"), marcRecNo},
                         {QStringLiteral("200"), QStringLiteral("1 ") + QChar(kMarcSubfieldMark) + QStringLiteral("a") +
                                                     QString::fromUtf8(title)}}));
    ExecSql(connInfo, QStringLiteral("insert into marc (marc_rec_no, marc_type, marc_use_flag) values ('%1', 'C', '3');"
                                     "insert into marc_data (marc_rec_no, data_serial, marc01) values ('%1', 1, %2);"
                                     "insert into call_no_lst (call_no, marc_rec_no) values ('%3', '%1');")
                          .arg(marcRecNo, LIB_SqlQuote(iso), callNo));
}

// The fine window as the desk uses it: prepared, shown modally; the worker
// settles all but one yuan.
class StandInFineWindow : public QDialog {
    Q_OBJECT
public:
    explicit StandInFineWindow(QStringList* calls) : m_calls(calls) {}
public slots:
    int initShowForm() {
        *m_calls << QStringLiteral("init %1").arg(g_dblReaderDebt);
        QTimer::singleShot(0, this, [this] {
            g_dblReaderDebt = 1;
            accept();
        });
        return 0;
    }

private:
    QStringList* m_calls;
};

}  // namespace

class DeskReader : public DeskWindow {
protected:
    static void SetUpTestSuite() {
        DeskWindow::SetUpTestSuite();
        ExecSql(dbConnInfo(), QString::fromUtf8(
            "insert into location_lst (location, location_name, location_property) values ('SK01', '闭架书库', '01');"
            "insert into reader_type (redr_type_code, redr_type_name, chk_validity_period, max_lend_qty, max_debt_amt,"
            " max_rele_qty, max_rele_days, code_use_flag) values"
            " ('1', '本科生', '1', 2, 10, 3, 7, '1'), ('3', '教职工', '0', 30, 50, 10, 14, '1'),"
            " ('4', '无限额', '0', null, null, null, null, '1');"
            "insert into violate_code (volt_code, volt_name, df_type, df_value, code_use_flag) values"
            " ('01', '污损图书', '1', '10', '1');"));
        ExecSql(dbConnInfo(), QString::fromLatin1(kLockProbe));
        storeTitle(dbConnInfo(), QStringLiteral("0000000001"), QStringLiteral("I247/1"), "活着");
        storeTitle(dbConnInfo(), QStringLiteral("0000000002"), QStringLiteral("I247/2"), "围城");
        ExecSql(dbConnInfo(), QStringLiteral(
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, book_stat_code, book_lend_flag) values"
            " ('P1', '0000000001', 'I247/1', 'B1', 'SK01', '41', '1'), ('P2', '0000000002', 'I247/2', 'B2', 'SK01', '41', '1'),"
            " ('P3', '0000000002', 'I247/2', 'B3', 'SK01', '41', '1')"));
    }

    void SetUp() override {
        DeskWindow::SetUp();
        RegisterBackofficeWindows();
        ASSERT_EQ(LoadBaseCodes(), 0);
        ASSERT_EQ(BM_InitMarcIndexParams(), 0);
        resetData();
        SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
        g_intFineLend = 0;
    }

    // One reader with one valid card and nothing else on file.
    void resetData() {
        sql(QString::fromUtf8(
            "delete from relegate_lst; delete from relegate_arri_lst; delete from lend_lst; delete from reader_volt_lst;"
            "delete from cert_loss; delete from log_detl; delete from reader_cert; delete from reader;"
            "insert into reader (cert_id, redr_type_code, name, dept, sex, id_card, volt_flag, debt_flag, total_lend_qty,"
            " year_lend_qty, redr_flag) values ('R1', '1', '张三', '文学院', 'M', 'ID1', 0, 0, 12, 2, '1');"
            "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date) values"
            " ('K1', 'R1', '1', '2020-01-01', '2099-12-31', '2020-01-0110:00:00');"
            "update item set book_stat_code = '41';"));
    }

    void TearDown() override {
        SetServerClock(QString());
        DeskWindow::TearDown();
    }

    // The reader's rows as another desk sees them: what a refusal must leave.
    QStringList written() {
        QStringList all;
        for (const char* q : {"select cert_id, volt_flag, debt_flag, redr_flag from reader order by 1",
                              "select redr_cert_id, cert_flag from reader_cert order by 1",
                              "select cert_id, punish_date, volt_deal_flag from reader_volt_lst order by 1, 2",
                              "select relegate_no, relegate_flag, cert_id from relegate_lst order by 3",
                              "select count(*) from log_detl"})
            all << rows(QString::fromLatin1(q));
        return all;
    }

    QString lockOf(const char* table, const char* where) {
        return sql(QStringLiteral("select lock_probe('select 1 from %1 where %2 for update nowait')")
                       .arg(QString::fromLatin1(table), QString::fromLatin1(where).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }

    // The worker scans a card (or types a key) and presses Enter.
    int enter(const QString& text) {
        desk->txtReader->setText(text);
        QTest::keyClick(desk->txtReader, Qt::Key_Return);
        return desk->fraBack[frmConsign::FRA_READER]->isEnabled() ? -1 : 0;
    }

    // What the box shows for a code (with its argument) or a literal text.
    static QString shown(const QString& message) {
        const QString text = LIB_GetMsgText(message);
        return text == message ? text.mid(1) : text;
    }
    static QStringList shown(const QStringList& messages) {
        QStringList out;
        for (const QString& m : messages) out << shown(m);
        return out;
    }

    // Answers the next modal window the desk opens.
    void onModal(std::function<void(QWidget*)> act) {
        QTimer::singleShot(0, [act] {
            QWidget* w = QApplication::activeModalWidget();
            if (w) act(w);
        });
    }
};

TEST_F(DeskReader, AValidCardLoadsTheReaderWithoutAMessage) {
    ASSERT_NE(openDesk(), nullptr);
    EXPECT_EQ(enter(QStringLiteral("  k1 ")), 0);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    const QStringList panel{QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("文学院"), QStringLiteral("R1"),
                            QStringLiteral("本科生"), QStringLiteral("2099-12-31"), QStringLiteral("0 / 2"),
                            QStringLiteral("2/12"), QStringLiteral("0.00")};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(desk->txtDetail[i]->text(), panel[i]) << i;
    EXPECT_EQ(g_strCurCertId, QStringLiteral("R1"));
    EXPECT_EQ(desk->txtReader->text(), QStringLiteral("K1"));
    EXPECT_FALSE(desk->fraBack[frmConsign::FRA_READER]->isEnabled());
    EXPECT_TRUE(desk->fraBack[frmConsign::FRA_APPLY]->isEnabled());
    EXPECT_TRUE(desk->txtApplyBook->hasFocus() || desk->focusWidget() == desk->txtApplyBook);
    for (const char* key : {"Detail", "Auth", "Rule", "ApplyList", "LendDetail"}) EXPECT_TRUE(enabled(desk, key)) << key;
    EXPECT_EQ(desk->m_varReader.FieldCount(), 22);
    EXPECT_EQ(desk->m_varReader.text(17, 2), QStringLiteral("3")) << "max_rele_qty of the type";
    EXPECT_EQ(desk->m_varReader.text(21, 2), QStringLiteral("7")) << "max_rele_days of the type";
    // The rows were locked only while the load ran.
    EXPECT_EQ(lockOf("reader_cert", "redr_cert_id = 'K1'"), QStringLiteral("free"));
    EXPECT_EQ(lockOf("reader", "cert_id = 'R1'"), QStringLiteral("free"));
}

// On a small screen (the main window at 640x480) the reader panel is
// narrower than designed: it scrolls, and its scroll bar works while the
// reader is served (the reader area is disabled then). Every box is brought
// into sight by it; on a wide window nothing scrolls.
TEST_F(DeskReader, TheReaderPanelScrollsItsBoxesIntoSightOnASmallScreen) {
    ASSERT_NE(openDesk(), nullptr);
    main->resize(640, 480);
    QApplication::processEvents();
    ASSERT_EQ(enter(QStringLiteral("K1")), 0);
    QScrollArea* scroller = desk->scrPanel;
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scroller->widget(), desk->fraBack[frmConsign::FRA_PANEL]);
    EXPECT_LE(scroller->geometry().right(), desk->width()) << "the panel's view ends inside the window";
    QScrollBar* bar = scroller->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << "the panel is wider than its view: it scrolls";
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_FALSE(desk->fraBack[frmConsign::FRA_READER]->isEnabled());
    const QRect view = scroller->viewport()->rect();
    for (int i = 0; i < 9; ++i) {
        QLineEdit* box = desk->txtDetail[i];
        bar->setValue(0);
        const QRect at(box->mapTo(scroller->viewport(), QPoint(0, 0)), box->size());
        bar->setValue(std::min(bar->maximum(), std::max(0, at.right() - view.width() + 4)));
        QApplication::processEvents();
        const QRect seen(box->mapTo(scroller->viewport(), QPoint(0, 0)), box->size());
        EXPECT_TRUE(view.contains(seen)) << "box " << i << " out of sight";
    }
    main->resize(1300, 900);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0) << "as designed on a wide window";
    EXPECT_EQ(scroller->width(), TwipsToPixels(10050));
}

TEST_F(DeskReader, EachRefusalShowsItsMessageAndWritesNothing) {
    struct Case {
        const char* name;
        const char* setup;  // SQL run before the entry
        const char* card;
        QStringList messages;  // codes with their arguments, or literal texts
    };
    const Case cases[] = {
        {"unknown card", "", "NOPE", {"ELT101"}},
        {"reader cancelled", "update reader set redr_flag = '0', redr_del_day = '2025-12-01'", "K1", {"ELT1022025-12-01"}},
        {"card cancelled", "update reader_cert set cert_flag = '0'", "K1", {"ELT103"}},
        {"card suspended", "update reader_cert set cert_flag = '3'", "K1", {"E读者使用的证件已经被停借。"}},
        {"card lost", "update reader_cert set cert_flag = '2';"
                      "insert into cert_loss (redr_cert_id, lose_date, cert_lose_flag) values ('K1', '2026-02-0109:00:00', '1')",
         "K1", {"ELT1042026-02-0109:00:00"}},
        {"card lost, no loss record", "update reader_cert set cert_flag = '2'", "K1", {"ELT104"}},
        {"card expired", "update reader_cert set end_date = '2026-03-09'", "K1", {"ELT1052020-01-01-2026-03-09"}},
        {"card not yet valid", "update reader_cert set bgn_date = '2026-03-11'", "K1", {"ELT1052026-03-11-2099-12-31"}},
        {"card expired with a loan",
         "update reader_cert set end_date = '2026-03-09';"
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R1', 'P1', '2026-03-0110:00:00', '2026-04-01')",
         "K1", {"ELT1052020-01-01-2026-03-09", "ELT133"}},
        {"debt at the limit", "update reader set debt_flag = 10", "K1", {"ELT10710.00"}},
        {"debt without a limit", "update reader set debt_flag = 0.1, redr_type_code = '4'", "K1", {"ELT1070.00"}},
        {"overdue loan",
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R1', 'P1', '2026-02-0110:00:00', '2026-03-09')",
         "K1", {"ELT108"}},
        {"loan of an unlendable copy",
         "update item set book_stat_code = '42' where prop_no = 'P1';"
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R1', 'P1', '2026-03-0110:00:00', '2026-04-01')",
         "K1", {"ELT109"}},
        {"loans at the limit",
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values"
         " ('R1', 'P1', '2026-03-0110:00:00', '2026-04-01'), ('R1', 'P2', '2026-03-0210:00:00', '2026-04-02')",
         "K1", {"ELT110"}},
        {"no loan limit on the type", "update reader set redr_type_code = '4'", "K1", {"ELT110"}},
        {"open violation",
         "update reader set volt_flag = 1;"
         "insert into reader_volt_lst (cert_id, punish_date, volt_code, froz_end_date, volt_deal_flag) values"
         " ('R1', '2026-03-0109:00:00', '01', '2026-03-20', '1')",
         "K1", {"ELT106"}},
        {"hold requests barred",
         "insert into reader_volt_lst (cert_id, punish_date, volt_code, froz_end_date, volt_deal_flag) values"
         " ('R1', '2026-03-0109:00:00', '01', '2026-03-10', '7')",
         "K1", {"E读者证件已被停止委托"}},
    };
    ASSERT_NE(openDesk(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetData();
        main->subOpenApply();
        if (*c.setup) sql(QString::fromUtf8(c.setup));
        const QStringList before = written();
        boxes->clear();
        EXPECT_EQ(enter(QString::fromLatin1(c.card)), -1);
        EXPECT_EQ(boxes->texts(), shown(c.messages));
        EXPECT_EQ(written(), before) << "nothing written";
        EXPECT_TRUE(desk->txtReader->text().isEmpty());
        EXPECT_TRUE(desk->fraBack[frmConsign::FRA_READER]->isEnabled()) << "the box waits for the next reader";
        EXPECT_EQ(lockOf("reader", "cert_id = 'R1'"), QStringLiteral("free"));
    }
}

TEST_F(DeskReader, BoundaryCasesAreAccepted) {
    struct Case {
        const char* name;
        const char* setup;
    };
    const Case cases[] = {
        {"card ends today", "update reader_cert set end_date = '2026-03-10'"},
        {"card begins today", "update reader_cert set bgn_date = '2026-03-10'"},
        {"expired card, no validity test for the type",
         "update reader_cert set end_date = '2026-01-01'; update reader set redr_type_code = '3'"},
        {"debt below 0.1 tests no limit", "update reader set debt_flag = 0.09, redr_type_code = '3'"},
        {"loan due at some hour today",
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R1', 'P1', '2026-02-0110:00:00', '2026-03-1009:00:00')"},
        {"hold-request bar that has run out",
         "insert into reader_volt_lst (cert_id, punish_date, volt_code, froz_end_date, volt_deal_flag) values"
         " ('R1', '2026-03-0109:00:00', '01', '2026-03-09', '7')"},
    };
    ASSERT_NE(openDesk(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetData();
        main->subOpenApply();
        sql(QString::fromUtf8(c.setup));
        boxes->clear();
        EXPECT_EQ(enter(QStringLiteral("K1")), 0);
        EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    }
    EXPECT_EQ(desk->txtDetail[8]->text(), QStringLiteral("0.00")) << "the last reader owes nothing";
}

TEST_F(DeskReader, ASmallDebtShowsWithTwoDecimals) {
    sql("update reader set debt_flag = 0.09, redr_type_code = '3'");
    ASSERT_NE(openDesk(), nullptr);
    EXPECT_EQ(enter(QStringLiteral("K1")), 0);
    EXPECT_EQ(desk->txtDetail[8]->text(), QStringLiteral("0.09"));
    EXPECT_EQ(desk->txtDetail[6]->text(), QStringLiteral("0 / 30"));
}

TEST_F(DeskReader, WithoutTheFineWindowTheWorkerIsToldAndTheLoadGoesOn) {
    sql("update reader set debt_flag = 2.5");
    ASSERT_NE(openDesk(), nullptr);
    g_intFineLend = 1;  // the main window read the setting at its load
    EXPECT_EQ(enter(QStringLiteral("K1")), 0);
    EXPECT_EQ(boxes->texts(), QStringList{kMsgNotAvailable.mid(1)});
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 2.5);
    EXPECT_EQ(desk->txtDetail[8]->text(), QStringLiteral("2.50"));
}

TEST_F(DeskReader, TheFineWindowOpensBeforeTheDebtLimitIsTested) {
    sql("update reader set debt_flag = 12");
    QStringList calls;
    RegisterWindow(QStringLiteral("frmLendFine"), [&calls](QWidget*) -> QWidget* { return new StandInFineWindow(&calls); });
    ASSERT_NE(openDesk(), nullptr);
    g_intFineLend = 1;
    EXPECT_EQ(enter(QStringLiteral("K1")), 0) << "the limit is tested against what is left";
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(calls, QStringList{QStringLiteral("init 12")}) << "the window is prepared with the reader's debt";
    EXPECT_EQ(desk->txtDetail[8]->text(), QStringLiteral("1.00"));
}

TEST_F(DeskReader, EndedSuspensionsCloseAndTheRestAreListed) {
    sql("update reader set volt_flag = 3;"
        "insert into reader_volt_lst (cert_id, punish_date, volt_code, location_f, real_fine_amt, froz_end_date, volt_deal_flag, remark) values"
        " ('R1', '2026-01-0109:00:00', '01', 'SK01', 5, '2026-03-09', '1', 'a'),"   // suspension ended: closed
        " ('R1', '2026-01-0209:00:00', '01', 'SK01', 5, '2026-03-09', '3', 'b'),"   // ended, still to pay
        " ('R1', '2026-01-0309:00:00', '01', 'SK01', 0, '2026-03-10', '7', 'c'),"   // any other open state is listed
        " ('R1', '2026-01-0409:00:00', '01', 'SK01', 0, '2026-03-01', '0', 'd')");  // closed long ago
    ASSERT_NE(openDesk(), nullptr);
    EXPECT_EQ(enter(QStringLiteral("K1")), -1);
    EXPECT_EQ(boxes->texts(), QStringList{shown(QStringLiteral("ELT106"))});
    EXPECT_EQ(rows("select volt_deal_flag from reader_volt_lst order by punish_date"),
              (QStringList{"0", "2", "7", "0"}));
    EXPECT_EQ(sql("select volt_flag from reader"), QStringLiteral("2"));
    EXPECT_TRUE(inFront(desk, frmConsign::FRA_VOLT));
    ASSERT_EQ(desk->spdVolt->MaxRows(), 2);
    EXPECT_EQ(desk->spdVolt->GetText(1, 1), QStringLiteral("交款"));
    EXPECT_EQ(desk->spdVolt->GetText(1, 2), QString()) << "a state with no text of its own";
    EXPECT_EQ(desk->spdVolt->GetText(3, 1), QStringLiteral("污损图书"));
    EXPECT_EQ(desk->spdVolt->GetText(5, 1), QStringLiteral("闭架书库"));
    EXPECT_EQ(desk->spdVolt->GetText(11, 2), QStringLiteral("c"));
    // Once nothing is open the reader passes, and the next entry puts the
    // page back in front of the list.
    sql("update reader_volt_lst set volt_deal_flag = '1', froz_end_date = '2026-03-09' where volt_deal_flag <> '0'");
    boxes->clear();
    EXPECT_EQ(enter(QStringLiteral("K1")), 0);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(sql("select volt_flag from reader"), QStringLiteral("0"));
    EXPECT_TRUE(inFront(desk, frmConsign::FRA_APPLY));
}

TEST_F(DeskReader, AnExpiredBarIsClosedWithALogRecordUnlessAnotherStillHolds) {
    sql("insert into reader_volt_lst (cert_id, punish_date, volt_code, froz_end_date, volt_deal_flag) values"
        " ('R1', '2026-01-0109:00:00', '01', '2026-03-09', '7'), ('R1', '2026-01-0209:00:00', '01', '2026-04-01', '7')");
    ASSERT_NE(openDesk(), nullptr);
    EXPECT_EQ(enter(QStringLiteral("K1")), -1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("读者证件已被停止委托")});
    EXPECT_EQ(rows("select volt_deal_flag from reader_volt_lst order by punish_date"), (QStringList{"7", "7"}))
        << "the closing of the expired one went with the refusal";
    EXPECT_EQ(sql("select count(*) from log_detl where log_type = '42010'"), QStringLiteral("0"));

    sql("delete from reader_volt_lst where punish_date = '2026-01-0209:00:00'");
    boxes->clear();
    EXPECT_EQ(enter(QStringLiteral("K1")), 0);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(sql("select volt_deal_flag from reader_volt_lst"), QStringLiteral("0"));
    EXPECT_EQ(rows("select log_type, cert_id, data1, data2, data3 from log_detl where log_type = '42010'"),
              QStringList{QStringLiteral("42010|R1|污损图书|已处理|0")});
}

TEST_F(DeskReader, TheValidityNoteWaitsUntilTheReadersRowsAreFree) {
    sql("update reader_cert set end_date = '2026-03-01'");
    ASSERT_NE(openDesk(), nullptr);
    QStringList seen;
    // The rows are locked while they are tested, but the note on the card's
    // validity is shown only once they are let go: another desk or the
    // stacks serving the reader do not wait on the open box.
    boxes->setHandler([&](const MsgRecord& m) {
        seen << m.text << lockOf("reader_cert", "redr_cert_id = 'K1'") << lockOf("reader", "cert_id = 'R1'");
        return kMsgOk;
    });
    EXPECT_EQ(enter(QStringLiteral("K1")), -1);
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen.mid(0, 3), (QStringList{shown(QStringLiteral("ELT1052020-01-01-2026-03-01")), "free", "free"}));
    EXPECT_EQ(lockOf("reader_cert", "redr_cert_id = 'K1'"), QStringLiteral("free"));
    EXPECT_EQ(lockOf("reader", "cert_id = 'R1'"), QStringLiteral("free"));
}

TEST_F(DeskReader, TheHoldRequestBarIsShownWithTheRowsReleased) {
    // The refusal undoes its work before it waits for the worker, so another
    // desk is not held up by an open message box.
    sql("insert into reader_volt_lst (cert_id, punish_date, volt_code, froz_end_date, volt_deal_flag) values"
        " ('R1', '2026-01-0109:00:00', '01', '2026-04-01', '7')");
    ASSERT_NE(openDesk(), nullptr);
    QStringList seen;
    boxes->setHandler([&](const MsgRecord&) {
        seen << lockOf("reader", "cert_id = 'R1'");
        return kMsgOk;
    });
    EXPECT_EQ(enter(QStringLiteral("K1")), -1);
    EXPECT_EQ(seen, QStringList{"free"});
}

TEST_F(DeskReader, TheLendingPageAcceptsAtTheLoanLimitAndListsTheLoans) {
    GiveRights({QStringLiteral("4026"), QStringLiteral("4027")});
    sql("insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values"
        " ('R1', 'P2', '2026-03-0210:00:00', '2026-04-02'), ('R1', 'P1', '2026-03-0110:00:00', '2026-04-01')");
    ASSERT_NE(openDesk(), nullptr);
    // The main window as large as on a 1280 by 1024 screen.
    main->resize(1280, 960);
    QApplication::processEvents();
    desk->subPressCommand(QStringLiteral("Lend"));
    ASSERT_EQ(desk->m_intDeskMode, frmConsign::DESK_MODE_LEND);
    EXPECT_EQ(enter(QStringLiteral("K1")), 0);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    ASSERT_EQ(desk->spdLendBook->MaxRows(), 2);
    EXPECT_EQ(desk->spdLendBook->GetText(1, 1), QStringLiteral("B1")) << "in lending order";
    EXPECT_EQ(desk->spdLendBook->GetText(3, 2), QStringLiteral("I247/2"));
    EXPECT_EQ(desk->spdLendBook->GetText(5, 1), QStringLiteral("2026-04-01"));
    EXPECT_EQ(desk->spdLendBook->GetText(6, 1), QStringLiteral("闭架书库"));
    // The dates show whole and the loan's status ("借出") still shows
    // within the grid, without scrolling.
    PlatformGrid* g = desk->spdLendBook;
    QApplication::processEvents();
    EXPECT_EQ(CutCells(g, {1, 3, 4, 5, 6, 7}), QStringList());
    const int status = 7 - g->FixedCols();
    EXPECT_FALSE(g->GetText(7, 1).isEmpty());
    EXPECT_LE(g->columnViewportPosition(status) + g->columnWidth(status), g->viewport()->width());
    EXPECT_TRUE(inFront(desk, frmConsign::FRA_LEND));
    EXPECT_TRUE(desk->txtLendBook->hasFocus() || desk->focusWidget() == desk->txtLendBook);
    EXPECT_EQ(desk->txtDetail[6]->text(), QStringLiteral("2 / 2"));
}

TEST_F(DeskReader, PendingRequestsAreListedNewestFirstAndCancelledOnce) {
    sql("insert into reader (cert_id, redr_type_code, name, redr_flag) values ('R2', '1', '李四', '1'), ('R3', '1', '王五', '1'), ('R4', '1', '赵六', '1');"
        "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
        " ('R2', 'I247/2', 'SK01', 1, '2026-03-0109:00:00', '2026-03-31', '0'),"
        " ('R1', 'I247/2', 'SK01', 2, '2026-03-0209:00:00', '2026-04-01', '0'),"
        " ('R3', 'I247/2', 'SK01', 3, '2026-03-0309:00:00', '2026-04-02', '0'),"
        " ('R4', 'I247/2', 'SK01', 4, '2026-03-0409:00:00', '2026-04-03', '0'),"
        " ('R4', 'I247/2', 'QT01', 1, '2026-03-0409:00:00', '2026-04-03', '2'),"
        " ('R1', 'I247/1', 'SK01', 1, '2026-03-0509:00:00', '2026-04-04', '0'),"
        " ('R1', 'I999/9', 'SK01', 1, '2026-03-0609:00:00', '2026-04-05', '0')");  // no title row: not listed
    ASSERT_NE(openDesk(), nullptr);
    ASSERT_EQ(enter(QStringLiteral("K1")), 0);
    PlatformGrid* list = desk->spdApplyList;
    ASSERT_EQ(list->MaxRows(), 2);
    EXPECT_EQ(list->RowTexts(1).mid(1),
              (QStringList{QStringLiteral("删除"), QStringLiteral("I247/1"), QStringLiteral("闭架书库"),
                           QStringLiteral("2026-03-0509:00:00"), QStringLiteral("2026-04-04"), QStringLiteral("1"),
                           QStringLiteral("活着"), QString(), QString(), QStringLiteral("SK01")}));
    EXPECT_EQ(list->GetText(7, 2), QStringLiteral("围城"));
    EXPECT_FALSE(list->CellBackColor(1, 1).isValid()) << "nothing highlighted at the load";

    // The worker thinks better of it.
    boxes->clear();
    boxes->answer(kMsgCancel);
    emit list->ButtonClicked(2, 1);
    EXPECT_EQ(boxes->texts(), QStringList{shown(QStringLiteral("QCM003"))});
    EXPECT_EQ(sql("select relegate_flag from relegate_lst where cert_id = 'R1' and call_no = 'I247/2'"), QStringLiteral("0"));

    boxes->clear();
    boxes->answer(kMsgOk);
    emit list->ButtonClicked(2, 1);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst "
                   "where call_no = 'I247/2' order by cert_id, location"),
              (QStringList{"R1:0:2", "R2:1:0", "R3:2:0", "R4:1:2", "R4:3:0"}));
    ASSERT_EQ(list->MaxRows(), 1);
    EXPECT_EQ(list->GetText(2, 1), QStringLiteral("I247/1"));
    EXPECT_EQ(lockOf("relegate_lst", "cert_id = 'R3'"), QStringLiteral("free"));

    // The list highlights the request just made when asked to.
    EXPECT_EQ(desk->intShowApplyList(1), 0);
    EXPECT_EQ(list->CellBackColor(1, 1), QColor(192, 255, 255));
}

TEST_F(DeskReader, ACancelOnAnOldListMovesTheQueueOnlyOnce) {
    sql("insert into reader (cert_id, redr_type_code, name, redr_flag) values ('R2', '1', '李四', '1'), ('R3', '1', '王五', '1');"
        "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_flag) values"
        " ('R2', 'I247/2', 'SK01', 1, '2026-03-0109:00:00', '0'),"
        " ('R1', 'I247/2', 'SK01', 2, '2026-03-0209:00:00', '0'),"
        " ('R3', 'I247/2', 'SK01', 3, '2026-03-0309:00:00', '0')");
    ASSERT_NE(openDesk(), nullptr);
    ASSERT_EQ(enter(QStringLiteral("K1")), 0);
    ASSERT_EQ(desk->spdApplyList->MaxRows(), 1);

    // Another desk cancels the first request of the queue: the reader is now
    // first, though the list still says 2.
    sql("update relegate_lst set relegate_flag = '2', relegate_no = 0 where cert_id = 'R2';"
        "update relegate_lst set relegate_no = relegate_no - 1 where call_no = 'I247/2' and relegate_flag = '0'");
    boxes->answer(kMsgOk);
    emit desk->spdApplyList->ButtonClicked(1, 1);
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst order by cert_id"),
              (QStringList{"R1:0:2", "R2:0:2", "R3:1:0"}));

    // And a request another desk has cancelled already changes nothing more.
    sql("update relegate_lst set relegate_flag = '0', relegate_no = 1 where cert_id = 'R1';"
        "update relegate_lst set relegate_no = 2 where cert_id = 'R3'");
    ASSERT_EQ(desk->intShowApplyList(0), 0);
    sql("update relegate_lst set relegate_flag = '2', relegate_no = 0 where cert_id = 'R1';"
        "update relegate_lst set relegate_no = 1 where cert_id = 'R3'");
    boxes->clear();
    boxes->answer(kMsgOk);
    emit desk->spdApplyList->ButtonClicked(1, 1);
    EXPECT_EQ(boxes->texts().mid(1), QStringList{kRequestGone}) << "the worker is told nothing was cancelled";
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst order by cert_id"),
              (QStringList{"R1:0:2", "R2:0:2", "R3:1:0"}));
    EXPECT_EQ(desk->spdApplyList->MaxRows(), 0);
}

// The request the list shows left its queue meanwhile, and the reader has
// asked for the title again (at another location, or at the same one), by
// other desks: the cancel looks for the request the worker saw, under that
// request's queue lock only, and cancels nothing else - the worker is told
// and sees the list as it is now.
TEST_F(DeskReader, ACancelTakesOnlyTheRequestTheWorkerSaw) {
    struct Case {
        const char* name;
        const char* again;  // where the reader's new request waits
        const char* held;   // the queue another desk holds while the worker cancels
        QStringList messages;
    } cases[] = {
        {"asked again elsewhere, that queue held", "SK09", "SK09", {kRequestGone}},
        {"asked again elsewhere, the seen queue held", "SK09", "SK01", {QStringLiteral("该记录已经被锁定!")}},
        {"asked again at the same place", "SK01", "", {kRequestGone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetData();
        sql("insert into reader (cert_id, redr_type_code, name, redr_flag) values ('R2', '1', '李四', '1'),"
            " ('R3', '1', '王五', '1'), ('R4', '1', '赵六', '1'), ('R5', '1', '钱七', '1');"
            "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_flag) values"
            " ('R2', 'I247/2', 'SK01', 1, '2026-03-0109:00:00', '0'), ('R1', 'I247/2', 'SK01', 2, '2026-03-0209:00:00', '0'),"
            " ('R3', 'I247/2', 'SK01', 3, '2026-03-0309:00:00', '0'), ('R4', 'I247/2', 'SK09', 1, '2026-03-0109:00:00', '0'),"
            " ('R5', 'I247/2', 'SK09', 2, '2026-03-0309:00:00', '0')");
        ASSERT_NE(openDesk(), nullptr);
        ASSERT_EQ(enter(QStringLiteral("K1")), 0);
        ASSERT_EQ(desk->spdApplyList->GetText(10, 1), QStringLiteral("SK01"));
        // Other desks: the request at SK01 cancelled, R3 moved up, the
        // reader's new request at the end of a queue.
        sql(QStringLiteral("update relegate_lst set relegate_flag = '2', relegate_no = 0 where cert_id = 'R1';"
                           "update relegate_lst set relegate_no = 2 where cert_id = 'R3';"
                           "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_flag) "
                           "select 'R1', 'I247/2', '%1', coalesce(max(relegate_no), 0) + 1, '2026-03-0509:00:00', '0' "
                           "from relegate_lst where location = '%1' and relegate_flag = '0'")
                .arg(QLatin1String(c.again)));
        const QStringList before = rows("select cert_id || ':' || location || ':' || relegate_no || ':' || relegate_flag "
                                        "from relegate_lst order by cert_id, location, relegate_date");
        PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(other), CONNECTION_OK);
        PQclear(PQexec(other, "begin"));
        if (*c.held) {
            PGresult* held = PQexec(other, QStringLiteral("call lt_lock_rele_queue('I247/2', '%1')")
                                               .arg(QLatin1String(c.held)).toUtf8().constData());
            ASSERT_EQ(PQresultStatus(held), PGRES_COMMAND_OK) << PQerrorMessage(other);
            PQclear(held);
        }
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '300ms'")), 0);
        boxes->clear();
        boxes->answer(kMsgOk);
        emit desk->spdApplyList->ButtonClicked(1, 1);
        LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(LongWaitMs()));
        PQfinish(other);
        EXPECT_EQ(boxes->texts().mid(1), c.messages);
        EXPECT_EQ(rows("select cert_id || ':' || location || ':' || relegate_no || ':' || relegate_flag from relegate_lst "
                       "order by cert_id, location, relegate_date"),
                  before);
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
        if (c.messages.value(0) == kRequestGone) {
            // The list the worker now sees is the reader's request as it is.
            ASSERT_EQ(desk->spdApplyList->MaxRows(), 1);
            EXPECT_EQ(desk->spdApplyList->GetText(10, 1), QString::fromLatin1(c.again));
            EXPECT_EQ(desk->spdApplyList->GetText(4, 1), QStringLiteral("2026-03-0509:00:00"));
        }
    }
}

TEST_F(DeskReader, ArrivedHoldsWaitingForTheReaderAreListed) {
    sql("insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_keep_end_date, relegate_location, relegate_end_flag) values"
        " ('R1', 'P2', 'I247/2', '2026-03-0809:00:00', '2026-03-10', 'QT01', '2'),"  // last day today
        " ('R1', 'P1', 'I247/1', '2026-03-0909:00:00', '2026-03-15', 'QT01', '1'),"
        " ('R1', 'P3', 'I247/2', '2026-03-0109:00:00', '2026-03-09', 'QT01', '2'),"  // keep period over
        " ('R1', 'P3', 'I247/2', '2026-03-0109:00:00', '2026-03-20', 'QT01', '3')");  // collected
    ASSERT_NE(openDesk(), nullptr);
    QList<QStringList> listed;
    QString caption;
    onModal([&](QWidget* w) {
        caption = w->windowTitle();
        auto* grid = w->findChild<PlatformGrid*>(QStringLiteral("spdFindList"));
        for (int r = 1; grid && r <= grid->MaxRows(); ++r) listed << grid->RowTexts(r).mid(1);
        if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"))) ok->click();
    });
    EXPECT_EQ(enter(QStringLiteral("K1")), 0);
    EXPECT_EQ(caption, QStringLiteral("委托到书列表"));
    ASSERT_EQ(listed.size(), 2);
    QStringList props{listed[0][1], listed[1][1]};
    props.sort();
    EXPECT_EQ(props, (QStringList{"P1", "P2"}));
    for (const QStringList& row : listed) {
        EXPECT_EQ(row[2], QStringLiteral("总馆取书处"));
        EXPECT_EQ(row[5], row[1] == QLatin1String("P1") ? QStringLiteral("活着") : QStringLiteral("围城"));
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmFindList")), nullptr) << "unloaded when closed";

    // A refused reader sees the list too; one with nothing waiting does not.
    // (The page afresh, then the card; the lists shown are counted.)
    int lists = 0;
    auto enterCountingLists = [&] {
        lists = 0;
        onModal([&](QWidget* w) {
            ++lists;
            w->close();
        });
        boxes->clear();
        main->subOpenApply();
        const int result = enter(QStringLiteral("K1"));
        QApplication::processEvents();
        return result;
    };
    sql("insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R1', 'P1', '2026-02-0110:00:00', '2026-03-01')");
    EXPECT_EQ(enterCountingLists(), -1);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(boxes->texts(), QStringList{shown(QStringLiteral("ELT108"))});
    sql("delete from relegate_arri_lst; delete from lend_lst");
    EXPECT_EQ(enterCountingLists(), 0);
    EXPECT_EQ(lists, 0);
}

// The lists the desk fills for a reader show their dates, codes and texts
// whole: the violation list, the pending requests and the arrived holds.
TEST_F(DeskReader, ItsListsShowTheirDatesAndTextsWhole) {
    sql("update reader set volt_flag = 1;"
        "insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt, fine_date,"
        " bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark) values"
        " ('R1', '2026-12-1109:00:00', '98', 'P1', 'SK01', 12.5, '2026-12-1210:30:00', 'B20261212', '2026-12-31',"
        " '3', 'D001', ''),"
        // Not paid: the amount is empty, not a payment of 0.
        " ('R1', '2026-12-1009:00:00', '98', 'P2', 'SK01', NULL, NULL, NULL, '2026-12-31', '1', 'D001', '')");
    ASSERT_EQ(LoadBaseCodes(), 0);
    ASSERT_NE(openDesk(), nullptr);
    EXPECT_EQ(enter(QStringLiteral("K1")), -1);
    ASSERT_EQ(desk->spdVolt->MaxRows(), 2);
    EXPECT_EQ(desk->spdVolt->GetText(3, 1), QStringLiteral("委托到书逾期未取"));
    QStringList amounts;
    for (int row = 1; row <= 2; ++row) amounts << desk->spdVolt->GetText(4, row) + '=' + desk->spdVolt->GetText(6, row);
    amounts.sort();
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("P1=12.5"), QStringLiteral("P2=")}));
    EXPECT_EQ(CutCells(desk->spdVolt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), QStringList());

    sql("delete from reader_volt_lst; update reader set volt_flag = 0;"
        "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
        " ('R1', 'I247/1', 'SK01', 12, '2026-12-1109:00:00', '2026-12-31', '0'),"
        " ('R1', 'I247/2', 'SK01', 3, '2026-12-1209:00:00', '2027-01-01', '0');"
        "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_keep_end_date, relegate_location, relegate_end_flag) values"
        " ('R1', 'P2', 'I247/2', '2026-03-0809:00:00', '2026-12-10', 'QT01', '2')");
    boxes->clear();
    QStringList arrivalsCut{QStringLiteral("not shown")};
    onModal([&](QWidget* w) {
        auto* grid = w->findChild<PlatformGrid*>(QStringLiteral("spdFindList"));
        if (grid) arrivalsCut = CutCells(grid, {1, 2, 3, 4, 5});
        if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"))) ok->click();
    });
    main->subOpenApply();
    EXPECT_EQ(enter(QStringLiteral("K1")), 0);
    EXPECT_EQ(arrivalsCut, QStringList());
    ASSERT_EQ(desk->spdApplyList->MaxRows(), 2);
    EXPECT_EQ(CutCells(desk->spdApplyList, {2, 3, 4, 5, 6}), QStringList());
}

TEST_F(DeskReader, PrefixesSearchReadersAndSeveralAreChosenFrom) {
    sql("insert into reader (cert_id, redr_type_code, name, dept, code01, id_card, phone_cert_code, phone_cert_time, redr_flag) values"
        " ('R2', '3', 'WANG WEI', '理学院', 'G1', 'ID2', 'W 139', '2026-03-1009:59:59', '1'),"
        " ('R3', '1', 'WANG WEI', '文学院', 'G2', 'ID3', 'W 138', '2026-03-1010:00:00', '1');"
        "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date) values"
        " ('K2', 'R2', '1', '2020-01-01', '2099-12-31', '2020-01-0110:00:00'),"
        " ('K3', 'R3', '1', '2020-01-01', '2099-12-31', '2021-01-0110:00:00'),"
        " ('K3X', 'R3', '1', '2020-01-01', '2099-12-31', '2024-01-0110:00:00'),"
        " ('K3L', 'R3', '0', '2020-01-01', '2099-12-31', '2025-01-0110:00:00')");
    ASSERT_NE(openDesk(), nullptr);

    // One reader by identity card: the card that sorts first (state, then newest).
    EXPECT_EQ(enter(QStringLiteral("i id3")), 0);
    EXPECT_EQ(g_strCurCertId, QStringLiteral("R3"));
    EXPECT_EQ(desk->txtReader->text(), QStringLiteral("K3X"));

    // Two readers of that name (typed in lower case): each listed once; the
    // last row picked is loaded.
    main->subOpenApply();
    QStringList seen;
    onModal([&](QWidget* w) {
        auto* dialog = qobject_cast<frmSelRedr*>(w);
        if (!dialog) return;
        seen << dialog->windowTitle();
        for (int r = 1; r <= dialog->spdRedr->MaxRows(); ++r) seen << dialog->spdRedr->RowTexts(r).mid(1).join(QLatin1Char('|'));
        seen << QString::number(dialog->spdRedr->SelectedRows().size());
        dialog->spdRedr->selectRow(1);
        dialog->cmdOK->click();
    });
    EXPECT_EQ(enter(QStringLiteral("n wang wei")), 0);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("读者选择"), QStringLiteral("有效|R2|K2|WANG WEI|理学院|G1|教职工"),
                                 QStringLiteral("有效|R3|K3X|WANG WEI|文学院|G2|本科生"), QStringLiteral("0")}));
    EXPECT_EQ(g_strCurCertId, QStringLiteral("R3"));

    // Cancel: nothing is loaded, the box waits again.
    main->subOpenApply();
    onModal([&](QWidget* w) {
        if (auto* dialog = qobject_cast<frmSelRedr*>(w)) {
            EXPECT_TRUE(dialog->spdRedr->ColHidden(1)) << "the card state column is hidden";
            dialog->cmdCancel->click();
        }
    });
    boxes->clear();
    EXPECT_EQ(enter(QStringLiteral("N WANG WEI")), -1);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_TRUE(desk->txtReader->text().isEmpty());

    // Nobody by that key: the value is tried as a card number.
    EXPECT_EQ(enter(QStringLiteral("M 000")), -1);
    EXPECT_EQ(boxes->texts(), QStringList{shown(QStringLiteral("ELT101"))});

    // Phone cards: valid up to the second, expired before it.
    boxes->clear();
    EXPECT_EQ(enter(QStringLiteral("W 138")), 0);
    EXPECT_EQ(g_strCurCertId, QStringLiteral("R3"));
    main->subOpenApply();
    EXPECT_EQ(enter(QStringLiteral("w 139")), -1);
    EXPECT_EQ(boxes->texts(), QStringList{shown(QStringLiteral("ELT1872026-03-10 09:59:59"))});
    EXPECT_EQ(g_strCurCertId, QStringLiteral("R3")) << "never reached the load";

    // An empty box does nothing.
    boxes->clear();
    EXPECT_EQ(enter(QStringLiteral("   ")), -1);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(DeskReader, ABarcodeRuleAndAVirtualCardBecomeTheCardNumber) {
    ASSERT_NE(openDesk(), nullptr);
    // The e-card service names the reader's certificate; its card is loaded.
    TestHttpServer service;
    service.setReply({200, QByteArray("{\"code\":\"0\",\"card_number\":\"r1\"}"), "application/json; charset=utf-8"});
    g_strQrType = QStringLiteral("1");
    g_strQrAddr = service.baseUrl() + QStringLiteral("/ecard");
    g_strQrId = QStringLiteral("WXQR");
    EXPECT_EQ(enter(QStringLiteral("WXQR12345678901234")), 0);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(desk->txtReader->text(), QStringLiteral("K1"));
    ASSERT_EQ(service.targets().size(), 1);
    EXPECT_EQ(service.targets().first(), QByteArray("/ecard?auth_code=WXQR12345678901234"));

    // A failure the service reports stops the entry after its own message.
    main->subOpenApply();
    service.setReply({200, QByteArray("{\"code\":\"10001\",\"card_number\":\"\"}")});
    EXPECT_EQ(enter(QStringLiteral("WXQR12345678901234")), -1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("卡券未通过审核或已注销")});
}

#include "frmConsignTest.moc"

// The title search of the request page: titles, their locations and the
// requests waiting there, for a reader of type '1' at a desk of group '01'.
class DeskTitle : public DeskReader {
protected:
    static void SetUpTestSuite() {
        DeskReader::SetUpTestSuite();
        ExecSql(dbConnInfo(), QString::fromUtf8(
            "update location_lst set rele_flag = '1', rele_trans_flag = '0' where location = 'SK01';"
            "insert into location_lst (location, location_name, location_property, rele_flag, rele_trans_flag) values"
            " ('SK02', '东区书库', '02', '0', '1'), ('SK03', '阅览室', '01', '0', '1'),"
            " ('SK04', '保存本库', '01', '1', '1'), ('SK05', '剔旧库', '01', '1', '1'), ('SK06', '西区书库', '03', '1', '0');"
            "insert into circ_rule (rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty,"
            " keep_book_qty, rele_keep_days, rule_flag) values ('C1', '普通', 'D', 30, 10, 10, 0, 7, '1');"
            "insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c) values"
            " (1, 'C1', 'SK01,SK02,SK03,SK05,SK06', '*', '1');"));
        storeTitle(dbConnInfo(), QStringLiteral("0000000005"), QStringLiteral("I247/5"), "边城");
        storeTitle(dbConnInfo(), QStringLiteral("0000000006"), QStringLiteral("AB10"), "长河");
        storeTitle(dbConnInfo(), QStringLiteral("0000000007"), QStringLiteral("AC10"), "湘行散记");
        ExecSql(dbConnInfo(), QString::fromUtf8(
            "insert into call_no_lst (call_no, marc_rec_no) values ('AB1', '0000000006'), ('AB12', '0000000006'),"
            " ('AC12', '0000000007');"
            "insert into marc_idx (marc_rec_no, marc_idx_grp, marc_idx_cont) values ('0000000005', '02', '边城'),"
            " ('0000000009', '02', '边城孤本'), ('0000000007', '03', '沈从文');"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, book_stat_code, book_lend_flag) values"
            " ('P51', '0000000005', 'I247/5', 'B51', 'SK01', '41', '0'), ('P52', '0000000005', 'I247/5', 'B52', 'SK02', '41', '0'),"
            " ('P53', '0000000005', 'I247/5', 'B53', 'SK02', '41', '1'), ('P54', '0000000005', 'I247/5', 'B54', 'SK03', '41', '1'),"
            " ('P55', '0000000005', 'I247/5', 'B55', 'SK04', '41', '0'), ('P56', '0000000005', 'I247/5', 'B56', 'SK05', '42', '0'),"
            " ('P57', '0000000005', 'I247/5', 'B57', 'SK02', '43', '0'), ('P71', '0000000007', 'AC12', 'B71', 'SK06', '41', '1')"));
    }

    void SetUp() override {
        DeskReader::SetUp();
        g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
        sql("update item set book_stat_code = '42' where prop_no = 'P56';"
            "update item set book_stat_code = '43' where prop_no = 'P57'");
        ASSERT_NE(openDesk(), nullptr);
        ASSERT_EQ(enter(QStringLiteral("K1")), 0);
        boxes->clear();
    }

    // The worker picks a mode, types into the book box and presses Enter.
    void search(int mode, const QString& text) {
        desk->cmbQuery->setCurrentIndex(mode);
        desk->txtApplyBook->setText(text);
        QTest::keyClick(desk->txtApplyBook, Qt::Key_Return);
    }
    QStringList cells(int row, std::initializer_list<int> cols) {
        QStringList out;
        for (int c : cols) out << desk->spdApplyBook->GetText(c, row);
        return out;
    }
    bool isButton(int row) { return desk->spdApplyBook->CellTypeAt(row, 9) == PlatformGrid::CellType::Button; }
};

TEST_F(DeskTitle, ATitleListsItsCoveredLocationsWithCountsAndButtons) {
    sql("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
        " ('R7', 'I247/5', 'SK01', 1, '2026-03-0109:00:00', '2026-03-10', '0'),"   // ends today: waits
        " ('R8', 'I247/5', 'SK01', 2, '2026-03-0109:00:00', '2026-03-09', '0'),"   // ended yesterday
        " ('R9', 'I247/5', 'SK01', 1, '2026-03-0109:00:00', '2026-03-31', '2')");  // no longer waiting
    search(0, QStringLiteral("  i247/5 "));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_TRUE(desk->txtApplyBook->text().isEmpty());
    PlatformGrid* g = desk->spdApplyBook;
    ASSERT_EQ(g->MaxRows(), 3);
    // The first location on the title row; the later ones below it, last first.
    EXPECT_EQ(cells(1, {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
              (QStringList{"I247/5", "边城", "闭架书库", "1", "1", "1", "提交", "SK01", "1", "1", "0"}));
    EXPECT_EQ(cells(2, {1, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
              (QStringList{"", "阅览室", "1", "0", "0", "", "SK03", "", "1", "0"}));
    EXPECT_EQ(cells(3, {1, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
              (QStringList{"", "东区书库", "2", "1", "0", "提交", "SK02", "", "1", "1"}));
    EXPECT_TRUE(isButton(1));
    EXPECT_FALSE(isButton(2)) << "a desk-campus location that takes no requests";
    EXPECT_TRUE(isButton(3)) << "another campus taking requests across campuses";
    EXPECT_EQ(g->GetText(0, 1), QStringLiteral("*"));
    EXPECT_EQ(g->CellBackColor(1, 2), QColor(192, 255, 255));
    EXPECT_EQ(desk->m_varCallNo.toString(), QStringLiteral("I247/5"));

    // A location row only makes its title current; the header row does nothing.
    desk->m_varCallNo = QString();
    desk->spdApplyBook_Click(1, 3);
    EXPECT_EQ(desk->m_varCallNo.toString(), QStringLiteral("I247/5"));
    EXPECT_EQ(g->MaxRows(), 3);
    desk->spdApplyBook_Click(1, 0);
    EXPECT_EQ(g->MaxRows(), 3);
    // The marker follows the worker's row.
    desk->spdApplyBook_LeaveCell(3);
    EXPECT_EQ(g->GetText(0, 1), QString());
    EXPECT_EQ(g->CellBackColor(1, 2), QColor(255, 255, 255));
    EXPECT_EQ(g->GetText(0, 3), QStringLiteral("*"));
    // Choosing the title again lists its locations once, not twice.
    desk->spdApplyBook_Click(2, 1);
    EXPECT_EQ(g->MaxRows(), 3);

    // The loans of the title at the chosen location.
    sql("insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, location_f) values"
        " ('R1', 'P53', '2026-03-0109:00:00', '2026-03-31', 'SK02')");
    g->SetActiveCell(1, 3);
    ASSERT_EQ(desk->intShowLendDetail(), 0);
    ASSERT_EQ(desk->spdLendDetail->MaxRows(), 1);
    EXPECT_EQ(desk->spdLendDetail->RowTexts(1).mid(1),
              (QStringList{"I247/5", "P53", "东区书库", "2026-03-0109:00:00", "2026-03-31", "", "", ""}));
}

// The current title row shows its light cyan marker on the screen, not the
// selection colour painted over it.
TEST_F(DeskTitle, TheMarkedRowShowsItsMarkerColour) {
    search(0, QStringLiteral("I247/5"));
    PlatformGrid* g = desk->spdApplyBook;
    ASSERT_EQ(g->MaxRows(), 3);
    auto shownColour = [g](int row) {
        QApplication::processEvents();
        const QImage image = g->viewport()->grab().toImage();
        const QRect cell = g->visualRect(g->model()->index(row - 1, 1));
        // The right end of the title cell: background only, no text.
        return QColor(image.pixel(cell.right() - 3, cell.center().y()));
    };
    desk->show();
    ASSERT_TRUE(WaitExposed(desk->window()));
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(shownColour(1), QColor(192, 255, 255));
    // Clicked by the worker: the marker moves with the row.
    // (On the call number: the current cell's focus frame stays off the
    // title cell looked at.)
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 0)).center());
    // The pointer leaves the rows: its hover shade is not the row's colour.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(g->viewport(), &leave);
    EXPECT_EQ(g->GetText(0, 3), QStringLiteral("*"));
    EXPECT_EQ(shownColour(3), QColor(192, 255, 255));
    EXPECT_EQ(shownColour(1), QColor(255, 255, 255));
}

TEST_F(DeskTitle, AnOwnCampusCopyOnTheShelfIsMarkedOnEveryRowOnlyWhenThereIsOne) {
    sql("update item set book_lend_flag = '1' where prop_no = 'P51'");
    search(0, QStringLiteral("I247/5"));
    ASSERT_EQ(desk->spdApplyBook->MaxRows(), 3);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(desk->spdApplyBook->GetText(12, row), QStringLiteral("0")) << row;
}

TEST_F(DeskTitle, SeveralCallNumbersBecomeAListWithTheBestMatchChosen) {
    struct Case {
        const char* text;
        QString chosen;
        QStringList items;
    } cases[] = {{"AB1", "AB1", {"AB10", "AB1", "AB12"}}, {"AC1", "AC12", {"AC10", "AC12"}}};
    for (const Case& c : cases) {
        search(0, QString::fromLatin1(c.text));
        ASSERT_EQ(desk->spdApplyBook->MaxRows() >= 1, true) << c.text;
        EXPECT_EQ(desk->spdApplyBook->CellTypeAt(1, 1), PlatformGrid::CellType::List) << c.text;
        EXPECT_EQ(desk->spdApplyBook->CellList(1, 1), c.items) << c.text;
        EXPECT_EQ(desk->spdApplyBook->GetText(1, 1), c.chosen) << c.text;
        EXPECT_EQ(desk->m_varCallNo.toString(), c.chosen) << c.text;
    }
    // A title with no listed location has no button.
    EXPECT_FALSE(isButton(1));
    EXPECT_TRUE(desk->spdApplyBook->GetText(9, 1).isEmpty());
}

TEST_F(DeskTitle, EachModeSearchesItsIndexAndFailuresAreToldPlainly) {
    search(1, QStringLiteral("边城"));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    ASSERT_EQ(desk->spdApplyBook->MaxRows(), 3) << "the record without call numbers gets no row";
    EXPECT_EQ(desk->spdApplyBook->GetText(2, 1), QStringLiteral("边城"));
    search(2, QStringLiteral("沈从"));
    ASSERT_GE(desk->spdApplyBook->MaxRows(), 1);
    EXPECT_EQ(desk->spdApplyBook->GetText(2, 1), QStringLiteral("湘行散记"));

    search(1, QStringLiteral("边城孤"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("没有符合该读者借阅条件的书刊！")});
    EXPECT_EQ(desk->spdApplyBook->MaxRows(), 0);
    boxes->clear();
    search(3, QStringLiteral("无此社"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("所查询书刊不存在！")});
    EXPECT_EQ(desk->spdApplyBook->MaxRows(), 0);
    // Blanks only: nothing searched, nothing told.
    boxes->clear();
    search(0, QStringLiteral("   "));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(DeskTitle, TheNextReaderCodeStartsAfreshInsteadOfSearching) {
    search(0, QStringLiteral("next"));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_TRUE(desk->fraBack[frmConsign::FRA_READER]->isEnabled()) << "the page waits for a reader again";
}

// The worker presses the button of a row and answers the keep-days dialog.
class DeskSubmit : public DeskTitle {
protected:
    // Presses row's "提交"; the dialog gets the days (empty: left as filled)
    // and OK, or Cancel.
    void submit(int row, bool ok = true, const QString& days = QString()) {
        onModal([ok, days](QWidget* w) {
            auto* dlg = qobject_cast<frmReleKeepDay*>(w);
            if (!dlg) return;
            if (!days.isEmpty()) dlg->txtKeepDay->setText(days);
            (ok ? dlg->cmdOK : dlg->cmdCancel)->click();
        });
        emit desk->spdApplyBook->ButtonClicked(row, 9);
    }
    // The worker's mouse on row's "提交", as the grid reports it: the
    // button's press, then a click of the row.
    void press(int row) {
        PlatformGrid* g = desk->spdApplyBook;
        const QModelIndex cell = g->model()->index(row - 1, 9 - 1);
        g->scrollTo(cell);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    }
    QStringList requests() {
        return rows("select cert_id || ':' || call_no || ':' || location || ':' || relegate_no || ':' || relegate_flag "
                    "from relegate_lst order by rele_key_no");
    }
};

// Every read of the server clock the worker's press of "提交" makes fails in
// turn, the clock procedure raising with the session alive or the session
// ending while it reads: no request is written (none without its date, none
// past a re-check that could not tell an arrived hold), and the worker is
// told once. The clock is read as the button is pressed and under the
// queue's lock, and never after the commit, where a failure could leave a
// stored request looking undone.
TEST_F(DeskSubmit, NoRequestWithoutTheClockBeforeOrUnderTheQueueLock) {
    struct Case {
        const char* name;
        const char* whileAsked;  // what changes while the worker answers
        QStringList requests;    // what a working clock leaves
        QStringList told;
    };
    const Case cases[] = {
        {"a request", "", {QStringLiteral("R1:I247/5:SK01:1:0")}, {}},
        {"a hold of the title arrived meanwhile",
         "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_keep_end_date, "
         "relegate_keep_days, relegate_location, relegate_find_location, relegate_end_flag, resp_wkr) values "
         "('R1', 'P51', 'I247/5', '2026-03-1009:00:00', '2026-03-17', 7, 'QT01', 'SK01', '1', 'S001')",
         {},
         {QStringLiteral("该读者已委托该书并已到书")}},
    };
    const QString raised = ClockRaisedText(dbConnInfo());
    for (const Case& c : cases) {
        for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
            SCOPED_TRACE(c.name);
            sql("delete from relegate_lst; delete from relegate_arri_lst; delete from log_detl");
            search(0, QStringLiteral("I247/5"));
            ASSERT_EQ(desk->spdApplyBook->GetText(10, 1), QStringLiteral("SK01"));
            const QStringList before = written();
            int failedReads = 0;
            ForEachClockRead(
                dbConnInfo(), how,
                [&] {
                    sql("delete from relegate_arri_lst");
                    SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
                    boxes->clear();
                    const QString whileAsked = QString::fromUtf8(c.whileAsked);
                    onModal([this, whileAsked](QWidget* w) {
                        auto* dlg = qobject_cast<frmReleKeepDay*>(w);
                        if (!dlg) return;
                        if (!whileAsked.isEmpty()) sql(whileAsked);
                        dlg->cmdOK->click();
                    });
                    press(1);
                    // A question the run never reached asks nothing later.
                    QApplication::processEvents();
                },
                [&](int) {
                    ++failedReads;
                    EXPECT_EQ(written(), before);
                    EXPECT_EQ(boxes->texts(), ClockFailureTexts(how, raised));
                    EXPECT_EQ(lockOf("relegate_lst", "cert_id = 'R1'"), QStringLiteral("free"));
                },
                [&] {
                    EXPECT_EQ(boxes->texts(), c.told);
                    EXPECT_EQ(requests(), c.requests);
                    if (!c.requests.isEmpty()) {
                        EXPECT_EQ(sql("select relegate_date from relegate_lst"), QStringLiteral("2026-03-1010:00:00"));
                        // The row as the submission left it: its waiting
                        // request and "提交成功".
                        EXPECT_EQ(cells(1, {8, 9, 10}), (QStringList{"1", "提交成功", "SK01"}));
                    }
                });
            EXPECT_EQ(failedReads, 2);
        }
    }
}

TEST_F(DeskSubmit, ARequestJoinsTheEndOfItsQueueWithItsLogRecord) {
    search(0, QStringLiteral("I247/5"));
    ASSERT_EQ(desk->spdApplyBook->MaxRows(), 3);
    const QString next = sql("select last_value + case when is_called then 1 else 0 end from s_rele_key_no");
    submit(1);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(rows("select cert_id, call_no, location, relegate_no, relegate_date, relegate_keep_days, relegate_end_date,"
                   " relegate_location, wkr_no, relegate_flag, rele_key_no, coalesce(rele_send_addr, 'NULL') from relegate_lst"),
              (QStringList{"R1|I247/5|SK01|1|2026-03-1010:00:00|7|2026-03-17|QT01|D001|0|" + next + "|NULL"}));
    const QStringList logs = rows("select log_type, marc_rec_no, coalesce(prop_no, '-'), cert_id, data1, data2 from log_detl "
                                  "where log_type = '44001'");
    EXPECT_EQ(logs, (QStringList{QString::fromUtf8("44001|0000000005|-|R1|闭架书库|I247/5")})) << logs.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(desk->spdApplyBook->GetText(9, 1), QStringLiteral("提交成功"));
    ASSERT_EQ(desk->spdApplyList->MaxRows(), 1);
    EXPECT_EQ(desk->spdApplyList->GetText(2, 1), QStringLiteral("I247/5"));
    EXPECT_EQ(lockOf("relegate_lst", "cert_id = 'R1'"), QStringLiteral("free"));
    EXPECT_EQ(lockOf("reader", "cert_id = 'R1'"), QStringLiteral("free"));

    // Once is enough: at another location of the title too.
    boxes->clear();
    submit(3);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该读者已经委托了该种书")});
    EXPECT_EQ(requests().size(), 1);
    EXPECT_EQ(lockOf("relegate_lst", "cert_id = 'R1'"), QStringLiteral("free"));
}

// Each statement of a submission is one wait for the server, and each wait
// grows under load: a submission, from the worker's press to the reader's
// requests listed again, is held to 76 of them. It reads the server's clock
// twice: as the button is pressed (the tests before the keep days, their
// start) and under the queue's lock, which judges and dates the request.
TEST_F(DeskSubmit, ASubmissionSendsAtMostSeventySixStatementsAndReadsTheClockAtThePressAndUnderTheLock) {
    search(0, QStringLiteral("I247/5"));
    ASSERT_EQ(desk->spdApplyBook->GetText(10, 1), QStringLiteral("SK01"));
    QStringList sent;
    g_objOraDatabase->WatchStatements(&sent);
    onModal([](QWidget* w) {
        if (auto* dlg = qobject_cast<frmReleKeepDay*>(w)) dlg->cmdOK->click();
    });
    press(1);
    g_objOraDatabase->WatchStatements(nullptr);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_date || ':' || relegate_end_date "
                   "from relegate_lst order by relegate_no"),
              QStringList{"R1:1:2026-03-1010:00:00:2026-03-17"});
    EXPECT_EQ(desk->spdApplyBook->GetText(9, 1), QStringLiteral("提交成功"));
    const QString all = sent.join(QLatin1Char('\n'));
    EXPECT_LE(sent.size(), 76) << all.toStdString();
    RecordProperty("statements", static_cast<int>(sent.size()));
    EXPECT_EQ(all.count(QStringLiteral("sys_getserverdate"), Qt::CaseInsensitive), 2) << all.toStdString();
    // The second reading inside the writing transaction, after its lock.
    const qsizetype lock = all.lastIndexOf(QStringLiteral("lt_lock_rele_queue"));
    const qsizetype read = all.lastIndexOf(QStringLiteral("sys_getserverdate"), -1, Qt::CaseInsensitive);
    const qsizetype insert = all.indexOf(QStringLiteral("INSERT INTO relegate_lst"));
    ASSERT_GE(lock, 0);
    EXPECT_TRUE(lock < read && read < insert) << all.toStdString();
    EXPECT_FALSE(all.mid(lock, insert - lock).contains(QStringLiteral("commit"))) << all.toStdString();
}

// The grid reports the press of "提交" also as a click of its cell, and the
// Enter that answers the keep-days dialog is let go over the grid once the
// dialog has closed. However late either comes (here after the events have
// turned and the timers fired several times), it is the press's: the title
// row is not listed anew, nothing reads the server's clock or the row's
// locations after the commit, and the row keeps "提交成功" and its waiting
// request. The worker's own click or key on the row afterwards lists it.
TEST_F(DeskSubmit, TheClickOrKeyThatFollowsThePressNeverListsTheTitleRowAgainHoweverLate) {
    struct Case {
        const char* name;
        std::function<void(frmReleKeepDay*)> answer;  // the worker confirms the keep days
        std::function<void(PlatformGrid*)> late;      // what reaches the grid after the press
        std::function<void(PlatformGrid*)> own;       // the worker's own choice of the title row
    };
    const Case cases[] = {
        {"the grid's click of the button's cell",
         [](frmReleKeepDay* dlg) { dlg->cmdOK->click(); },
         [](PlatformGrid* g) { emit g->clicked(g->model()->index(0, 9 - 1)); },
         [](PlatformGrid* g) { emit g->clicked(g->model()->index(0, 2 - 1)); }},
        {"the release of the Enter that answered the keep-days dialog",
         [](frmReleKeepDay* dlg) { QTest::keyPress(dlg->txtKeepDay, Qt::Key_Return); },
         [](PlatformGrid* g) { QTest::keyRelease(g, Qt::Key_Return); },
         [](PlatformGrid* g) {
             g->SetActiveCell(2, 1);
             QTest::keyClick(g, Qt::Key_Up);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from relegate_lst; delete from log_detl");
        search(0, QStringLiteral("I247/5"));
        ASSERT_EQ(desk->spdApplyBook->GetText(10, 1), QStringLiteral("SK01"));
        boxes->clear();
        QStringList sent;
        g_objOraDatabase->WatchStatements(&sent);
        bool answered = false;
        onModal([&](QWidget* w) {
            if (auto* dlg = qobject_cast<frmReleKeepDay*>(w)) {
                answered = true;
                c.answer(dlg);
            }
        });
        emit desk->spdApplyBook->ButtonClicked(1, 9);
        ASSERT_TRUE(answered);
        // The events turn and the timers fire several times over before the
        // grid's follow-up arrives.
        for (int turn = 0; turn < 5; ++turn) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            QApplication::processEvents();
        }
        c.late(desk->spdApplyBook);
        QApplication::processEvents();
        g_objOraDatabase->WatchStatements(nullptr);

        EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
        EXPECT_EQ(requests(), QStringList{QStringLiteral("R1:I247/5:SK01:1:0")});
        EXPECT_EQ(cells(1, {8, 9, 10}), (QStringList{"1", "提交成功", "SK01"}));
        const QString all = sent.join(QLatin1Char('\n'));
        EXPECT_LE(sent.size(), 76) << all.toStdString();
        EXPECT_EQ(all.count(QStringLiteral("sys_getserverdate"), Qt::CaseInsensitive), 2) << all.toStdString();
        const qsizetype insert = all.indexOf(QStringLiteral("INSERT INTO relegate_lst"));
        ASSERT_GE(insert, 0);
        const QString afterInsert = all.mid(insert);
        EXPECT_FALSE(afterInsert.contains(QStringLiteral("sys_getserverdate"), Qt::CaseInsensitive)) << all.toStdString();
        EXPECT_FALSE(afterInsert.contains(QStringLiteral("FROM item a,location_lst b"))) << all.toStdString();

        // The worker's own choice of the row lists it as the queue stands.
        c.own(desk->spdApplyBook);
        EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
        EXPECT_EQ(cells(1, {8, 9, 10}), (QStringList{"1", "提交", "SK01"}));
    }
}

// The desk goes while its keep-days dialog is open (the dialog with it): the
// press's handler leaves the gone window alone, and nothing is written.
TEST_F(DeskSubmit, ADeskGoneWhileTheKeepDaysDialogIsOpenIsLeftAlone) {
    search(0, QStringLiteral("I247/5"));
    ASSERT_EQ(desk->spdApplyBook->GetText(10, 1), QStringLiteral("SK01"));
    const QStringList before = written();
    bool asked = false;
    onModal([&](QWidget* w) {
        if (!qobject_cast<frmReleKeepDay*>(w)) return;
        asked = true;
        delete desk.data();
    });
    QPointer<PlatformGrid> grid = desk->spdApplyBook;
    emit grid->ButtonClicked(1, 9);
    QApplication::processEvents();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(desk.isNull());
    EXPECT_TRUE(grid.isNull());
    EXPECT_EQ(written(), before);
    EXPECT_EQ(lockOf("relegate_lst", "true"), QStringLiteral("free"));
}

TEST_F(DeskSubmit, TheNextRequestTakesTheNextNumberAndCancelWritesNothing) {
    sql("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
        " ('R7', 'I247/5', 'SK02', 1, '2026-03-0109:00:00', '2026-03-31', '0'),"
        " ('R8', 'I247/5', 'SK02', 5, '2026-03-0109:00:00', '2026-03-31', '2')");
    search(0, QStringLiteral("I247/5"));
    ASSERT_EQ(desk->spdApplyBook->GetText(10, 3), QStringLiteral("SK02"));
    submit(3, false);
    EXPECT_EQ(requests().size(), 2);
    EXPECT_EQ(sql("select count(*) from log_detl where log_type = '44001'"), QStringLiteral("0"));
    EXPECT_EQ(desk->spdApplyBook->GetText(9, 3), QStringLiteral("提交"));
    EXPECT_EQ(lockOf("relegate_lst", "cert_id = 'R7'"), QStringLiteral("free"));
    // A title row chosen before does not change what the pressed row submits.
    desk->spdApplyBook_Click(1, 1);
    submit(3, true, QStringLiteral("3"));
    EXPECT_EQ(sql("select relegate_no || ':' || relegate_keep_days || ':' || relegate_end_date from relegate_lst "
                  "where cert_id = 'R1'"),
              QStringLiteral("2:3:2026-03-13"));
}

TEST_F(DeskSubmit, EachRefusalIsToldAndWritesNothing) {
    struct Case {
        const char* setup;
        int row;
        QString message;
    } cases[] = {
        {"insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
         " ('R7', 'I247/5', 'SK01', 1, '2026-03-0109:00:00', '2026-03-31', '0'), ('R8', 'I247/5', 'SK01', 2, '2026-03-0109:00:00', '2026-03-31', '0'),"
         " ('R9', 'I247/5', 'SK01', 3, '2026-03-0109:00:00', '2026-03-31', '0')",
         1, QStringLiteral("该书已达到最大委托人数：3人")},
        {"insert into relegate_arri_lst (cert_id, call_no, relegate_keep_end_date, relegate_end_flag) values"
         " ('R1', 'I247/5', '2026-03-10', '0')",
         1, QStringLiteral("该读者已委托该书并已到书")},
        {"insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, location_f) values"
         " ('R1', 'P53', '2026-03-0109:00:00', '2026-03-31', 'SK02')",
         1, LIB_GetMsgText(QStringLiteral("ELT165"))},
    };
    for (const Case& c : cases) {
        resetData();
        sql("delete from relegate_arri_lst; delete from lend_lst");
        sql(QString::fromUtf8(c.setup));
        search(0, QStringLiteral("I247/5"));
        const QStringList before = written();
        boxes->clear();
        submit(c.row);
        EXPECT_EQ(boxes->texts(), QStringList{c.message}) << c.setup;
        EXPECT_EQ(written(), before) << c.setup;
        EXPECT_EQ(lockOf("relegate_lst", "true"), QStringLiteral("free")) << c.setup;
    }
    // An arrived hold whose keep period ended yesterday no longer refuses.
    resetData();
    sql("delete from lend_lst; delete from relegate_arri_lst;"
        "insert into relegate_arri_lst (cert_id, call_no, relegate_keep_end_date, relegate_end_flag) values"
        " ('R1', 'I247/5', '2026-03-09', '0')");
    search(0, QStringLiteral("I247/5"));
    boxes->clear();
    submit(1);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(requests().size(), 1);
}

TEST(KeepDays, OnlyWholeDaysFromOneToTheMaximumAreAccepted) {
    struct Case {
        const char* text;
        int days;
    } cases[] = {{"7", 7}, {"1", 1}, {"0", 0}, {"8", 0}, {"-1", 0}, {"2.5", 0}, {"", 0}, {"3x", 0}, {" 3", 0}};
    for (const Case& c : cases) EXPECT_EQ(frmReleKeepDay::intValidKeepDays(QString::fromLatin1(c.text), 7), c.days) << c.text;
}

TEST(KeepDays, TheEndDateFollowsTheBoxAndABadValueGivesTheMaximumBack) {
    frmReleKeepDay dlg;
    dlg.lblBeginDate->setText(QStringLiteral("2026-03-10"));
    dlg.lblMaxKeepDay->setText(QStringLiteral("7"));
    dlg.txtKeepDay->setText(QStringLiteral("7"));
    dlg.Form_Activate();
    EXPECT_EQ(dlg.lblEndDate->text(), QStringLiteral("2026-03-17"));
    dlg.txtKeepDay->setText(QStringLiteral("2"));
    EXPECT_EQ(dlg.lblEndDate->text(), QStringLiteral("2026-03-12"));
    for (const char* bad : {"", "9", "0", "2.5"}) {
        dlg.txtKeepDay->setText(QString::fromLatin1(bad));
        dlg.cmdOK_Click();
        EXPECT_FALSE(dlg.m_blnOk) << bad;
        EXPECT_EQ(dlg.txtKeepDay->text(), QStringLiteral("7")) << bad;
        EXPECT_EQ(dlg.lblEndDate->text(), QStringLiteral("2026-03-17")) << bad;
    }
    dlg.txtKeepDay->setText(QStringLiteral("5"));
    dlg.cmdOK_Click();
    EXPECT_TRUE(dlg.m_blnOk);
}

TEST(KeepDays, AMaximumOfNoneOrZeroDaysCanAlwaysBeConfirmed) {
    struct Case {
        const char* maximum;
        const char* typed;
        QString kept;       // what the box holds once OK has been accepted
        int oksNeeded;      // presses of OK until it is
    } cases[] = {
        {"0", "0", QStringLiteral("0"), 1},   // the maximum as the desk fills it
        {"0", "3", QStringLiteral("0"), 2},   // too many: the maximum is put back, then taken
        {"", "", QStringLiteral("0"), 2},     // no maximum at all counts as 0 days
        {"", "5", QStringLiteral("0"), 2},
        {"7", "", QStringLiteral("7"), 2},    // as before for a real maximum
    };
    for (const Case& c : cases) {
        frmReleKeepDay dlg;
        dlg.lblBeginDate->setText(QStringLiteral("2026-03-10"));
        dlg.lblMaxKeepDay->setText(QString::fromLatin1(c.maximum));
        dlg.txtKeepDay->setText(QString::fromLatin1(c.typed));
        dlg.Form_Activate();
        int presses = 0;
        while (!dlg.m_blnOk && presses < 3) {
            dlg.cmdOK_Click();
            ++presses;
        }
        EXPECT_TRUE(dlg.m_blnOk) << c.maximum << "/" << c.typed;
        EXPECT_EQ(presses, c.oksNeeded) << c.maximum << "/" << c.typed;
        EXPECT_EQ(dlg.txtKeepDay->text(), c.kept) << c.maximum << "/" << c.typed;
        EXPECT_EQ(dlg.lblEndDate->text(), QDate(2026, 3, 10).addDays(c.kept.toInt()).toString(QStringLiteral("yyyy-MM-dd")))
            << c.maximum << "/" << c.typed;
    }
}

TEST_F(DeskSubmit, AReaderTypeWithoutKeepDaysStillGetsItsRequest) {
    sql("update reader_type set max_rele_days = 0 where redr_type_code = '1'");
    ASSERT_EQ(LoadBaseCodes(), 0);
    search(0, QStringLiteral("next"));  // the reader again, with the type as it is now
    ASSERT_EQ(enter(QStringLiteral("K1")), 0);
    search(0, QStringLiteral("I247/5"));
    QString offered;
    onModal([&offered](QWidget* w) {
        auto* dlg = qobject_cast<frmReleKeepDay*>(w);
        if (!dlg) return;
        offered = dlg->lblMaxKeepDay->text() + QLatin1Char('|') + dlg->txtKeepDay->text();
        dlg->cmdOK->click();
        // Had the first OK not been taken, the dialog would be open still;
        // a second one must be.
        if (dlg->isVisible()) dlg->cmdOK->click();
    });
    emit desk->spdApplyBook->ButtonClicked(1, 9);
    sql("update reader_type set max_rele_days = 7 where redr_type_code = '1'");
    ASSERT_EQ(LoadBaseCodes(), 0);
    EXPECT_EQ(offered, QStringLiteral("0|0"));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(sql("select relegate_keep_days || '|' || relegate_end_date from relegate_lst where cert_id = 'R1'"),
              QStringLiteral("0|2026-03-10"));
}

// The worker leaves the keep-days dialog open (the phone rings) while other
// workstations work the same queue and the same reader: nothing of the
// desk's is locked meanwhile, and what the worker then confirms is tested
// against the queue and the reader as they are at that moment.
TEST_F(DeskSubmit, TheKeepDaysAreAskedWithNothingLockedAndTheAnswerMeetsTheQueueAsItIsNow) {
    const char* waiting2 =
        "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
        " ('R7', 'I247/5', 'SK01', 1, '2026-03-0109:00:00', '2026-03-31', '0'),"
        " ('R8', 'I247/5', 'SK01', 2, '2026-03-0109:00:00', '2026-03-31', '0')";
    struct Case {
        const char* name;
        const char* before;     // the queue when the button is pressed
        const char* meanwhile;  // another workstation, while the dialog is open
        QString message;        // the refusal after OK; empty: stored
        QStringList queue;      // cert:number:flag of the title at SK01 afterwards
    } cases[] = {
        {"nothing changes", "", "", QString(), {"R1:1:0"}},
        {"another requester joins", "",
         "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag)"
         " values ('R7', 'I247/5', 'SK01', 1, '2026-03-1009:59:00', '2026-03-31', '0')",
         QString(), {"R1:2:0", "R7:1:0"}},
        {"the stacks serve the first", waiting2,
         "update relegate_lst set relegate_flag = '1', relegate_no = 0 where cert_id = 'R7';"
         "update relegate_lst set relegate_no = 1 where cert_id = 'R8'",
         QString(), {"R1:2:0", "R7:0:1", "R8:1:0"}},
        {"the cap is reached", waiting2,
         "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag)"
         " values ('R9', 'I247/5', 'SK01', 3, '2026-03-1009:59:00', '2026-03-31', '0')",
         QStringLiteral("该书已达到最大委托人数：3人"), {"R7:1:0", "R8:2:0", "R9:3:0"}},
        {"the reader borrows a copy of the title", "",
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R1', 'P53', '2026-03-1009:59:00', '2026-04-09')",
         LIB_GetMsgText(QStringLiteral("ELT165")), {}},
        {"the reader's requests reach the limit", "",
         "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
         " ('R1', 'I247/1', 'SK01', 1, '2026-03-1009:59:00', '2026-03-31', '0'),"
         " ('R1', 'I247/2', 'SK01', 1, '2026-03-1009:59:00', '2026-03-31', '0'),"
         " ('R1', 'AB10', 'SK01', 1, '2026-03-1009:59:00', '2026-03-31', '0')",
         QStringLiteral("该读者已达到最大委托册数：3册"), {}},
        {"the reader asked at another desk meanwhile", "",
         "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag)"
         " values ('R1', 'I247/5', 'SK02', 1, '2026-03-1009:59:00', '2026-03-31', '0')",
         QStringLiteral("该读者已经委托了该种书"), {}},
    };
    for (const Case& c : cases) {
        resetData();
        sql("delete from lend_lst; delete from relegate_arri_lst");
        if (*c.before) sql(QString::fromUtf8(c.before));
        search(0, QStringLiteral("I247/5"));
        boxes->clear();
        QStringList held;
        onModal([&](QWidget* w) {
            auto* dlg = qobject_cast<frmReleKeepDay*>(w);
            if (!dlg) return;
            // The queue's lock and the reader's rows are free for the others.
            held << sql("select count(*) from pg_locks where locktype = 'advisory' "
                        "and database = (select oid from pg_database where datname = current_database())")
                 << lockOf("reader", "cert_id = 'R1'") << lockOf("relegate_lst", "true") << lockOf("lend_lst", "true")
                 << sql("select count(*) from pg_stat_activity where datname = current_database() "
                        "and state like 'idle in transaction%'");
            if (*c.meanwhile) sql(QString::fromUtf8(c.meanwhile));
            dlg->cmdOK->click();
        });
        emit desk->spdApplyBook->ButtonClicked(1, 9);
        EXPECT_EQ(held, (QStringList{"0", "free", "free", "free", "0"})) << c.name;
        EXPECT_EQ(boxes->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
        EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst "
                       "where call_no = 'I247/5' and location = 'SK01' order by cert_id"),
                  c.queue)
            << c.name;
        EXPECT_EQ(sql("select count(*) from log_detl where log_type = '44001'"), c.message.isEmpty() ? "1" : "0") << c.name;
        EXPECT_EQ(desk->spdApplyBook->GetText(9, 1), c.message.isEmpty() ? QStringLiteral("提交成功") : QStringLiteral("提交"))
            << c.name;
        EXPECT_EQ(lockOf("relegate_lst", "true"), QStringLiteral("free")) << c.name;
        EXPECT_FALSE(g_objOraDatabase->InTransaction()) << c.name;
    }
}

// The worker presses "提交" a few seconds before midnight and confirms the
// keep days after it, while another desk adds a requester. Under the
// queue's lock the submission goes by the server's date as it reads there:
// a request that ended the day before no longer counts against the cap, an
// arrived hold kept until the day before no longer refuses, and the request
// is dated by that reading, its keep days counted from that date.
TEST_F(DeskSubmit, TheDayUnderTheQueueLockJudgesAndDatesTheRequest) {
    struct Case {
        const char* name;
        const char* meanwhile;   // another desk, while the dialog is open
        const char* answeredAt;  // the server's clock when the worker answers
        QString message;         // the refusal; empty: stored
        QStringList queue;       // cert:number:flag of the title at SK01 afterwards
        const char* stored;      // relegate_date|relegate_end_date of R1's request
    };
    const char* joins =
        "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag)"
        " values ('R9', 'I247/5', 'SK01', 3, '2026-03-1023:59:55', '2026-03-31', '0')";
    const char* arrives =
        "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_keep_end_date, "
        "relegate_keep_days, relegate_location, relegate_find_location, relegate_end_flag, resp_wkr) values "
        "('R1', 'P52', 'I247/5', '2026-03-0309:00:00', '2026-03-10', 7, 'QT01', 'SK02', '2', 'S001')";
    const QStringList three{"R7:1:0", "R8:2:0", "R9:3:0"};
    const Case cases[] = {
        {"the cap, the day stays", joins, "2026-03-10 23:59:58", QStringLiteral("该书已达到最大委托人数：3人"), three, ""},
        {"the cap, the day turns", joins, "2026-03-11 00:00:05", QString(), {"R1:4:0", "R7:1:0", "R8:2:0", "R9:3:0"},
         "2026-03-1100:00:05|2026-03-18"},
        {"an arrived hold, the day stays", arrives, "2026-03-10 23:59:58", QStringLiteral("该读者已委托该书并已到书"),
         {"R7:1:0", "R8:2:0"}, ""},
        {"an arrived hold, the day turns", arrives, "2026-03-11 00:00:05", QString(), {"R1:3:0", "R7:1:0", "R8:2:0"},
         "2026-03-1100:00:05|2026-03-18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetData();
        sql("delete from lend_lst; delete from relegate_arri_lst; delete from relegate_lst;"
            "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, "
            "relegate_flag) values"
            " ('R7', 'I247/5', 'SK01', 1, '2026-03-0109:00:00', '2026-03-31', '0'),"
            " ('R8', 'I247/5', 'SK01', 2, '2026-03-0309:00:00', '2026-03-10', '0')");
        SetServerClock(QStringLiteral("2026-03-10 23:59:50"));
        search(0, QStringLiteral("I247/5"));
        ASSERT_EQ(cells(1, {8, 10}), (QStringList{"2", "SK01"}));
        boxes->clear();
        QString begins;
        onModal([&](QWidget* w) {
            auto* dlg = qobject_cast<frmReleKeepDay*>(w);
            if (!dlg) return;
            begins = dlg->lblBeginDate->text();
            sql(QString::fromUtf8(c.meanwhile));
            SetServerClock(QString::fromLatin1(c.answeredAt));
            dlg->cmdOK->click();
        });
        emit desk->spdApplyBook->ButtonClicked(1, 9);
        EXPECT_EQ(begins, QStringLiteral("2026-03-10"));
        EXPECT_EQ(boxes->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst "
                       "where call_no = 'I247/5' and location = 'SK01' order by cert_id"),
                  c.queue);
        EXPECT_EQ(sql("select coalesce(max(relegate_date || '|' || relegate_end_date), '') from relegate_lst "
                      "where cert_id = 'R1'"),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(sql("select count(*) from log_detl where log_type = '44001'"), c.message.isEmpty() ? "1" : "0");
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
}

// The worker presses "提交" ten seconds before midnight and confirms the
// keep days the dialog offers (the reader type's) just before midnight or
// just after it. The request is dated by the server's clock read under the
// queue's lock and keeps the confirmed days from that date, the same span
// either way: a reader type kept 0 days gets a request that still waits on
// its own date, one of 7 days keeps 7. Listed again on that date, the
// title counts it among the waiting requests.
TEST_F(DeskSubmit, KeepDaysConfirmedAfterMidnightCountFromTheRequestsOwnDate) {
    struct Case {
        const char* days;        // the reader type's keep days
        const char* answeredAt;  // the server's clock as the worker confirms
        const char* offered;     // the dialog: date|keep days|end date
        const char* stored;      // the request: date|keep days|end date
    };
    const Case cases[] = {
        {"0", "2026-03-10 23:59:58", "2026-03-10|0|2026-03-10", "2026-03-1023:59:58|0|2026-03-10"},
        {"0", "2026-03-11 00:00:05", "2026-03-10|0|2026-03-10", "2026-03-1100:00:05|0|2026-03-11"},
        {"7", "2026-03-10 23:59:58", "2026-03-10|7|2026-03-17", "2026-03-1023:59:58|7|2026-03-17"},
        {"7", "2026-03-11 00:00:05", "2026-03-10|7|2026-03-17", "2026-03-1100:00:05|7|2026-03-18"},
    };
    // The reader type as the suite has it, whatever happens here.
    struct TypeRestorer {
        ~TypeRestorer() {
            ExecSql(dbConnInfo(), QStringLiteral("update reader_type set max_rele_days = 7 where redr_type_code = '1'"));
            LoadBaseCodes();
        }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days, confirmed at " << c.answeredAt);
        resetData();
        sql(QStringLiteral("update reader_type set max_rele_days = %1 where redr_type_code = '1'")
                .arg(QLatin1String(c.days)));
        ASSERT_EQ(LoadBaseCodes(), 0);
        SetServerClock(QStringLiteral("2026-03-10 23:59:50"));
        search(0, QStringLiteral("next"));  // the reader again, with the type as it is now
        ASSERT_EQ(enter(QStringLiteral("K1")), 0);
        search(0, QStringLiteral("I247/5"));
        ASSERT_EQ(cells(1, {8, 10}), (QStringList{"0", "SK01"}));
        boxes->clear();
        QString offered;
        onModal([&](QWidget* w) {
            auto* dlg = qobject_cast<frmReleKeepDay*>(w);
            if (!dlg) return;
            offered = QStringList{dlg->lblBeginDate->text(), dlg->txtKeepDay->text(), dlg->lblEndDate->text()}.join(
                QLatin1Char('|'));
            SetServerClock(QString::fromLatin1(c.answeredAt));
            QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
        });
        press(1);
        EXPECT_EQ(offered, QString::fromLatin1(c.offered));
        EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
        EXPECT_EQ(desk->spdApplyBook->GetText(9, 1), QStringLiteral("提交成功"));
        EXPECT_EQ(sql("select coalesce(max(relegate_date || '|' || relegate_keep_days || '|' || relegate_end_date), '') "
                      "from relegate_lst where cert_id = 'R1' and relegate_flag = '0'"),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(sql("select count(*) from relegate_lst where cert_id = 'R1' "
                      "and relegate_end_date >= substr(relegate_date, 1, 10)"),
                  QStringLiteral("1"))
            << "live by its own date";
        // The title listed again on the request's date: one waits.
        search(0, QStringLiteral("I247/5"));
        EXPECT_EQ(cells(1, {8, 10}), (QStringList{"1", "SK01"}));
    }
}

// The request list is read again after a submission or a cancel has been
// committed. When that read fails (another session takes the titles' table
// the moment the desk commits and keeps it past the wait the desk allows, or
// ends the desk's session while it waits), the worker is told once that the
// request was submitted or cancelled and that the list was not read again,
// never the bare database error nor a reconnect that says nothing of it;
// what was written stays. A submission is pressed with the mouse: the click
// the grid reports after the press reads nothing more.
TEST_F(DeskSubmit, AListReloadFailingAfterASubmitOrACancelIsToldWithWhatWasDone) {
    struct Case {
        const char* name;
        bool submit;          // else the cancel of the listed request
        bool endsSession;     // else the desk's wait for the table runs out
        QStringList told;     // the boxes after a cancel's question
        QStringList queue;    // cert:number:flag of the title at SK01 afterwards
    } cases[] = {
        {"a submission", true, false, {"委托申请已提交。委托申请列表没有重新读出（该记录已经被锁定!）"}, {"R1:1:0"}},
        {"a submission, the session ending", true, true,
         {"委托申请已提交。委托申请列表没有重新读出。网络非正常中断，重新连接数据库？",
          "数据库连接成功！委托申请已提交。委托申请列表没有重新读出。"},
         {"R1:1:0"}},
        {"a cancel", false, false, {"委托申请已删除。委托申请列表没有重新读出（该记录已经被锁定!）"}, {"R1:0:2"}},
    };
    // The submission reads the titles' table in its own transaction: the
    // other session is let go by the desk's insert, and the insert waits
    // until that session stands in the table's queue, so that it holds the
    // table from the desk's commit on.
    sql(QStringLiteral("create or replace function test_titles_taken() returns trigger language plpgsql as $$ "
        "begin perform pg_advisory_unlock(4711); "
        "for i in 1..%1 loop "
        "  exit when exists (select 1 from pg_locks where relation = 'call_no_lst'::regclass "
        "                     and mode = 'AccessExclusiveLock'); "
        "  perform pg_sleep(0.01); "
        "end loop; return new; end $$").arg(LongWaitMs() / 10));
    // Holding the table, the other session waits until the desk waits for
    // it and then ends the desk's session.
    sql(QStringLiteral("create or replace function test_end_waiting(client int) returns void language plpgsql as $$ "
        "begin "
        "for i in 1..%1 loop "
        "  exit when exists (select 1 from pg_locks where pid = client and not granted); "
        "  perform pg_sleep(0.01); "
        "end loop; perform pg_terminate_backend(client, %2); end $$").arg(LongWaitMs() / 10).arg(LongWaitMs()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetData();
        sql("delete from lend_lst; delete from relegate_arri_lst; delete from relegate_lst");
        if (!c.submit) {
            sql("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, "
                "relegate_flag) values ('R1', 'I247/5', 'SK01', 1, '2026-03-0209:00:00', '2026-03-31', '0')");
            ASSERT_EQ(desk->intShowApplyList(0), 0);
            ASSERT_EQ(desk->spdApplyList->MaxRows(), 1);
        } else {
            search(0, QStringLiteral("I247/5"));
            sql("create trigger test_titles_taken after insert on relegate_lst for each row "
                "execute function test_titles_taken()");
            SelectResult gate;
            ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(4711)"), gate, 0), 0);
        }
        PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(other), CONNECTION_OK);
        QString take = c.submit ? QStringLiteral("begin; select pg_advisory_lock(4711); lock table call_no_lst in access exclusive mode")
                                : QStringLiteral("begin; lock table call_no_lst in access exclusive mode");
        if (c.endsSession) take += QStringLiteral("; select test_end_waiting(%1)").arg(g_objOraDatabase->BackendPid());
        ASSERT_EQ(PQsendQuery(other, take.toUtf8().constData()), 1);
        if (!c.submit) {
            // Nothing of the desk is open: the table is the other's at once.
            while (PGresult* r = PQgetResult(other)) PQclear(r);
        }
        if (!c.endsSession) {
            ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '300ms'")), 0);
        }
        boxes->clear();
        if (c.submit) {
            onModal([](QWidget* w) {
                if (auto* dlg = qobject_cast<frmReleKeepDay*>(w)) dlg->cmdOK->click();
            });
            press(1);
        } else {
            boxes->answer(kMsgOk);
            emit desk->spdApplyList->ButtonClicked(1, 1);
        }
        LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(LongWaitMs()));
        while (PGresult* r = PQgetResult(other)) PQclear(r);
        PQfinish(other);
        if (c.endsSession) SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
        sql("drop trigger if exists test_titles_taken on relegate_lst");
        // One failure, one message: a cancel's question before it, nothing else.
        QStringList told = boxes->texts();
        if (!c.submit && !told.isEmpty()) told.removeFirst();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst "
                       "where call_no = 'I247/5' and location = 'SK01' order by cert_id"),
                  c.queue);
        if (c.submit) {
            // The row as the submission left it: the list reported above
            // was not read, so no "提交成功"; the waiting request counted.
            EXPECT_EQ(cells(1, {8, 9}), (QStringList{"1", "提交"}));
        }
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
    sql("drop function test_titles_taken(); drop function test_end_waiting(int)");
}

TEST_F(DeskSubmit, TheParametersOfTheDeskAndTheTitleRefuseBeforeAnyLock) {
    const auto setPara = [](const char* code, const char* value) {
        const int codeField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_code"));
        const int valueField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_value"));
        for (int row = 2; row < g_varSysPara.RecordCount() + 2; ++row)
            if (g_varSysPara.text(codeField, row) == QLatin1String(code)) g_varSysPara.setData(valueField, row, QString::fromLatin1(value));
    };
    sql("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
        " ('R7', 'I247/5', 'SK02', 1, '2026-03-0109:00:00', '2026-03-31', '0'), ('R8', 'I247/5', 'SK02', 2, '2026-03-0109:00:00', '2026-03-31', '0'),"
        " ('R9', 'I247/5', 'SK02', 3, '2026-03-0109:00:00', '2026-03-31', '0')");
    struct Case {
        const char* code;
        const char* value;
        int row;
        QString message;  // empty: the request passes this test
    } cases[] = {
        {"8", "2", 3, QString()},  // 2 x 2 lendable copies: a fourth requester may wait
        {"8", "1", 3, QStringLiteral("该书已达到最大委托人数：2人")},
        {"8", "0", 1, QStringLiteral("该书已达到最大委托人数：0人")},
        {"44", "0", 3, QStringLiteral("本校区存在可借阅书刊，不能委托。")},
        {"46", "0", 2, QStringLiteral("该馆藏地无可借阅书刊，不能委托。")},
    };
    search(0, QStringLiteral("I247/5"));
    ASSERT_EQ(desk->spdApplyBook->MaxRows(), 3);
    for (const Case& c : cases) {
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        setPara(c.code, c.value);
        boxes->clear();
        submit(c.row, false);  // a request that passes reaches the dialog, which is cancelled
        EXPECT_EQ(boxes->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.code << "=" << c.value;
        EXPECT_EQ(requests().size(), 3) << c.code << "=" << c.value;
    }
    // A title above the reader's lending grade.
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    sql("update call_no_lst set lend_grd = '3' where call_no = 'I247/5'");
    boxes->clear();
    submit(1, false);
    sql("update call_no_lst set lend_grd = null where call_no = 'I247/5'");
    EXPECT_EQ(boxes->texts(), QStringList{shown(QStringLiteral("ELT1643"))});
    EXPECT_EQ(requests().size(), 3);
}

TEST_F(DeskSubmit, TheReadersReservationsLimitAndTheLocationsRuleRefuse) {
    // Each case: rows that make the refusal, and the rows that undo it.
    struct Case {
        const char* setup;
        const char* undo;
        QString message;
    } cases[] = {
        {"insert into preg_lst (cert_id, call_no, location, preg_flag) values ('R1', 'I247/5', 'SK01', '0')",
         "delete from preg_lst", QStringLiteral("该读者已经预约了该种书")},
        {"insert into preg_arri_lst (cert_id, prop_no, call_no_f, keep_end_date, pregarri_deal_flag) values"
         " ('R1', 'P51', 'I247/5', '2026-03-10', '0')",
         "delete from preg_arri_lst", QStringLiteral("该读者已预约该书并已到书")},
        // Three pending requests of other titles: the reader type's limit.
        {"insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, relegate_end_date, relegate_flag) values"
         " ('R1', 'I247/1', 'SK01', 1, '2026-03-0109:00:00', '2026-03-31', '0'), ('R1', 'I247/2', 'SK01', 1, '2026-03-0109:00:00', '2026-03-31', '0'),"
         " ('R1', 'AB10', 'SK01', 1, '2026-03-0109:00:00', '2026-03-31', '0')",
         "delete from relegate_lst", QStringLiteral("该读者已达到最大委托册数：3册")},
        // A loan of another title at the location against the rule's limits.
        {"insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, location_f) values"
         " ('R1', 'P1', '2026-03-0109:00:00', '2026-03-31', 'SK01'); update circ_rule set max_lend_qty = 1",
         "delete from lend_lst; update circ_rule set max_lend_qty = 10", shown(QStringLiteral("ELT120"))},
        {"insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, location_f) values"
         " ('R1', 'P1', '2026-03-0109:00:00', '2026-03-31', 'SK01'); update circ_rule set limt_lend_qty = 1",
         "delete from lend_lst; update circ_rule set limt_lend_qty = 10", shown(QStringLiteral("ELT121"))},
        // The title was listed; its location lost its rule since.
        {"update rule_comp set loca_code_c = 'SK02,SK03,SK05,SK06'",
         "update rule_comp set loca_code_c = 'SK01,SK02,SK03,SK05,SK06'", shown(QStringLiteral("ELT161"))},
    };
    search(0, QStringLiteral("I247/5"));
    ASSERT_EQ(desk->spdApplyBook->GetText(10, 1), QStringLiteral("SK01"));
    for (const Case& c : cases) {
        sql(QString::fromUtf8(c.setup));
        ASSERT_EQ(LoadBaseCodes(), 0);
        const QStringList before = written();
        boxes->clear();
        submit(1);
        EXPECT_EQ(boxes->texts(), QStringList{c.message}) << c.setup;
        EXPECT_EQ(written(), before) << c.setup;
        EXPECT_EQ(lockOf("relegate_lst", "true"), QStringLiteral("free")) << c.setup;
        EXPECT_EQ(lockOf("reader", "true"), QStringLiteral("free")) << c.setup;
        sql(QString::fromUtf8(c.undo));
    }
    // Undone, the same press is accepted.
    ASSERT_EQ(LoadBaseCodes(), 0);
    boxes->clear();
    submit(1);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(requests(), QStringList{QStringLiteral("R1:I247/5:SK01:1:0")});
}

TEST_F(DeskSubmit, KeyUpInTheListChoosesTheActiveRowsTitle) {
    search(0, QStringLiteral("AB1"));
    ASSERT_GE(desk->spdApplyBook->MaxRows(), 1);
    search(0, QStringLiteral("I247/5"));
    ASSERT_EQ(desk->spdApplyBook->MaxRows(), 3);
    // The locations are listed again when the worker comes back to the title
    // row by the keyboard; a location row keeps the list as it is.
    desk->m_varCallNo = QString();
    desk->spdApplyBook->SetActiveCell(1, 3);
    QTest::keyClick(desk->spdApplyBook, Qt::Key_Down);
    EXPECT_EQ(desk->m_varCallNo.toString(), QStringLiteral("I247/5"));
    EXPECT_EQ(desk->spdApplyBook->MaxRows(), 3);
    desk->spdApplyBook->SetText(5, 1, QString());
    desk->spdApplyBook->SetActiveCell(4, 1);
    QTest::keyClick(desk->spdApplyBook, Qt::Key_Up);
    EXPECT_EQ(desk->spdApplyBook->GetText(5, 1), QStringLiteral("闭架书库")) << "the title row's locations listed afresh";
    EXPECT_EQ(desk->spdApplyBook->MaxRows(), 3);
    // A key let go over the grid whose press went elsewhere (the Enter that
    // answered a dialog) is no key of the grid's.
    desk->spdApplyBook->SetText(5, 1, QString());
    QTest::keyRelease(desk->spdApplyBook, Qt::Key_Return);
    QTest::keyRelease(desk->spdApplyBook, Qt::Key_Up);
    EXPECT_EQ(desk->spdApplyBook->GetText(5, 1), QString());
    // An empty grid ignores the key.
    desk->spdApplyBook->SetMaxRows(0);
    QTest::keyClick(desk->spdApplyBook, Qt::Key_Up);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
}

// ---------------------------------------------------------------------------
// Two desks submitting for one title and location at the same moment. Each
// desk is a client process of its own (one database session each), released
// together from a barrier: an advisory lock the test holds while both line up.

namespace {

constexpr int kSubmitBarrier = 4716;
const char* const kDeskConn = "QUORIN_DESK_RACE_CONN";
const char* const kDeskCard = "QUORIN_DESK_RACE_CARD";
const char* const kDeskName = "QUORIN_DESK_RACE_NAME";

}  // namespace

// One desk, run by the race below as a process of its own: loads its reader,
// lists the title and presses the first location's button at the barrier.
TEST(DeskRaceStation, DISABLED_SubmitsOneRequest) {
    if (qEnvironmentVariableIsEmpty(kDeskConn)) GTEST_SKIP() << "run by DeskRace in a process of its own";
    ResetSharedState();
    MessageResponder answers;
    TempProgramFolder home;
    // The other desk may take a while to line up on a busy machine.
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kDeskConn)), 0) << g_strErrDesc.toStdString();
    SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    ASSERT_EQ(BM_InitMarcIndexParams(), 0);
    g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
    g_strWorkerNo = QStringLiteral("D001");
    g_strComputerName = qEnvironmentVariable(kDeskName);
    g_strLocation = QStringLiteral("QT01");
    RegisterDeskWindows();
    RegisterBackofficeWindows();
    GiveRights({QStringLiteral("4026")});
    frmConsign d;
    d.show();
    d.subPressCommand(QStringLiteral("Apply"));
    d.txtReader->setText(qEnvironmentVariable(kDeskCard));
    QTest::keyClick(d.txtReader, Qt::Key_Return);
    ASSERT_FALSE(d.fraBack[frmConsign::FRA_READER]->isEnabled()) << answers.lastText().toStdString();
    d.txtApplyBook->setText(QStringLiteral("I247/5"));
    QTest::keyClick(d.txtApplyBook, Qt::Key_Return);
    ASSERT_EQ(d.spdApplyBook->GetText(10, 1), QStringLiteral("SK01"));
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set application_name = ") + LIB_SqlQuote(qEnvironmentVariable(kDeskName))), 0);
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(TestWaitMs(300000))), 0);
    SelectResult barrier;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock_shared(%1)").arg(kSubmitBarrier), barrier), 0)
        << g_strErrDesc.toStdString();
    LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock_shared(%1)").arg(kSubmitBarrier), barrier);
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(LongWaitMs())), 0);
    // The worker confirms the keep days the dialog offers, whenever it comes
    // (the wait for the other desk's queue lock comes first).
    QTimer confirm;
    confirm.setInterval(20);
    QObject::connect(&confirm, &QTimer::timeout, [] {
        if (auto* dlg = qobject_cast<frmReleKeepDay*>(QApplication::activeModalWidget())) dlg->cmdOK->click();
    });
    confirm.start();
    const int result = d.intSubmitRequest();
    std::printf("RESULT %d %s\n", result, answers.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

TEST_F(DeskSubmit, TwoDesksSubmittingAtOnceTakeNumbersOneAndTwo) {
    sql("insert into reader (cert_id, redr_type_code, name, volt_flag, debt_flag, redr_flag) values"
        " ('R2', '1', '李四', 0, 0, '1');"
        "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date) values"
        " ('K2', 'R2', '1', '2020-01-01', '2099-12-31')");
    // The parent's own desk lets the reader go.
    desk->close();
    QApplication::processEvents();
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(%1)").arg(kSubmitBarrier), r), 0);
    std::vector<std::unique_ptr<QProcess>> desks;
    for (const char* card : {"K1", "K2"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDeskConn), dbConnInfo());
        env.insert(QString::fromLatin1(kDeskCard), QString::fromLatin1(card));
        env.insert(QString::fromLatin1(kDeskName), QStringLiteral("desk-race-") + QString::fromLatin1(card));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=DeskRaceStation.*")});
        ASSERT_TRUE(WaitStarted(*p));
        desks.push_back(std::move(p));
    }
    // Both desks wait at the barrier before either is let go.
    int waiting = 0;
    PollFor(
        [&] {
            waiting = sql("select count(*) from pg_stat_activity where datname = current_database() and application_name like "
                          "'desk-race-%' and wait_event_type = 'Lock'")
                          .toInt();
            bool ended = false;  // a desk failed before the barrier
            for (auto& p : desks) ended = ended || p->state() == QProcess::NotRunning;
            return waiting == 2 || ended;
        },
        TestWaitMs(2 * kLongWaitMs));
    EXPECT_EQ(waiting, 2) << "not both desks reached the barrier";
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(kSubmitBarrier), r), 0);
    for (auto& p : desks) {
        EXPECT_TRUE(WaitFinished(*p));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("RESULT 0 \n"))) << out.toStdString();
    }
    EXPECT_EQ(rows("select relegate_no from relegate_lst where call_no = 'I247/5' and location = 'SK01' order by 1"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(sql("select count(distinct cert_id) from relegate_lst"), QStringLiteral("2"));
    EXPECT_EQ(sql("select count(*) from log_detl where log_type = '44001'"), QStringLiteral("2"));
}
