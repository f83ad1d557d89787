#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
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
        g_strDbName = dbConnInfo();
        ASSERT_EQ(LIB_DB_Connect(), 0) << g_strErrDesc.toStdString();
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        g_strWorkerNo = QStringLiteral("D001");
        g_strComputerName = QStringLiteral("DESK-1");
        g_strLocation = QStringLiteral("QT01");
        setRights({QStringLiteral("4025"), QStringLiteral("4026")});
    }

    void TearDown() override {
        if (main) {
            if (!main->IsUnloaded()) main->Form_Unload();
            delete main.data();
        }
        delete desk.data();
        ResetCommandRegistry();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeleteSetting(kProgramTitle);
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    void setRights(const QStringList& codes) {
        SelectResult r(static_cast<int>(codes.size()), 1);
        r.setData(0, 0, QStringLiteral("MODU_CODE"));
        r.setData(0, 1, 10);
        for (int i = 0; i < codes.size(); ++i) r.setData(0, i + 2, codes[i]);
        g_varUserAuth = r;
    }

    frmMain* openMain() {
        main = new frmMain;
        main->tmLink->setInterval(3600000);
        main->Form_Load();
        main->tmLink->stop();
        main->resize(1100, 760);
        main->show();
        QApplication::processEvents();
        return main;
    }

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
    setRights({QStringLiteral("4025"), QStringLiteral("4027"), QStringLiteral("4028")});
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
        setRights(s.rights);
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
    setRights({QStringLiteral("4027"), QStringLiteral("4028")});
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
    setRights({QStringLiteral("4028")});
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
    setRights({QStringLiteral("4026"), QStringLiteral("4027"), QStringLiteral("4028")});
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
    setRights({QStringLiteral("4028")});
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

TEST_F(DeskWindow, RequestPageAndViolationListGrowWithTheWindow) {
    frmConsign* d = openDesk();
    const QSize before = d->fraBack[frmConsign::FRA_APPLY]->size();
    const QSize lendBefore = d->spdLendBook->size();
    main->resize(1300, 900);
    QApplication::processEvents();
    const QSize after = d->fraBack[frmConsign::FRA_APPLY]->size();
    EXPECT_GT(after.width(), before.width());
    EXPECT_GT(after.height(), before.height());
    EXPECT_EQ(d->fraBack[frmConsign::FRA_VOLT]->size(), after);
    EXPECT_EQ(d->spdLendBook->size(), lendBefore) << "the lending grid keeps its designed size";
    EXPECT_EQ(d->spdReturnBook->size(), QSize(TwipsToPixels(11610), TwipsToPixels(3735)));
    EXPECT_EQ(d->fraBack[frmConsign::FRA_RETURN]->size(), after) << "no page shows around a smaller one";
    EXPECT_EQ(d->spdApplyBook->width(), after.width() - TwipsToPixels(200));
    EXPECT_EQ(d->spdApplyBook->height(), after.height() - TwipsToPixels(960));
}
