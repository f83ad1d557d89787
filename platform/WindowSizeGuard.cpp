#include "WindowSizeGuard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include "units.h"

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
