// The main window driven headless through its own menus, toolbar and timers,
// on a real database: menus and toolbar as a worker sees them, the rights in
// front of the hold-request windows, the keep-alive notice, the re-login
// timer, the close question and the load's own reads and records.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "AddinEntry.h"
#include "ControlArray.h"
#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "basLibCommon.h"
#include "frmMain.h"
#include "frmOption.h"
#include "frmPush.h"
#include "settings.h"
#include "testsupport.h"
#include "zvCommandBar.h"

#include <csignal>

#include "OraDatabase.h"

namespace {

// ---- stand-ins for the windows later modules register

// A work window with a command bar of page commands; records the pages its
// handler was given.
class FakeWorkWindow : public QWidget {
public:
    // Builds a toolbar-style command bar named barName with one command per page, keyed by the
    // page. Each click of a command adds its key to pressed, which tests read to see which page
    // the main window chose. The connection uses this as its context, so it ends with the window.
    FakeWorkWindow(const QString& barName, const QStringList& pages) {
        bar = new zvCommandBar(this, zvCommandBar::ToolbarStyle);
        bar->setObjectName(barName);
        for (const QString& p : pages) bar->AddCommand(p, QString(), p);
        QObject::connect(bar, &zvCommandBar::CommandClick, this, [this](zvCommand* c) { pressed << c->Key(); });
    }
    zvCommandBar* bar;
    QStringList pressed;
};

// A modeless window with the members the main window hands values to.
class FakeOwnedWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString m_strLogHead MEMBER m_strLogHead)
    Q_PROPERTY(QString m_strJobHead MEMBER m_strJobHead)
public:
    // The two head strings are exposed as Qt properties, so they can be set by name through the
    // property system. frmMain cannot name this type, which lives in the test's unnamed namespace.
    QString m_strLogHead;
    QString m_strJobHead;
    QStringList calls;
    QString certIdAtInit;
    QString barcodeAtInit;
public slots:
    // A slot, callable by name. It copies the reader globals as they stand at the moment of the
    // call, so a test can see what was set before the window was prepared.
    void pInitialize() {
        calls << QStringLiteral("pInitialize");
        certIdAtInit = g_strRedrCertId;
        barcodeAtInit = g_strRedrBarcode;
    }
    void LoadThemeTree() { calls << QStringLiteral("LoadThemeTree"); }
};

// The login window as the re-login uses it: modes, status line, the worker
// box and the two links; exec() records what it was given and answers at once.
class FakeLoginWindow : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool m_bReLogin MEMBER m_bReLogin)
public:
    // The children carry the real window's object names, with an editable worker box and the two
    // link captions, so they can be looked up by name.
    FakeLoginWindow() {
        lblStatus = new QLabel(this);
        lblStatus->setObjectName(QStringLiteral("lblStatus"));
        cboUser = new QComboBox(this);
        cboUser->setObjectName(QStringLiteral("cboUser"));
        cboUser->setEditable(true);
        lblExit = new QLabel(QStringLiteral("退出"), this);
        lblExit->setObjectName(QStringLiteral("lblExit"));
        lblUpdate = new QLabel(QStringLiteral("修改密码[F1]"), this);
        lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    }
    bool m_bReLogin = false;
    QString mode;
    QLabel* lblStatus;
    QComboBox* cboUser;
    QLabel* lblExit;
    QLabel* lblUpdate;
    int shownModal = 0;
    bool exitShown = true;
    bool updateShown = true;
    bool userEnabled = true;
    QColor statusColour;
    std::function<void()> onLogin;  // what the worker does in the window

    // No event loop runs here. exec counts the showing, records the links, the worker box and the
    // status colour as the caller left them, runs onLogin and returns 0 at once. isVisibleTo is
    // used because the dialog itself is never shown, so isVisible would report every child hidden.
    int exec() override {
        ++shownModal;
        exitShown = lblExit->isVisibleTo(this);
        updateShown = lblUpdate->isVisibleTo(this);
        userEnabled = cboUser->isEnabled();
        statusColour = lblStatus->palette().color(QPalette::WindowText);
        if (onLogin) onLogin();
        return 0;
    }
public slots:
    // Both links are always shown again here, so a link found hidden at exec was hidden by the
    // caller after it chose the mode.
    void subShowMode(const QString& m) {
        mode = m;
        lblExit->setVisible(true);
        lblUpdate->setVisible(true);
    }
    void subShowStatus(const QString& text) { lblStatus->setText(text); }
};

// The add-in layer as the main window calls it.
class RecordingAddins : public AddinEntry {
public:
    QStringList calls;
    // Each override appends one line naming the call and its arguments. Folders are cut to their
    // last name so the temporary path does not enter the text. ApplyStartTheme answers "Blue",
    // which later shows up in g_strStyleID and in the saved settings.
    void CreateCollections() override { calls << QStringLiteral("CreateCollections"); }
    void LoadAddins(QWidget*, const QString& configFile, const QString& folder) override {
        calls << QStringLiteral("LoadAddins ") + configFile + QLatin1Char(' ') + QFileInfo(folder).fileName();
    }
    void RunAddinStartup() override { calls << QStringLiteral("RunAddinStartup"); }
    void MergeAddinMenus(zvCommandBar* bar) override {
        calls << QStringLiteral("MergeAddinMenus ") + bar->objectName();
    }
    void LoadThemes(int module, const QString& configFile, const QString& folder) override {
        calls << QStringLiteral("LoadThemes %1 ").arg(module) + configFile + QLatin1Char(' ') +
                     QFileInfo(folder).fileName();
    }
    QString ApplyStartTheme(const QString& styleId) override {
        calls << QStringLiteral("ApplyStartTheme ") + styleId;
        return QStringLiteral("Blue");
    }
    void RunExtenCommand(const QString& path, const QString& itemKey, const QString& id) override {
        calls << QStringLiteral("RunExtenCommand ") + path + QLatin1Char(' ') + itemKey + QLatin1Char(' ') + id;
    }
    void ReleaseAddins() override { calls << QStringLiteral("ReleaseAddins"); }
    void RemoveAddins() override { calls << QStringLiteral("RemoveAddins"); }
    void DropCollections() override { calls << QStringLiteral("DropCollections"); }
};

// ---- the suite

class MainWindow : public DatabaseSuite {
protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        // Suite data written once: location L01 with property G1; rights 4025 and 4029 for W001
        // and 4026 for W002; and the text of parameter 1, which the status panel shows before the
        // worker number.
        ExecSql(dbConnInfo(),
                QStringLiteral("insert into location_lst (location, location_name, location_property) "
                               "values ('L01', '总馆借书处', 'G1');"
                               "insert into user_auth_lst (wkr_no, modu_code) values "
                               "('W001', '4025'), ('W001', '4029'), ('W002', '4026');"
                               "update sys_comm_para set sys_para_value = '城南图书馆' where sys_para_code = '1';"));
    }

    void SetUp() override {
        // Each test gets a new temporary program folder, no saved settings, an empty command
        // registry and the recording add-ins. The log, arrival and request tables are emptied,
        // parameter 72 is set to 0 so no re-login timer runs, and the session connects as W001.
        DatabaseSuite::SetUp();
        home = std::make_unique<TempProgramFolder>();
        DeleteSetting(kProgramTitle);
        ResetCommandRegistry();
        SetAddinEntry(&addins);
        sql(QStringLiteral("delete from log_detl; delete from preg_arri_lst; delete from relegate_lst;"
                           "update sys_comm_para set sys_para_value = '0' where sys_para_code = '72'"));
        connectAs(QStringLiteral("W001"));
    }

    void TearDown() override {
        // Order matters here. The notice and the options window close before the main window. The
        // add-in entry is removed only after the main window's close has made its release calls on
        // it. The database disconnects before the temporary folder goes.
        if (frmPush::Current()) {
            frmPush::Current()->m_intFadePause = 0;
            frmPush::Current()->close();
        }
        if (frmOption::Current()) frmOption::Current()->close();
        CloseTestMainWindow(main);
        ResetCommandRegistry();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetAddinEntry(nullptr);
        DeleteSetting(kProgramTitle);
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    // Connects and sets the login state by hand, as a login would.
    void connectAs(const QString& worker) {
        ASSERT_EQ(ConnectClient(dbConnInfo()), 0) << g_strErrDesc.toStdString();
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        g_strWorkerNo = worker;
        g_strWorkerPwd = QStringLiteral("secret");
        g_strComputerName = QStringLiteral("DESK-1");
        g_strLocation = QStringLiteral("L01");
        // The worker number is quoted with LIB_SqlQuote before it goes into the query. For ROOT
        // the result has no rows, yet ROOT passes each right test.
        g_strSql = QStringLiteral("SELECT modu_code FROM user_auth_lst WHERE wkr_no=") + LIB_SqlQuote(worker);
        ASSERT_EQ(LIB_DB_SelectData(g_strSql, g_varUserAuth), 0);
    }

    void closeMain() { CloseTestMainWindow(main); }

    void reloadParameters() { ASSERT_EQ(LIB_LoadBaseData(), 0); }

    frmMain* openMain() {
        // The window is kept in the fixture's QPointer, which TearDown closes; the pointer reads
        // null once the window is deleted.
        main = OpenTestMainWindow();
        return main;
    }

    std::unique_ptr<TempProgramFolder> home;
    RecordingAddins addins;
    QPointer<frmMain> main;
};

// ---- the command tree as a worker sees it

struct ItemRow {
    const char* key;
    const char* caption;  // "-" for a separator
    const char* shortcut;
};
struct MenuRow {
    const char* key;
    const char* caption;
    bool tipIsCaption;
    QList<ItemRow> items;
};

const QList<MenuRow>& expectedMenus() {
    // The menu tree a worker sees, in order: each menu's key, its caption, whether its items' tips
    // equal their captions, and its items with key, caption and shortcut. It is a function-local
    // static, built on first use.
    static const QList<MenuRow> t = {
        {"mnuConsign", "委托借阅(&C)", true,
         {{"mnuConsignApply", "委托申请", "F1"},
          {"mnuBar11", "-", ""},
          {"mnuConsignFind", "书刊划到", ""},
          {"mnuConsignApplyList", "申请清单", ""},
          {"mnuConsignFindList", "划到清单", ""},
          {"mnuConsignConnect", "书刊接收", ""},
          {"mnuBar12", "-", ""},
          {"mnuConsignCheck", "书刊验收", ""},
          {"mnuConsignReturnList", "回库清单", ""},
          {"mnuConsignCheckList", "验收清单", ""},
          {"mnuBar13", "-", ""},
          {"mnuConsignApplyManage", "委托申请管理", ""},
          {"mnuConsignFindManage", "委托划到管理", ""},
          {"mnuBar14", "-", ""},
          {"mnuLogin", "重新登录", ""},
          {"mnuExit", "退出系统", ""}}},
        {"mnuStat", "统计查询(&S)", true,
         {{"mnuStatWork", "工作量统计", ""},
          {"mnuBar31", "-", ""},
          {"mnuStatReader", "读者信息查询", ""},
          {"mnuStatBook", "书刊信息查询", ""},
          {"mnuBar32", "-", ""},
          {"mnuStatLogSearch", "日志查询", ""},
          {"mnuStatLogStat", "日志统计", ""}}},
        {"mnuOption", "参数代码(&P)", true,
         {{"mnuOptionBarReadRule", "条码读取规则", ""}, {"mnuOptionOption", "系统选项", ""}}},
        {"mnuTool", "工具(&T)", false,
         {{"mnuFindText", "查找表格文本", "Ctrl+F"},
          {"mnuToolSeparator1", "-", ""},
          {"mnuToolTheme", "界面主题(&T)", ""},
          {"mnuToolAddins", "插件管理(&E)", ""},
          {"mnuToolSeparator2", "-", ""},
          {"mnuToolNews", "消息管理中心(&N)", ""}}},
        {"mnuWindow", "窗口(&W)", true,
         {{"mnuWindowToolbar", "工具栏", ""},
          {"mnuWindowStatusBar", "状态栏", ""},
          {"mnuBar41", "-", ""},
          {"mnuWindowTileHorizontal", "横向平铺", ""},
          {"mnuWindowTileVertical", "纵向平铺", ""},
          {"mnuWindowCascade", "层叠", ""},
          {"mnuWindowArrangeIcons", "排列图标", ""}}},
        {"mnuHelp", "帮助(&H)", false,
         {{"mnuLastUpdating", "最新更新", ""}, {"mnuHelpSeparator1", "-", ""}, {"mnuHelpAbout", "关于(&A)...", ""}}},
        {"mnuOnline", "Zelvan在线(&I)", true,
         {{"mnuOnlineEnter", "Zelvan在线", ""},
          {"mnuOnlineWeb", "Zelvan主页", ""},
          {"mnuOnlineCloud", "Zelvan云平台", ""}}},
    };
    return t;
}

}  // namespace

TEST_F(MainWindow, MenusShowTheirTreeInOrder) {
    frmMain* f = openMain();
    zvCommandBar* bar = f->cmdBar[0];
    QMenuBar* mb = bar->MenuBarWidget();
    ASSERT_NE(mb, nullptr);
    EXPECT_EQ(bar->ActiveBar()->Name(), QStringLiteral("MenuMain"));
    EXPECT_EQ(bar->ActiveBar()->Caption(), QStringLiteral("菜单栏"));

    // The menu bar's top captions are the table's captions in order, with the module-switch menu
    // last.
    QStringList tops;
    for (QAction* a : mb->actions()) tops << a->text();
    QStringList expectedTops;
    for (const MenuRow& m : expectedMenus()) expectedTops << QString::fromUtf8(m.caption);
    expectedTops << QStringLiteral("模块切换(&J)");
    EXPECT_EQ(tops, expectedTops);

    for (const MenuRow& m : expectedMenus()) {
        SCOPED_TRACE(m.key);
        const QString key = QString::fromUtf8(m.key);
        zvCommand* top = bar->Command(key);
        ASSERT_NE(top, nullptr);
        // Top-level commands have no tip. Each opens a drop-down bearing its own key and an empty
        // caption, and the shown QMenu lists exactly the table's items in order, matched by object
        // name.
        EXPECT_EQ(top->TipText(), QString()) << "top-level commands have no tip";
        ASSERT_NE(top->DropDown(), nullptr);
        EXPECT_EQ(top->DropDown()->Name(), key);
        EXPECT_EQ(top->DropDown()->Caption(), QString());
        QMenu* menu = bar->MenuOf(key);
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> shown = menu->actions();
        ASSERT_EQ(shown.size(), m.items.size());
        for (int i = 0; i < m.items.size(); ++i) {
            const ItemRow& it = m.items[i];
            SCOPED_TRACE(it.key);
            zvCommand* c = bar->Command(QString::fromUtf8(it.key));
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(shown[i]->objectName(), QString::fromUtf8(it.key));
            EXPECT_TRUE(c->ImageKey().isEmpty()) << "no command has an image";
            // A "-" caption marks a separator: the shown action is a separator, and the command
            // has Separator kind and no caption. For other items the text, shortcut and tip are
            // compared; the tip is empty in the menus whose flag is false.
            if (QString::fromUtf8(it.caption) == QLatin1String("-")) {
                EXPECT_TRUE(shown[i]->isSeparator());
                EXPECT_EQ(c->Kind(), zvCommand::Separator);
                EXPECT_EQ(c->Caption(), QString());
                continue;
            }
            EXPECT_EQ(shown[i]->text(), QString::fromUtf8(it.caption));
            EXPECT_EQ(shown[i]->shortcut(), QKeySequence(QString::fromUtf8(it.shortcut)));
            EXPECT_EQ(c->TipText(), m.tipIsCaption ? QString::fromUtf8(it.caption) : QString());
        }
    }

    // The window menu's two check items start checked.
    EXPECT_EQ(bar->Command(QStringLiteral("mnuWindowToolbar"))->Kind(), zvCommand::CheckItem);
    EXPECT_TRUE(bar->ActionOf(QStringLiteral("mnuWindowToolbar"))->isChecked());
    EXPECT_TRUE(bar->ActionOf(QStringLiteral("mnuWindowStatusBar"))->isChecked());

    // The module-switch menu: ten modules, this one among them.
    QMenu* jump = bar->MenuOf(QStringLiteral("mnuJump"));
    ASSERT_NE(jump, nullptr);
    // Ten actions, each keyed mnuJump..., with tips equal to their texts, and this module's own
    // name among them.
    ASSERT_EQ(jump->actions().size(), 10);
    QStringList names;
    for (QAction* a : jump->actions()) {
        EXPECT_TRUE(a->objectName().startsWith(QLatin1String("mnuJump")));
        names << a->text();
        EXPECT_EQ(bar->Command(a->objectName())->TipText(), a->text());
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Solvane")));
}

TEST_F(MainWindow, UnplacedAndMissingCommands) {
    frmMain* f = openMain();
    zvCommandBar* bar = f->cmdBar[0];
    // Created, found by key, but on no menu: no item and no shortcut.
    for (const char* key : {"mnuOptionEmailOption", "mnuToolFeedback", "mnuToolSeparator3", "mnuToolUpgrade"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(bar->Command(QString::fromLatin1(key)), nullptr);
        EXPECT_EQ(bar->ActionOf(QString::fromLatin1(key)), nullptr);
    }
    EXPECT_EQ(bar->Command(QStringLiteral("mnuOptionEmailOption"))->Caption(), QStringLiteral("邮件选项"));
    EXPECT_EQ(bar->Command(QStringLiteral("mnuToolFeedback"))->Caption(), QStringLiteral("信息反馈(&F)"));
    EXPECT_EQ(bar->Command(QStringLiteral("mnuToolUpgrade"))->Caption(), QStringLiteral("在线智能升级(&U)"));
    // Created in the table's order with the unplaced ones at their places.
    const QStringList order = bar->CommandKeys();
    EXPECT_EQ(order.indexOf(QStringLiteral("mnuOptionEmailOption")), order.indexOf(QStringLiteral("mnuOption")) + 1);
    EXPECT_EQ(order.indexOf(QStringLiteral("mnuToolFeedback")), order.indexOf(QStringLiteral("mnuToolNews")) + 1);
    EXPECT_EQ(order.indexOf(QStringLiteral("mnuToolUpgrade")), order.indexOf(QStringLiteral("mnuToolNews")) + 3);
    // No command exists for these keys, although subMenuCommand still handles mnuConsignLend, as a
    // later test shows.
    for (const char* key : {"mnuConsignLend", "mnuConsignReturn", "mnuAssistAdmin"})
        EXPECT_EQ(bar->Command(QString::fromLatin1(key)), nullptr) << key;
}

TEST_F(MainWindow, ToolbarShowsItsButtonsInOrder) {
    frmMain* f = openMain();
    zvCommandBar* tb = f->tbToolBar;
    EXPECT_EQ(tb->ActiveBar()->Name(), QStringLiteral("Standard"));
    EXPECT_EQ(tb->ActiveBar()->Caption(), QStringLiteral("工具栏"));
    struct Button { const char* key; const char* image; const char* caption; };
    // The toolbar's keys in order, Split1 to Split4 included. The check, return-list and
    // check-list buttons reuse the images of find, apply-list and find-list.
    const Button expected[] = {
        {"Split1", "", ""},
        {"Apply", "Apply", "委托申请"},
        {"Split2", "", ""},
        {"Find", "Find", "书刊划到"},
        {"ApplyList", "ApplyList", "申请清单"},
        {"FindList", "FindList", "划到清单"},
        {"Connect", "Connect", "书刊接收"},
        {"Split3", "", ""},
        {"Check", "Find", "书刊验收"},
        {"ReturnList", "ApplyList", "回库清单"},
        {"CheckList", "FindList", "验收清单"},
        {"Split4", "", ""},
    };
    QStringList keys;
    for (const Button& b : expected) keys << QString::fromLatin1(b.key);
    EXPECT_EQ(tb->ActiveBar()->Keys(), keys);
    for (const Button& b : expected) {
        SCOPED_TRACE(b.key);
        const QString key = QString::fromLatin1(b.key);
        zvCommand* c = tb->Command(key);
        ASSERT_NE(c, nullptr);
        // An empty caption marks a separator, which has Separator kind and no button. Other
        // buttons show the caption as text and as tooltip, and a non-null icon shows the image key
        // was found.
        if (QString::fromUtf8(b.caption).isEmpty()) {
            EXPECT_EQ(c->Kind(), zvCommand::Separator);
            EXPECT_EQ(tb->ButtonOf(key), nullptr);
            continue;
        }
        QToolButton* button = tb->ButtonOf(key);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.caption));
        EXPECT_EQ(c->ImageKey(), QString::fromLatin1(b.image));
        EXPECT_FALSE(button->icon().isNull());
    }
    // Lend and Return have no toolbar command, although subToolbarCommand still handles both keys.
    EXPECT_EQ(tb->Command(QStringLiteral("Lend")), nullptr);
    EXPECT_EQ(tb->Command(QStringLiteral("Return")), nullptr);
}

// ---- rights in front of the hold-request windows

namespace {

// Each row is one way to open a hold-request window. It gives the command key, whether it is a
// toolbar button or a menu item, the right it needs, the registered window, that window's bar and
// the page expected to be pressed on it, and whether the window must end up as the active MDI
// child.
struct HoldCase {
    const char* key;
    bool toolbar;
    const char* right;
    const char* window;
    const char* bar;
    const char* page;  // "" none
    bool focus;
};

// Each menu item and its toolbar twin share right, window and page. The two manage commands have
// no toolbar button, bar or page. The eighteen rows open five distinct windows.
const HoldCase kHoldCases[] = {
    {"mnuConsignApply", false, "4026", "frmConsign", "tbConsign", "Apply", false},
    {"Apply", true, "4026", "frmConsign", "tbConsign", "Apply", false},
    {"mnuConsignFind", false, "4029", "frmFind", "tbFind", "Find", false},
    {"Find", true, "4029", "frmFind", "tbFind", "Find", false},
    {"mnuConsignApplyList", false, "4029", "frmFind", "tbFind", "ApplyList", true},
    {"ApplyList", true, "4029", "frmFind", "tbFind", "ApplyList", true},
    {"mnuConsignFindList", false, "4029", "frmFind", "tbFind", "FindList", true},
    {"FindList", true, "4029", "frmFind", "tbFind", "FindList", true},
    {"mnuConsignConnect", false, "4029", "frmFind", "tbFind", "Connect", false},
    {"Connect", true, "4029", "frmFind", "tbFind", "Connect", false},
    {"mnuConsignCheck", false, "4030", "frmReturnManage", "tbReturnManage", "Check", false},
    {"Check", true, "4030", "frmReturnManage", "tbReturnManage", "Check", false},
    {"mnuConsignReturnList", false, "4030", "frmReturnManage", "tbReturnManage", "ReturnList", true},
    {"ReturnList", true, "4030", "frmReturnManage", "tbReturnManage", "ReturnList", true},
    {"mnuConsignCheckList", false, "4030", "frmReturnManage", "tbReturnManage", "CheckList", true},
    {"CheckList", true, "4030", "frmReturnManage", "tbReturnManage", "CheckList", true},
    {"mnuConsignApplyManage", false, "4031", "frmApplyManage", "", "", true},
    {"mnuConsignFindManage", false, "4032", "frmFindManage", "", "", true},
};

}  // namespace

class HoldCommands : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // Each factory wraps a FakeWorkWindow whose bar name and pages match the table. track
        // records every window made, so opened counts creations, not openings.
        RegisterWindow(QStringLiteral("frmConsign"), [this](QWidget*) {
            return track(new FakeWorkWindow(QStringLiteral("tbConsign"), {QStringLiteral("Apply")}));
        });
        RegisterWindow(QStringLiteral("frmFind"), [this](QWidget*) {
            return track(new FakeWorkWindow(QStringLiteral("tbFind"), {QStringLiteral("Find"), QStringLiteral("ApplyList"),
                                                                         QStringLiteral("FindList"), QStringLiteral("Connect")}));
        });
        RegisterWindow(QStringLiteral("frmReturnManage"), [this](QWidget*) {
            return track(new FakeWorkWindow(QStringLiteral("tbReturnManage"),
                                            {QStringLiteral("Check"), QStringLiteral("ReturnList"), QStringLiteral("CheckList")}));
        });
        RegisterWindow(QStringLiteral("frmApplyManage"), [this](QWidget*) { return track(new FakeWorkWindow(QString(), {})); });
        RegisterWindow(QStringLiteral("frmFindManage"), [this](QWidget*) { return track(new FakeWorkWindow(QString(), {})); });
        // A window to hold the focus, so a focus handed over can be seen.
        RegisterWindow(QStringLiteral("frmOther"), [](QWidget*) { return new QWidget; });
    }
    FakeWorkWindow* track(FakeWorkWindow* w) {
        opened << w;
        return w;
    }
    // A toolbar case clicks the button and a menu case triggers the action. processEvents then
    // lets any queued work from the command finish before the checks.
    void choose(frmMain* f, const HoldCase& c) {
        const QString key = QString::fromLatin1(c.key);
        if (c.toolbar) {
            QToolButton* b = f->tbToolBar->ButtonOf(key);
            ASSERT_NE(b, nullptr);
            b->click();
        } else {
            QAction* a = f->cmdBar[0]->ActionOf(key);
            ASSERT_NE(a, nullptr);
            a->trigger();
        }
        QApplication::processEvents();
    }
    QList<FakeWorkWindow*> opened;
};

TEST_F(HoldCommands, WithoutTheRightEcm504NamesItAndNothingOpens) {
    // Only 4025 is given, none of the hold rights, so every one of the eighteen commands must be
    // refused.
    GiveRights({QStringLiteral("4025")});
    frmMain* f = openMain();
    for (const HoldCase& c : kHoldCases) {
        SCOPED_TRACE(c.key);
        boxes->clear();
        choose(f, c);
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Error);
        // The refusal text is the ECM504 message with the right number appended to the code, for
        // example "ECM5044026" for the request-desk rows. The shown text also names the right.
        EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QStringLiteral("ECM504") + QString::fromLatin1(c.right)));
        EXPECT_TRUE(boxes->lastText().contains(QString::fromLatin1(c.right)));
        EXPECT_EQ(LoadedWindow(QString::fromLatin1(c.window)), nullptr);
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HoldCommands, WithTheRightTheWindowOpensOnItsPage) {
    frmMain* f = openMain();
    for (const HoldCase& c : kHoldCases) {
        SCOPED_TRACE(c.key);
        GiveRights({QString::fromLatin1(c.right)});
        // Another child holds the focus before the command.
        QWidget* other = LoadRegisteredWindow(QStringLiteral("frmOther"), f);
        if (!other->parentWidget()) f->mdiArea->addSubWindow(other)->show();
        f->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
        boxes->clear();
        // A window left from an earlier round has its pressed list emptied, so each round sees
        // only its own page.
        auto* w = static_cast<FakeWorkWindow*>(LoadedWindow(QString::fromLatin1(c.window)));
        if (w) w->pressed.clear();
        choose(f, c);
        EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
        w = static_cast<FakeWorkWindow*>(LoadedWindow(QString::fromLatin1(c.window)));
        ASSERT_NE(w, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(sub, nullptr) << "an MDI child of the main window";
        EXPECT_TRUE(f->mdiArea->subWindowList().contains(sub));
        // Each window comes up as a maximized MDI child of the main window. Focus is checked only
        // for the rows that ask for it. The pressed list must hold exactly the row's page, or
        // nothing for the manage windows.
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_TRUE(w->isVisible());
        if (c.focus) {
            EXPECT_EQ(f->mdiArea->activeSubWindow(), sub);
        }
        if (QString::fromLatin1(c.page).isEmpty())
            EXPECT_TRUE(w->pressed.isEmpty());
        else
            EXPECT_EQ(w->pressed, QStringList{QString::fromLatin1(c.page)});
    }
    // One instance per window: opened again, the same window comes forward.
    EXPECT_EQ(opened.size(), 5);
}

TEST_F(HoldCommands, RootPassesEveryRightTest) {
    // ROOT's right rows are empty, yet all eighteen commands open without a box and each of the
    // five windows is made once.
    connectAs(QStringLiteral("ROOT"));
    EXPECT_EQ(g_varUserAuth.RecordCount(), 0);
    frmMain* f = openMain();
    for (const HoldCase& c : kHoldCases) {
        SCOPED_TRACE(c.key);
        choose(f, c);
    }
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(opened.size(), 5);
}

TEST_F(HoldCommands, LendAndReturnKeysTestTheirRightsAndOpenNoPage) {
    frmMain* f = openMain();
    GiveRights({QStringLiteral("4026")});
    // With only 4026, the lend and return keys are refused naming 4027 and 4028, and the desk is
    // not loaded. These keys are reached through subMenuCommand and subToolbarCommand because no
    // bar command exists for them.
    f->subMenuCommand(QStringLiteral("mnuConsignLend"));
    EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QStringLiteral("ECM5044027")));
    f->subToolbarCommand(QStringLiteral("Return"));
    EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QStringLiteral("ECM5044028")));
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmConsign")), nullptr);

    boxes->clear();
    // With 4027 and 4028, each key shows the desk window without pressing a page, raises no box
    // and passes nothing to RunExtenCommand.
    GiveRights({QStringLiteral("4027"), QStringLiteral("4028")});
    f->subMenuCommand(QStringLiteral("mnuConsignLend"));
    f->subToolbarCommand(QStringLiteral("Lend"));
    f->subMenuCommand(QStringLiteral("mnuConsignReturn"));
    f->subToolbarCommand(QStringLiteral("Return"));
    auto* desk = static_cast<FakeWorkWindow*>(LoadedWindow(QStringLiteral("frmConsign")));
    ASSERT_NE(desk, nullptr) << "the desk is shown";
    EXPECT_TRUE(desk->isVisible());
    EXPECT_TRUE(desk->pressed.isEmpty()) << "the desk has no Lend or Return page command";
    EXPECT_EQ(boxes->count(), 0);
    // These keys never reach the add-in layer.
    for (const QString& call : addins.calls) EXPECT_FALSE(call.startsWith(QLatin1String("RunExtenCommand")));
}

TEST_F(HoldCommands, AWorkWindowThatUnloadsItselfLeavesNoEmptyFrame) {
    connectAs(QStringLiteral("ROOT"));
    frmMain* f = openMain();
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuConsignFind"))->trigger();
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuConsignApplyManage"))->trigger();
    ASSERT_EQ(f->mdiArea->subWindowList().size(), 2);
    // The window goes the way every window of the program goes.
    QWidget* find = LoadedWindow(QStringLiteral("frmFind"));
    // The window is removed through LIB_UnloadForm. Deferred deletes run twice around
    // processEvents so that deletes posted while the first batch runs are carried out too.
    // Afterwards only the other window's frame remains.
    LIB_UnloadForm(find);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QMdiSubWindow*> left = f->mdiArea->subWindowList();
    ASSERT_EQ(left.size(), 1) << "no empty frame stays in the work area";
    EXPECT_EQ(left[0]->widget(), LoadedWindow(QStringLiteral("frmApplyManage")));
    // Chosen again, it opens once more in one frame.
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuConsignFind"))->trigger();
    EXPECT_EQ(f->mdiArea->subWindowList().size(), 2);
    // The worker closes a frame: the window inside goes with it.
    QPointer<QWidget> manage = LoadedWindow(QStringLiteral("frmApplyManage"));
    // Closing the frame itself removes the window inside it, as the QPointer turning null shows.
    qobject_cast<QMdiSubWindow*>(manage->parentWidget())->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(manage.isNull());
    EXPECT_EQ(f->mdiArea->subWindowList().size(), 1);
}

TEST_F(HoldCommands, AWindowNotBuiltYetIsNotAvailableAfterItsRightTest) {
    // With frmFind unregistered, W001, who holds 4029 from the suite data, passes the right test
    // and then gets the information box. kMsgNotAvailable is compared without its first character.
    UnregisterWindow(QStringLiteral("frmFind"));
    frmMain* f = openMain();
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuConsignFind"))->trigger();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), kMsgNotAvailable.mid(1));
    EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Information);
    // With no rights at all, the same command brings the ECM5044029 refusal instead of the
    // not-available box.
    GiveRights({});
    boxes->clear();
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuConsignFind"))->trigger();
    EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QStringLiteral("ECM5044029"))) << "the right is tested first";
}

TEST_F(HoldCommands, ShortcutsReachTheirCommands) {
    frmMain* f = openMain();
    // The main window is made active so its shortcuts reach their commands.
    QApplication::setActiveWindow(f);
    f->activateWindow();
    QApplication::processEvents();
    // W001 lacks 4026: F1 runs the request-desk command, which refuses.
    QTest::keyClick(f, Qt::Key_F1);
    EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QStringLiteral("ECM5044026")));
    boxes->clear();
    // Ctrl+F reaches the find-text command, whose window is not available.
    QTest::keyClick(f, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(boxes->lastText(), kMsgNotAvailable.mid(1)) << "Ctrl+F: the find-text window";
}

// ---- the add-in layer

TEST_F(MainWindow, LoadLetsAddinsAndThemesInAndUnknownKeysGoToThem) {
    frmMain* f = openMain();
    // The load calls the add-in layer in this order: collections, add-ins from addin.xml, their
    // start-up, menu merging into cmdBar, themes from theme.xml, then the start theme. With no
    // saved StyleID the start theme asked for is DefaultTheme.
    EXPECT_EQ(addins.calls.mid(0, 6),
              (QStringList{"CreateCollections", "LoadAddins addin.xml addins", "RunAddinStartup",
                           "MergeAddinMenus cmdBar", "LoadThemes 6 theme.xml themes", "ApplyStartTheme DefaultTheme"}));
    EXPECT_EQ(g_strStyleID, QStringLiteral("Blue")) << "the theme applied";
    addins.calls.clear();
    // Unknown keys go to RunExtenCommand with a path naming the main menu or the Standard toolbar,
    // an item kind and the key. mnuToolIIC and mnuToolFeedback produce neither such a call nor a
    // box.
    f->subMenuCommand(QStringLiteral("mnuAddinReport"));
    f->subToolbarCommand(QStringLiteral("AddinButton"));
    f->subMenuCommand(QStringLiteral("mnuToolIIC"));
    f->subMenuCommand(QStringLiteral("mnuToolFeedback"));
    EXPECT_EQ(addins.calls,
              (QStringList{"RunExtenCommand %frmMain%\\%MainMenu% MenuItem mnuAddinReport",
                           "RunExtenCommand %frmMain%\\%Toolbar%\\Standard CommandItem AddinButton"}));
    EXPECT_EQ(boxes->count(), 0);
}

// ---- load

TEST_F(MainWindow, OpensMaximisedAndRestoresToTheScreensWorkArea) {
    // Maximised at start; a desktop without a window manager shows the
    // normal size, and "restore" brings it back: never the bare default
    // size of an empty widget, where menus and toolbar do not fit.
    main = new frmMain;
    // At construction, before Form_Load, the window is already maximized and sized to the primary
    // screen's available area. After Form_Load and showNormal it is still wide enough for the
    // whole toolbar.
    EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(main->size(), work.size());
    main->Form_Load();
    main->showNormal();
    QApplication::processEvents();
    EXPECT_GE(main->width(), main->tbToolBar->sizeHint().width()) << "the whole toolbar fits";
}

TEST_F(MainWindow, LoadShowsLibraryAndWorkerAndWritesTheLoginRecord) {
    frmMain* f = openMain();
    // The status panel joins parameter 1's text and the worker. The location's property G1 is read
    // into g_varLocalProperty at column 2.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Zelvan文献信息服务系统Quorin5.6 - Solvane"));
    EXPECT_EQ(f->sbStatusBarPanel1->text(), QStringLiteral("城南图书馆 - W001"));
    EXPECT_EQ(g_varLocalProperty.RecordCount(), 1);
    EXPECT_EQ(g_varLocalProperty.text(0, 2), QStringLiteral("G1"));
    // In the login record the marc, prop and cert fields are null, data1 holds the module name and
    // data2 is null. The computer is DESK-1, as connectAs set it.
    EXPECT_EQ(rows(QStringLiteral("select log_type, wkr_no, computer, marc_rec_no is null, prop_no is null, "
                                  "cert_id is null, data1, data2 is null from log_detl")),
              QStringList{QStringLiteral("60042|W001|DESK-1|t|t|t|Solvane|t")});
    // The keep-alive interval may be an hour or a minute; the test accepts either.
    EXPECT_TRUE(f->tmLink->interval() == 3600000 || f->tmLink->interval() == 60000);
    EXPECT_FALSE(f->tmrReLogin->isActive()) << "parameter 72 is 0";
    // The re-login timer keeps its one-minute interval even while stopped, since each of its ticks
    // counts one minute.
    EXPECT_EQ(f->tmrReLogin->interval(), 60000);
    EXPECT_EQ(g_strQrType, QStringLiteral("0"));
    EXPECT_EQ(g_strQrAddr, QString());
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(MainWindow, LoadReadsTheWorkstationSettingsWithTheirDefaults) {
    openMain();
    // The values read when no settings are saved, which the second half overrides one by one.
    EXPECT_EQ(g_intFineLend, 0);
    EXPECT_EQ(g_intFineReturn, 0);
    EXPECT_EQ(g_intReturnClear, 1);
    EXPECT_EQ(g_strFontName, QStringLiteral("宋体"));
    EXPECT_EQ(g_strFontSize, QStringLiteral("9"));
    EXPECT_FALSE(g_blnFontBold);
    EXPECT_EQ(g_intSubIdRep, 31);
    EXPECT_EQ(g_strSdsd, QStringLiteral("0"));
    closeMain();

    // Each setting is saved, most under the Settings group and Sdsd under Option. The second load
    // picks up every one of them, StyleID included, which reaches ApplyStartTheme.
    const QString s = QStringLiteral("Settings");
    SaveSetting(kProgramTitle, s, QStringLiteral("FineLend"), 1);
    SaveSetting(kProgramTitle, s, QStringLiteral("FineReturn"), 1);
    SaveSetting(kProgramTitle, s, QStringLiteral("ReturnClear"), 0);
    SaveSetting(kProgramTitle, s, QStringLiteral("FontName"), QStringLiteral("黑体"));
    SaveSetting(kProgramTitle, s, QStringLiteral("FontSize"), QStringLiteral("12"));
    SaveSettingBool(kProgramTitle, s, QStringLiteral("FontBold"), true);
    SaveSetting(kProgramTitle, s, QStringLiteral("BM_SUBID_REP"), 36);
    SaveSetting(kProgramTitle, QStringLiteral("Option"), QStringLiteral("Sdsd"), QStringLiteral("1"));
    SaveSetting(kProgramTitle, s, QStringLiteral("StyleID"), QStringLiteral("Green"));
    // The second window is opened after a fresh connectAs, as each round of the notice test also
    // does.
    connectAs(QStringLiteral("W001"));
    openMain();
    EXPECT_EQ(g_intFineLend, 1);
    EXPECT_EQ(g_intFineReturn, 1);
    EXPECT_EQ(g_intReturnClear, 0);
    EXPECT_EQ(g_strFontName, QStringLiteral("黑体"));
    EXPECT_EQ(g_strFontSize, QStringLiteral("12"));
    EXPECT_TRUE(g_blnFontBold);
    EXPECT_EQ(g_intSubIdRep, 36);
    EXPECT_EQ(g_strSdsd, QStringLiteral("1"));
    EXPECT_TRUE(addins.calls.contains(QStringLiteral("ApplyStartTheme Green")));
}

TEST_F(MainWindow, LocationWithoutRowGivesAnEmptyGroupAndTheLoadGoesOn) {
    // L99 has no row in location_lst, so g_varLocalProperty is empty and reading its first row
    // gives an empty string. The load carries on and writes its login record.
    g_strLocation = QStringLiteral("L99");
    frmMain* f = openMain();
    EXPECT_EQ(g_varLocalProperty.RecordCount(), 0);
    EXPECT_EQ(g_varLocalProperty.text(0, 2), QString());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Zelvan文献信息服务系统Quorin5.6 - Solvane"));
    EXPECT_EQ(rows(QStringLiteral("select log_type from log_detl")), QStringList{QStringLiteral("60042")});
}

TEST_F(MainWindow, LocationSelectFailingReportsAndAsksToClose) {
    sql(QStringLiteral("alter table location_lst rename to location_lst_away"));
    boxes->answer({1, 2});  // the database error; then Cancel to QCM000
    main = new frmMain;
    // With location_lst renamed, the location read fails. Form_Load returns -1 after the error box
    // and QCM000. With Cancel the window stays loaded, but no log row is written and no caption is
    // set, so the rest of the load never ran.
    EXPECT_EQ(main->Form_Load(), -1);
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Error);
    EXPECT_EQ(boxes->boxes()[1].text, LIB_GetMsgText(QStringLiteral("QCM000")));
    EXPECT_FALSE(main->IsUnloaded()) << "Cancel: the window stays";
    EXPECT_TRUE(rows(QStringLiteral("select log_type from log_detl")).isEmpty()) << "the rest of the load did not run";
    EXPECT_TRUE(main->windowTitle().isEmpty());

    // OK to the question: the window closes with its close steps.
    delete main.data();
    boxes->clear();
    // With OK to QCM000, the shown window goes through its close steps: it reports unloaded, is
    // hidden and writes a logout record, even though no login record was written.
    boxes->answer({1, 1});
    main = new frmMain;
    main->show();
    EXPECT_EQ(main->Form_Load(), -1);
    EXPECT_TRUE(main->IsUnloaded());
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(rows(QStringLiteral("select log_type from log_detl")), QStringList{QStringLiteral("60043")});
    sql(QStringLiteral("alter table location_lst_away rename to location_lst"));
}

// ---- keep-alive notice

namespace {

struct NoticeCase {
    // One round of the notice test: pending arrivals, pending requests and the expected text.
    int arrivals;
    int requests;
    const char* text;  // nullptr: no notice
};

// The four cases are none, arrivals only, requests only and both. Each count appears in its own
// line, followed by a closing line.
const NoticeCase kNoticeCases[] = {
    {0, 0, nullptr},
    {3, 0, "未处理“优先借阅到书” 3 册。\r\n请到相应功能模块查看明细信息！"},
    {0, 2, "未处理“委托申请” 2 条。\r\n请到相应功能模块查看明细信息！"},
    {1, 4, "未处理“优先借阅到书” 1 册。\r\n未处理“委托申请” 4 条。\r\n请到相应功能模块查看明细信息！"},
};

}  // namespace

class KeepAlive : public MainWindow {
protected:
    void fill(int arrivals, int requests) {
        // Both tables are emptied, and three rows that must never be counted are added: an arrival
        // already dealt with, one not from OPAC, and a request that is not pending. The requested
        // pending OPAC arrivals and pending requests follow, numbered from R0.
        sql(QStringLiteral("delete from preg_arri_lst; delete from relegate_lst;"
                           // never counted: dealt with, or not from the public catalogue, or not pending
                           "insert into preg_arri_lst (cert_id, pregarri_deal_flag, resp_wkr) values "
                           "('R9', '1', 'OPAC'), ('R9', '0', 'W001');"
                           "insert into relegate_lst (cert_id, call_no, relegate_flag) values ('R9', 'C9', '1')"));
        for (int i = 0; i < arrivals; ++i)
            sql(QStringLiteral("insert into preg_arri_lst (cert_id, pregarri_deal_flag, resp_wkr) "
                               "values ('R%1', '0', 'OPAC')").arg(i));
        for (int i = 0; i < requests; ++i)
            sql(QStringLiteral("insert into relegate_lst (cert_id, call_no, relegate_flag) "
                               "values ('R%1', 'C%1', '0')").arg(i));
    }
    static void closeNotice() {
        if (frmPush* p = frmPush::Current()) {
            // The fade pause is zeroed before the close, and deferred deletes then run, so a later
            // Current() check sees no notice.
            p->m_intFadePause = 0;
            p->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void expectNotice(const NoticeCase& c) {
        frmPush* p = frmPush::Current();
        // A null text expects no notice at all. Otherwise the notice must carry its title and text
        // and be shown, not minimized.
        if (!c.text) {
            EXPECT_EQ(p, nullptr);
            return;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("优先借阅到书及委托申请提示"));
        EXPECT_EQ(p->lblInfo->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(p->isVisible());
        EXPECT_FALSE(p->windowState() & Qt::WindowMinimized);
    }
};

TEST_F(KeepAlive, NoticeAtLoadForEachCountCase) {
    for (const NoticeCase& c : kNoticeCases) {
        SCOPED_TRACE(testing::Message() << c.arrivals << "/" << c.requests);
        // Each round sets the tables, reconnects, opens a main window, checks the notice raised by
        // the load, and then closes both.
        fill(c.arrivals, c.requests);
        connectAs(QStringLiteral("W001"));
        openMain();
        expectNotice(c);
        closeNotice();
        closeMain();
    }
}

TEST_F(KeepAlive, CountsAgainOnEvery59thTick) {
    fill(1, 0);
    frmMain* f = openMain();
    expectNotice(NoticeCase{1, 0, "未处理“优先借阅到书” 1 册。\r\n请到相应功能模块查看明细信息！"});
    closeNotice();
    // The load counts once and leaves m_intLinkCount at 1. In each round, 58 ticks take it from 1
    // to 59 without counting. The 59th tick counts the tables as fill left them and sets the count
    // back to 1.
    EXPECT_EQ(f->m_intLinkCount, 1);
    for (const NoticeCase& c : kNoticeCases) {
        SCOPED_TRACE(testing::Message() << c.arrivals << "/" << c.requests);
        fill(c.arrivals, c.requests);
        for (int tick = 1; tick <= 58; ++tick) f->tmLink_Timer();
        EXPECT_EQ(frmPush::Current(), nullptr) << "no counting between";
        EXPECT_EQ(f->m_intLinkCount, 59);
        f->tmLink_Timer();  // the 59th tick counts
        EXPECT_EQ(f->m_intLinkCount, 1);
        expectNotice(c);
        closeNotice();
    }
}

TEST_F(KeepAlive, ClosingTheMainWindowWhileTheNoticeFadesLetsTheFadeEnd) {
    fill(1, 1);
    frmMain* f = openMain();
    QPointer<frmPush> p = frmPush::Current();
    ASSERT_FALSE(p.isNull());
    // A non-zero fade pause gives the notice a fade on close. The destroyed connection records
    // whether the notice died while its own close call was still running, the only time fading is
    // true.
    p->m_intFadePause = 1;
    bool fading = false;
    bool goneWhileFading = false;
    QObject::connect(p.data(), &QObject::destroyed, [&] { goneWhileFading = fading; });
    // The worker closes the main window (OK to QCM000) during the fade: the
    // main window unloads every other window, the notice among them.
    boxes->answer(1);
    // The main window's close is queued on the event loop, with OK already set for QCM000, so it
    // can run during the notice's fade inside p->close().
    QTimer::singleShot(0, f, [f] { f->close(); });
    fading = true;
    p->close();
    fading = false;
    EXPECT_FALSE(goneWhileFading) << "the notice was destroyed inside its own close";
    EXPECT_TRUE(f->IsUnloaded());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull()) << "and goes once its fade is over";
}

TEST_F(KeepAlive, TickLeavesTheSharedSqlBufferAndErrorStateAlone) {
    frmMain* f = openMain();
    // relegate_lst is renamed so the counting tick's query fails. g_strSql and g_intRet are preset
    // with marker values that the ticks must leave as they were.
    sql(QStringLiteral("alter table relegate_lst rename to relegate_lst_away"));
    g_strSql = QStringLiteral("SELECT something the worker's window is reporting");
    g_intRet = -1;
    // After the load the count is 1, so in these 59 ticks, 58 reach 59 and the 59th runs the
    // failing query.
    for (int tick = 0; tick < 59; ++tick) f->tmLink_Timer();  // including a counting tick that fails
    EXPECT_EQ(g_strSql, QStringLiteral("SELECT something the worker's window is reporting"));
    EXPECT_EQ(g_intRet, -1);
    EXPECT_EQ(g_lngErrCode, 0) << "a failing count is not reported, not even later";
    EXPECT_EQ(boxes->count(), 0);
    sql(QStringLiteral("alter table relegate_lst_away rename to relegate_lst"));
}

// A server process that stops answering (a cut network, a frozen server):
// the minute tick finds it within its short deadline and asks to connect
// again, instead of holding the window thread until the server resumes.
TEST_F(KeepAlive, TickOnASilentServerAsksToReconnect) {
    frmMain* f = openMain();
    // OraSetAnswerBound(2) sets the tick's short deadline. The assertion makes sure the session's
    // own deadline is longer than that plus LateMs, so the two outcomes can be told apart.
    OraSetAnswerBound(2);
    // The question comes at the tick's deadline (2 s), however late a busy
    // machine wakes at it; a tick that held on would ask only once the
    // session's own deadline (set at its connect, far longer) had passed.
    ASSERT_GT(g_objOraDatabase->AnswerBoundMs(), 2000 + LateMs());
    const int pid = g_objOraDatabase->BackendPid();
    // SIGSTOP freezes this session's server process, so it stops answering without closing the
    // connection. SIGCONT lets it go on after the tick.
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    boxes->clear();
    QElapsedTimer waited;
    waited.start();
    qint64 asked = -1;
    // The handler notes the time of the first box only and answers OK to each box, which accepts
    // the reconnect question.
    boxes->setHandler([&](const MsgRecord&) {
        if (asked < 0) asked = waited.elapsed();
        return kMsgOk;
    });
    f->tmLink_Timer();
    boxes->setHandler({});
    kill(pid, SIGCONT);
    EXPECT_GE(asked, 0);
    EXPECT_LT(asked, 2000 + LateMs());
    // The two boxes are the reconnect question and the success message, and the session now runs
    // on a different server process.
    EXPECT_EQ(boxes->texts(), (QStringList{"网络非正常中断，重新连接数据库？", "数据库连接成功！"}));
    EXPECT_NE(g_objOraDatabase->BackendPid(), pid);
    // The window goes on with the new session.
    boxes->clear();
    f->tmLink_Timer();
    EXPECT_EQ(boxes->count(), 0);
    SelectResult r;
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select 1 from dual"), r), 0);
}

// ---- re-login

class ReLogin : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // Each creation replaces the fixture's pointer, which stays null until the main window
        // first asks for the login window.
        RegisterWindow(QStringLiteral("frmCircLogo"), [this](QWidget*) {
            login = new FakeLoginWindow;
            return login;
        });
    }
    // value is an SQL literal, so quoted text, an empty string or null can be written; a null
    // pointer deletes the row instead. reloadParameters then makes the program read the new value.
    void setHours(const char* value) {
        if (value)
            sql(QStringLiteral("update sys_comm_para set sys_para_value = %1 where sys_para_code = '72'")
                    .arg(QString::fromLatin1(value)));
        else
            sql(QStringLiteral("delete from sys_comm_para where sys_para_code = '72'"));
        reloadParameters();
    }
    void TearDown() override {
        // Parameter 72 is restored by a delete and an insert, because a test may have removed its
        // row.
        sql(QStringLiteral("delete from sys_comm_para where sys_para_code = '72';"
                           "insert into sys_comm_para (sys_para_code, sys_para_value) values ('72', '0')"));
        MainWindow::TearDown();
    }
    QPointer<FakeLoginWindow> login;
};

TEST_F(ReLogin, NoTimerWithoutAPositiveParameter) {
    // The values '0', '' and null, and a missing row, each leave the timer stopped.
    for (const char* value : {"'0'", "''", "null", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(value ? value : "missing");
        setHours(value);
        frmMain* f = openMain();
        EXPECT_FALSE(f->tmrReLogin->isActive());
        closeMain();
    }
}

TEST_F(ReLogin, PromptAfterTheParametersHoursCountedInTicks) {
    setHours("'0.5'");
    frmMain* f = openMain();
    ASSERT_TRUE(f->tmrReLogin->isActive());
    EXPECT_EQ(f->tmrReLogin->interval(), 60000);
    // 0.5 hours is 30 one-minute ticks: after 29 there is no prompt, and the 30th shows the window
    // once in login mode with the re-login flag set.
    for (int minute = 1; minute <= 29; ++minute) f->tmrReLogin_Timer();
    EXPECT_TRUE(login.isNull() || login->shownModal == 0);
    f->tmrReLogin_Timer();  // the 30th minute
    ASSERT_FALSE(login.isNull());
    EXPECT_EQ(login->shownModal, 1);
    EXPECT_EQ(login->mode, QStringLiteral("登录"));
    EXPECT_TRUE(login->m_bReLogin);
    // The timed prompt puts the hours in a red status line, shows the current worker in a disabled
    // worker box and hides both links. g_lngReLoginCount is 0, and the timer keeps running, so 30
    // more ticks bring a second prompt.
    EXPECT_EQ(login->lblStatus->text(), QStringLiteral("登录时间超过0.5小时，请重新验证密码"));
    EXPECT_EQ(login->statusColour, QColor(Qt::red));
    EXPECT_EQ(login->cboUser->currentText(), QStringLiteral("W001"));
    EXPECT_FALSE(login->userEnabled);
    EXPECT_FALSE(login->exitShown);
    EXPECT_FALSE(login->updateShown);
    EXPECT_EQ(g_lngReLoginCount, 0);
    EXPECT_TRUE(f->tmrReLogin->isActive()) << "counting starts again";
    for (int minute = 1; minute <= 30; ++minute) f->tmrReLogin_Timer();
    EXPECT_EQ(login->shownModal, 2);
}

TEST_F(ReLogin, WholeHoursComeOnTheirMinute) {
    setHours("'1'");
    frmMain* f = openMain();
    // One hour is 60 ticks: nothing after 59, then the prompt at the 60th with "1" shown as the
    // hours.
    for (int minute = 1; minute <= 59; ++minute) f->tmrReLogin_Timer();
    EXPECT_TRUE(login.isNull() || login->shownModal == 0);
    f->tmrReLogin_Timer();
    ASSERT_FALSE(login.isNull());
    EXPECT_EQ(login->lblStatus->text(), QStringLiteral("登录时间超过1小时，请重新验证密码"));
}

TEST_F(ReLogin, DecimalHoursOfWholeMinutesComeOnTheirMinute) {
    // Hours as an administrator writes them: 1.1 hours are 66 minutes, even
    // though 1.1 x 60 is not exactly 66 in binary floating point.
    struct Case { const char* hours; int minute; const char* shown; };
    // Each case gives the hours, the minute the prompt must come at (1.1 gives 66, 2.05 gives 123,
    // 0.1 gives 6) and the hours as shown, which is the text as written.
    const Case cases[] = {{"'1.1'", 66, "1.1"}, {"'2.05'", 123, "2.05"}, {"'0.1'", 6, "0.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        setHours(c.hours);
        frmMain* f = openMain();
        ASSERT_TRUE(f->tmrReLogin->isActive());
        for (int minute = 1; minute < c.minute; ++minute) f->tmrReLogin_Timer();
        EXPECT_TRUE(login.isNull() || login->shownModal == 0);
        f->tmrReLogin_Timer();
        ASSERT_FALSE(login.isNull());
        EXPECT_EQ(login->shownModal, 1);
        EXPECT_EQ(login->lblStatus->text(),
                  QStringLiteral("登录时间超过") + QString::fromLatin1(c.shown) + QStringLiteral("小时，请重新验证密码"));
        // Between rounds the window is closed and the registry reset, and the factory is then
        // registered again so the next round's prompt still gets a fake window.
        closeMain();
        ResetCommandRegistry();
        RegisterWindow(QStringLiteral("frmCircLogo"), [this](QWidget*) {
            login = new FakeLoginWindow;
            return login;
        });
    }
}

TEST_F(ReLogin, TheTimedPromptLeavesTheLoginWindowAsItWasForTheNextLogin) {
    setHours("'0.5'");
    frmMain* f = openMain();
    for (int minute = 1; minute <= 30; ++minute) f->tmrReLogin_Timer();
    ASSERT_FALSE(login.isNull());
    ASSERT_EQ(login->shownModal, 1);
    EXPECT_FALSE(login->userEnabled);
    // The timed prompt left the worker box disabled and the status red. The menu's re-login then
    // shows the same window with the box enabled, the status colour back to a plain QLabel's
    // default text colour and both links shown.
    const QColor normal = QLabel().palette().color(QPalette::WindowText);
    // The same login window, from the menu: another worker may log in here.
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuLogin"))->trigger();
    ASSERT_EQ(login->shownModal, 2);
    EXPECT_TRUE(login->userEnabled) << "the worker box is open again";
    EXPECT_EQ(login->statusColour, normal) << "the status line is no longer red";
    EXPECT_TRUE(login->exitShown);
    EXPECT_TRUE(login->updateShown);
}

TEST_F(ReLogin, HoursAreTheParametersLeadingNumber) {
    // Parameters are read as every number in a parameter is: its leading
    // number. "1小时" is one hour, not "no re-login".
    struct Case { const char* hours; bool runs; };
    // '1小时', ' 0.5' and '1,5' start the timer. '小时', which has no leading number, and '-1' do not.
    const Case cases[] = {{"'1小时'", true}, {"' 0.5'", true}, {"'1,5'", true}, {"'小时'", false}, {"'-1'", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        setHours(c.hours);
        frmMain* f = openMain();
        EXPECT_EQ(f->tmrReLogin->isActive(), c.runs);
        closeMain();
    }
    // With '1小时' the prompt comes at the 60th minute and shows the number 1 as the hours, not the
    // raw text.
    setHours("'1小时'");
    frmMain* f = openMain();
    for (int minute = 1; minute <= 60; ++minute) f->tmrReLogin_Timer();
    ASSERT_FALSE(login.isNull());
    EXPECT_EQ(login->lblStatus->text(), QStringLiteral("登录时间超过1小时，请重新验证密码"));
}

TEST_F(ReLogin, MenuReLoginShowsTheNewWorkerOnlyWhenConfirmed) {
    frmMain* f = openMain();
    bool confirm = false;
    // The factory is registered again so that each window's onLogin sets W002 as the worker and
    // sets g_blnOk from confirm, which is captured by reference.
    RegisterWindow(QStringLiteral("frmCircLogo"), [&](QWidget*) {
        login = new FakeLoginWindow;
        login->onLogin = [&] {
            g_strWorkerNo = QStringLiteral("W002");
            g_blnOk = confirm;
        };
        return login;
    });
    // g_blnOk is cleared first, so in the first round it stays false. The panel keeps W001 even
    // though onLogin has set g_strWorkerNo to W002, so the panel follows the confirmation and not
    // the global alone.
    g_blnOk = false;
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuLogin"))->trigger();
    ASSERT_FALSE(login.isNull());
    EXPECT_EQ(login->lblStatus->text(), QStringLiteral("用户重新登录"));
    EXPECT_TRUE(login->m_bReLogin);
    EXPECT_TRUE(login->userEnabled);
    EXPECT_EQ(f->sbStatusBarPanel1->text(), QStringLiteral("城南图书馆 - W001")) << "not confirmed: unchanged";
    confirm = true;
    // Once confirmed, the same window is shown a second time and the panel shows W002, while the
    // location property from the load is kept.
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuLogin"))->trigger();
    EXPECT_EQ(login->shownModal, 2);
    EXPECT_EQ(f->sbStatusBarPanel1->text(), QStringLiteral("城南图书馆 - W002"));
    EXPECT_EQ(g_varLocalProperty.text(0, 2), QStringLiteral("G1")) << "the load's values stay";
}

// ---- close

TEST_F(MainWindow, CloseQuestionOkUnloadsEverythingAndWritesTheLogoutRecord) {
    frmMain* f = openMain();
    // frmBookInfo is registered after the load, so its menu item opens it here, unlike the test
    // where it is reported as not available.
    RegisterWindow(QStringLiteral("frmBookInfo"), [](QWidget*) { return new FakeOwnedWindow; });
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuStatBook"))->trigger();
    QPointer<QWidget> book = LoadedWindow(QStringLiteral("frmBookInfo"));
    ASSERT_TRUE(book && book->isVisible());
    addins.calls.clear();
    // With OK to the question, close returns true after one question box that has Cancel as its
    // default button. The other window is gone after the deferred deletes.
    boxes->answer(1);
    EXPECT_TRUE(f->close());
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Question);
    EXPECT_EQ(boxes->boxes()[0].defaultButton, kMsgCancel);
    EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QStringLiteral("QCM000")));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(book.isNull()) << "every other window is unloaded";
    // Close saves the theme that ApplyStartTheme returned as StyleID, releases the add-ins in this
    // order, writes the logout record after the login record and stops the keep-alive timer.
    EXPECT_EQ(GetSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("StyleID")), QStringLiteral("Blue"));
    EXPECT_EQ(addins.calls, (QStringList{"ReleaseAddins", "RemoveAddins", "DropCollections"}));
    EXPECT_EQ(rows(QStringLiteral("select log_type, wkr_no, data1 from log_detl order by log_type")),
              (QStringList{"60042|W001|Solvane", "60043|W001|Solvane"}));
    EXPECT_FALSE(f->tmLink->isActive());
}

TEST_F(MainWindow, CloseQuestionCancelKeepsWindowAndDatabase) {
    frmMain* f = openMain();
    // Cancel to QCM000 makes close return false and keeps the window loaded; the exit command then
    // asks the same question.
    boxes->answer(2);
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->IsUnloaded());
    // Exit command, then Cancel: the same, the database still usable.
    boxes->answer(2);
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuExit"))->trigger();
    EXPECT_TRUE(f->isVisible());
    // The database still answers, only the login record exists, and two question boxes were raised
    // in all.
    SelectResult r;
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select 1 as one from dual"), r), 0);
    EXPECT_EQ(rows(QStringLiteral("select log_type from log_detl")), QStringList{QStringLiteral("60042")});
    EXPECT_EQ(boxes->count(), 2);
}

// ---- status bar, toolbar and window commands

TEST_F(MainWindow, StatusBarAndToolbarToggleWithTheirCheckItems) {
    frmMain* f = openMain();
    zvCommandBar* bar = f->cmdBar[0];
    // pic, above the work area, is as high as the menu bar plus the toolbar by their size hints.
    const int menuHeight = bar->sizeHint().height();
    const int toolHeight = f->tbToolBar->sizeHint().height();
    EXPECT_EQ(f->pic->height(), menuHeight + toolHeight);

    // Triggering the status-bar check item unchecks it and hides the status bar; triggering it
    // again shows the bar.
    bar->ActionOf(QStringLiteral("mnuWindowStatusBar"))->trigger();
    EXPECT_FALSE(bar->Command(QStringLiteral("mnuWindowStatusBar"))->Checked());
    EXPECT_FALSE(f->sbStatusBar->isVisible());
    bar->ActionOf(QStringLiteral("mnuWindowStatusBar"))->trigger();
    EXPECT_TRUE(f->sbStatusBar->isVisible());

    // Hiding the toolbar shrinks pic to the menu bar's height, and a resize keeps that height.
    // Showing the toolbar again restores the sum and places the toolbar right under the menu bar.
    bar->ActionOf(QStringLiteral("mnuWindowToolbar"))->trigger();
    EXPECT_FALSE(f->tbToolBar->isVisible());
    EXPECT_EQ(f->pic->height(), menuHeight);
    f->resize(900, 650);
    QApplication::processEvents();
    EXPECT_EQ(f->pic->height(), menuHeight) << "a resize keeps the menu bar alone";
    bar->ActionOf(QStringLiteral("mnuWindowToolbar"))->trigger();
    EXPECT_TRUE(f->tbToolBar->isVisible());
    EXPECT_EQ(f->pic->height(), menuHeight + toolHeight);
    EXPECT_EQ(f->tbToolBar->y(), menuHeight);
}

TEST_F(MainWindow, OptionsCommandOpensTheOneOptionsWindowThatWritesSdsd) {
    frmMain* f = openMain();
    // The options window is owned by the main window, and choosing the command again brings the
    // same window. Clicking Sdsd, which is off by default, and then OK writes "1" to the Option
    // group and to g_strSdsd.
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuOptionOption"))->trigger();
    frmOption* o = frmOption::Current();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->isVisible());
    EXPECT_EQ(o->parentWidget(), f) << "owned by the main window";
    f->cmdBar[0]->ActionOf(QStringLiteral("mnuOptionOption"))->trigger();
    EXPECT_EQ(frmOption::Current(), o);
    o->chkSdsd->click();
    o->cmdOK->click();
    EXPECT_EQ(GetSetting(kProgramTitle, QStringLiteral("Option"), QStringLiteral("Sdsd")), QStringLiteral("1"));
    EXPECT_EQ(g_strSdsd, QStringLiteral("1"));
}

TEST_F(MainWindow, OwnedWindowsGetTheirHandOverValues) {
    frmMain* f = openMain();
    // The four windows are registered after the load, so the menu opens the fakes.
    for (const char* name : {"frmLogSearch", "frmLogStat", "frmStatJob", "frmThemeManager"})
        RegisterWindow(QString::fromLatin1(name), [](QWidget*) { return new FakeOwnedWindow; });
    zvCommandBar* bar = f->cmdBar[0];
    bar->ActionOf(QStringLiteral("mnuStatLogSearch"))->trigger();
    bar->ActionOf(QStringLiteral("mnuStatLogStat"))->trigger();
    bar->ActionOf(QStringLiteral("mnuStatWork"))->trigger();
    bar->ActionOf(QStringLiteral("mnuToolTheme"))->trigger();
    auto get = [](const char* n) { return static_cast<FakeOwnedWindow*>(LoadedWindow(QString::fromLatin1(n))); };
    ASSERT_NE(get("frmLogSearch"), nullptr);
    // The two log windows get "4" as log head and the job window gets "4%" as job head, through
    // their properties; the theme manager gets LoadThemeTree. Each is shown as a top-level window
    // owned by the main window, not as an MDI child.
    EXPECT_EQ(get("frmLogSearch")->m_strLogHead, QStringLiteral("4"));
    EXPECT_EQ(get("frmLogStat")->m_strLogHead, QStringLiteral("4"));
    EXPECT_EQ(get("frmStatJob")->m_strJobHead, QStringLiteral("4%"));
    EXPECT_EQ(get("frmThemeManager")->calls, QStringList{QStringLiteral("LoadThemeTree")});
    for (const char* n : {"frmLogSearch", "frmLogStat", "frmStatJob", "frmThemeManager"}) {
        EXPECT_TRUE(get(n)->isVisible()) << n;
        EXPECT_EQ(get(n)->parentWidget(), f) << n;
        EXPECT_TRUE(get(n)->isWindow()) << n;
    }
    EXPECT_EQ(boxes->count(), 0);
    // Windows not built yet say so.
    for (const char* key : {"mnuStatBook", "mnuOptionBarReadRule", "mnuToolAddins", "mnuToolNews", "mnuHelpAbout"}) {
        boxes->clear();
        bar->ActionOf(QString::fromLatin1(key))->trigger();
        EXPECT_EQ(boxes->lastText(), kMsgNotAvailable.mid(1)) << key;
    }
}

TEST_F(MainWindow, ReaderWindowOpensOnTheDesksReaderWithALiveCard) {
    // R1 has card C1 with flag '0' and card C2 with flag '1'; R2 has only C3, with flag '0'.
    sql(QStringLiteral("delete from reader_cert; delete from reader;"
                       "insert into reader (cert_id, name) values ('R1', '甲'), ('R2', '乙');"
                       "insert into reader_cert (redr_cert_id, cert_id, cert_flag) values "
                       "('C1', 'R1', '0'), ('C2', 'R1', '1'), ('C3', 'R2', '0')"));
    frmMain* f = openMain();
    FakeOwnedWindow* reader = nullptr;
    // The factory runs once and later openings reuse the window, as the count of three pInitialize
    // calls shows.
    RegisterWindow(QStringLiteral("frmRedrInfo"), [&](QWidget*) { return reader = new FakeOwnedWindow; });
    struct Case { const char* served; const char* barcode; };
    // With no reader at the desk both values are empty. R1 gives C2, its card with flag '1'. R2,
    // whose only card has flag '0', gives an empty barcode.
    const Case cases[] = {{"", ""}, {"R1", "C2"}, {"R2", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served);
        g_strCurCertId = QString::fromLatin1(c.served);
        f->cmdBar[0]->ActionOf(QStringLiteral("mnuStatReader"))->trigger();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->certIdAtInit, QString::fromLatin1(c.served));
        EXPECT_EQ(reader->barcodeAtInit, QString::fromLatin1(c.barcode));
        EXPECT_TRUE(reader->isVisible());
    }
    EXPECT_EQ(reader->calls.size(), 3) << "one window, prepared at each opening";
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(MainWindow, WindowArrangementsPlaceTheChildren) {
    // ROOT passes the right tests for the two manage windows, which are registered here as plain
    // widgets.
    connectAs(QStringLiteral("ROOT"));
    frmMain* f = openMain();
    RegisterWindow(QStringLiteral("frmApplyManage"), [](QWidget*) { return new QWidget; });
    RegisterWindow(QStringLiteral("frmFindManage"), [](QWidget*) { return new QWidget; });
    zvCommandBar* bar = f->cmdBar[0];
    bar->ActionOf(QStringLiteral("mnuConsignApplyManage"))->trigger();
    bar->ActionOf(QStringLiteral("mnuConsignFindManage"))->trigger();
    const QList<QMdiSubWindow*> subs = f->mdiArea->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    const QRect area = f->mdiArea->viewport()->rect();
    // Tiling vertically gives both frames the full height, side by side. Tiling horizontally gives
    // the full width, one above the other. Cascading gives different positions. With both
    // minimized, arranging icons lines them up on one bottom edge at different x.
    bar->ActionOf(QStringLiteral("mnuWindowTileVertical"))->trigger();
    EXPECT_EQ(subs[0]->height(), area.height());
    EXPECT_EQ(subs[1]->height(), area.height());
    EXPECT_NE(subs[0]->x(), subs[1]->x());
    bar->ActionOf(QStringLiteral("mnuWindowTileHorizontal"))->trigger();
    EXPECT_EQ(subs[0]->width(), area.width());
    EXPECT_NE(subs[0]->y(), subs[1]->y());
    bar->ActionOf(QStringLiteral("mnuWindowCascade"))->trigger();
    EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    subs[0]->showMinimized();
    subs[1]->showMinimized();
    bar->ActionOf(QStringLiteral("mnuWindowArrangeIcons"))->trigger();
    EXPECT_EQ(subs[0]->geometry().bottom(), subs[1]->geometry().bottom());
    EXPECT_NE(subs[0]->x(), subs[1]->x());
}

// ---- module switching

TEST_F(MainWindow, ModuleSwitchBringsThisModuleForwardOrStartsAnInstalledSibling) {
    frmMain* f = openMain();
    zvCommandBar* bar = f->cmdBar[0];
    // mnuJumpVek is this module, whose own window comes forward with no box. The other module is
    // first reported as not installed.
    bar->ActionOf(QStringLiteral("mnuJumpVek"))->trigger();
    EXPECT_EQ(boxes->count(), 0) << "this module: its own window comes forward";

    bar->ActionOf(QStringLiteral("mnuJumpAcq"))->trigger();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("模块Acquaro没有安装。"));

    // Installed: started with this program's command-line form.
    const QString program = home->path() + QStringLiteral("/acquaro");
    const QString out = home->path() + QStringLiteral("/args.txt");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(out).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    boxes->clear();
    bar->ActionOf(QStringLiteral("mnuJumpAcq"))->trigger();
    EXPECT_EQ(boxes->count(), 0);
    WaitFor([&] { return QFile::exists(out); });
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The script received "W001/secret": the worker and password that connectAs set, joined by a
    // slash.
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("W001/secret"));
}

#include "frmMainTest.moc"

TEST_F(ReLogin, HoursThatAreNoWholeMinuteNeverPrompt) {
    // 0.51 hours is 30.6 minutes, not a whole minute. The timer runs, but in 200 ticks no login
    // window is ever made.
    setHours("'0.51'");
    frmMain* f = openMain();
    ASSERT_TRUE(f->tmrReLogin->isActive());
    for (int minute = 1; minute <= 200; ++minute) f->tmrReLogin_Timer();
    EXPECT_TRUE(login.isNull());
}

TEST_F(MainWindow, BarHostRequestAddsAMemberToTheMenuBarSet) {
    frmMain* f = openMain();
    zvCommandBar* host = nullptr;
    // BarHostRequest passes a pointer to a pointer. The main window answers by adding a second
    // command bar to cmdBar at control index 1 and storing it in host.
    emit f->cmdBar[0]->BarHostRequest(&host);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(f->cmdBar.size(), 2);
    EXPECT_EQ(f->cmdBar[1], host);
    EXPECT_EQ(ControlIndex(host), 1);
}
