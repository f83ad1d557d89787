// Every window of the client on a real X server (Xvfb with the xcb platform;
// scripts/onscreen runs this program without and with a window manager).
// The client starts as the program does (its windows registered by name,
// logged in from the command line against a database holding the demo
// library) and every window it opens by name, every modal dialog its
// registry can open and the print preview from the list windows that print
// must be mapped by the X server, exposed, and at least the size it was
// designed at; a maximised one fills the screen's available area and the
// preview shows its page. A window that is created but never mapped fails.
// Every window lies inside the screen's available area, frame included, at
// every screen size the script runs it at (down to 640x480). On a wide
// screen, no grid cell and no box holding an identifier, a number, a date
// or an amount shows less than its text, once the demo's rows are loaded.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QMenu>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "BoxTexts.h"
#include "CellTips.h"
#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LoginState.h"
#include "GridCaptions.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "WindowSizeGuard.h"
#include "basBookInfo.h"
#include "basCaption.h"
#include "basVekMain.h"
#include "frmBookInfo.h"
#include "frmConsign.h"
#include "frmFind.h"
#include "frmFlexPrint.h"
#include "frmLendFine.h"
#include "frmLogSearch.h"
#include "frmMain.h"
#include "frmPush.h"
#include "frmRedrInfo.h"
#include "frmRedrSearch.h"
#include "frmStatJob.h"
#include "gridcells.h"
#include "ClientWindows.h"
#include "testsupport.h"
#include "units.h"

namespace {

// ---- the X server's own view of a window

xcb_connection_t* XConnection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct XWindowState {
    bool viewable = false;  // mapped, and every ancestor mapped
    QSize size;             // the client area as the server has it
};

XWindowState QueryX(const QWidget* w) {
    XWindowState st;
    xcb_connection_t* c = XConnection();
    if (!c || !w || !w->windowHandle() || !w->windowHandle()->handle()) return st;
    const auto id = static_cast<xcb_window_t>(w->windowHandle()->winId());
    if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr)) {
        st.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
    }
    if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr)) {
        st.size = QSize(g->width, g->height);
        std::free(g);
    }
    return st;
}

// The atoms of a window's property (their names), such as what the window
// manager allows on it.
QStringList AtomNames(const QWidget* w, const char* property) {
    QStringList names;
    xcb_connection_t* c = XConnection();
    if (!c || !w || !w->windowHandle() || !w->windowHandle()->handle()) return names;
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, qstrlen(property), property), nullptr);
    if (!atom) return names;
    const xcb_atom_t a = atom->atom;
    std::free(atom);
    const auto id = static_cast<xcb_window_t>(w->windowHandle()->winId());
    auto* p = xcb_get_property_reply(c, xcb_get_property(c, 0, id, a, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!p) return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
    const int n = xcb_get_property_value_length(p) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < n; ++i) {
        if (auto* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr)) {
            names << QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
            std::free(r);
        }
    }
    std::free(p);
    return names;
}

// Whether a window manager runs on the display (it names itself on the root
// window by _NET_SUPPORTING_WM_CHECK).
bool WindowManagerRuns() {
    xcb_connection_t* c = XConnection();
    if (!c) return false;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
    if (!atom) return false;
    const xcb_atom_t a = atom->atom;
    std::free(atom);
    if (a == XCB_ATOM_NONE) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* p = xcb_get_property_reply(c, xcb_get_property(c, 0, root, a, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool found = p && xcb_get_property_value_length(p) >= 4;
    std::free(p);
    return found;
}

// Whether the window manager frames the window (one that asks for no frame,
// a pop-up, a tool tip or a splash screen goes unframed).
bool Framed(const QWidget* w) {
    const Qt::WindowFlags f = w->windowFlags();
    const Qt::WindowType type = w->windowType();
    return !(f & Qt::FramelessWindowHint) && !(f & Qt::BypassWindowManagerHint) && type != Qt::Popup &&
           type != Qt::ToolTip && type != Qt::SplashScreen;
}

// Waits until the X server has mapped the window and the window has been
// exposed (the toolkit received its expose event): created is not shown.
// Under a window manager also until the manager has framed it (its frame
// margins known), since it places and sizes a window in its own time, on a
// busy machine long after the window was shown. The bound is the long one:
// a window that comes up slowly on a loaded machine is not a window that
// never comes up.
bool WaitMappedAndExposed(const QWidget* w) {
    QPointer<const QWidget> guard(w);
    const bool shown = WaitFor([&] {
        return !guard || (guard->windowHandle() && guard->windowHandle()->isExposed() && QueryX(guard).viewable);
    });
    if (!shown || !guard) return false;
    if (WindowManagerRuns() && Framed(guard))
        (void)WaitFor([&] { return !guard || !guard->windowHandle() || !guard->windowHandle()->frameMargins().isNull(); });
    return guard && QueryX(guard).viewable;
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Pictures of the screen for a person to look at, when asked for.
void Screenshot(const QString& name) {
    const QString dir = qEnvironmentVariable("QUORIN_ONSCREEN_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    const QString wm = qEnvironmentVariable("QUORIN_ONSCREEN_WM");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        dir + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(screen.width()) + QLatin1Char('x') +
        QString::number(screen.height()) + QLatin1Char('-') + (wm.isEmpty() ? QStringLiteral("nowm") : wm) +
        QStringLiteral(".png"));
}

// The least size a window must show, in pixels: its size in twips as
// designed, never more than the screen offers it (its frame left out).
QSize ScreenRoom(const QWidget* w) {
    // Under a window manager the room is known once the window is framed:
    // its own frame left out.
    // A window shown but not yet mapped has no frame yet: it is waited for.
    // Its frame margins, not its frame's size less its own: while the
    // window manager carries out a new size the two can disagree.
    if (WindowManagerRuns() && w && w->isVisible() && WaitMappedAndExposed(w) && w->windowHandle())
        return Available().size().shrunkBy(w->windowHandle()->frameMargins());
    return LargestClientSize(w);
}

QSize Least(const QWidget* w, int widthTwips, int heightTwips) {
    return QSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips)).boundedTo(ScreenRoom(w));
}

// A wide screen, where the windows show at their design size or larger: the
// texts they hold are checked there.
bool WideScreen() { return Available().width() >= 1280 && Available().height() >= 900; }

// The window, frame included, lies inside the available area once the
// window manager has framed and placed it (which it does in its own time: on
// a busy machine a moment after the window was first shown).
void ExpectOnScreen(const QWidget* w, const QString& what) {
    const QRect area = Available();
    QPointer<const QWidget> guard(w);
    (void)WaitFor([&] { return !guard || area.contains(guard->frameGeometry()); });
    if (!guard) return;
    const QRect frame = w->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << what.toStdString() << " lies outside the screen's available area: "
                                      << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height() << " in " << area.width() << "x" << area.height();
}

// What the window shows cut of its values: the cells of every grid in it
// that are not free text and do not show their whole text, and the boxes
// that do not; a free text that is cut must show whole as its tool tip.
QStringList CutValues(const QWidget* window) {
    QStringList cut;
    for (const PlatformGrid* g : window->findChildren<PlatformGrid*>()) {
        if (!g->isVisible()) continue;
        QList<int> values;
        // The fixed columns are row headers: the header sizes itself to
        // its numbers.
        for (int col = g->FixedCols(); col < g->Cols(); ++col) {
            if (g->ColHidden(col)) continue;
            if (!IsFreeTextColumn(g, col)) {
                values << col;
                continue;
            }
            for (int row = g->FixedRows(); row < g->Rows(); ++row)
                if (CellTextCut(g, row, col) && CutCellTip(g, row, col) != g->TextMatrix(row, col))
                    cut << g->objectName() + QStringLiteral(" tip ") + g->TextMatrix(row, col);
        }
        for (const QString& c : CutCells(g, values)) cut << g->objectName() + QLatin1Char(' ') + c;
    }
    QList<const QWidget*> boxes;
    for (const QLineEdit* e : window->findChildren<QLineEdit*>()) boxes << e;
    for (const QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>()) boxes << e;
    for (const QWidget* b : boxes) {
        // A grid's own cell editor or a spin box's text is not a box of its own.
        if (!b->isVisible() || qobject_cast<const QAbstractItemView*>(b->parentWidget()) ||
            qobject_cast<const QAbstractItemView*>(b->parentWidget() ? b->parentWidget()->parentWidget() : nullptr))
            continue;
        if (IsFreeTextBox(b)) continue;  // shows its whole text as a tip
        if (BoxTextCut(b)) {
            auto* e = qobject_cast<const QLineEdit*>(b);
            auto* t = qobject_cast<const QPlainTextEdit*>(b);
            cut << b->objectName() + QStringLiteral(": ") + (e ? e->displayText() : t ? t->toPlainText() : QString());
        }
    }
    return cut;
}

void ExpectNothingCut(const QWidget* window, const QString& what) {
    if (!WideScreen() || !window) return;
    EXPECT_EQ(CutValues(window), QStringList()) << what.toStdString();
}

// The cells of the grid's shown columns of identifiers, numbers, dates and
// amounts that show less than their text, at any screen size (a column keeps
// its width however small the screen: the grid scrolls).
QStringList CutValueCells(const PlatformGrid* g) {
    QList<int> values;
    for (int col = g->FixedCols(); col < g->Cols(); ++col)
        if (!g->ColHidden(col) && !IsFreeTextColumn(g, col)) values << col;
    return CutCells(g, values);
}

// Checks a shown top-level window: mapped and exposed, at least `least`,
// or the available area when maximised.
void ExpectWhole(const QWidget* w, const QString& what, QSize least, bool maximised) {
    ASSERT_TRUE(w) << what.toStdString() << ": no window";
    ASSERT_TRUE(WaitMappedAndExposed(w)) << what.toStdString() << " (" << w->width() << "x" << w->height()
                                         << ") was never mapped and exposed on the X server";
    // The window manager carries out a maximising or a size in its own time:
    // the size is checked once it holds, or once a loaded machine would have
    // carried it out.
    const QRect area = Available();
    const bool managed = WindowManagerRuns();
    QPointer<const QWidget> guard(w);
    (void)WaitFor([&] {
        if (!guard) return true;
        const QSize size = QueryX(guard).size;
        if (!maximised) return size.width() >= least.width() && size.height() >= least.height();
        if (!managed) return size == area.size();
        return guard->isMaximized() && size.width() >= area.width() - 20 && size.height() >= area.height() - 80;
    });
    ASSERT_TRUE(guard) << what.toStdString() << " went while it was shown";
    const XWindowState x = QueryX(w);
    if (maximised) {
        if (managed) {
            // The frame and title bar are the window manager's.
            EXPECT_TRUE(w->isMaximized()) << what.toStdString();
            EXPECT_GE(x.size.width(), area.width() - 20) << what.toStdString();
            EXPECT_GE(x.size.height(), area.height() - 80) << what.toStdString();
        } else {
            EXPECT_EQ(x.size, area.size()) << what.toStdString();
        }
    } else {
        EXPECT_GE(x.size.width(), least.width()) << what.toStdString() << " narrower than designed";
        EXPECT_GE(x.size.height(), least.height()) << what.toStdString() << " lower than designed";
    }
    ExpectOnScreen(w, what);
}

// A maximised window restored by the worker: its restored size and place,
// frame and title bar included, lie inside the available area too. It is
// maximised again afterwards.
void ExpectRestoredOnScreen(QWidget* w, const QString& what) {
    QPointer<QWidget> guard(w);
    w->showNormal();
    // Restored once the window manager has framed it at its restored size.
    const bool managed = WindowManagerRuns();
    (void)WaitFor([guard, managed] {
        return !guard || (!guard->isMaximized() && (!managed || guard->frameGeometry() != guard->geometry()));
    });
    if (!guard) return;
    EXPECT_FALSE(guard->isMaximized()) << what.toStdString();
    ExpectOnScreen(guard, what);
    guard->showMaximized();
    (void)WaitFor([guard] { return !guard || guard->isMaximized(); });
}

// What the client told the worker so far (failure messages).
std::string Told() {
    MessageResponder* r = MessageResponder::current();
    return r ? r->texts().join(QLatin1Char('/')).toStdString() : std::string();
}

// ---- keys as the X server delivers them

// The key code the X server's keyboard gives a key symbol (0: none).
xcb_keycode_t KeyCodeOf(xcb_keysym_t symbol) {
    xcb_connection_t* c = XConnection();
    if (!c) return 0;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    if (!map) return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t found = 0;
    for (int k = 0; k < count && !found; ++k)
        if (symbols[k * map->keysyms_per_keycode] == symbol) found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
    std::free(map);
    return found;
}

// Presses and releases a key on the window through the X server, with the
// modifier state given (1 Shift, 4 Control): the toolkit reads it as it
// reads a worker's keyboard, the key's text included.
void PressXKey(const QWidget* window, xcb_keysym_t symbol, uint16_t state = 0) {
    xcb_connection_t* c = XConnection();
    const xcb_keycode_t code = KeyCodeOf(symbol);
    ASSERT_TRUE(c && code) << "no key for symbol " << symbol;
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t e{};
        e.response_type = type;
        e.detail = code;
        e.time = XCB_CURRENT_TIME;
        e.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        e.event = id;
        e.same_screen = 1;
        e.state = state;
        xcb_send_event(c, 1, id, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE, reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c);
}

constexpr xcb_keysym_t kXTab = 0xff09, kXHome = 0xff50, kXRight = 0xff53, kXEnd = 0xff57, kXDelete = 0xffff,
                       kXInsert = 0xff63;

// Runs `open`, which shows a modal window and returns when it has closed;
// meanwhile waits for the window that `find` gives, checks it with `check`
// once it is exposed, and closes it. A window that never comes up, or comes
// up but is never mapped, fails (and is closed all the same, so the modal
// loop ends).
void DriveModal(const QString& what, const std::function<QWidget*()>& find,
                const std::function<void(QWidget*)>& check, const std::function<void()>& open) {
    auto done = std::make_shared<bool>(false);
    auto timer = std::make_shared<QTimer>();
    QDeadlineTimer deadline(LongWaitMs());
    timer->setInterval(20);
    QObject::connect(timer.get(), &QTimer::timeout, [=]() mutable {
        if (*done) return;
        QWidget* w = find();
        if (!w || !w->isVisible()) {
            if (deadline.hasExpired()) {
                *done = true;
                timer->stop();
                ADD_FAILURE() << what.toStdString() << ": the modal window never came up";
                if (QWidget* m = QApplication::activeModalWidget()) m->close();
            }
            return;
        }
        *done = true;
        timer->stop();
        QPointer<QWidget> guard(w);
        check(w);
        if (!guard) return;
        if (auto* d = qobject_cast<QDialog*>(guard.data())) d->reject();
        else guard->close();
    });
    timer->start();
    open();
    timer->stop();
    if (!*done) ADD_FAILURE() << what.toStdString() << ": no modal window was shown; messages: " << Told();
}

QWidget* TopLevelNamed(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

frmFlexPrint* ShownPreview() { return qobject_cast<frmFlexPrint*>(TopLevelNamed(QStringLiteral("frmFlexPrint"))); }

// The preview is maximised, shows its page (white on the X server, where
// the page lies in the window) and the table with the caller's lines.
void ExpectPreviewWithPage(QWidget* w, const QString& caller) {
    auto* p = qobject_cast<frmFlexPrint*>(w);
    ASSERT_TRUE(p) << caller.toStdString();
    ExpectWhole(p, QStringLiteral("打印预览 from ") + caller, QSize(), true);
    EXPECT_TRUE(p->Frame1->isVisible()) << caller.toStdString();
    EXPECT_GT(p->grdOrder->Rows(), 2) << caller.toStdString() << ": no lines in the table";
    // The page's part inside the window, as the X server shows it.
    const QRect inside =
        QRect(p->Frame1->mapTo(p->clientArea, QPoint(0, 0)), p->Frame1->size()).intersected(p->clientArea->rect());
    ASSERT_GT(inside.width(), 200) << caller.toStdString() << ": the page is not in the window";
    ASSERT_GT(inside.height(), 200) << caller.toStdString() << ": the page is not in the window";
    const QPoint at = p->clientArea->mapToGlobal(inside.topLeft());
    // The X server shows the page once the client has painted it there (on
    // a busy machine a while after the window came up).
    QImage shot;
    qint64 white = 0, sampled = 0;
    (void)WaitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), inside.width(), inside.height()).toImage();
        if (shot.isNull()) return false;
        white = 0;
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                if (shot.pixel(x, y) == qRgb(255, 255, 255)) ++white;
        sampled = qint64((shot.width() + 3) / 4) * ((shot.height() + 3) / 4);
        return white * 2 > sampled;
    });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(white * 2, sampled) << caller.toStdString() << ": the page is not seen on the screen";
    Screenshot(QStringLiteral("preview-") + caller);
}

// ---- the client as the program runs it

class OnScreen : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        s_boxes = new MessageResponder;
        LIB_SetEndProgramHook([] { ADD_FAILURE() << "the client wanted to end"; });
        s_conn = CreateTestDatabase();
        LoadDemoLibrary(s_conn);
        s_home = new TempProgramFolder;
        const QString host = LIB_GetComputerName().toUpper();
        ExecSql(s_conn, QStringLiteral(
                            "insert into loca_comp_lst (comp_name, location) select '%1', location "
                            "  from loca_comp_lst where comp_name = 'DEMO-PC';"
                            "insert into user_comp_lst (wkr_no, comp_name) select wkr_no, '%1' "
                            "  from user_comp_lst where comp_name = 'DEMO-PC' on conflict do nothing;")
                            .arg(host));
        QFile ini(s_home->path() + QStringLiteral("/quorin.ini"));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The client waits for the server as long as a loaded machine
            // needs (its own key for the bound, in seconds).
            ini.write(QStringLiteral("[LIB-DATA]\r\nDSN=%1\r\nPWD=\r\nTIMEOUT=%2\r\n")
                          .arg(s_conn)
                          .arg(LongWaitMs() / 1000)
                          .toUtf8());
            ini.close();
        }
        // The log search of a worker lists that worker's own records: the
        // logged-in administrator gets a copy of the desk's.
        ExecSql(s_conn, QStringLiteral("create temp table root_log as select * from log_detl "
                                       "  where wkr_no = 'D001' and log_type like '4%';"
                                       "update root_log set wkr_no = 'ROOT';"
                                       "insert into log_detl select * from root_log;"));
        QDir().mkpath(s_home->path() + QStringLiteral("/DOC"));
        // Logged straight in from the command line, as the program is started.
        QByteArray prog("quorin"), login("ROOT/Root2024");
        char* argv[] = {prog.data(), login.data(), nullptr};
        LIB_TakeCommandLine(2, argv);
        // As the program starts (its locale is the tests' own already).
        KeepWindowsOnScreen();
        RegisterClientWindows();
        Main();
        if (!WaitFor([] { return frmMain::Instance() && frmMain::Instance()->isVisible(); }))
            ADD_FAILURE() << "the client did not log in: " << s_boxes->texts().join(QLatin1Char('/')).toStdString();
    }

    static void TearDownTestSuite() {
        if (frmMain* m = frmMain::Instance()) {
            m->tmLink->stop();
            m->tmrReLogin->stop();
            if (!m->IsUnloaded()) m->Form_Unload();
            delete m;
        }
        ResetCommandRegistry();
        ResetSharedState();
        delete s_home;
        s_home = nullptr;
        DropTestDatabase(s_conn);
        LIB_SetEndProgramHook({});
        delete s_boxes;
        s_boxes = nullptr;
    }

protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test runs on a real X server only";
        if (qEnvironmentVariableIsSet("QUORIN_ONSCREEN_WM")) {
            ASSERT_EQ(WindowManagerRuns(), !qEnvironmentVariable("QUORIN_ONSCREEN_WM").isEmpty())
                << "the window manager asked for does not run (or one runs that was not asked for)";
        }
        main = frmMain::Instance();
        ASSERT_TRUE(main) << "the client did not log in";
        s_boxes->clear();
    }

    // 日志查询 opened from the main menu and searched with its defaults.
    QPointer<frmLogSearch> OpenLogSearch() {
        // A log window closed by an earlier test is gone first, so the menu
        // opens a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        main->subMenuCommand(QStringLiteral("mnuStatLogSearch"));
        QPointer<frmLogSearch> log = qobject_cast<frmLogSearch*>(LoadedWindow(QStringLiteral("frmLogSearch")));
        if (!log || !WaitMappedAndExposed(log)) return nullptr;
        log->Toolbar1_ButtonClick(QStringLiteral("go"));
        return log;
    }

    // The fine window given a reader of the demo who owes fines, as the
    // desk hands one over; the window's status.
    static int HandOverReaderWithFines(QWidget* fine) {
        g_dblReaderDebt = 1;
        g_strCurCertId = ExecSql(s_conn, QStringLiteral("select cert_id from exceed_fine_lst "
                                                        "where debt_deal_flag = '0' order by 1 limit 1"));
        return CallWindowIntProc(fine, "initShowForm");
    }

    // The demo library's files, as scripts/dev-db --demo loads them.
    static void LoadDemoLibrary(const QString& conn) {
        const QString demo = TestSourceDir() + QStringLiteral("/server/demo");
        QStringList files = QDir(demo).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& f : files) Psql(conn, demo + QLatin1Char('/') + f);
        QProcess load;
        load.start(demo + QStringLiteral("/load"), {conn});
        if (!WaitFinished(load, TestWaitMs(300000)) || load.exitCode() != 0)
            ADD_FAILURE() << "demo load: " << load.readAllStandardError().toStdString();
    }
    static void Psql(const QString& conn, const QString& file) {
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c client_min_messages=warning"));
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), conn, QStringLiteral("-f"), file});
        if (!WaitFinished(psql) || psql.exitCode() != 0)
            ADD_FAILURE() << file.toStdString() << ": " << psql.readAllStandardError().toStdString();
    }

    static MessageResponder* s_boxes;
    static QString s_conn;
    static TempProgramFolder* s_home;
    frmMain* main = nullptr;
};

MessageResponder* OnScreen::s_boxes = nullptr;
QString OnScreen::s_conn;
TempProgramFolder* OnScreen::s_home = nullptr;

// The names this test opens; a window registered later must be added here
// (with the way the client opens it) or this test fails.
const QStringList kWorkWindows = {QStringLiteral("frmConsign"), QStringLiteral("frmFind"),
                                  QStringLiteral("frmReturnManage"), QStringLiteral("frmApplyManage"),
                                  QStringLiteral("frmFindManage")};

struct OwnedCase {
    const char* command;  // the main window's menu key
    const char* name;     // the window it opens
    int widthTwips;       // its design size (0: as the window declares it)
    int heightTwips;
};
const OwnedCase kOwned[] = {
    {"mnuStatWork", "frmStatJob", 0, 0},
    {"mnuStatReader", "frmRedrInfo", 14760, 10680},
    {"mnuStatBook", "frmBookInfo", 14400, 9600},
    {"mnuStatLogSearch", "frmLogSearch", 13650, 8670},
    {"mnuStatLogStat", "frmLogStat", 11025, 7455},
    {"mnuOptionEmailOption", "frmEmailOption", 0, 0},
    {"mnuOptionBarReadRule", "frmBarReadRule", 6000, 5400},
    {"mnuFindText", "frmFindText", 6195, 1725},
    {"mnuToolTheme", "frmThemeManager", 0, 0},
    {"mnuToolAddins", "frmAddinManager", 0, 0},
    {"mnuToolNews", "frmNewsManager", 0, 0},
    {"mnuHelpAbout", "frmCircLogo", 0, 0},
};

// Modal windows the registry opens for other windows (shown as those
// windows show them: exec for a dialog), and the windows nothing opens yet
// (a caller loads them by name and shows them).
struct ByNameCase {
    const char* name;
    int widthTwips;  // 0: as the window declares it
    int heightTwips;
    bool maximised;
};
const ByNameCase kByName[] = {
    {"frmLendFine", 10260, 5055, false},     {"frmRedrSearch", 14400, 8400, false},
    {"frmRedrDetail", 0, 0, false},          {"frmRedrAuth", 0, 0, false},
    {"frmRedrRule", 0, 0, false},            {"frmGeneralInfo", 9300, 4500, false},
    {"frmFindList", 12600, 4200, false},     {"frmEmail", 0, 0, false},
    {"frmRuleEditNew", 0, 0, false},         {"frmAdmAuth", 0, 0, false},
    {"frmPrtABF", 11745, 10005, false},      {"frmFlexPrint", 0, 0, true},
    {"frmHelp", 9195, 6255, false},          {"frmFeedbackManager", 7830, 7635, false},
};

QSize LeastOf(const QWidget* w, int widthTwips, int heightTwips) {
    if (widthTwips > 0) return Least(w, widthTwips, heightTwips);
    return DesignSize(w).boundedTo(ScreenRoom(w));
}

TEST_F(OnScreen, EveryWindowRegisteredByNameIsOpenedHere) {
    QStringList covered = kWorkWindows;
    for (const OwnedCase& c : kOwned) covered << QString::fromLatin1(c.name);
    for (const ByNameCase& c : kByName) covered << QString::fromLatin1(c.name);
    for (const QString& name : RegisteredWindowNames())
        EXPECT_TRUE(covered.contains(name)) << name.toStdString() << " is registered but not opened by this test";
}

TEST_F(OnScreen, MainWindowFillsTheScreen) {
    ExpectWhole(main, QStringLiteral("frmMain"), QSize(), true);
    Screenshot(QStringLiteral("main"));
}

TEST_F(OnScreen, WorkWindowsFillTheWorkArea) {
    const char* commands[][2] = {{"mnuConsignApply", "frmConsign"},
                                 {"mnuConsignApplyList", "frmFind"},
                                 {"mnuConsignCheck", "frmReturnManage"},
                                 {"mnuConsignApplyManage", "frmApplyManage"},
                                 {"mnuConsignFindManage", "frmFindManage"}};
    for (const auto& c : commands) {
        const QString name = QString::fromLatin1(c[1]);
        main->subMenuCommand(QString::fromLatin1(c[0]));
        QWidget* w = LoadedWindow(name);
        ASSERT_TRUE(w) << c[1];
        ExpectWhole(main, name, QSize(), true);
        // Checked once the work area has laid the window out and set its
        // scroll bars (it does both in its own time, after the window shows),
        // or once a loaded machine would have.
        (void)WaitFor([&] {
            const QSize area = main->mdiArea->viewport()->size();
            const QSize reach = ReachableSize(w);
            const QRect inView(w->mapTo(main->mdiArea->viewport(), QPoint(0, 0)), reach);
            return w->isVisible() && w->width() >= area.width() - 20 && w->height() >= area.height() - 40 &&
                   !w->visibleRegion().isEmpty() && w->width() >= reach.width() && w->height() >= reach.height() &&
                   (inView.right() < area.width() || main->mdiArea->horizontalScrollBar()->maximum() > 0) &&
                   (inView.bottom() < area.height() || main->mdiArea->verticalScrollBar()->maximum() > 0);
        });
        // Maximised in the work area, seen on the screen.
        EXPECT_TRUE(w->isVisible()) << c[1];
        const QSize area = main->mdiArea->viewport()->size();
        EXPECT_GE(w->width(), area.width() - 20) << c[1];
        EXPECT_GE(w->height(), area.height() - 40) << c[1];
        EXPECT_FALSE(w->visibleRegion().isEmpty()) << c[1];
        // Every box and button it places lies inside it, and the work area
        // scrolls to those beyond its edges (a small screen).
        const QSize reach = ReachableSize(w);
        EXPECT_GE(w->width(), reach.width()) << c[1];
        EXPECT_GE(w->height(), reach.height()) << c[1];
        const QRect inView(w->mapTo(main->mdiArea->viewport(), QPoint(0, 0)), QSize(reach.width(), reach.height()));
        if (inView.right() >= main->mdiArea->viewport()->width()) {
            EXPECT_GT(main->mdiArea->horizontalScrollBar()->maximum(), 0) << c[1] << ": its far controls are cut";
        }
        if (inView.bottom() >= main->mdiArea->viewport()->height()) {
            EXPECT_GT(main->mdiArea->verticalScrollBar()->maximum(), 0) << c[1] << ": its low controls are cut";
        }
        ExpectNothingCut(w, name);
        Screenshot(name);
    }
    main->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
}

TEST_F(OnScreen, MainWindowCommandsOpenTheirWindowsWhole) {
    for (const OwnedCase& c : kOwned) {
        const QString name = QString::fromLatin1(c.name);
        main->subMenuCommand(QString::fromLatin1(c.command));
        QPointer<QWidget> w = LoadedWindow(name);
        if (!w) w = TopLevelNamed(name);
        ASSERT_TRUE(w) << c.name << " did not open";
        ExpectWhole(w, name, LeastOf(w, c.widthTwips, c.heightTwips), false);
        ExpectNothingCut(w, name);
        Screenshot(name);
        if (w) w->close();
        QApplication::processEvents();
    }
}

TEST_F(OnScreen, ModalWindowsOpenedByNameAppearWhole) {
    for (const ByNameCase& c : kByName) {
        const QString name = QString::fromLatin1(c.name);
        if (name == QLatin1String("frmFlexPrint")) {
            // The preview needs a list handed over; the callers below give it one.
            continue;
        }
        // The reader dialogs with a reader of the demo to show.
        if (name == QLatin1String("frmRedrDetail")) g_strRedrBarcode = QStringLiteral("C0001");
        QPointer<QWidget> w = LoadRegisteredWindow(name, main);
        ASSERT_TRUE(w) << c.name;
        if (auto* search = qobject_cast<frmRedrSearch*>(w.data())) {
            // Readers whose cards begin with C00, searched at once.
            search->idxCbo = 0;
            search->txtCbo = QStringLiteral("C00");
            search->Form_Load();
            EXPECT_GT(search->spdQueryResult->Rows(), 2) << Told();
        }
        if (name == QLatin1String("frmLendFine")) {
            ASSERT_EQ(HandOverReaderWithFines(w), 0) << g_strCurCertId.toStdString() << ": " << Told();
        }
        DriveModal(
            name, [w] { return w.data(); },
            [&](QWidget* shown) {
                // Reckoned once shown: the room left by the window's own frame.
                ExpectWhole(shown, name, LeastOf(shown, c.widthTwips, c.heightTwips), c.maximised);
                ExpectNothingCut(shown, name);
                Screenshot(name);
            },
            [w] {
                if (!w) return;
                if (auto* d = qobject_cast<QDialog*>(w.data())) {
                    d->exec();
                } else {
                    w->setWindowModality(Qt::ApplicationModal);
                    w->show();
                    if (!WaitFor([w] { return !w || !w->isVisible(); })) ADD_FAILURE() << "still open";
                }
            });
        if (w && !w->testAttribute(Qt::WA_DeleteOnClose)) ReleaseRegisteredWindow(name);
        if (w) w->deleteLater();
        QApplication::processEvents();
    }
}

// ---- the print preview from the windows that print

TEST_F(OnScreen, PreviewFromLogSearch) {
    QPointer<frmLogSearch> log = OpenLogSearch();
    ASSERT_TRUE(log && log->spdLog->MaxRows() > 0) << "the demo's log holds no record for the search";
    ExpectNothingCut(log, QStringLiteral("日志查询"));
    DriveModal(
        QStringLiteral("日志查询"), ShownPreview,
        [](QWidget* w) {
            ExpectPreviewWithPage(w, QStringLiteral("日志查询"));
            ExpectRestoredOnScreen(w, QStringLiteral("打印预览 restored"));
        },
        [log] { log->Toolbar1_ButtonClick(QStringLiteral("print")); });
    if (log) log->close();
}

// The worker takes a column out of the log preview and brings it back
// through the caption menu of another column, all with the mouse: the column
// is back at once, where it was asked for, as wide as before, on the page,
// in the printed document and in the PDF.

// A right click on a column's caption, as the worker gives it: the caption
// scrolled into view first.
void RightClickCaption(PlatformGrid* g, int col) {
    const int section = col - g->FixedCols();
    if (g->Rows() > g->FixedRows()) g->scrollTo(g->model()->index(0, section));
    QHeaderView* h = g->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    // As on a display: the menu the press opens grabs the mouse and takes
    // the release; the caption never sees it.
    QTest::mousePress(h->viewport(), Qt::RightButton, {}, at);
    QWidget* popup = QApplication::activePopupWidget();
    if (popup)
        QTest::mouseRelease(popup, Qt::RightButton, {}, popup->mapFromGlobal(h->viewport()->mapToGlobal(at)));
    else
        QTest::mouseRelease(h->viewport(), Qt::RightButton, {}, at);
}

// Clicks an item of a shown pop-up menu.
bool ClickMenuItem(QMenu* menu, QAction* item) {
    if (!menu || !item || !WaitFor([menu] { return menu->isVisible(); })) return false;
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

// The text pdftotext finds inside a box (twips) of the first page of a PDF,
// its words joined in reading order.
QString PdfTextIn(const QString& pdf, const QRect& twips) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    WaitFinished(p);
    const QRectF box(twips.x() / 20.0, twips.y() / 20.0, twips.width() / 20.0, twips.height() / 20.0);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QString text;
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        const QRectF w(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        if (box.contains(w.center())) text += m.captured(5);
    }
    return text;
}

TEST_F(OnScreen, ColumnRestoredThroughInsertColumnShowsAndPrints) {
    QPointer<frmLogSearch> log = OpenLogSearch();
    ASSERT_TRUE(log) << "日志查询 did not open";
    ASSERT_GT(log->spdLog->MaxRows(), 0) << "the demo's log holds no record for the search";
    const QString host = QStringLiteral("计算机名");
    const QString before = QStringLiteral("操作类型");
    DriveModal(
        QStringLiteral("日志查询"), ShownPreview,
        [&](QWidget* shown) {
            auto* p = qobject_cast<frmFlexPrint*>(shown);
            ASSERT_TRUE(p);
            ASSERT_TRUE(WaitMappedAndExposed(p));
            PlatformGrid* g = p->grdOrder;
            auto colOf = [g](const QString& caption) {
                for (int c = 1; c < g->Cols(); ++c)
                    if (g->TextMatrix(1, c) == caption && !g->ColHidden(c)) return c;
                return -1;
            };
            const int was = colOf(host);
            ASSERT_GT(was, 0);
            const int width = g->ColWidth(was);
            ASSERT_GT(width, 0);
            const QString value = g->TextMatrix(2, was);
            ASSERT_FALSE(value.isEmpty());

            // 删除列 on 计算机名.
            RightClickCaption(g, was);
            ASSERT_EQ(p->LastPopup(), p->menuGrid);
            ASSERT_TRUE(ClickMenuItem(p->menuGrid, p->findChild<QAction*>(QStringLiteral("menuCut"))));
            ASSERT_TRUE(WaitFor([&] { return colOf(host) < 0; })) << "the column was not deleted";

            // 插入列 → 计算机名 on the caption of 操作类型.
            const int at = colOf(before);
            ASSERT_GT(at, 0);
            RightClickCaption(g, at);
            ASSERT_EQ(p->LastPopup(), p->menuGrid);
            ASSERT_TRUE(ClickMenuItem(p->menuGrid, p->menuInsert->menuAction()));
            // The click opens the submenu; should it not have, the key does.
            if (!WaitFor([p] { return p->menuInsert->isVisible(); }, TestWaitMs(1500)))
                QTest::keyClick(p->menuGrid, Qt::Key_Right);
            QAction* item = nullptr;
            for (QAction* a : p->menuInsert->actions())
                if (a->text() == host) item = a;
            ASSERT_TRUE(item) << "no 计算机名 under 插入列";
            ASSERT_TRUE(ClickMenuItem(p->menuInsert, item));
            ASSERT_TRUE(WaitFor([&] { return colOf(host) > 0; })) << "the column did not come back";
            QApplication::processEvents();

            // On the page: where it was asked for, as wide as before, shown.
            const int back = colOf(host);
            EXPECT_EQ(back, at);
            EXPECT_EQ(colOf(before), at + 1);
            EXPECT_EQ(g->ColWidth(back), width);
            QHeaderView* h = g->horizontalHeader();
            const int section = back - g->FixedCols();
            EXPECT_FALSE(h->isSectionHidden(section));
            EXPECT_EQ(h->sectionSize(section), width);
            g->scrollTo(g->model()->index(0, section));
            QApplication::processEvents();
            const QRect seen = g->visualRect(g->model()->index(0, section)).intersected(g->viewport()->rect());
            EXPECT_GE(seen.width(), std::min(width, g->viewport()->width()) - 1) << "the column is not seen on the page";
            Screenshot(QStringLiteral("preview-restored-column"));

            // In 打印预览(V): the document carries the column.
            p->menuPreview->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(p->vpOrder->PageTexts(1).contains(host));
            EXPECT_TRUE(p->vpOrder->PageTexts(1).contains(value));
            p->menuPreview->trigger();

            // In the PDF: the caption and the first line's value where the
            // document drew them, left of 操作类型.
            p->subPrintDoc();
            QRect hostBox, valueBox, beforeBox;
            for (const PagePrinter::TextBox& b : p->vpOrder->PageTextBoxes(1)) {
                if (b.text == host && hostBox.isNull()) hostBox = b.rect;
                if (b.text == before && beforeBox.isNull()) beforeBox = b.rect;
                if (b.text == value && valueBox.isNull() && !hostBox.isNull() && b.rect.left() == hostBox.left())
                    valueBox = b.rect;
            }
            p->vpOrder->KillDoc();
            ASSERT_FALSE(hostBox.isNull()) << "the document has no 计算机名 column";
            ASSERT_FALSE(valueBox.isNull()) << value.toStdString() << " is not under 计算机名";
            EXPECT_LT(hostBox.right(), beforeBox.left());
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
            ASSERT_GT(p->PrintToPdf(pdf), 0);
            EXPECT_EQ(PdfTextIn(pdf, hostBox), host);
            EXPECT_EQ(PdfTextIn(pdf, valueBox), value);
        },
        [log] { log->Toolbar1_ButtonClick(QStringLiteral("print")); });
    if (log) log->close();
}

TEST_F(OnScreen, PreviewFromFulfilmentRequestList) {
    main->subMenuCommand(QStringLiteral("mnuConsignApplyList"));
    QPointer<frmFind> find = qobject_cast<frmFind*>(LoadedWindow(QStringLiteral("frmFind")));
    ASSERT_TRUE(find);
    find->cmdApplySearch->click();
    ExpectNothingCut(find, QStringLiteral("申请清单"));
    DriveModal(
        QStringLiteral("申请清单"), ShownPreview, [](QWidget* w) { ExpectPreviewWithPage(w, QStringLiteral("申请清单")); },
        [find] { find->cmdApplyPrint->click(); });
    main->mdiArea->closeAllSubWindows();
}

// The preview's export asks for its file in the client's file dialog: its
// list of files shows the kinds (Chinese) and the dates (four-digit years)
// whole, at every screen size.
TEST_F(OnScreen, ExportFileDialogShowsKindsAndDatesWhole) {
    const QString doc = s_home->path() + QStringLiteral("/DOC");
    for (const QString& name : {QStringLiteral("申请清单.txt"), QStringLiteral("读者.csv"), QStringLiteral("目录.html")}) {
        QFile f(doc + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n");
    }
    ASSERT_TRUE(QDir().mkpath(doc + QStringLiteral("/旧的导出")));
    main->subMenuCommand(QStringLiteral("mnuConsignApplyList"));
    QPointer<frmFind> find = qobject_cast<frmFind*>(LoadedWindow(QStringLiteral("frmFind")));
    ASSERT_TRUE(find);
    find->cmdApplySearch->click();
    DriveModal(
        QStringLiteral("申请清单"), ShownPreview,
        [](QWidget* w) {
            QPointer<QAction> exportText = w->findChild<QAction*>(QStringLiteral("menuExp01"));
            ASSERT_TRUE(exportText);
            DriveModal(
                QStringLiteral("保存到文本文件"),
                [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                [](QWidget* d) {
                    ASSERT_TRUE(WaitMappedAndExposed(d)) << "the file dialog was never mapped";
                    ExpectOnScreen(d, QStringLiteral("保存到文本文件"));
                    auto* files = d->findChild<QTreeView*>(QStringLiteral("treeView"));
                    ASSERT_TRUE(files && files->isVisible()) << "the file dialog shows no list in detail";
                    QAbstractItemModel* model = files->model();
                    // The names come first, their kinds and dates after them
                    // (the dialog lists the folders and the texts only).
                    QStringList listed;
                    const bool read = WaitFor(
                        [&] {
                            const QModelIndex root = files->rootIndex();
                            listed.clear();
                            for (int r = 0; r < model->rowCount(root); ++r) {
                                if (model->index(r, 2, root).data().toString().isEmpty()) return false;
                                listed << model->index(r, 0, root).data().toString();
                            }
                            return listed.contains(QStringLiteral("申请清单.txt")) &&
                                   listed.contains(QStringLiteral("旧的导出"));
                        });
                    ASSERT_TRUE(read) << "the export folder's files were not listed: "
                                      << listed.join(QLatin1Char(' ')).toStdString();
                    EXPECT_TRUE(WaitFor([files] { return CutItems(files).isEmpty(); }))
                        << CutItems(files).join(QStringLiteral(" | ")).toStdString();
                    // Painted on the X server before the picture is taken.
                    d->repaint();
                    QTest::qWait(100);
                    Screenshot(QStringLiteral("导出文件对话框"));
                },
                [exportText] {
                    if (exportText) exportText->trigger();
                });
        },
        [find] { find->cmdApplyPrint->click(); });
    main->mdiArea->closeAllSubWindows();
}

TEST_F(OnScreen, PreviewFromReaderWindow) {
    main->subMenuCommand(QStringLiteral("mnuStatReader"));
    QPointer<frmRedrInfo> redr = qobject_cast<frmRedrInfo*>(LoadedWindow(QStringLiteral("frmRedrInfo")));
    ASSERT_TRUE(redr);
    ASSERT_TRUE(WaitMappedAndExposed(redr));
    // A reader of the demo with loans, looked up by card as a worker types it.
    const QString card = ExecSql(s_conn, QStringLiteral("select cert_id from lend_lst order by 1 limit 1"));
    ASSERT_FALSE(card.isEmpty()) << "no reader with loans in the demo";
    redr->cboQuery->setCurrentIndex(1);  // by card number
    redr->txtQuery->setText(card);
    redr->txtQuery_Enter();
    // Its loans ("书刊借阅"), printed after the question is answered 确定.
    for (int i = 0; i < redr->tbsRedrInfo->count(); ++i)
        if (redr->tbsRedrInfo->tabData(i).toString() == QLatin1String("LendInfo")) redr->SelectTab(i + 1);
    ASSERT_EQ(redr->SelectedKey(), QStringLiteral("LendInfo"));
    ASSERT_GT(redr->vsInfo->Rows(), 1) << card.toStdString() << ": no loans listed; " << Told();
    DriveModal(
        QStringLiteral("读者窗口"), ShownPreview, [](QWidget* w) { ExpectPreviewWithPage(w, QStringLiteral("读者窗口")); },
        [redr] {
            s_boxes->answer(1);  // 确定: every line
            redr->subPrintPage();
        });
    if (redr) redr->close();
}

TEST_F(OnScreen, PreviewFromBookWindow) {
    main->subMenuCommand(QStringLiteral("mnuStatBook"));
    QPointer<frmBookInfo> book = qobject_cast<frmBookInfo*>(LoadedWindow(QStringLiteral("frmBookInfo")));
    ASSERT_TRUE(book);
    ASSERT_TRUE(WaitMappedAndExposed(book));
    // A title of the demo, searched by its title words: the hit list.
    int path = 0;
    for (int i = 0; i < book->cboQuickSearch->count(); ++i)
        if (book->cboQuickSearch->itemText(i).contains(QStringLiteral("题名"))) path = i;
    book->cboQuickSearch->setCurrentIndex(path);
    book->SetQuickSearchText(QStringLiteral("三体"));
    book->subSearchOnEnter();
    // The title's copies.
    book->SelectTab(static_cast<int>(BookTabKeys().indexOf(QLatin1String("CallNoInfo"))) + 1);
    ASSERT_EQ(book->SelectedTabKey(), QStringLiteral("CallNoInfo")) << Told();
    ASSERT_GT(book->PrintGrid()->Rows(), 1) << "no copies listed; " << Told();
    ExpectNothingCut(book, QStringLiteral("书刊窗口"));
    DriveModal(
        QStringLiteral("书刊窗口"), ShownPreview, [](QWidget* w) { ExpectPreviewWithPage(w, QStringLiteral("书刊窗口")); },
        [book] {
            s_boxes->answer(1);  // 确定: every line
            book->subPrintTab();
        });
    if (book) book->close();
}

// ---- the reader window and dialogs with the demo's readers

TEST_F(OnScreen, ReaderWindowShowsItsValuesWhole) {
    main->subMenuCommand(QStringLiteral("mnuStatReader"));
    QPointer<frmRedrInfo> redr = qobject_cast<frmRedrInfo*>(LoadedWindow(QStringLiteral("frmRedrInfo")));
    ASSERT_TRUE(redr);
    ASSERT_TRUE(WaitMappedAndExposed(redr));
    // RW001 by its cert id (three cards), 周子安 by his card C0060 (every
    // kind of hold): as a worker types them.
    const struct {
        const char* text;
        int kind;  // 0 card barcode, 1 cert id
    } readers[] = {{"RW001", 1}, {"C0060", 0}};
    for (const auto& r : readers) {
        const QString who = QString::fromLatin1(r.text);
        redr->cboQuery->setCurrentIndex(r.kind);
        redr->txtQuery->setText(who);
        redr->txtQuery_Enter();
        ASSERT_GT(redr->vsRedrInfo->Rows(), 1) << r.text << ": " << Told();
        for (int tab = 1; tab <= redr->tbsRedrInfo->count(); ++tab) {
            redr->SelectTab(tab);
            QApplication::processEvents();
            const QString key = redr->SelectedKey();
            ExpectNothingCut(redr, who + QLatin1Char(' ') + key);
            Screenshot(QStringLiteral("frmRedrInfo-") + who + QLatin1Char('-') + key);
        }
    }
    ExpectOnScreen(redr, QStringLiteral("读者信息查询"));
    s_boxes->clear();
    if (redr) redr->close();
}

TEST_F(OnScreen, ReaderDetailShowsEveryValueWhole) {
    for (const char* card : {"C0001", "C0009", "RW001C"}) {
        g_strRedrBarcode = QString::fromLatin1(card);
        QPointer<QWidget> w = LoadRegisteredWindow(QStringLiteral("frmRedrDetail"), main);
        ASSERT_TRUE(w) << card;
        DriveModal(
            QStringLiteral("读者详细信息"), [w] { return w.data(); },
            [&](QWidget* shown) {
                ExpectWhole(shown, QStringLiteral("读者详细信息"), QSize(), false);
                ExpectNothingCut(shown, QString::fromLatin1(card));
                // Widened boxes push their neighbours aside: no box lies over
                // a label.
                for (const QPlainTextEdit* box : shown->findChildren<QPlainTextEdit*>()) {
                    if (!box->isVisible()) continue;
                    for (const QLabel* label : box->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                        EXPECT_FALSE(label->isVisible() && label->geometry().intersects(box->geometry()))
                            << card << ": " << box->objectName().toStdString() << " over "
                            << label->text().toStdString();
                }
                Screenshot(QStringLiteral("frmRedrDetail-") + QString::fromLatin1(card));
            },
            [w] {
                if (auto* d = qobject_cast<QDialog*>(w.data())) d->exec();
            });
        if (w) w->deleteLater();
        QApplication::processEvents();
    }
}

TEST_F(OnScreen, ReaderDetailsPreviewShowsEveryValueWhole) {
    main->subMenuCommand(QStringLiteral("mnuStatReader"));
    QPointer<frmRedrInfo> redr = qobject_cast<frmRedrInfo*>(LoadedWindow(QStringLiteral("frmRedrInfo")));
    ASSERT_TRUE(redr);
    ASSERT_TRUE(WaitMappedAndExposed(redr));
    redr->cboQuery->setCurrentIndex(0);
    redr->txtQuery->setText(QStringLiteral("C0001"));
    redr->txtQuery_Enter();
    for (int i = 0; i < redr->tbsRedrInfo->count(); ++i)
        if (redr->tbsRedrInfo->tabData(i).toString() == QLatin1String("PartInfo")) redr->SelectTab(i + 1);
    ASSERT_EQ(redr->SelectedKey(), QStringLiteral("PartInfo"));
    DriveModal(
        QStringLiteral("详细信息"), ShownPreview,
        [](QWidget* w) {
            ExpectPreviewWithPage(w, QStringLiteral("详细信息"));
            ExpectNothingCut(w, QStringLiteral("详细信息 preview"));
        },
        [redr] {
            s_boxes->answer(1);  // 确定: every line
            redr->subPrintPage();
        });
    if (redr) redr->close();
}

// ---- small screens: every box reached, every value whole

// Whether the widget lies whole inside what its window shows of it: inside
// each of its ancestors (scroll areas, the work area) and the screen.
bool ShownWhole(const QWidget* w) {
    const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (!Available().contains(global)) return false;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect inParent(p->mapToGlobal(QPoint(0, 0)), p->size());
        if (!inParent.contains(global)) return false;
        if (p->isWindow()) break;
    }
    return true;
}

TEST_F(OnScreen, DeskReaderPanelBoxesAreReachable) {
    main->subMenuCommand(QStringLiteral("mnuConsignApply"));
    QPointer<frmConsign> desk = qobject_cast<frmConsign*>(LoadedWindow(QStringLiteral("frmConsign")));
    ASSERT_TRUE(desk);
    ASSERT_TRUE(WaitMappedAndExposed(main));
    ASSERT_TRUE(WaitFor([&] { return !desk || desk->isVisible(); }));
    // The load may show the reader's arrived holds in a modal list: its
    // values are checked too, then it is closed as the worker does.
    QStringList modalCut;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&modalCut] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || !WaitMappedAndExposed(m)) return;
        for (const PlatformGrid* g : m->findChildren<PlatformGrid*>()) {
            if (g->isVisible()) modalCut << CutValueCells(g);
        }
        Screenshot(QStringLiteral("desk-C0001-") + m->objectName());
        if (auto* ok = m->findChild<QPushButton*>(QStringLiteral("cmdOK"))) ok->click();
        else m->close();
    });
    closer.start();
    desk->txtReader->setText(QStringLiteral("C0001"));
    QTest::keyClick(desk->txtReader, Qt::Key_Return);
    QApplication::processEvents();
    closer.stop();
    EXPECT_EQ(modalCut, QStringList());
    ASSERT_FALSE(desk->txtDetail[0]->text().isEmpty()) << "C0001 was not loaded: " << Told();
    QScrollArea* scroller = desk->scrPanel;
    ASSERT_TRUE(scroller);
    // The panel's scroll bar works while the reader is served (the reader
    // area is disabled then).
    EXPECT_TRUE(scroller->horizontalScrollBar()->isEnabled());
    for (int i = 0; i < 9; ++i) {
        QLineEdit* box = desk->txtDetail[i];
        if (!ShownWhole(box)) {
            // Brought into sight by the panel's scroll bar, as a worker drags it.
            const QRect at(box->mapTo(scroller->widget(), QPoint(0, 0)), box->size());
            QScrollBar* bar = scroller->horizontalScrollBar();
            bar->setValue(std::min(bar->maximum(), std::max(0, at.right() - scroller->viewport()->width() + 4)));
            QApplication::processEvents();
        }
        EXPECT_TRUE(ShownWhole(box)) << "box " << i << " (" << desk->lblTitle[i]->text().toStdString()
                                     << ") cannot be brought into sight";
        EXPECT_FALSE(BoxTextCut(box)) << "box " << i << ": " << box->text().toStdString();
        if (i == 8) Screenshot(QStringLiteral("desk-C0001-scrolled"));
        scroller->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
    }
    Screenshot(QStringLiteral("desk-C0001"));
    for (const PlatformGrid* g : desk->findChildren<PlatformGrid*>()) {
        if (!g->isVisible()) continue;
        EXPECT_EQ(CutValueCells(g), QStringList()) << g->objectName().toStdString();
    }
    main->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
}

TEST_F(OnScreen, WorkloadWindowShowsDatesTableAndWholeCalendar) {
    main->subMenuCommand(QStringLiteral("mnuStatWork"));
    QPointer<frmStatJob> job = qobject_cast<frmStatJob*>(TopLevelNamed(QStringLiteral("frmStatJob")));
    if (!job) job = qobject_cast<frmStatJob*>(LoadedWindow(QStringLiteral("frmStatJob")));
    ASSERT_TRUE(job);
    ASSERT_TRUE(WaitMappedAndExposed(job));
    ExpectOnScreen(job, QStringLiteral("工作量统计"));
    job->optStatType[3]->click();  // 区间: the range boxes in use
    job->cmdStat->click();
    QApplication::processEvents();
    for (QLineEdit* box : {job->txtBgnDay, job->txtEndDay}) {
        EXPECT_EQ(box->text().size(), 10) << box->text().toStdString();
        EXPECT_FALSE(BoxTextCut(box)) << box->objectName().toStdString() << " cuts " << box->text().toStdString();
        EXPECT_TRUE(ShownWhole(box)) << box->objectName().toStdString();
    }
    // The table lies beside the frame, not under it, and whole in the window.
    const QRect table(job->spdJob->mapTo(job, QPoint(0, 0)), job->spdJob->size());
    const QRect frame(job->fraStatType->mapTo(job, QPoint(0, 0)), job->fraStatType->size());
    EXPECT_FALSE(table.intersects(frame)) << "the table runs under the 类型 frame";
    EXPECT_TRUE(ShownWhole(job->spdJob));
    EXPECT_TRUE(ShownWhole(job->cmdStat));
    EXPECT_TRUE(ShownWhole(job->cmdExit));
    EXPECT_EQ(CutValueCells(job->spdJob), QStringList());
    // The calendar whole, all six week rows of its month shown.
    EXPECT_TRUE(ShownWhole(job->calJob));
    auto* days = job->calJob->findChild<QTableView*>();
    ASSERT_TRUE(days);
    const int rows = days->model()->rowCount();
    ASSERT_GE(rows, 7);  // the weekday names and six weeks
    const int bottom = days->rowViewportPosition(rows - 1) + days->rowHeight(rows - 1);
    EXPECT_LE(bottom, days->viewport()->height()) << "the last week row is cut";
    EXPECT_TRUE(ShownWhole(days));
    Screenshot(QStringLiteral("frmStatJob-calendar"));
    job->close();
    QApplication::processEvents();
}

// The pop-up notice has a title bar with a close button only: under a window
// manager neither minimising nor maximising is offered on it.
TEST_F(OnScreen, PopUpNoticeOffersOnlyItsCloseButton) {
    frmPush* notice = frmPush::Load();
    ASSERT_TRUE(notice);
    QPointer<frmPush> guard(notice);
    notice->setWindowTitle(QStringLiteral("优先借阅到书及委托申请提示"));
    notice->lblInfo->setText(QStringLiteral("未处理“委托申请” 3 条。\r\n请到相应功能模块查看明细信息！"));
    notice->SetWindowStateNormal();
    ASSERT_TRUE(WaitMappedAndExposed(notice));
    if (WindowManagerRuns()) {
        QStringList allowed;
        // The window manager names what it allows once it has taken the window.
        EXPECT_TRUE(WaitFor([&] {
            allowed = AtomNames(notice, "_NET_WM_ALLOWED_ACTIONS");
            return !allowed.isEmpty();
        }));
        EXPECT_TRUE(allowed.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << allowed.join(QLatin1Char(' ')).toStdString();
        for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                    "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(allowed.contains(QString::fromLatin1(refused))) << refused;
    }
    Screenshot(QStringLiteral("frmPush"));
    notice->m_intFadePause = 0;
    notice->close();
    EXPECT_TRUE(WaitFor([&] { return guard.isNull(); }));
}

TEST_F(OnScreen, BookWindowTabsShowTheirValuesWhole) {
    main->subMenuCommand(QStringLiteral("mnuStatBook"));
    QPointer<frmBookInfo> book = qobject_cast<frmBookInfo*>(LoadedWindow(QStringLiteral("frmBookInfo")));
    ASSERT_TRUE(book);
    ASSERT_TRUE(WaitMappedAndExposed(book));
    int path = -1;
    for (int i = 0; i < book->cboQuickSearch->count() && i < g_udtSearchPath.size(); ++i)
        if (g_udtSearchPath[i].code == QLatin1String("93")) path = i;
    ASSERT_GE(path, 0) << "no search by barcode";
    book->cboQuickSearch->setCurrentIndex(path);
    // T001001: hold requests (委托情况); T250001: reservations (预约情况).
    bool releSeen = false, pregSeen = false;
    for (const char* barcode : {"T001001", "T250001"}) {
        book->SetQuickSearchText(QString::fromLatin1(barcode));
        book->subSearchOnEnter();
        for (int tab = 1; tab <= BookTabKeys().size(); ++tab) {
            book->SelectTab(tab);
            QApplication::processEvents();
            const QString key = book->SelectedTabKey();
            const PlatformGrid* g = book->PrintGrid();
            if (!g || key == QLatin1String("MarcInfo")) continue;
            EXPECT_EQ(CutValueCells(g), QStringList()) << barcode << " " << key.toStdString();
            if ((key == QLatin1String("ReleInfo") || key == QLatin1String("PregInfo")) && g->Rows() > 1) {
                (key == QLatin1String("ReleInfo") ? releSeen : pregSeen) = true;
                Screenshot(QStringLiteral("frmBookInfo-") + QString::fromLatin1(barcode) + QLatin1Char('-') + key);
            }
        }
    }
    EXPECT_TRUE(releSeen) << "T001001 has no hold requests listed";
    EXPECT_TRUE(pregSeen) << "T250001 has no reservations listed";
    if (book) book->close();
}

TEST_F(OnScreen, ReaderDetailsColumnsShownLaterShowTheirValuesWhole) {
    main->subMenuCommand(QStringLiteral("mnuStatReader"));
    QPointer<frmRedrInfo> redr = qobject_cast<frmRedrInfo*>(LoadedWindow(QStringLiteral("frmRedrInfo")));
    ASSERT_TRUE(redr);
    ASSERT_TRUE(WaitMappedAndExposed(redr));
    redr->cboQuery->setCurrentIndex(0);
    redr->txtQuery->setText(QStringLiteral("C0001"));
    redr->txtQuery_Enter();
    for (int i = 0; i < redr->tbsRedrInfo->count(); ++i)
        if (redr->tbsRedrInfo->tabData(i).toString() == QLatin1String("PartInfo")) redr->SelectTab(i + 1);
    ASSERT_EQ(redr->SelectedKey(), QStringLiteral("PartInfo"));
    PlatformGrid* g = redr->vsInfo;
    ASSERT_EQ(g->Rows(), 2) << Told();
    QList<int> hidden;
    for (int c = 1; c < g->Cols(); ++c)
        if (g->ColHidden(c)) hidden << c;
    ASSERT_FALSE(hidden.isEmpty());
    // Each shown again through the corner menu, as the worker does: a click
    // in the top-left cell, then the column's entry.
    for (int c : hidden) {
        const QString caption = g->TextMatrix(0, c);
        QTimer::singleShot(0, redr, [redr, caption] {
            for (QAction* a : redr->mnuItem)
                if (a->isVisible() && a->text() == caption) a->trigger();
            redr->mnuPopup->close();
        });
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_FALSE(g->ColHidden(c)) << caption.toStdString() << " was not shown";
    }
    QApplication::processEvents();
    EXPECT_EQ(CutValueCells(g), QStringList());
    const int idCard = hidden.first();
    g->scrollTo(g->model()->index(0, idCard - g->FixedCols()));
    QApplication::processEvents();
    Screenshot(QStringLiteral("frmRedrInfo-PartInfo-shown"));
    // The reader window's header shows the card, cert id and identity-card
    // mask whole (the value column of its first labels).
    EXPECT_EQ(CutCells(redr->vsRedr, {2}), QStringList());
    s_boxes->clear();
    if (redr) redr->close();
}

// ---- keys at the worker's hand

TEST_F(OnScreen, FineWindowPaidBoxTakesDeleteAndTabFromTheKeyboard) {
    const QString name = QStringLiteral("frmLendFine");
    QPointer<QWidget> w = LoadRegisteredWindow(name, main);
    ASSERT_TRUE(w);
    ASSERT_EQ(HandOverReaderWithFines(w), 0) << g_strCurCertId.toStdString() << ": " << Told();
    DriveModal(
        name, [w] { return w.data(); },
        [](QWidget* shown) {
            auto* fine = qobject_cast<frmLendFine*>(shown);
            ASSERT_TRUE(fine);
            ASSERT_TRUE(WaitMappedAndExposed(fine));
            ASSERT_TRUE(WaitActive(fine));
            QLineEdit* paid = fine->txtTrueFineExceed;
            ASSERT_FALSE(paid->isReadOnly());
            paid->setFocus();
            // Ctrl+A and Delete empty the box; the amount is typed anew
            // (the mask still refuses the letter).
            PressXKey(fine, 'a', 4);
            PressXKey(fine, kXDelete);
            for (char ch : {'1', '2', 'x', '.', '5', '0'}) PressXKey(fine, static_cast<xcb_keysym_t>(ch));
            EXPECT_TRUE(WaitFor([paid] { return paid->text() == QLatin1String("12.50"); }))
                << paid->text().toStdString();
            PressXKey(fine, kXHome);
            PressXKey(fine, kXRight);
            PressXKey(fine, kXDelete);
            EXPECT_TRUE(WaitFor([paid] { return paid->text() == QLatin1String("1.50"); }))
                << "Delete: " << paid->text().toStdString();
            EXPECT_EQ(paid->cursorPosition(), 1);
            PressXKey(fine, kXTab);
            EXPECT_TRUE(WaitFor([paid] { return !paid->hasFocus(); })) << "Tab left the focus in the box";
            EXPECT_EQ(QApplication::focusWidget(), fine->cboFineType);
            EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 1.50"));
            PressXKey(fine, kXTab, 1);
            EXPECT_TRUE(WaitFor([paid] { return paid->hasFocus(); })) << "Shift+Tab did not come back";
            PressXKey(fine, kXHome);
            EXPECT_TRUE(WaitFor([paid] { return paid->cursorPosition() == 0; })) << "Home";
            PressXKey(fine, kXEnd);
            EXPECT_TRUE(WaitFor([paid] { return paid->cursorPosition() == 4; })) << "End";
            EXPECT_EQ(Told(), std::string());
            QApplication::processEvents();
            Screenshot(QStringLiteral("frmLendFine-keys"));
        },
        [w] {
            if (auto* d = qobject_cast<QDialog*>(w.data())) d->exec();
        });
    if (w && !w->testAttribute(Qt::WA_DeleteOnClose)) ReleaseRegisteredWindow(name);
    if (w) w->deleteLater();
    QApplication::processEvents();
}

TEST_F(OnScreen, FineWindowPaidBoxHoldsWhatIsPastedToItsKeyRule) {
    const QString name = QStringLiteral("frmLendFine");
    QPointer<QWidget> w = LoadRegisteredWindow(name, main);
    ASSERT_TRUE(w);
    ASSERT_EQ(HandOverReaderWithFines(w), 0) << g_strCurCertId.toStdString() << ": " << Told();
    DriveModal(
        name, [w] { return w.data(); },
        [](QWidget* shown) {
            auto* fine = qobject_cast<frmLendFine*>(shown);
            ASSERT_TRUE(fine);
            ASSERT_TRUE(WaitMappedAndExposed(fine));
            ASSERT_TRUE(WaitActive(fine));
            MessageResponder* told = MessageResponder::current();
            ASSERT_TRUE(told);
            QLineEdit* paid = fine->txtTrueFineExceed;
            paid->setFocus();
            const QString offered = paid->text();
            QClipboard* clipboard = QGuiApplication::clipboard();
            // Ctrl+V and Shift+Insert from the keyboard, the X clipboard set
            // as a copy in another program sets it.
            PressXKey(fine, 'a', 4);
            const int before = told->count();
            clipboard->setText(QStringLiteral("1e1"));
            PressXKey(fine, 'v', 4);
            EXPECT_TRUE(WaitFor([&] { return told->count() > before; })) << "Ctrl+V: nothing told";
            EXPECT_EQ(told->lastText(),
                      QStringLiteral("粘贴的“1e1”不能放入“实交款”：只能输入不超过4位整数、2位小数的数字。"));
            EXPECT_EQ(paid->text(), offered);
            clipboard->setText(QStringLiteral("12.5"));
            PressXKey(fine, kXInsert, 1);
            EXPECT_TRUE(WaitFor([paid] { return paid->text() == QLatin1String("12.5"); }))
                << "Shift+Insert: " << paid->text().toStdString();
            // The middle button pastes the X selection where it falls.
            if (clipboard->supportsSelection()) {
                clipboard->setText(QStringLiteral("3x"), QClipboard::Selection);
                const int shownBefore = told->count();
                QTest::mouseClick(paid, Qt::MiddleButton, Qt::NoModifier, QPoint(paid->width() - 3, paid->height() / 2));
                EXPECT_EQ(told->count(), shownBefore + 1);
                EXPECT_EQ(paid->text(), QStringLiteral("12.5"));
                clipboard->setText(QStringLiteral("7"), QClipboard::Selection);
                QTest::mouseClick(paid, Qt::MiddleButton, Qt::NoModifier, QPoint(paid->width() - 3, paid->height() / 2));
                EXPECT_EQ(paid->text(), QStringLiteral("12.57"));
            }
            PressXKey(fine, kXTab);
            EXPECT_TRUE(WaitFor([paid] { return !paid->hasFocus(); })) << "Tab left the focus in the box";
            EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： ") + paid->text());
        },
        [w] {
            if (auto* d = qobject_cast<QDialog*>(w.data())) d->exec();
        });
    if (w && !w->testAttribute(Qt::WA_DeleteOnClose)) ReleaseRegisteredWindow(name);
    if (w) w->deleteLater();
    QApplication::processEvents();
}

// Alt and a letter from the X server's keyboard in the fulfilment window:
// on the 申请清单 page its own 查询(S) runs and no menu opens; on the find
// page, whose visible controls carry no S or P (the list pages' buttons lie
// under it), the main menus 统计查询(S) and 参数代码(P) open.
TEST_F(OnScreen, FulfilmentPageAltLettersComeBeforeTheMainMenus) {
    const int wait = LongWaitMs();  // a loaded machine's; met conditions return at once
    constexpr uint16_t alt = 8;   // Mod1
    main->subMenuCommand(QStringLiteral("mnuConsignApplyList"));
    QPointer<frmFind> find = qobject_cast<frmFind*>(LoadedWindow(QStringLiteral("frmFind")));
    ASSERT_TRUE(find);
    ASSERT_TRUE(WaitMappedAndExposed(main));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, wait));
    QStringList clicked;
    for (QPushButton* b : {find->cmdApplySearch, find->cmdApplyPrint, find->cmdFindSearch, find->cmdFindPrint})
        QObject::connect(b, &QPushButton::clicked, find, [&clicked, b] { clicked << b->objectName(); });

    find->cmbApplyTeam->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == find->cmbApplyTeam; }, wait));
    PressXKey(main, 's', alt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); }, wait)) << "Alt+S pressed nothing";
    EXPECT_EQ(clicked, QStringList{QStringLiteral("cmdApplySearch")});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
    EXPECT_FALSE(find->m_strApplyBegin.isEmpty()) << "the search ran";
    Screenshot(QStringLiteral("frmFind-alt-s-search"));

    find->subPressCommand(QStringLiteral("Find"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == find->txtFindBook; }, wait));
    const struct {
        xcb_keysym_t letter;
        const char* menu;
    } menus[] = {{'s', "统计查询(&S)"}, {'p', "参数代码(&P)"}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.menu);
        PressXKey(main, m.letter, alt);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, wait))
            << "no menu opened";
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(m.menu));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu, wait));
        QApplication::processEvents();
        Screenshot(QStringLiteral("frmFind-alt-%1-menu").arg(QChar(m.letter)));
        PressXKey(menu, 0xff1b);  // Escape
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, wait));
    }
    EXPECT_EQ(clicked, QStringList{QStringLiteral("cmdApplySearch")});
    s_boxes->clear();
    main->mdiArea->closeAllSubWindows();
}

}  // namespace
