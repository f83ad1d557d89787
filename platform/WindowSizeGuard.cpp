#include "WindowSizeGuard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "units.h"
#include "zvCommandBar.h"

QMargins FrameOf(const QWidget* window);

namespace {

const char* const kDesignSize = "quorinDesignSize";
const char* const kGuarded = "quorinSizeGuarded";

// The least a window without any design size is shown at: what the toolkit
// itself gives an empty top-level window (200 x 100 pixels).
const QSize kLeastSize(TwipsToPixels(3000), TwipsToPixels(1500));

class SizeGuard : public QObject {
public:
    explicit SizeGuard(QWidget* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        // The show event comes after the toolkit sized the window and before
        // it asks the window system to map it: the last moment to correct.
        if (watched == m_window && e->type() == QEvent::Show && !e->spontaneous() && m_window->isWindow())
            fit();
        return false;
    }

private:
    void fit() {
        const Qt::WindowStates state = m_window->windowState();
        if (state & (Qt::WindowMinimized | Qt::WindowFullScreen)) return;
        if (state & Qt::WindowMaximized) {
            // A window manager maximises the window itself (and keeps its
            // frame on the screen); without one nothing would, so the window
            // takes the available area and keeps asking to be maximised.
            // A frame on another window tells that a window manager runs:
            // it maximises the window (and keeps its restored size).
            if (!FrameOf(m_window).isNull()) return;
            const QRect area = AvailableGeometry(m_window);
            // Where a frame is known (a window manager's, or the platform's
            // own), the frame is what fills the area.
            if (area.isValid() && m_window->geometry() != area && m_window->frameGeometry() != area) {
                m_window->setGeometry(area);
                m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
            }
            return;
        }
        const QSize size = m_window->size();
        if (size.width() > 0 && size.height() > 0 && !DesignSize(m_window).isEmpty()) return;
        // No design size: at least what its layout needs, never collapsed.
        const QSize least = size.expandedTo(m_window->minimumSizeHint()).expandedTo(kLeastSize);
        if (least != size) m_window->resize(least.boundedTo(AvailableGeometry(m_window).size()));
    }

    QWidget* m_window;
};

}  // namespace

void SetDesignSize(QWidget* window, int widthTwips, int heightTwips) {
    if (window) window->setProperty(kDesignSize, QSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips)));
}

QSize DesignSize(const QWidget* window) {
    if (!window) return QSize();
    const QVariant declared = window->property(kDesignSize);
    if (declared.isValid()) return declared.toSize();
    if (window->testAttribute(Qt::WA_Resized) && !window->size().isEmpty()) return window->size();
    const QSize hint = window->sizeHint().expandedTo(window->minimumSizeHint());
    return hint.isEmpty() ? QSize() : hint;
}

QRect AvailableGeometry(const QWidget* window) {
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void GuardWindowSize(QWidget* window) {
    if (!window || window->property(kGuarded).toBool()) return;
    window->setProperty(kGuarded, true);
    const QSize design = DesignSize(window);
    if (!design.isEmpty()) {
        const QSize screen = AvailableGeometry(window).size();
        const QSize least = screen.isEmpty() ? design : design.boundedTo(screen);
        window->setMinimumSize(window->minimumSize().expandedTo(least));
    }
    window->installEventFilter(new SizeGuard(window));
}

namespace {

// When the window was first exposed after its latest showing (-1 while it
// is shown but not yet exposed).
const char* const kExposedAt = "quorinExposedAt";

// Whether the window is still being framed and placed after a showing: from
// its show event until a short while after the window system first exposed
// it. Counted from the exposure, not from the showing: on a busy machine the
// window manager may frame the window seconds after it was shown (the
// window's own code loading its rows in between), and its frame, known only
// then, must still be fitted. Later moves are the worker's own.
bool Settling(const QWidget* w) {
    const QVariant exposed = w->property(kExposedAt);
    if (!exposed.isValid()) return false;
    const qint64 at = exposed.toLongLong();
    return at < 0 || QDateTime::currentMSecsSinceEpoch() - at <= 2000;
}

// Whether the window is one the worker places and sizes (not a menu, tool
// tip, drop-down list or splash of the toolkit's own).
bool IsPlacedWindow(const QWidget* w) {
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

// The frame a window manager draws round a top-level window: the window's
// own once it has been mapped, else that of another shown window (the main
// window's), else none (a bare X server, or nothing shown yet).
}  // namespace

// The frame a window manager last drew round a restored window: the
// estimate for a window not yet framed when no other shown window has one.
QMargins g_lastFrame;

QMargins FrameOf(const QWidget* window) {
    auto margins = [](const QWidget* w) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    const QMargins own = margins(window);
    const bool framed = window->windowHandle() && window->windowHandle()->isExposed();
    if (!own.isNull() && !window->isMaximized()) g_lastFrame = own;
    // Until the window is mapped its frame is not known (a window is
    // already visible to the toolkit at its show event, before that).
    if (!own.isNull() || framed) return own;
    // A maximised window's frame lacks the borders a window manager draws
    // round a restored one: a few pixels are added for them.
    QMargins fromMaximised;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible() || w->isMinimized() || w->isFullScreen()) continue;
        if (!IsPlacedWindow(w) || (w->windowFlags() & Qt::FramelessWindowHint)) continue;
        const QMargins m = margins(w);
        if (m.isNull()) continue;
        if (!w->isMaximized()) return g_lastFrame = m;
        fromMaximised = m + QMargins(2, 2, 2, 2);
    }
    if (!g_lastFrame.isNull()) return g_lastFrame;
    return fromMaximised;
}

namespace {

// The contents of a window too large for the screen, moved into a scroll
// area that fills the window: they keep the size they need (`needed`), the
// window shows what fits and scrolls to the rest. Done once per window.
const char* const kScroller = "quorinScreenScroller";

void ScrollContents(QWidget* w, QSize needed) {
    if (w->findChild<QScrollArea*>(QString::fromLatin1(kScroller), Qt::FindDirectChildrenOnly)) return;
    QList<QWidget*> kids;
    for (QWidget* kid : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!kid->isWindow()) kids << kid;
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("quorinScreenContents"));
    // The window's layout goes with its widgets (it is taken off the window).
    if (QLayout* own = w->layout()) inner->setLayout(own);
    for (QWidget* kid : kids) {
        const QRect at = kid->geometry();
        const bool shown = !kid->isHidden();
        kid->setParent(inner);
        kid->setGeometry(at);
        if (shown) kid->show();
    }
    inner->setMinimumSize(needed);
    auto* scroller = new QScrollArea(w);
    scroller->setObjectName(QString::fromLatin1(kScroller));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(inner);
    auto* fill = new QVBoxLayout(w);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroller);
}

// Bounds the window's minimum size, size and place (for a maximised window:
// its restored size and place) to the available area. A window made
// smaller than its contents need (a dialog of a fixed size, or one whose
// layout asks for more) scrolls them.
void FitOnScreen(QWidget* w) {
    const QRect area = AvailableGeometry(w);
    if (!area.isValid()) return;
    const bool maximised = w->windowState() & Qt::WindowMaximized;
    const QMargins frame = FrameOf(w);
    const QSize largest = LargestClientSize(w);
    const bool fixed = w->minimumSize() == w->maximumSize();
    const QSize designed = w->size();
    // The minimum its layout will ask for counts too (set on the window
    // once the layout is first activated, unless one was set by hand).
    QSize least = w->minimumSize();
    if (w->layout()) least = least.expandedTo(w->layout()->totalMinimumSize());
    if (least.width() > largest.width() || least.height() > largest.height())
        w->setMinimumSize(least.boundedTo(largest));
    const Qt::WindowStates state = w->windowState();
    if (state & (Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    // A maximised window's restored place and size: what it takes when the
    // worker restores it (a window manager keeps it).
    const QRect normal = w->normalGeometry();
    const QRect current = maximised && normal.isValid() ? normal : w->geometry();
    if (!current.isValid()) return;
    QRect fitted(current.topLeft(), current.size().boundedTo(largest));
    QRect outer = fitted.marginsAdded(frame);
    if (outer.right() > area.right()) outer.moveRight(area.right());
    if (outer.bottom() > area.bottom()) outer.moveBottom(area.bottom());
    if (outer.left() < area.left()) outer.moveLeft(area.left());
    if (outer.top() < area.top()) outer.moveTop(area.top());
    fitted.moveTopLeft(outer.topLeft() + QPoint(frame.left(), frame.top()));
    if (fitted == current) return;
    if (maximised) {
        // Qt keeps a maximised window's restored geometry for it; it is set
        // by placing the window while it is not maximised (it is not yet
        // mapped: nothing shows of this).
        if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) return;
        w->setWindowState(state & ~Qt::WindowMaximized);
        w->setGeometry(fitted);
        w->setWindowState(state);
        return;
    }
    if (fitted.size() != current.size()) {
        QSize needed;
        if (fixed) needed = designed;
        else if (w->layout()) needed = w->layout()->totalMinimumSize();
        if (!qobject_cast<QMainWindow*>(w) && (needed.width() > fitted.width() || needed.height() > fitted.height())) {
            ScrollContents(w, needed);
            // A window of a fixed size keeps one: the size that fits.
            if (fixed) w->setFixedSize(fitted.size());
        }
        w->resize(fitted.size());
    }
    // move() places the frame's corner.
    if (fitted.topLeft() != current.topLeft()) w->move(outer.topLeft());
}

class ScreenFit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type == QEvent::Expose) {
            Exposed(watched);
            return false;
        }
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!IsPlacedWindow(w)) return false;
        if (type == QEvent::Show) {
            if (e->spontaneous()) return false;
            w->setProperty(kExposedAt, qint64(-1));
            FitOnScreen(w);
            return false;
        }
        // A window manager frames and places the window once it is mapped
        // (the frame is known then), and a window's own code may place it
        // anew once shown (centring it): it is fitted once more. Only while
        // it settles after a showing: later the worker places it.
        if (!w->isVisible() || (w->windowState() & Qt::WindowMaximized)) return false;
        if (!Settling(w)) return false;
        const QRect area = AvailableGeometry(w);
        if (area.isValid() && !area.contains(w->frameGeometry())) FitOnScreen(w);
        return false;
    }

private:
    // A window manager frames a window before it maps it, and its frame is
    // known from then on: a window whose frame, now known, reaches past the
    // available area is fitted again, this time with its own frame.
    static void Exposed(QObject* watched) {
        auto* handle = qobject_cast<QWindow*>(watched);
        if (!handle || !handle->isExposed()) return;
        QWidget* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == handle) w = top;
        if (!w || !IsPlacedWindow(w) || !w->isVisible()) return;
        if (!Settling(w)) return;
        if (w->property(kExposedAt).toLongLong() < 0) {
            w->setProperty(kExposedAt, QDateTime::currentMSecsSinceEpoch());
            CheckAgainWhileSettling(w);
        }
        Refit(w);
    }

    // A window manager may still change the frame after the exposure (its
    // title bar drawn, the window placed anew) without the window being told:
    // no move or resize reaches it when only the frame round it changes. So
    // the frame is looked at again a few times while the window settles (on
    // a busy machine a check may come a little late: it is still made).
    static void CheckAgainWhileSettling(QWidget* w) {
        QPointer<QWidget> guard(w);
        for (const int ms : {100, 400, 1000, 1900}) {
            QTimer::singleShot(ms, w, [guard] {
                if (guard && guard->isVisible()) Refit(guard);
            });
        }
    }

    // Fits the window again when its frame, as now known, reaches past the
    // available area.
    static void Refit(QWidget* w) {
        const QRect area = AvailableGeometry(w);
        if (!area.isValid() || area.contains(w->frameGeometry())) return;
        const Qt::WindowStates state = w->windowState();
        if (state & (Qt::WindowMinimized | Qt::WindowFullScreen)) return;
        if (state & Qt::WindowMaximized) {
            // The window manager maximises the frame into the area unless
            // the window asks for a larger least size; it refits the window
            // when the least size changes.
            const QSize largest = LargestClientSize(w);
            if (w->minimumWidth() > largest.width() || w->minimumHeight() > largest.height())
                w->setMinimumSize(w->minimumSize().boundedTo(largest));
            return;
        }
        FitOnScreen(w);
    }
};

}  // namespace

QSize LargestClientSize(const QWidget* window) {
    const QRect area = AvailableGeometry(window);
    const QMargins frame = window ? FrameOf(window) : QMargins();
    return area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

void KeepWindowsOnScreen(bool on) {
    static ScreenFit* fit = nullptr;
    if (!qApp || on == (fit != nullptr)) return;
    if (on) {
        fit = new ScreenFit(qApp);
        qApp->installEventFilter(fit);
    } else {
        delete fit;
        fit = nullptr;
    }
}

QSize ReachableSize(const QWidget* window) {
    if (!window) return QSize();
    QRect reach;
    // Hidden controls count too: a page of the window brought forward later
    // shows its controls where they were placed.
    for (const QWidget* c : window->findChildren<QWidget*>()) {
        if (c->isWindow()) continue;
        const bool control = qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QLineEdit*>(c) ||
                             qobject_cast<const QComboBox*>(c) || qobject_cast<const QAbstractSpinBox*>(c) ||
                             qobject_cast<const QLabel*>(c);
        if (!control) continue;
        bool elsewhere = false;
        for (const QWidget* p = c->parentWidget(); p && p != window && !elsewhere; p = p->parentWidget())
            elsewhere = p->isWindow() || qobject_cast<const QAbstractScrollArea*>(p) ||
                        qobject_cast<const zvCommandBar*>(p) || qobject_cast<const QComboBox*>(p) ||
                        qobject_cast<const QAbstractSpinBox*>(p);
        if (elsewhere) continue;
        reach |= QRect(c->mapTo(window, QPoint(0, 0)), c->size());
    }
    if (reach.isEmpty()) return QSize();
    const int margin = std::max(0, reach.left());
    return QSize(reach.right() + 1 + margin, reach.bottom() + 1 + margin);
}

namespace {

// Grows the window's least size (and its frame's) to its controls' reach
// when they reach past its edges. Controls the window places by its width
// or height lie inside it whatever its size and never grow it; those at
// fixed places past a small window's edges do.
void growToReach(QWidget* window, QWidget* frame) {
    const QSize reach = ReachableSize(window);
    if (reach.isEmpty() || (reach.width() <= window->width() && reach.height() <= window->height())) return;
    const QSize least = window->minimumSize().expandedTo(reach);
    if (least == window->minimumSize()) return;
    const QSize border = frame ? (frame->size() - window->size()).expandedTo(QSize(0, 0)) : QSize();
    window->setMinimumSize(least);
    if (frame) frame->setMinimumSize(frame->minimumSize().expandedTo(least + border));
}

class ReachWatch : public QObject {
public:
    ReachWatch(QWidget* window, QWidget* frame) : QObject(window), m_window(window), m_frame(frame) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_window && (e->type() == QEvent::Show || e->type() == QEvent::Resize) && !m_pending) {
            // Once the window has placed its controls for the new size.
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pending = false;
                    if (m_window) growToReach(m_window, m_frame);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_frame;
    bool m_pending = false;
};

}  // namespace

void KeepInnerWindowReachable(QWidget* window, QWidget* frame) {
    if (!window) return;
    growToReach(window, frame);
    window->installEventFilter(new ReachWatch(window, frame));
}
