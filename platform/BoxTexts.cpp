#include "BoxTexts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolTip>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

const char* const kFreeText = "quorinFreeText";

// The horizontal margin a line editor keeps on each side of its text (the
// toolkit's own, not given by the style).
constexpr int kLineEditMargin = 2;

const QPlainTextEdit* oneLineText(const QWidget* box) {
    auto* text = qobject_cast<const QPlainTextEdit*>(box);
    return text && text->lineWrapMode() == QPlainTextEdit::NoWrap && !text->toPlainText().contains(QLatin1Char('\n'))
               ? text
               : nullptr;
}

// The room a box leaves for its text, and the text's own width.
bool measure(const QWidget* box, int& room, int& needed) {
    if (auto* edit = qobject_cast<const QLineEdit*>(box)) {
        const QString text = edit->displayText();
        if (text.isEmpty()) return false;
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.rect = edit->rect();
        opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
        const QMargins tm = edit->textMargins();
        room = r.width() - tm.left() - tm.right() - 2 * kLineEditMargin;
        // The cursor's width after the last character.
        needed = QFontMetrics(edit->font()).horizontalAdvance(text) + 1;
        return true;
    }
    if (auto* text = oneLineText(box)) {
        const QString shown = text->toPlainText();
        if (shown.isEmpty()) return false;
        const int margin = static_cast<int>(std::ceil(text->document()->documentMargin()));
        room = text->viewport()->width() - 2 * margin;
        needed = QFontMetrics(text->font()).horizontalAdvance(shown) + 1;
        return true;
    }
    return false;
}

}  // namespace

bool BoxTextCut(const QWidget* box) {
    int room = 0, needed = 0;
    return box && measure(box, room, needed) && needed > room;
}

int BoxTextWidth(const QWidget* box) {
    int room = 0, needed = 0;
    if (!box || !measure(box, room, needed)) return 0;
    return box->width() - room + needed;
}

namespace {

// The tip is asked for when the pointer rests on the box: the box's width
// and text are those shown then.
class CutTextTip : public QObject {
public:
    explicit CutTextTip(QWidget* box) : QObject(box), m_box(box) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ToolTip) return false;
        const QString tip = BoxTextTip(m_box);
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, m_box);
        }
        return true;
    }

private:
    QWidget* m_box;
};

}  // namespace

void MarkFreeTextBox(QWidget* box) {
    if (!box || IsFreeTextBox(box)) return;
    box->setProperty(kFreeText, true);
    auto* tip = new CutTextTip(box);
    box->installEventFilter(tip);
    // A text editor takes its tool-tip events on its viewport.
    if (auto* text = qobject_cast<QPlainTextEdit*>(box)) text->viewport()->installEventFilter(tip);
}

bool IsFreeTextBox(const QWidget* box) { return box && box->property(kFreeText).toBool(); }

QString BoxTextTip(const QWidget* box) {
    if (!IsFreeTextBox(box) || !BoxTextCut(box)) return QString();
    if (auto* edit = qobject_cast<const QLineEdit*>(box)) return edit->displayText();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(box)) return text->toPlainText();
    return QString();
}

void KeepBoxTextWhole(QWidget* box) {
    if (!box || IsFreeTextBox(box)) return;
    const int width = BoxTextWidth(box);
    if (width > box->minimumWidth()) box->setMinimumWidth(width);
}
