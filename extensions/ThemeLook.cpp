/*
 * Applies a theme's property settings and method calls to a window or control. Each call sorts the
 * target into a LookKind and then dispatches on the member name, compared without case. A kind of
 * None or a name outside the handled set gives false and changes nothing. Move and ZOrder act on a
 * work window's MDI frame, and a main window's background goes to its MDI area. The ThemeTo
 * helpers convert QVariant values with C-locale parsing and -1 for True.
 */
#include "ThemeLook.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QStatusBar>
#include <QWidget>

#include <cmath>

#include "units.h"

namespace {

bool is(const QString& name, const char* member) {
    return name.compare(QLatin1String(member), Qt::CaseInsensitive) == 0;
}

// A plain panel: a widget of no more particular class, as the program's
// picture boxes are.
bool isPanel(const QWidget* w) {
    // Exact class name, so subclasses such as QLabel are not panels; ThemeLookKind tests those
    // classes first anyway.
    const char* cls = w->metaObject()->className();
    return qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0;
}

// The widget whose background the worker sees: a main window's MDI area.
QWidget* backgroundOf(QWidget* target, LookKind kind) {
    // Applies only to a window kind whose central widget is a QMdiArea; everything else is its own
    // background.
    if (kind == LookKind::Window)
        if (auto* mw = qobject_cast<QMainWindow*>(target))
            if (auto* area = qobject_cast<QMdiArea*>(mw->centralWidget())) return area;
    return target;
}

// The widget that moves and stacks: a work window's MDI frame.
QWidget* frameOf(QWidget* target, LookKind kind) {
    // A window shown inside an MDI area is moved and stacked through its QMdiSubWindow, the frame
    // the worker sees.
    if (kind == LookKind::Window)
        if (auto* frame = qobject_cast<QMdiSubWindow*>(target->parentWidget())) return frame;
    return target;
}

bool setBackground(QWidget* target, LookKind kind, const QBrush& brush) {
    QWidget* w = backgroundOf(target, kind);
    // QMdiArea paints from its own background brush, not from its palette, so the brush is set
    // there.
    if (auto* area = qobject_cast<QMdiArea*>(w)) {
        area->setBackground(brush);
        return true;
    }
    QPalette pal = w->palette();
    pal.setBrush(w->backgroundRole(), brush);
    w->setPalette(pal);
    // Other widgets need autofill for the palette brush to be painted at all; buttons are left as
    // they are.
    if (kind != LookKind::Button) w->setAutoFillBackground(true);
    return true;
}

bool setForeground(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(w->foregroundRole(), c);
    // Text of labels inside the control follows (a status bar's panels).
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
    return true;
}

bool setCaption(QWidget* w, LookKind kind, const QString& text) {
    switch (kind) {
    case LookKind::Window:
        w->setWindowTitle(text);
        return true;
    case LookKind::Label:
        // These casts rely on ThemeLookKind having chosen the kind through qobject_cast.
        static_cast<QLabel*>(w)->setText(text);
        return true;
    case LookKind::Button:
        static_cast<QAbstractButton*>(w)->setText(text);
        return true;
    case LookKind::Frame:
        static_cast<QGroupBox*>(w)->setTitle(text);
        return true;
    // Picture boxes and status bars take no caption.
    default:
        return false;
    }
}

bool setPicture(QWidget* w, LookKind kind, const QVariant& value) {
    // Only a value that really holds a QPixmap is taken; values of other types are refused even
    // when they could convert.
    if (!value.canConvert<QPixmap>() || value.typeId() != QMetaType::QPixmap) return false;
    const QPixmap pm = value.value<QPixmap>();
    switch (kind) {
    case LookKind::Window:
    case LookKind::PictureBox:
        // A null pixmap sets an empty brush; on a main window with an MDI area this reaches the
        // area.
        return setBackground(w, kind, pm.isNull() ? QBrush() : QBrush(pm));
    case LookKind::Label:
        static_cast<QLabel*>(w)->setPixmap(pm);
        return true;
    case LookKind::Button:
        static_cast<QAbstractButton*>(w)->setIcon(QIcon(pm));
        // The icon size follows the picture, e.g. a 32x24 pixmap gives a 32x24 icon; an empty
        // picture keeps the old size.
        if (!pm.isNull()) static_cast<QAbstractButton*>(w)->setIconSize(pm.size());
        return true;
    default:
        return false;
    }
}

bool setFontMember(QWidget* w, const QString& name, const QVariant& value) {
    QFont f = w->font();
    if (is(name, "FontName")) {
        const QString family = ThemeToString(value);
        // An empty family is refused rather than clearing the font.
        if (family.isEmpty()) return false;
        f.setFamilies({family});
    } else if (is(name, "FontSize")) {
        double size = 0;
        // Sizes outside (0, 2048] points, such as 0 or -3, are refused.
        if (!ThemeToDouble(value, size) || size <= 0 || size > 2048) return false;
        f.setPointSizeF(size);
    } else {
        bool on = false;
        if (!ThemeToBool(value, on)) return false;
        if (is(name, "FontBold")) f.setBold(on);
        else if (is(name, "FontItalic")) f.setItalic(on);
        else if (is(name, "FontUnderline")) f.setUnderline(on);
        else return false;
    }
    w->setFont(f);
    return true;
}

bool isFontMember(const QString& name) {
    for (const char* m : {"FontName", "FontSize", "FontBold", "FontItalic", "FontUnderline"})
        if (is(name, m)) return true;
    return false;
}

}  // namespace

bool ThemeToLong(const QVariant& v, qint64& out) {
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
            // Hexadecimal and octal texts wrap into 32 bits: "&HFF" gives 255, and "&HFFFFFFFF"
            // gives -1.
            out = static_cast<qint32>(t.mid(2).toUInt(&ok, 16));
            return ok;
        }
        if (t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
            out = static_cast<qint32>(t.mid(2).toUInt(&ok, 8));
            return ok;
        }
        // Other texts are read as C-locale decimals, so "1.5" works and "1,5" fails.
        if (!ThemeToDouble(v, d)) return false;
    } else if (v.typeId() == QMetaType::Bool) {
        // True counts as -1, False as 0.
        out = v.toBool() ? -1 : 0;
        return true;
    } else {
        bool ok = false;
        d = v.toDouble(&ok);
        if (!ok) return false;
    }
    // Rounded to even, as the conversion of a late-bound call does.
    d = std::nearbyint(d);
    // Example: 2.5 gives 2, 3.5 gives 4, and 2147483648 is refused as outside 32 bits.
    if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<qint64>(d);
    return true;
}

bool ThemeToDouble(const QVariant& v, double& out) {
    bool ok = false;
    // Texts are trimmed before parsing; infinities and NaN are refused at the end.
    if (v.typeId() == QMetaType::QString) out = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    else if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? -1 : 0;
        ok = true;
    } else out = v.toDouble(&ok);
    return ok && std::isfinite(out);
}

bool ThemeToBool(const QVariant& v, bool& out) {
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // Example: " true " gives true; "yes" falls through to number parsing and fails; "0.0"
        // gives false.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return out = true, true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return out = false, true;
    }
    double d = 0;
    if (!ThemeToDouble(v, d)) return false;
    out = d != 0;
    return true;
}

QString ThemeToString(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Doubles are written in the C locale with up to 15 significant digits, so 0.1 gives "0.1".
    if (v.typeId() == QMetaType::Double) return QLocale::c().toString(v.toDouble(), 'g', 15);
    return v.toString();
}

LookKind ThemeLookKind(QWidget* target, bool isWindow) {
    if (!target) return LookKind::None;
    // isWindow decides before any class test; after it, order matters, since status bars, buttons,
    // group boxes and labels must be caught before the plain-panel test.
    if (isWindow) return LookKind::Window;
    if (qobject_cast<QStatusBar*>(target)) return LookKind::StatusBar;
    if (qobject_cast<QAbstractButton*>(target)) return LookKind::Button;
    if (qobject_cast<QGroupBox*>(target)) return LookKind::Frame;
    if (qobject_cast<QLabel*>(target)) return LookKind::Label;
    if (isPanel(target)) return LookKind::PictureBox;
    return LookKind::None;
}

bool SetThemeProperty(QWidget* target, bool isWindow, const QString& name, const QVariantList& indexes,
                      const QVariant& value) {
    const LookKind kind = ThemeLookKind(target, isWindow);
    // Any index argument makes the property call fail.
    if (kind == LookKind::None || !indexes.isEmpty()) return false;
    if (is(name, "BackColor") || is(name, "ForeColor")) {
        qint64 bgr = 0;
        if (!ThemeToLong(value, bgr)) return false;
        // The number is read as BGR, e.g. &HFF is red and &HFF0000 is blue.
        const QColor c = ColorFromBgr(static_cast<unsigned int>(bgr));
        return is(name, "BackColor") ? setBackground(target, kind, QBrush(c)) : setForeground(target, c);
    }
    if (is(name, "Caption")) return setCaption(target, kind, ThemeToString(value));
    if (is(name, "Picture")) return setPicture(target, kind, value);
    if (isFontMember(name)) return setFontMember(target, name, value);
    return false;
}

bool CallThemeMethod(QWidget* target, bool isWindow, const QString& name, const QVariantList& args) {
    const LookKind kind = ThemeLookKind(target, isWindow);
    if (kind == LookKind::None) return false;
    if (is(name, "Refresh")) {
        if (!args.isEmpty()) return false;
        // Refresh only schedules a repaint of the target itself, not of its frame.
        target->update();
        return true;
    }
    QWidget* frame = frameOf(target, kind);
    if (is(name, "ZOrder")) {
        qint64 position = 0;
        // With no argument, position stays 0 and the frame comes to the front.
        if (args.size() > 1 || (args.size() == 1 && !ThemeToLong(args[0], position))) return false;
        if (position == 0) frame->raise();
        else if (position == 1) frame->lower();
        else return false;
        return true;
    }
    if (is(name, "Move")) {
        if (args.isEmpty() || args.size() > 3) return false;
        qint64 twips[3] = {0, 0, 0};
        for (int i = 0; i < args.size(); ++i)
            if (!ThemeToLong(args[i], twips[i])) return false;
        const int left = TwipsToPixels(static_cast<double>(twips[0]));
        // A missing Top or Width keeps the frame's current value, and the height is never changed;
        // Move 1440 alone moves only the left edge.
        const int top = args.size() > 1 ? TwipsToPixels(static_cast<double>(twips[1])) : frame->y();
        const int width = args.size() > 2 ? TwipsToPixels(static_cast<double>(twips[2])) : frame->width();
        // A negative width is refused before anything moves.
        if (width < 0) return false;
        frame->move(left, top);
        frame->resize(width, frame->height());
        return true;
    }
    return false;
}
