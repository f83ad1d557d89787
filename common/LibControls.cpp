#include "LibControls.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include "LibDb.h"
#include "LibMsg.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "LibText.h"
#include "gbk.h"

namespace {

bool isDigit(int key) { return key >= '0' && key <= '9'; }

// The leading number of a text, as the old Val() read it ("1x" is 1, "" 0).
int leadingNumber(const QString& text) {
    int n = 0;
    for (QChar ch : text) {
        if (!ch.isDigit()) break;
        n = n * 10 + ch.digitValue();
    }
    return n;
}

// Character at a 1-based position, "" outside the text.
QString charAt(const QString& text, int position) {
    if (position < 1 || position > text.size()) return QString();
    return text.mid(position - 1, 1);
}

}  // namespace

void LIB_SetStdFont(QWidget* control) {
    if (!control) return;
    QFont f = control->font();
    f.setFamily(g_strFontName);
    bool ok = false;
    const double size = g_strFontSize.trimmed().toDouble(&ok);
    if (ok && size > 0) f.setPointSizeF(size);
    f.setBold(g_blnFontBold);
    control->setFont(f);
}

void LIB_InitEditGrid(PlatformGrid* grid) {
    if (!grid) return;
    LIB_SetStdFont(grid);
    grid->SetEditable(PlatformGrid::Editable::KeyboardMouse);
    grid->SetAutoResize(false);
    grid->SetCols(2);
    grid->SetRows(2);
    grid->SetColHidden(0, true);
    grid->SetRowHidden(0, true);
    grid->SetExtendLastCol(true);
    grid->SetRowHeight(1, grid->height());
    grid->SetColAlignment(1, PlatformGrid::FlexAlignment(0));
    grid->SetHighLight(0);
    grid->SetFocusRect(0);
    grid->SetScrollBars(0);
    grid->SetEditMaxLength(g_intMaxSearchWidth);
}

void LIB_TextLimitChange(QLineEdit* box, int maxBytes) {
    if (!box) return;
    const int caret = box->cursorPosition();
    box->deselect();
    box->setCursorPosition(caret);
    LIB_TextLimitBytes(box, maxBytes);
}

int LIB_TextLimitKey(QLineEdit* box, int keyCode, int maxLength) {
    if (!box) return keyCode;
    if (keyCode != 8 && box->text().size() == maxLength) return 0;
    return keyCode;
}

void LIB_TextLimitBytes(QLineEdit* box, int maxBytes) {
    if (!box) return;
    const QString text = box->text();
    if (GbkByteLength(text) <= maxBytes) return;
    box->setText(text.left(LIB_CharsInBytes(text, maxBytes)));
    box->setCursorPosition(box->text().size());
}

int LIB_CharsInBytes(const QString& text, int maxBytes) {
    int bytes = 0;
    int count = static_cast<int>(text.size());
    for (int i = 0; i < text.size(); ++i) {
        bytes += LIB_IsDoubleByte(text.mid(i, 1)) ? 2 : 1;
        if (bytes == maxBytes) {
            count = i + 1;
            break;
        }
        if (bytes > maxBytes) {
            count = i;  // the double-byte character across the limit stays out
            break;
        }
    }
    // The cut text never ends in blanks.
    while (count > 0 && text.at(count - 1) == QLatin1Char(' ')) --count;
    return count;
}

int LIB_MaskKeyPress(QLineEdit* box, int keyCode, const QString& mask) {
    if (keyCode == 8) return keyCode;
    if (!box) return keyCode;
    return LIB_MaskKeyCode(box->text(), box->cursorPosition(), keyCode, mask);
}

int LIB_MaskKeyCode(const QString& text, int caret, int keyCode, const QString& mask) {
    if (keyCode == 8) return keyCode;
    if (!mask.isEmpty() && text.size() == mask.size()) return 0;

    if (mask.contains(QLatin1Char('-'))) {
        const bool isDate = mask.size() == 10;
        const bool isMonth = mask.size() == 7;
        if (!isDate && !isMonth) return keyCode;
        // The mask character at the caret: a digit place or a separator that
        // is typed, not filled in.
        if (caret < mask.size()) {
            const QChar m = mask.at(caret);
            if (m == QLatin1Char('#')) {
                if (!isDigit(keyCode)) return 0;
            } else if (m == QLatin1Char('-') || m == QLatin1Char('.') || m == QLatin1Char(':')) {
                if (keyCode != m.unicode()) return 0;
            }
        }
        const QString typed = QChar(keyCode);
        switch (caret) {
            case 0:
                if (keyCode != '1' && keyCode != '2') return 0;
                break;
            case 1:  // years 19xx to 29xx
                if (leadingNumber(charAt(text, 1) + typed) < 19) return 0;
                break;
            case 5:
                if (isDate && keyCode != '0' && keyCode != '1') return 0;
                break;
            case 6:
                if (isDate) {
                    const int month = leadingNumber(charAt(text, 6) + typed);
                    if (month < 1 || month > 12) return 0;
                }
                break;
            case 8:
                if (isDate && (keyCode < '0' || keyCode > '3')) return 0;
                break;
            case 9:
                if (isDate) {
                    const int day = leadingNumber(charAt(text, 9) + typed);
                    if (day < 1 || day > 31) return 0;
                }
                break;
            default:
                break;
        }
        return keyCode;
    }

    // Number mask.
    if (!isDigit(keyCode) && keyCode != '.') return 0;
    if (mask.isEmpty()) {
        if (keyCode == '.' && text.contains(QLatin1Char('.'))) return 0;
        return keyCode;
    }
    const int maskPoint = static_cast<int>(mask.indexOf(QLatin1Char('.')));
    const int a = maskPoint < 0 ? static_cast<int>(mask.size()) : maskPoint;
    const int b = maskPoint < 0 ? 0 : static_cast<int>(mask.size()) - maskPoint - 1;
    if (keyCode == '.' && maskPoint < 0) return 0;
    const int point = static_cast<int>(text.indexOf(QLatin1Char('.')));
    if (point < 0) {
        if (isDigit(keyCode)) return text.size() >= a ? 0 : keyCode;
        if (caret > a || text.size() - caret > b) return 0;
        return keyCode;
    }
    const int p = point + 1;  // 1-based position of the point
    if (keyCode == '.') return 0;
    if (caret < p) return p > a ? 0 : keyCode;
    if (text.size() - p >= b) return 0;
    return keyCode;
}

void LIB_AutoFitCols(PlatformGrid* grid, int firstCol, int lastCol) {
    if (!grid) return;
    if (lastCol == 0) lastCol = grid->MaxCols();
    grid->SetRedraw(false);
    for (int col = firstCol; col <= lastCol; ++col) {
        grid->SetColWidthChars(col, 100);
        grid->SetColWidthChars(col, grid->MaxTextColWidthChars(col) + 1);
    }
    grid->SetRedraw(true);
}

int LIB_KeyCodeOf(const QKeyEvent* event) {
    if (!event) return 0;
    switch (event->key()) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        // The X server gives Tab the text "\t" and Delete "\x7f": they are
        // no characters typed into the box, and a mask that refused them would
        // keep the worker in the box and the box's text as it stands.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete: return 0;
        default: break;
    }
    const QString t = event->text();
    if (t.isEmpty()) return 0;
    // Ctrl+C, Ctrl+V, Ctrl+A and the like arrive as control characters: the
    // box's own commands, not typing.
    if (t.at(0).category() == QChar::Other_Control) return 0;
    return t.at(0).unicode();
}

// ------------------------------------------------------------ text put in without typing

namespace {

// A character that is no key's character (a tab, a line end, a control
// code inside a pasted text) is never typed into a box.
bool typable(QChar ch) {
    const QChar::Category c = ch.category();
    return c != QChar::Other_Control && c != QChar::Separator_Line && c != QChar::Separator_Paragraph;
}

LIB_KeyRule insertingRule(std::function<bool(const QString&, int, QChar)> passes, const QString& says) {
    LIB_KeyRule rule;
    rule.type = [passes = std::move(passes)](QString& text, int& caret, QChar key) {
        if (!passes(text, caret, key)) return false;
        text.insert(caret, key);
        ++caret;
        return true;
    };
    rule.says = says;
    return rule;
}

// Holds a box's paste, drops and input-method entries to its key rule. It
// lives as the box's child; for a combo box's edit line it watches the combo
// box too, which takes the keys and the input method for its line.
class KeyRuleHold : public QObject {
public:
    KeyRuleHold(QLineEdit* box, const QString& field, const LIB_KeyRule& rule)
        : QObject(box), m_box(box), m_field(field), m_rule(rule) {
        setObjectName(QStringLiteral("LIB_KeyRuleHold"));
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (m_box->isReadOnly()) return false;  // the box takes none of these itself
        switch (e->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) {
                    paste(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
                    return true;
                }
                break;
            case QEvent::ContextMenu:
                if (watched == m_box) return contextMenu(static_cast<QContextMenuEvent*>(e));
                break;
            case QEvent::MouseButtonRelease: {
                // The middle button pastes the selection where the desktop
                // has one (X11); the press has put the caret where it fell.
                auto* m = static_cast<QMouseEvent*>(e);
                if (watched == m_box && m->button() == Qt::MiddleButton &&
                    QGuiApplication::clipboard()->supportsSelection() &&
                    m_box->rect().contains(m->position().toPoint())) {
                    m_box->deselect();
                    paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
                    return true;
                }
                break;
            }
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                if (watched == m_box) return drop(static_cast<QDropEvent*>(e));
                break;
            case QEvent::InputMethod:
                typeCommit(static_cast<QInputMethodEvent*>(e));
                break;
            default: break;
        }
        return false;
    }

private:
    QString pasteForm(const QString& raw) const {
        const QString trimmed = raw.trimmed();
        if (!m_rule.pasteForm || trimmed.isEmpty()) return trimmed;
        const QString form = m_rule.pasteForm(trimmed);
        return form.isEmpty() ? trimmed : form;
    }

    // The text and caret the box has for an insertion at the caret: a paste
    // replaces the selection.
    void stateForPaste(QString& text, int& caret) const {
        text = m_box->text();
        caret = m_box->cursorPosition();
        if (m_box->hasSelectedText()) {
            caret = m_box->selectionStart();
            text.remove(caret, m_box->selectedText().size());
        }
    }

    bool fits(QString& text, int& caret, const QString& typed) const {
        return LIB_TypeThrough(m_rule, text, caret, typed) && text.size() <= m_box->maxLength();
    }

    // Puts the typed text in where `at` is in `before`, as the box's own
    // insertion (its undo keeps it) when that is what typing gives.
    void putIn(const QString& before, int at, const QString& typed, const QString& after, int caret) {
        if (after == before.left(at) + typed + before.mid(at)) {
            m_box->insert(typed);
        } else {
            m_box->setText(after);
            m_box->setCursorPosition(caret);
        }
    }

    void paste(const QString& raw) {
        const QString typed = pasteForm(raw);
        if (typed.isEmpty()) return;  // nothing to put in: the box stays as it is
        QString text;
        int caret = 0;
        stateForPaste(text, caret);
        const QString before = text;
        const int at = caret;
        if (!fits(text, caret, typed)) {
            QString shown = typed.simplified();
            if (shown.size() > 20) shown = shown.left(20) + QStringLiteral("…");
            LIB_ShowMsg(QStringLiteral("E粘贴的“") + shown + QStringLiteral("”不能放入“") + m_field + QStringLiteral("”") +
                        (m_rule.says.isEmpty() ? QString() : QStringLiteral("：") + m_rule.says) + QStringLiteral("。"));
            return;
        }
        putIn(before, at, typed, text, caret);
    }

    bool contextMenu(QContextMenuEvent* e) {
        // The box's own menu, with its paste through the rule.
        QMenu* menu = m_box->createStandardContextMenu();
        if (!menu) return false;
        // The paste item is the one connected to the box's paste(), by
        // whichever form of connection the toolkit's version made.
        for (QAction* action : menu->actions()) {
            const bool toPaste = QObject::disconnect(action, &QAction::triggered, m_box, &QLineEdit::paste) ||
                                 QObject::disconnect(action, SIGNAL(triggered()), m_box, SLOT(paste()));
            if (toPaste)
                connect(action, &QAction::triggered, this,
                        [this] { paste(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
        return true;
    }

    // Whether the dropped text fits where it falls (at: the caret there);
    // with anyWhere any place in the box will do.
    bool dropFits(const QDropEvent* e, int at, bool anyWhere) const {
        // Moving characters about inside the box is no typing of them.
        if (e->source() == m_box) return false;
        const QString typed = pasteForm(e->mimeData()->text());
        if (typed.isEmpty()) return false;
        const QString text = m_box->text();
        for (int k = anyWhere ? 0 : at; k <= (anyWhere ? text.size() : at); ++k) {
            QString t = text;
            int c = k;
            if (fits(t, c, typed)) return true;
        }
        return false;
    }

    bool drop(QDropEvent* e) {
        if (!e->mimeData() || !e->mimeData()->hasText()) return false;  // the box takes text only anyway
        const int at = m_box->cursorPositionAt(e->position().toPoint());
        if (!dropFits(e, at, e->type() == QEvent::DragEnter)) {
            e->ignore();  // the "no" pointer: nothing is dropped here
            return true;
        }
        if (e->type() != QEvent::Drop) return false;  // the box shows where it would go
        const QString typed = pasteForm(e->mimeData()->text());
        if (typed == e->mimeData()->text()) return false;  // the box drops it as it is
        // Trimmed or in the typed form: put in here, copied (the source keeps
        // its text), and the drop's caret mark taken away as the box does.
        QString text = m_box->text();
        int caret = at;
        fits(text, caret, typed);
        const QString before = m_box->text();
        m_box->setCursorPosition(at);
        putIn(before, at, typed, text, caret);
        e->setDropAction(Qt::CopyAction);
        e->accept();
        QDragLeaveEvent left;
        QCoreApplication::sendEvent(m_box, &left);
        return true;
    }

    void typeCommit(QInputMethodEvent* e) {
        const QString commit = e->commitString();
        if (commit.isEmpty()) return;
        QString text;
        int caret = 0;
        stateForPaste(text, caret);
        if (e->replacementLength() > 0) {
            const int from = std::clamp(caret + e->replacementStart(), 0, static_cast<int>(text.size()));
            text.remove(from, e->replacementLength());
            caret = from;
        }
        QString kept;
        for (QChar ch : commit) {
            QString t = text;
            int c = caret;
            if (!fits(t, c, QString(ch))) continue;
            text = t;
            caret = c;
            kept += ch;
        }
        if (kept != commit) e->setCommitString(kept, e->replacementStart(), e->replacementLength());
    }

    QLineEdit* m_box;
    QString m_field;
    LIB_KeyRule m_rule;
};

}  // namespace

bool LIB_TypeThrough(const LIB_KeyRule& rule, QString& text, int& caret, const QString& typed) {
    QString t = text;
    int c = std::clamp(caret, 0, static_cast<int>(t.size()));
    for (QChar ch : typed) {
        if (!typable(ch)) return false;
        if (rule.type) {
            if (!rule.type(t, c, ch)) return false;
        } else {
            t.insert(c++, ch);
        }
    }
    text = t;
    caret = c;
    return true;
}

LIB_KeyRule LIB_MaskKeyRule(const QString& mask) {
    QString says;
    if (mask == QLatin1String("####-##-##")) {
        says = QStringLiteral("只能输入“yyyy-mm-dd”形式的日期");
    } else if (mask == QLatin1String("####-##")) {
        says = QStringLiteral("只能输入“yyyy-mm”形式的年月");
    } else if (!mask.contains(QLatin1Char('-'))) {
        const int point = static_cast<int>(mask.indexOf(QLatin1Char('.')));
        if (mask.isEmpty()) says = QStringLiteral("只能输入数字和一个小数点");
        else if (point < 0) says = QStringLiteral("只能输入不超过%1位的数字").arg(mask.size());
        else
            says = QStringLiteral("只能输入不超过%1位整数、%2位小数的数字").arg(point).arg(mask.size() - point - 1);
    }
    return insertingRule(
        [mask](const QString& text, int caret, QChar key) {
            return LIB_MaskKeyCode(text, caret, key.unicode(), mask) != 0;
        },
        says);
}

LIB_KeyRule LIB_TextLimitKeyRule(int maxLength, int maxBytes) {
    return insertingRule(
        [maxLength, maxBytes](const QString& text, int caret, QChar key) {
            if (text.size() >= maxLength) return false;
            QString after = text;
            after.insert(caret, key);
            return GbkByteLength(after) <= maxBytes;
        },
        QStringLiteral("最多%1个字符（%2字节，汉字占两个字节）").arg(maxLength).arg(maxBytes));
}

LIB_KeyRule LIB_DigitsKeyRule() {
    return insertingRule([](const QString&, int, QChar key) { return isDigit(key.unicode()); },
                         QStringLiteral("只能输入数字"));
}

void LIB_HoldToKeyRule(QLineEdit* box, const QString& fieldName, const LIB_KeyRule& rule) {
    if (!box || box->findChild<QObject*>(QStringLiteral("LIB_KeyRuleHold"), Qt::FindDirectChildrenOnly)) return;
    auto* hold = new KeyRuleHold(box, fieldName, rule);
    box->installEventFilter(hold);
    if (auto* combo = qobject_cast<QComboBox*>(box->parentWidget()); combo && combo->lineEdit() == box)
        combo->installEventFilter(hold);
}
