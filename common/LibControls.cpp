#include "LibControls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "LibDb.h"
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
    const QString text = box->text();
    const int caret = box->cursorPosition();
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
