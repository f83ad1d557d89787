#include "frmMain.h"

#include <QGuiApplication>
#include <QScreen>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "AddinEntry.h"
#include "ControlArray.h"
#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LeadingNumber.h"
#include "LibUpdate.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "ModuleTable.h"
#include "frmOption.h"
#include "frmPush.h"
#include "InnerWindowKeys.h"
#include "settings.h"
#include "WindowSizeGuard.h"
#include "zvCommandBar.h"

namespace {

QPointer<frmMain> g_frmMain;

const QString kSettings = QStringLiteral("Settings");

// The maker's web pages (the about box's address is the login window's).
const QString kMakerHomePage = QStringLiteral("https://www.zelvan.example/");
const QString kMakerUpdatePage = QStringLiteral("https://www.zelvan.example/update.php");

// One menu command as the bar is built: key, caption, kind, tip text,
// shortcut key code and modifier; placed on its menu unless marked otherwise.
struct MenuItem {
    const char* key;
    const char* caption;
    int kind;
    int keyCode;
    int modifier;
    bool placed;
};

struct TopMenu {
    const char* key;
    const char* caption;
    bool tipIsCaption;  // the menu's items carry their caption as tip text
    QList<MenuItem> items;
};

constexpr int C = zvCommand::Command;
constexpr int S = zvCommand::Separator;
constexpr int K = zvCommand::CheckItem;

const QList<TopMenu>& menuTable() {
    static const QList<TopMenu> table = {
        {"mnuConsign", "委托借阅(&C)", true,
         {{"mnuConsignApply", "委托申请", C, 112, 0, true},
          {"mnuBar11", "", S, 0, 0, true},
          {"mnuConsignFind", "书刊划到", C, 0, 0, true},
          {"mnuConsignApplyList", "申请清单", C, 0, 0, true},
          {"mnuConsignFindList", "划到清单", C, 0, 0, true},
          {"mnuConsignConnect", "书刊接收", C, 0, 0, true},
          {"mnuBar12", "", S, 0, 0, true},
          {"mnuConsignCheck", "书刊验收", C, 0, 0, true},
          {"mnuConsignReturnList", "回库清单", C, 0, 0, true},
          {"mnuConsignCheckList", "验收清单", C, 0, 0, true},
          {"mnuBar13", "", S, 0, 0, true},
          {"mnuConsignApplyManage", "委托申请管理", C, 0, 0, true},
          {"mnuConsignFindManage", "委托划到管理", C, 0, 0, true},
          {"mnuBar14", "", S, 0, 0, true},
          {"mnuLogin", "重新登录", C, 0, 0, true},
          {"mnuExit", "退出系统", C, 0, 0, true}}},
        {"mnuStat", "统计查询(&S)", true,
         {{"mnuStatWork", "工作量统计", C, 0, 0, true},
          {"mnuBar31", "", S, 0, 0, true},
          {"mnuStatReader", "读者信息查询", C, 0, 0, true},
          {"mnuStatBook", "书刊信息查询", C, 0, 0, true},
          {"mnuBar32", "", S, 0, 0, true},
          {"mnuStatLogSearch", "日志查询", C, 0, 0, true},
          {"mnuStatLogStat", "日志统计", C, 0, 0, true}}},
        {"mnuOption", "参数代码(&P)", true,
         {{"mnuOptionEmailOption", "邮件选项", C, 0, 0, false},
          {"mnuOptionBarReadRule", "条码读取规则", C, 0, 0, true},
          {"mnuOptionOption", "系统选项", C, 0, 0, true}}},
        {"mnuTool", "工具(&T)", false,
         {{"mnuFindText", "查找表格文本", C, 70, 2, true},
          {"mnuToolSeparator1", "", S, 0, 0, true},
          {"mnuToolTheme", "界面主题(&T)", C, 0, 0, true},
          {"mnuToolAddins", "插件管理(&E)", C, 0, 0, true},
          {"mnuToolSeparator2", "", S, 0, 0, true},
          {"mnuToolNews", "消息管理中心(&N)", C, 0, 0, true},
          {"mnuToolFeedback", "信息反馈(&F)", C, 0, 0, false},
          {"mnuToolSeparator3", "", S, 0, 0, false},
          {"mnuToolUpgrade", "在线智能升级(&U)", C, 0, 0, false}}},
        {"mnuWindow", "窗口(&W)", true,
         {{"mnuWindowToolbar", "工具栏", K, 0, 0, true},
          {"mnuWindowStatusBar", "状态栏", K, 0, 0, true},
          {"mnuBar41", "", S, 0, 0, true},
          {"mnuWindowTileHorizontal", "横向平铺", C, 0, 0, true},
          {"mnuWindowTileVertical", "纵向平铺", C, 0, 0, true},
          {"mnuWindowCascade", "层叠", C, 0, 0, true},
          {"mnuWindowArrangeIcons", "排列图标", C, 0, 0, true}}},
        {"mnuHelp", "帮助(&H)", false,
         {{"mnuLastUpdating", "最新更新", C, 0, 0, true},
          {"mnuHelpSeparator1", "", S, 0, 0, true},
          {"mnuHelpAbout", "关于(&A)...", C, 0, 0, true}}},
        {"mnuOnline", "Zelvan在线(&I)", true,
         {{"mnuOnlineEnter", "Zelvan在线", C, 0, 0, true},
          {"mnuOnlineWeb", "Zelvan主页", C, 0, 0, true},
          {"mnuOnlineCloud", "Zelvan云平台", C, 0, 0, true}}},
        {"mnuJump", "模块切换(&J)", true, {}},  // items from the module table
    };
    return table;
}

struct ToolButton {
    const char* key;
    const char* image;
    const char* caption;
};

const QList<ToolButton>& toolbarTable() {
    static const QList<ToolButton> table = {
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
    return table;
}

QString caption() {
    return QStringLiteral("Zelvan文献信息服务系统Quorin") + QString::number(QUORIN_VERSION_MAJOR) + QLatin1Char('.') +
           QString::number(QUORIN_VERSION_MINOR) + QStringLiteral(" - ") + kProgramTitle;
}

// Rows of a counting select; a failed select counts 0 and is not reported.
// The number of rows a count(*) select gives; 0 when it fails. The server
// counts: a busy library has a hundred thousand pending requests, and
// fetching them all to count them would slow every start-up and tick.
qint64 countRows(const QString& sql) {
    SelectResult r;
    if (LIB_SelectBackground(sql, r) < 0) return 0;
    return static_cast<qint64>(r.number(0, 2));
}

// The keep-alive tick's count of the pending hold requests of all locations.
QString pendingRequestsCount() {
    return QStringLiteral(" select count(*) from relegate_lst ") + QStringLiteral(" where RELEGATE_FLAG = '0' ");
}

// Whether a top-level widget is one of the program's windows (not a menu,
// tool tip or other pop-up that belongs to a control).
bool isProgramWindow(QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen &&
           !qobject_cast<QMenu*>(w);
}

}  // namespace

frmMain* frmMain::Instance() { return g_frmMain; }

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    g_frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    // The frame fills the screen: maximised where a window manager honours it,
    // and at the screen's size where none does (kiosk desks, bare X servers).
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);

    // The work windows' own Alt letters before the menus' (the menu bar's
    // letters are the whole frame's, the work windows' buttons' too).
    PutInnerWindowKeysFirst();

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    // A work window that cannot be made as small as the work area (its least
    // size is more than a small screen leaves) is scrolled to, maximised or
    // not, instead of being cut at the area's edges.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    ilsMain = new zvImageList(this);
    ilsMain->setObjectName(QStringLiteral("ilsMain"));
    QStyle* st = style();
    ilsMain->Add(QStringLiteral("FindList"), st->standardIcon(QStyle::SP_FileDialogDetailedView));
    ilsMain->Add(QStringLiteral("Find"), st->standardIcon(QStyle::SP_FileDialogContentsView));
    ilsMain->Add(QStringLiteral("ApplyList"), st->standardIcon(QStyle::SP_FileDialogListView));
    ilsMain->Add(QStringLiteral("Apply"), st->standardIcon(QStyle::SP_FileDialogNewFolder));
    ilsMain->Add(QStringLiteral("Connect"), st->standardIcon(QStyle::SP_DialogApplyButton));
    ilsMain->Add(QStringLiteral("lt"), st->standardIcon(QStyle::SP_ComputerIcon));
    // The program's icon; the fine window takes it as its own.
    setWindowIcon(ilsMain->Icon(QStringLiteral("lt")));

    pic = new QWidget(this);
    pic->setObjectName(QStringLiteral("pic"));
    pic->installEventFilter(this);
    auto* menuBar = new zvCommandBar(pic, zvCommandBar::MenuStyle);
    menuBar->setObjectName(QStringLiteral("cmdBar"));
    SetControlIndex(menuBar, 0);
    cmdBar << menuBar;
    tbToolBar = new zvCommandBar(pic, zvCommandBar::ToolbarStyle);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    setMenuWidget(pic);

    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBarPanel1 = new QLabel(sbStatusBar);
    sbStatusBarPanel1->setObjectName(QStringLiteral("sbStatusBarPanel1"));
    sbStatusBar->addWidget(sbStatusBarPanel1, 1);
    setStatusBar(sbStatusBar);

    tmLink = new QTimer(this);
    tmLink->setObjectName(QStringLiteral("tmLink"));
    tmLink->setInterval(60000);
    tmrReLogin = new QTimer(this);
    tmrReLogin->setObjectName(QStringLiteral("tmrReLogin"));
    tmrReLogin->setInterval(60000);
    connect(tmLink, &QTimer::timeout, this, &frmMain::tmLink_Timer);
    connect(tmrReLogin, &QTimer::timeout, this, &frmMain::tmrReLogin_Timer);

    connect(menuBar, &zvCommandBar::CommandClick, this, &frmMain::cmdBar_CommandClick);
    connect(menuBar, &zvCommandBar::BarHostRequest, this, &frmMain::cmdBar_BarHostRequest);
    connect(menuBar, &zvCommandBar::SizeChanged, this, [this] {
        try {
            subResizeStrip();
        } catch (...) {
        }
    });
    connect(tbToolBar, &zvCommandBar::CommandClick, this, &frmMain::tbToolBar_ButtonClick);
}

frmMain::~frmMain() {
    if (g_frmMain == this) g_frmMain = nullptr;
}

// ------------------------------------------------------------------- load

int frmMain::Form_Load() {
    tmLink->start();
    // The tick at the end of the load counts the pending requests; a big
    // library has a hundred thousand, and the server counts them while the
    // menus and the toolbar are being built. Nothing the load does in between
    // changes them.
    LIB_DB_SendAhead(pendingRequestsCount());

    // 1. Settings the desk windows act on.
    g_strStyleID = GetSetting(kProgramTitle, kSettings, QStringLiteral("StyleID"), QStringLiteral("DefaultTheme"));
    g_intShowLend = GetSettingInt(kProgramTitle, kSettings, QStringLiteral("ShowLend"), 1);
    g_intFineLend = GetSettingInt(kProgramTitle, kSettings, QStringLiteral("FineLend"), 0);
    g_intFineReturn = GetSettingInt(kProgramTitle, kSettings, QStringLiteral("FineReturn"), 0);
    g_intReturnClear = GetSettingInt(kProgramTitle, kSettings, QStringLiteral("ReturnClear"), 1);

    // 2. to 7. Command bar, add-ins and themes.
    Addins()->CreateCollections();
    subInitCommandBar();
    Addins()->LoadAddins(this, QStringLiteral("addin.xml"), LIB_ProgramFolder() + QStringLiteral("/addins"));
    RunAddinStartup();
    Addins()->MergeAddinMenus(cmdBar[0]);
    Addins()->LoadThemes(6, QStringLiteral("theme.xml"), LIB_ProgramFolder() + QStringLiteral("/themes"));
    g_strStyleID = Addins()->ApplyStartTheme(g_strStyleID);

    // 8. Library and worker.
    subShowWorker();

    // 9. The authorisation dialog, loaded without showing, its switches off.
    if (QWidget* auth = LoadRegisteredWindow(QStringLiteral("frmAdmAuth"), this)) {
        SetWindowValue(auth, "m_blnCheckAdmAuth", false);
        SetWindowValue(auth, "m_blnAdmAuth", false);
    }

    // 10. The local location group: location_property of the desk's location.
    g_strSql = QStringLiteral("SELECT location_property FROM location_lst WHERE location=") +
               LIB_SqlQuote(LIB_GetSysValue(3));
    g_intRet = LIB_DB_SelectData(g_strSql, g_varLocalProperty);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        close();
        return -1;
    }

    // 11. Font and option settings.
    g_strFontName = GetSetting(kProgramTitle, kSettings, QStringLiteral("FontName"), QStringLiteral("宋体"));
    g_strFontSize = GetSetting(kProgramTitle, kSettings, QStringLiteral("FontSize"), QStringLiteral("9"));
    g_blnFontBold = GetSettingBool(kProgramTitle, kSettings, QStringLiteral("FontBold"), false);
    g_intSubIdRep = GetSettingInt(kProgramTitle, kSettings, QStringLiteral("BM_SUBID_REP"), 31);
    g_strSdsd = GetSetting(kProgramTitle, QStringLiteral("Option"), QStringLiteral("Sdsd"), QStringLiteral("0"));

    // 12. QR-code service parameters.
    g_strQrAddr = GetSysParaText(QStringLiteral("QR_ADDR"));
    g_strQrId = GetSysParaText(QStringLiteral("QR_ID"));
    g_strQrType = GetSysParaText(QStringLiteral("QR_TYPE"));

    // 13. Caption.
    setWindowTitle(caption());

    // 14. The login record. Its outcome is not tested; a failure must not stay
    // pending for the next unrelated report.
    if (LIB_WriteOperLog(QStringLiteral("60042"), QString(), QString(), QString(), kProgramTitle, QString(),
                         QString()) < 0)
        LIB_ClearError();

    // 15. Re-login after parameter 72 hours, read as the leading number of
    // the text like every number in a parameter ("8小时" is eight hours).
    g_dblReLoginHours = LeadingNumber(LIB_GetSysPara(72).toString());
    if (g_dblReLoginHours > 0) {
        g_lngReLoginCount = 0;
        tmrReLogin->start();
    }

    // 16. The keep-alive tick once at once.
    m_intLinkCount = 0;
    tmLink_Timer();
    return 0;
}

void frmMain::subShowWorker() {
    sbStatusBarPanel1->setText(LIB_GetSysPara(1).toString() + QStringLiteral(" - ") + g_strWorkerNo);
}

// ------------------------------------------------------------ command bar

void frmMain::subInitCommandBar() {
    zvCommandBar* bar = cmdBar[0];
    bar->SetRedraw(false);
    // 1. Commands, in table order (the unplaced ones at their places).
    for (const TopMenu& top : menuTable()) {
        bar->AddCommand(QString::fromUtf8(top.key), QString(), QString::fromUtf8(top.caption));
        for (const MenuItem& it : top.items) {
            const QString cap = QString::fromUtf8(it.caption);
            zvCommand* c = bar->AddCommand(QString::fromUtf8(it.key), QString(), cap, it.kind,
                                           top.tipIsCaption ? cap : QString(), it.keyCode, it.modifier);
            if (it.kind == zvCommand::CheckItem) c->SetChecked(true);
        }
        if (qstrcmp(top.key, "mnuJump") == 0) {
            for (const FamilyModule& m : FamilyModules())
                bar->AddCommand(QStringLiteral("mnuJump") + m.code, QString(), m.name, zvCommand::Command, m.name);
        }
    }
    // 2. The main bar with the eight menus.
    zvBar* main = bar->AddBar(QStringLiteral("MenuMain"), QStringLiteral("菜单栏"));
    for (const TopMenu& top : menuTable()) main->Add(QString::fromUtf8(top.key));
    // 3. Each menu's drop-down bar, named with its key.
    for (const TopMenu& top : menuTable()) {
        const QString key = QString::fromUtf8(top.key);
        zvBar* drop = bar->AddBar(key, QString());
        for (const MenuItem& it : top.items)
            if (it.placed) drop->Add(QString::fromUtf8(it.key));
        if (key == QLatin1String("mnuJump"))
            for (const FamilyModule& m : FamilyModules()) drop->Add(QStringLiteral("mnuJump") + m.code);
        bar->Command(key)->SetDropDown(drop);
    }
    // 4. Images and the active bar.
    bar->SetImageList(0, ilsMain);
    bar->SetImageList(1, ilsMain);
    bar->SetActiveBar(QStringLiteral("MenuMain"));
    bar->SetRedraw(true);

    // 5. The toolbar.
    tbToolBar->SetRedraw(false);
    for (const ToolButton& b : toolbarTable()) {
        const QString cap = QString::fromUtf8(b.caption);
        const bool separator = cap.isEmpty();
        tbToolBar->AddCommand(QString::fromUtf8(b.key), QString::fromUtf8(b.image), cap,
                              separator ? zvCommand::Separator : zvCommand::Command, cap);
    }
    zvBar* standard = tbToolBar->AddBar(QStringLiteral("Standard"), QStringLiteral("工具栏"));
    for (const ToolButton& b : toolbarTable()) standard->Add(QString::fromUtf8(b.key));
    tbToolBar->SetImageList(0, ilsMain);
    tbToolBar->SetImageList(1, ilsMain);
    tbToolBar->SetActiveBar(QStringLiteral("Standard"));
    tbToolBar->SetRedraw(true);

    // 6. The menu bar in front of the strip.
    bar->raise();
    subResizeStrip();
}

void frmMain::cmdBar_BarHostRequest(zvCommandBar** host) {
    auto* next = new zvCommandBar(this, zvCommandBar::MenuStyle);
    next->setObjectName(QStringLiteral("cmdBar"));
    SetControlIndex(next, static_cast<int>(cmdBar.size()));
    cmdBar << next;
    if (host) *host = next;
}

void frmMain::subResizeStrip() {
    zvCommandBar* menu = cmdBar[0];
    const int menuHeight = menu->sizeHint().height();
    const int width = pic->width();
    menu->setGeometry(0, 0, width, menuHeight);
    const int toolHeight = tbToolBar->sizeHint().height();
    tbToolBar->setGeometry(0, menuHeight, width, toolHeight);
    pic->setFixedHeight(tbToolBar->isVisibleTo(pic) ? menuHeight + toolHeight : menuHeight);
}

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == pic && e->type() == QEvent::Resize) {
        const int width = static_cast<QResizeEvent*>(e)->size().width();
        cmdBar[0]->resize(width, cmdBar[0]->height());
        tbToolBar->resize(width, tbToolBar->height());
    }
    return QMainWindow::eventFilter(watched, e);
}

void frmMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (windowState() & Qt::WindowMinimized) return;
    try {
        subResizeStrip();
    } catch (...) {
    }
}

// --------------------------------------------------------------- dispatch

void frmMain::cmdBar_CommandClick(zvCommand* command) {
    if (command) subMenuCommand(command->Key());
}

void frmMain::tbToolBar_ButtonClick(zvCommand* command) {
    if (command) subToolbarCommand(command->Key());
}

void frmMain::subMenuCommand(const QString& key) {
    // A failure inside an action ends that action; the main window stays usable.
    try {
        if (key == QLatin1String("mnuConsignApply")) subOpenApply();
        else if (key == QLatin1String("mnuConsignLend")) subOpenLend();
        else if (key == QLatin1String("mnuConsignReturn")) subOpenReturn();
        else if (key == QLatin1String("mnuConsignFind")) subOpenFind();
        else if (key == QLatin1String("mnuConsignApplyList")) subOpenApplyList();
        else if (key == QLatin1String("mnuConsignFindList")) subOpenFindList();
        else if (key == QLatin1String("mnuConsignConnect")) subOpenConnect();
        else if (key == QLatin1String("mnuConsignCheck")) subOpenCheck();
        else if (key == QLatin1String("mnuConsignReturnList")) subOpenReturnList();
        else if (key == QLatin1String("mnuConsignCheckList")) subOpenCheckList();
        else if (key == QLatin1String("mnuConsignApplyManage")) subOpenApplyManage();
        else if (key == QLatin1String("mnuConsignFindManage")) subOpenFindManage();
        else if (key == QLatin1String("mnuLogin")) subReLogin();
        else if (key == QLatin1String("mnuExit")) subExitSystem();
        else if (key == QLatin1String("mnuStatWork")) subOpenStatJob();
        else if (key == QLatin1String("mnuStatReader")) subOpenReaderInfo();
        else if (key == QLatin1String("mnuStatBook")) subOpenBookInfo();
        else if (key == QLatin1String("mnuStatLogSearch"))
            subShowOwned(QStringLiteral("frmLogSearch"), "m_strLogHead", QStringLiteral("4"));
        else if (key == QLatin1String("mnuStatLogStat"))
            subShowOwned(QStringLiteral("frmLogStat"), "m_strLogHead", QStringLiteral("4"));
        else if (key == QLatin1String("mnuOptionEmailOption")) subOpenEmailOption();
        else if (key == QLatin1String("mnuOptionBarReadRule")) subOpenBarReadRule();
        else if (key == QLatin1String("mnuOptionOption")) subOpenOption();
        else if (key == QLatin1String("mnuWindowToolbar")) subToggleToolbar();
        else if (key == QLatin1String("mnuWindowStatusBar")) subToggleStatusBar();
        else if (key == QLatin1String("mnuWindowTileHorizontal")) subTileHorizontal();
        else if (key == QLatin1String("mnuWindowTileVertical")) subTileVertical();
        else if (key == QLatin1String("mnuWindowCascade")) subCascadeWindows();
        else if (key == QLatin1String("mnuWindowArrangeIcons")) subArrangeIcons();
        else if (key == QLatin1String("mnuFindText")) ShowFindText(this);
        else if (key == QLatin1String("mnuToolTheme"))
            subShowOwned(QStringLiteral("frmThemeManager"), nullptr, QString(), "LoadThemeTree");
        else if (key == QLatin1String("mnuToolAddins"))
            subShowOwned(QStringLiteral("frmAddinManager"), nullptr, QString(), "LoadAddinTree");
        else if (key == QLatin1String("mnuToolNews"))
            subShowOwned(QStringLiteral("frmNewsManager"), nullptr, QString(), "LoadNewsSetting");
        else if (key == QLatin1String("mnuToolFeedback")) {
        } else if (key == QLatin1String("mnuToolUpgrade")) RunLiveUpdate(QStringLiteral("vek"), this);
        else if (key == QLatin1String("mnuToolIIC")) {
        } else if (key == QLatin1String("mnuLastUpdating")) QDesktopServices::openUrl(QUrl(kMakerUpdatePage));
        else if (key == QLatin1String("mnuHelpAbout")) subOpenAbout();
        else if (key == QLatin1String("mnuOnlineEnter"))
            QDesktopServices::openUrl(
                QUrl::fromUserInput(LIB_GetSysPara(2).toString() + QStringLiteral("/manual/login.php")));
        else if (key == QLatin1String("mnuOnlineWeb")) QDesktopServices::openUrl(QUrl(kMakerHomePage));
        else if (key == QLatin1String("mnuOnlineCloud")) LIB_OpenCloud();
        else {
            const QList<FamilyModule>& modules = FamilyModules();
            for (int i = 0; i < modules.size(); ++i) {
                if (key == QStringLiteral("mnuJump") + modules[i].code) {
                    subJumpModule(i);
                    return;
                }
            }
            RunExtenCommand(kExtenPathMainMenu, QStringLiteral("MenuItem"), key);
        }
    } catch (...) {
    }
}

void frmMain::subToolbarCommand(const QString& key) {
    try {
        if (key == QLatin1String("Apply")) subOpenApply();
        else if (key == QLatin1String("Lend")) subOpenLend();
        else if (key == QLatin1String("Return")) subOpenReturn();
        else if (key == QLatin1String("Find")) subOpenFind();
        else if (key == QLatin1String("ApplyList")) subOpenApplyList();
        else if (key == QLatin1String("FindList")) subOpenFindList();
        else if (key == QLatin1String("Connect")) subOpenConnect();
        else if (key == QLatin1String("Check")) subOpenCheck();
        else if (key == QLatin1String("ReturnList")) subOpenReturnList();
        else if (key == QLatin1String("CheckList")) subOpenCheckList();
        else RunExtenCommand(kExtenPathToolbar, QStringLiteral("CommandItem"), key);
    } catch (...) {
    }
}

// ------------------------------------------------------ hold-request work

QMdiSubWindow* frmMain::subWindowOf(QWidget* w) const {
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (sub->widget() == w) return sub;
    return nullptr;
}

void frmMain::subShowWorkWindow(const QString& name, const QString& barName, const QString& page, bool focus) {
    QWidget* w = LoadRegisteredWindow(name, this);
    if (!w) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    QMdiSubWindow* sub = subWindowOf(w);
    if (!sub) {
        sub = mdiArea->addSubWindow(w);
        // Its far boxes and buttons stay reachable on a small screen: the
        // work area scrolls to them.
        KeepInnerWindowReachable(w, sub);
        // A work window unloads itself (LIB_UnloadForm) like any window; its
        // frame would stay behind in the work area, empty, and every later
        // opening would add another. The frame goes once the window is gone.
        // Queued: when the worker closes the frame, the frame is what is
        // being destroyed at that moment.
        QPointer<QMdiSubWindow> frame(sub);
        connect(w, &QObject::destroyed, mdiArea, [this, frame] {
            QMetaObject::invokeMethod(
                mdiArea,
                [frame] {
                    if (frame && !frame->widget()) frame->close();
                },
                Qt::QueuedConnection);
        });
    }
    sub->showMaximized();
    w->show();
    if (focus) {
        mdiArea->setActiveSubWindow(sub);
        w->setFocus();
    }
    if (page.isEmpty()) return;
    // Pressing a page button: the window's own command of that key, handed to
    // its handler as if the worker had pressed it. A window without that
    // command ends the action here.
    auto* bar = w->findChild<zvCommandBar*>(barName);
    zvCommand* cmd = bar ? bar->Command(page) : nullptr;
    if (!cmd) return;
    bar->RaiseCommandClick(cmd);
}

void frmMain::subOpenApply() {
    if (!LIB_HasRight(QStringLiteral("4026"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmConsign"), QStringLiteral("tbConsign"), QStringLiteral("Apply"), false);
}

void frmMain::subOpenLend() {
    if (!LIB_HasRight(QStringLiteral("4027"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmConsign"), QStringLiteral("tbConsign"), QStringLiteral("Lend"), false);
}

void frmMain::subOpenReturn() {
    if (!LIB_HasRight(QStringLiteral("4028"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmConsign"), QStringLiteral("tbConsign"), QStringLiteral("Return"), false);
}

void frmMain::subOpenFind() {
    if (!LIB_HasRight(QStringLiteral("4029"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmFind"), QStringLiteral("tbFind"), QStringLiteral("Find"), false);
}

void frmMain::subOpenApplyList() {
    if (!LIB_HasRight(QStringLiteral("4029"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmFind"), QStringLiteral("tbFind"), QStringLiteral("ApplyList"), true);
}

void frmMain::subOpenFindList() {
    if (!LIB_HasRight(QStringLiteral("4029"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmFind"), QStringLiteral("tbFind"), QStringLiteral("FindList"), true);
}

void frmMain::subOpenConnect() {
    if (!LIB_HasRight(QStringLiteral("4029"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmFind"), QStringLiteral("tbFind"), QStringLiteral("Connect"), false);
}

void frmMain::subOpenCheck() {
    if (!LIB_HasRight(QStringLiteral("4030"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmReturnManage"), QStringLiteral("tbReturnManage"), QStringLiteral("Check"),
                      false);
}

void frmMain::subOpenReturnList() {
    if (!LIB_HasRight(QStringLiteral("4030"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmReturnManage"), QStringLiteral("tbReturnManage"),
                      QStringLiteral("ReturnList"), true);
}

void frmMain::subOpenCheckList() {
    if (!LIB_HasRight(QStringLiteral("4030"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmReturnManage"), QStringLiteral("tbReturnManage"),
                      QStringLiteral("CheckList"), true);
}

void frmMain::subOpenApplyManage() {
    if (!LIB_HasRight(QStringLiteral("4031"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmApplyManage"), QString(), QString(), true);
}

void frmMain::subOpenFindManage() {
    if (!LIB_HasRight(QStringLiteral("4032"), 0, true)) return;
    subShowWorkWindow(QStringLiteral("frmFindManage"), QString(), QString(), true);
}

// ---------------------------------------------------------- other actions

QWidget* frmMain::subShowOwned(const QString& name, const char* property, const QString& value,
                               const char* initProc) {
    QWidget* w = LoadRegisteredWindow(name, this);
    if (!w) {
        LIB_ShowMsg(kMsgNotAvailable);
        return nullptr;
    }
    if (property) SetWindowValue(w, property, value);
    if (initProc) CallWindowProc(w, initProc);
    // Owned by the main window: it stays above it and goes with it.
    if (w->parentWidget() != this) w->setParent(this, w->windowFlags() | Qt::Window);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void frmMain::subShowReLogin(const QString& status, bool timed) {
    QWidget* w = LoadRegisteredWindow(QStringLiteral("frmCircLogo"), this);
    if (!w) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    CallWindowProc(w, "subShowMode", QStringLiteral("登录"));
    SetWindowValue(w, "m_bReLogin", true);
    CallWindowProc(w, "subShowStatus", status);
    // The login window stays loaded between uses: what the timed prompt
    // changes on it is put back afterwards, or the next re-login from the
    // menu would come up red, with the worker box locked to this worker.
    QPointer<QLabel> statusLine;
    QPalette statusPalette;
    QPointer<QComboBox> userBox;
    bool userEnabled = true;
    if (timed) {
        if (auto* lbl = w->findChild<QLabel*>(QStringLiteral("lblStatus"))) {
            statusLine = lbl;
            statusPalette = lbl->palette();
            QPalette p = statusPalette;
            p.setColor(QPalette::WindowText, Qt::red);
            lbl->setPalette(p);
        }
        if (auto* user = w->findChild<QComboBox*>(QStringLiteral("cboUser"))) {
            userBox = user;
            userEnabled = user->isEnabled();
            if (user->isEditable()) {
                user->setEditText(g_strWorkerNo);
            } else {
                int at = user->findText(g_strWorkerNo);
                if (at < 0) {
                    user->addItem(g_strWorkerNo);
                    at = user->count() - 1;
                }
                user->setCurrentIndex(at);
            }
            user->setEnabled(false);
        }
        if (auto* exit = w->findChild<QWidget*>(QStringLiteral("lblExit"))) exit->setVisible(false);
        if (auto* update = w->findChild<QWidget*>(QStringLiteral("lblUpdate"))) update->setVisible(false);
    }
    // Modal: the main window waits until the login window closes.
    if (auto* dlg = qobject_cast<QDialog*>(w)) {
        dlg->exec();
    } else {
        QPointer<QWidget> guard(w);
        const Qt::WindowModality modality = w->windowModality();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        QEventLoop loop;
        while (guard && guard->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (guard) guard->setWindowModality(modality);
    }
    if (statusLine) statusLine->setPalette(statusPalette);
    if (userBox) userBox->setEnabled(userEnabled);
}

void frmMain::subReLogin() {
    subShowReLogin(QStringLiteral("用户重新登录"), false);
    if (g_blnOk) subShowWorker();
}

void frmMain::subExitSystem() {
    if (LIB_DB_Close() < 0) LIB_ShowDBError();
    close();
}

void frmMain::subOpenStatJob() { subShowOwned(QStringLiteral("frmStatJob"), "m_strJobHead", QStringLiteral("4%")); }

void frmMain::subOpenReaderInfo() {
    // Each step runs even when the one before failed; nothing is reported.
    g_strRedrCertId = g_strCurCertId;
    g_strSql = QStringLiteral(" SELECT redr_cert_id FROM reader_cert WHERE cert_id=") + LIB_SqlQuote(g_strCurCertId) +
               QStringLiteral(" AND cert_flag<>") + LIB_SqlQuote(QStringLiteral("0"));
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    // A failed select leaves no card: the window opens on the reader alone.
    g_strRedrBarcode = g_intRet < 0 ? QString() : g_varResult.value(QStringLiteral("redr_cert_id"), 2).toString();
    if (g_intRet < 0) LIB_ClearError();
    subShowOwned(QStringLiteral("frmRedrInfo"), nullptr, QString(), "pInitialize");
}

void frmMain::subOpenBookInfo() { subShowOwned(QStringLiteral("frmBookInfo"), nullptr, QString(), "pInitialize"); }

void frmMain::subOpenEmailOption() { subShowOwned(QStringLiteral("frmEmailOption")); }

void frmMain::subOpenBarReadRule() { subShowOwned(QStringLiteral("frmBarReadRule")); }

void frmMain::subOpenOption() { frmOption::ShowOption(this); }

void frmMain::subOpenAbout() {
    QWidget* w = LoadRegisteredWindow(QStringLiteral("frmCircLogo"), this);
    if (!w) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    CallWindowProc(w, "subShowMode", QStringLiteral("关于"));
    w->show();
    w->raise();
    w->activateWindow();
}

void frmMain::subToggleToolbar() {
    zvCommand* c = cmdBar[0]->Command(QStringLiteral("mnuWindowToolbar"));
    tbToolBar->setVisible(c && c->Checked());
    subResizeStrip();
}

void frmMain::subToggleStatusBar() {
    zvCommand* c = cmdBar[0]->Command(QStringLiteral("mnuWindowStatusBar"));
    sbStatusBar->setVisible(c && c->Checked());
}

void frmMain::subTileHorizontal() {
    // One above the other, each as wide as the area.
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (s->isVisible() && !s->isMinimized()) subs << s;
    if (subs.isEmpty()) return;
    const QRect area = mdiArea->viewport()->rect();
    const int h = area.height() / static_cast<int>(subs.size());
    for (int i = 0; i < subs.size(); ++i) {
        subs[i]->showNormal();
        subs[i]->setGeometry(0, i * h, area.width(), h);
    }
}

void frmMain::subTileVertical() {
    // Side by side, each as high as the area.
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (s->isVisible() && !s->isMinimized()) subs << s;
    if (subs.isEmpty()) return;
    const QRect area = mdiArea->viewport()->rect();
    const int w = area.width() / static_cast<int>(subs.size());
    for (int i = 0; i < subs.size(); ++i) {
        subs[i]->showNormal();
        subs[i]->setGeometry(i * w, 0, w, area.height());
    }
}

void frmMain::subCascadeWindows() { mdiArea->cascadeSubWindows(); }

void frmMain::subArrangeIcons() {
    // Minimised children in a row along the bottom of the area.
    const QRect area = mdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom();
    for (QMdiSubWindow* s : mdiArea->subWindowList()) {
        if (!s->isMinimized()) continue;
        const QSize sz = s->size();
        if (x > 0 && x + sz.width() > area.width()) {
            x = 0;
            y -= sz.height();
        }
        s->move(x, y - sz.height() + 1);
        x += sz.width();
    }
}

void frmMain::subJumpModule(int index) {
    const QList<FamilyModule>& modules = FamilyModules();
    if (index < 0 || index >= modules.size()) return;
    const FamilyModule& m = modules[index];
    const QString title = ModuleWindowTitle(m.name);
    // A module window already open in this session comes to the front.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && isProgramWindow(w) && w->windowTitle() == title) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
    const QString program = LIB_ProgramFolder() + QLatin1Char('/') + m.program;
    if (!QFileInfo(program).isFile()) {
        LIB_ShowMsg(QStringLiteral("I模块") + m.name + QStringLiteral("没有安装。"));
        return;
    }
    // The sibling takes the same command line this program takes at start.
    QProcess::startDetached(program, {g_strWorkerNo + QLatin1Char('/') + g_strWorkerPwd});
}

void frmMain::subReadAdmAuthSwitch() {
    // The switch's menu command is never created; the dialog keeps its value.
    zvCommand* c = cmdBar[0]->Command(QStringLiteral("mnuAssistAdmin"));
    QWidget* auth = LoadedWindow(QStringLiteral("frmAdmAuth"));
    if (c && auth) SetWindowValue(auth, "m_blnCheckAdmAuth", c->Checked());
}

void frmMain::subOpenLendFine() {
    QWidget* desk = LoadedWindow(QStringLiteral("frmConsign"));
    const QString retRedr = desk ? desk->property("m_strRetRedr").toString() : QString();
    if (retRedr.isEmpty()) return;
    g_strCurCertId = retRedr;
    g_strSql = QStringLiteral("SELECT debt_flag FROM reader WHERE cert_id=") + LIB_SqlQuote(g_strCurCertId);
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet < 0) {
        LIB_ClearError();
        return;
    }
    g_dblReaderDebt = g_varResult.value(QStringLiteral("debt_flag"), 2).toDouble();
    if (g_dblReaderDebt < 0.1) return;
    QWidget* fine = LoadRegisteredWindow(QStringLiteral("frmLendFine"), this);
    if (!fine) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    CallWindowIntProc(fine, "initShowForm");
    if (auto* dlg = qobject_cast<QDialog*>(fine)) dlg->exec();
}

bool frmMain::blnWorkerHasRight(const QString& code) {
    try {
        const int field = g_varUserAuth.fieldIndex(QStringLiteral("modu_code"));
        for (int row = 2; row <= g_varUserAuth.RecordCount() + 1; ++row)
            if (g_varUserAuth.text(field, row) == code) return true;
        return false;
    } catch (...) {
        return false;
    }
}

// ------------------------------------------------------------------ timers

void frmMain::tmLink_Timer() {
    // 1. Keep the connection in use. The tick runs while message boxes are
    // open, so it must leave the foreground's SQL buffer and pending error as
    // they were. A server that has gone silent is found here within seconds
    // and the worker is asked to connect again.
    LIB_KeepAlive();

    // 2. The counting runs at load and then on every 59th tick.
    ++m_intLinkCount;
    if (m_intLinkCount >= 2 && m_intLinkCount <= 59) return;
    m_intLinkCount = 1;

    // 3. and 4. Unprocessed reservation arrivals placed from the public
    // catalogue, and pending hold requests of all locations.
    const qint64 arrivals = countRows(QStringLiteral(" select count(*) from preg_arri_lst ") +
                                      QStringLiteral(" where pregarri_deal_flag = '0' ") +
                                      QStringLiteral(" and resp_wkr = 'OPAC' "));
    const qint64 requests = countRows(pendingRequestsCount());

    // 5. The pop-up notice.
    if (arrivals <= 0 && requests <= 0) return;
    frmPush* push = frmPush::Load();
    push->setWindowTitle(QStringLiteral("优先借阅到书及委托申请提示"));
    push->lblInfo->setText(QString());
    if (arrivals > 0)
        push->lblInfo->setText(QStringLiteral("未处理“优先借阅到书” ") + QString::number(arrivals) +
                               QStringLiteral(" 册。") + QStringLiteral("\r\n"));
    if (requests > 0)
        push->lblInfo->setText(push->lblInfo->text() + QStringLiteral("未处理“委托申请” ") +
                               QString::number(requests) + QStringLiteral(" 条。") + QStringLiteral("\r\n"));
    push->lblInfo->setText(push->lblInfo->text() + QStringLiteral("请到相应功能模块查看明细信息！"));
    push->SetWindowStateNormal();
}

void frmMain::tmrReLogin_Timer() {
    tmrReLogin->stop();
    ++g_lngReLoginCount;
    // The hours are a decimal text: 1.1 hours are 66 minutes although 1.1 x
    // 60 is not exactly 66 in binary floating point; an exact comparison
    // would never bring the password prompt back. A product that is no whole
    // number of minutes (0.51 hours) still never does.
    const double minutes = g_dblReLoginHours * 60;
    const double whole = std::round(minutes);
    if (std::fabs(minutes - whole) < 1e-6 * std::max(1.0, whole) && whole == static_cast<double>(g_lngReLoginCount)) {
        g_lngReLoginCount = 0;
        subShowReLogin(QStringLiteral("登录时间超过") + QString::number(g_dblReLoginHours) +
                           QStringLiteral("小时，请重新验证密码"),
                       true);
    }
    // The main window may have closed while the login window was up.
    if (!m_blnUnloaded) tmrReLogin->start();
}

// ------------------------------------------------------------------- close

int frmMain::Form_QueryUnload() {
    if (LIB_ShowMsg(QStringLiteral("QCM000")) == 2) return 1;
    subUnloadOtherWindows();
    return 0;
}

void frmMain::subUnloadOtherWindows() {
    const QList<QMdiSubWindow*> subs = mdiArea->subWindowList();
    for (QMdiSubWindow* s : subs) {
        s->close();
        s->deleteLater();
    }
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        if (w == this || !isProgramWindow(w)) continue;
        QPointer<QWidget> guard(w);
        if (w->isVisible()) w->close();
        if (guard) guard->deleteLater();
    }
}

void frmMain::Form_Unload() {
    tmLink->stop();
    tmrReLogin->stop();
    // 1. The theme choice.
    SaveSetting(kProgramTitle, kSettings, QStringLiteral("StyleID"), g_strStyleID);
    // 2. and 3. Add-ins released and those marked for removal deleted; the
    // collections dropped.
    ReleaseAddins();
    RemoveAddins();
    Addins()->DropCollections();
    // 4. The logout record, with the values of the login record.
    if (LIB_WriteOperLog(QStringLiteral("60043"), QString(), QString(), QString(), kProgramTitle, QString(),
                         QString()) < 0)
        LIB_ClearError();
    // 5. The database.
    if (LIB_DB_Close() < 0) LIB_ShowDBError();
    m_blnUnloaded = true;
}

void frmMain::closeEvent(QCloseEvent* e) {
    if (m_blnUnloaded) {
        e->accept();
        return;
    }
    if (m_blnClosing) {  // a second close request while the question is open
        e->ignore();
        return;
    }
    m_blnClosing = true;
    const int cancel = Form_QueryUnload();
    m_blnClosing = false;
    if (cancel) {
        e->ignore();
        return;
    }
    Form_Unload();
    e->accept();
}
