// Grid, font and input helpers: the byte cut of text boxes, the key filters
// by mask, the one-cell input grid and the column fit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

#include "LibControls.h"
#include "LibDb.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "desktopkeys.h"
#include "testsupport.h"

namespace {

// Tests set global settings such as the font and the search width, so shared state is reset before
// and after each test.
class Controls : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
};

// A box holding the text with the caret at the given place (end when -1).
struct Box {
    QLineEdit edit;
    explicit Box(const QString& text = QString(), int caret = -1) {
        edit.setText(text);
        // A caret of -1 places it after the last character.
        edit.setCursorPosition(caret < 0 ? static_cast<int>(text.size()) : caret);
    }
};

// Gives the code of the first character of a one-character string, which is how keys are passed to
// the filters below.
int key(const char* ch) { return QChar::fromLatin1(*ch).unicode(); }

}  // namespace

TEST_F(Controls, CharsInBytesCountsDoubleByteCharactersTwiceAndDropsTrailingBlanks) {
    struct Case { const char* text; int max; int expected; };
    // Double-byte characters count 2 bytes each, and blanks at the end of the cut are dropped. For
    // example, "ab   cdef" with a limit of 5 cuts to "ab" plus three blanks, then to 2 characters.
    // "a中b" with a limit of 2 stops at 1, because "中" would bring it to 3 bytes.
    const Case cases[] = {
        {"中文字", 5, 2},        // the third character would straddle the limit
        {"中文字", 4, 2},
        {"abcdefgh", 5, 5},
        {"abcd efgh", 5, 4},     // the cut "abcd " ends in a blank
        {"ab   cdef", 5, 2},
        {"a中b", 2, 1},
        {"a中b", 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LIB_CharsInBytes(QString::fromUtf8(c.text), c.max), c.expected) << c.text << " / " << c.max;
}

TEST_F(Controls, TextLimitBytesCutsToTheLimitAndPutsTheCaretAtTheEnd) {
    Box ascii(QString(81, QLatin1Char('a')), 3);
    // 81 single-byte characters against 80 bytes: the text is cut to 80 and the caret moves from 3
    // to the end.
    LIB_TextLimitBytes(&ascii.edit, 80);
    EXPECT_EQ(ascii.edit.text().size(), 80);
    EXPECT_EQ(ascii.edit.cursorPosition(), 80);

    Box chinese(QString(41, QChar(0x4E2D)));
    // 41 double-byte characters make 82 bytes, so the text is cut to 40 characters, which is 80
    // bytes.
    LIB_TextLimitBytes(&chinese.edit, 80);
    EXPECT_EQ(chinese.edit.text().size(), 40);

    Box fits(QStringLiteral("短"), 0);
    LIB_TextLimitBytes(&fits.edit, 80);
    EXPECT_EQ(fits.edit.text(), QStringLiteral("短"));
    EXPECT_EQ(fits.edit.cursorPosition(), 0) << "a text that fits is left alone";
}

TEST_F(Controls, TextLimitChangeClearsTheSelectionKeepingTheCaret) {
    Box b(QStringLiteral("abcdef"));
    // This selection leaves the caret at 4. The check then shows that the change handler drops the
    // selection without moving the caret.
    b.edit.setSelection(1, 3);
    const int caret = b.edit.cursorPosition();
    LIB_TextLimitChange(&b.edit, 80);
    EXPECT_FALSE(b.edit.hasSelectedText());
    EXPECT_EQ(b.edit.cursorPosition(), caret);
}

TEST_F(Controls, TextLimitKeyDropsKeysIntoAFullBoxButBackspace) {
    Box full(QString(80, QLatin1Char('x')));
    // The filter returns the key code to let a key through and 0 to drop it. Backspace (8) passes
    // even when the box is full.
    EXPECT_EQ(LIB_TextLimitKey(&full.edit, key("a"), 80), 0);
    EXPECT_EQ(LIB_TextLimitKey(&full.edit, 8, 80), 8);
    Box room(QString(79, QLatin1Char('x')));
    EXPECT_EQ(LIB_TextLimitKey(&room.edit, key("a"), 80), key("a"));
}

TEST_F(Controls, NumberMaskWithDecimals) {
    struct Case { const char* text; int caret; const char* key; bool passes; };
    // "####.##" allows up to four whole digits and two decimals, and the check looks at the text
    // as it would be after the key. For example, "12" with the caret at 0 plus "." gives ".12",
    // which passes. "123" plus "." gives ".123", which is refused.
    const Case cases[] = {
        {"", -1, "1", true},
        {"1234", -1, "5", false},   // the whole part is full
        {"1234", -1, ".", true},
        {"1234.56", -1, "7", false},  // a full box takes nothing
        {"1234.56", -1, "\b", true},
        {"12.5", -1, "6", true},
        {"12.5", -1, ".", false},
        {"12.56", -1, "7", false},  // two decimals at most
        {"12.5", 1, "3", true},     // before the point, the whole part has room
        {"1234.5", 2, "3", false},  // before the point, the whole part is full
        {"12345", -1, ".", false},  // impossible: five digits are dropped before
        {"12", 0, ".", true},       // ".12": two decimals
        {"123", 0, ".", false},     // ".123": three would follow the point
        {"", -1, "a", false},
        {"", -1, "-", false},
    };
    for (const Case& c : cases) {
        Box b(QString::fromLatin1(c.text), c.caret);
        const int k = *c.key == '\b' ? 8 : key(c.key);
        // A nonzero return means the key was let through.
        EXPECT_EQ(LIB_MaskKeyPress(&b.edit, k, QStringLiteral("####.##")) != 0, c.passes)
            << c.text << " caret " << c.caret << " key " << c.key;
    }
}

TEST_F(Controls, WholeNumberAndEmptyMasks) {
    Box empty;
    EXPECT_EQ(LIB_MaskKeyPress(&empty.edit, key("."), QStringLiteral("####")), 0);
    // A whole-number mask refuses the point and also Enter (13), while a digit comes back as its
    // own code. A fourth digit fills the box, so the fifth is refused.
    EXPECT_EQ(LIB_MaskKeyPress(&empty.edit, 13, QStringLiteral("####")), 0) << "Enter is dropped too";
    EXPECT_EQ(LIB_MaskKeyPress(&empty.edit, key("7"), QStringLiteral("####")), key("7"));
    Box four(QStringLiteral("1234"));
    EXPECT_EQ(LIB_MaskKeyPress(&four.edit, key("5"), QStringLiteral("####")), 0);
    Box point(QStringLiteral("1.5"));
    // With an empty mask, a second point is refused and digits still pass.
    EXPECT_EQ(LIB_MaskKeyPress(&point.edit, key("."), QString()), 0) << "empty mask: one point";
    EXPECT_EQ(LIB_MaskKeyPress(&point.edit, key("9"), QString()), key("9"));
}

TEST_F(Controls, DateMaskChecksEachPosition) {
    struct Case { const char* text; const char* key; bool passes; };
    // Each position allows only certain characters. The year starts with 1 or 2, and the cases
    // show 9 after 1 and 0 after 2 passing. Only "-" separates the parts. The month starts with 0
    // or 1, with "13" and "00" refused. The day starts with 0 to 3, with "32" and "00" refused. A
    // full date takes no more keys.
    const Case cases[] = {
        {"", "0", false}, {"", "3", false}, {"", "1", true}, {"", "2", true},
        {"1", "8", false}, {"1", "9", true}, {"2", "0", true},
        {"2026", "/", false}, {"2026", "-", true}, {"2026", "1", false},
        {"2026-", "2", false}, {"2026-", "0", true}, {"2026-", "1", true},
        {"2026-1", "3", false}, {"2026-1", "2", true}, {"2026-0", "0", false},
        {"2026-12", "-", true},
        {"2026-12-", "4", false}, {"2026-12-", "3", true},
        {"2026-12-3", "2", false}, {"2026-12-3", "1", true},
        {"2026-12-0", "0", false}, {"2026-12-0", "9", true},
        {"2026-12-31", "1", false},
    };
    for (const Case& c : cases) {
        Box b(QString::fromLatin1(c.text));
        EXPECT_EQ(LIB_MaskKeyPress(&b.edit, key(c.key), QStringLiteral("####-##-##")) != 0, c.passes)
            << c.text << " + " << c.key;
    }
}

TEST_F(Controls, MonthMaskTestsOnlyTheYear) {
    Box year(QStringLiteral("2026-"));
    // With "####-##" only the year part is checked, so any month digit passes. The first digit of
    // the year is still limited, which is why "3" is refused.
    EXPECT_NE(LIB_MaskKeyPress(&year.edit, key("9"), QStringLiteral("####-##")), 0);
    Box first;
    EXPECT_EQ(LIB_MaskKeyPress(&first.edit, key("3"), QStringLiteral("####-##")), 0);
    Box other;
    // Other masks that contain a dash pass every key, even a letter.
    EXPECT_NE(LIB_MaskKeyPress(&other.edit, key("x"), QStringLiteral("##-#")), 0) << "other dashed masks pass";
}

TEST_F(Controls, KeyCodeOfGivesTypedCharactersBackspaceEnterAndEscapeOnly) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    const Case cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, 8},
        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_5, Qt::NoModifier, '5'},
        {Qt::Key_Period, Qt::NoModifier, '.'},
        {Qt::Key_Minus, Qt::NoModifier, '-'},
        {Qt::Key_A, Qt::NoModifier, 'a'},
        {Qt::Key_A, Qt::ShiftModifier, 'A'},
        {Qt::Key_Space, Qt::NoModifier, ' '},
        // No characters: the box's and the window's own keys.
        {Qt::Key_Tab, Qt::NoModifier, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0},
        {Qt::Key_Delete, Qt::NoModifier, 0},
        {Qt::Key_Left, Qt::NoModifier, 0},
        {Qt::Key_Right, Qt::NoModifier, 0},
        {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_End, Qt::NoModifier, 0},
        {Qt::Key_Home, Qt::ShiftModifier, 0},
        {Qt::Key_PageDown, Qt::NoModifier, 0},
        {Qt::Key_Insert, Qt::NoModifier, 0},
        {Qt::Key_F1, Qt::NoModifier, 0},
        {Qt::Key_C, Qt::ControlModifier, 0},
        {Qt::Key_V, Qt::ControlModifier, 0},
        {Qt::Key_A, Qt::ControlModifier, 0},
        {Qt::Key_Z, Qt::ControlModifier, 0},
    };
    for (const Case& c : cases) {
        // Each event carries the text that DesktopKeyText gives for the key and modifiers. The
        // result is that text's character code, Backspace, Enter, Escape, or 0 for navigation,
        // function and Ctrl keys.
        const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, DesktopKeyText(c.key, c.modifiers));
        EXPECT_EQ(LIB_KeyCodeOf(&press), c.code) << QKeySequence(c.key | c.modifiers).toString().toStdString();
    }
    // A character from an input method has no key of its own.
    const QKeyEvent ime(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
    // With key 0, the code comes from the event's text alone, here U+4E2D.
    EXPECT_EQ(LIB_KeyCodeOf(&ime), 0x4E2D);
}

TEST_F(Controls, StandardFontFollowsTheSettings) {
    g_strFontName = QStringLiteral("Noto Sans CJK SC");
    // The size is stored as a string, and the font's point size takes its number.
    g_strFontSize = QStringLiteral("12");
    g_blnFontBold = true;
    QLineEdit box;
    LIB_SetStdFont(&box);
    EXPECT_EQ(box.font().family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(box.font().pointSize(), 12);
    EXPECT_TRUE(box.font().bold());
}

TEST_F(Controls, EditGridBecomesAOneCellInputBox) {
    g_intMaxSearchWidth = 60;
    PlatformGrid g;
    // The widget's height of 24 becomes the height of the one visible row.
    g.resize(300, 24);
    // The grid is set to 2 by 2 with the first row and column hidden, leaving one cell. That cell
    // is left-aligned, has no highlight or focus rectangle, takes at most g_intMaxSearchWidth
    // characters, and has no horizontal scroll bar.
    LIB_InitEditGrid(&g);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_TRUE(g.ColHidden(0));
    EXPECT_TRUE(g.RowHidden(0));
    EXPECT_TRUE(g.ExtendLastCol());
    EXPECT_EQ(g.RowHeight(1), 24);
    EXPECT_EQ(g.ColAlignment(1), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(g.HighLight(), 0);
    EXPECT_EQ(g.FocusRect(), 0);
    EXPECT_EQ(g.EditMaxLength(), 60);
    EXPECT_EQ(g.EditMode(), PlatformGrid::Editable::KeyboardMouse);
    EXPECT_EQ(g.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The model's first index reports itself as editable.
    EXPECT_TRUE(g.model()->flags(g.model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Controls, AutoFitColsFitsEveryColumnToItsLongestText) {
    PlatformGrid g;
    g.SetMaxCols(2);
    g.SetTable({{"1", "短", "一个很长很长很长的文本"}});
    // Column 1 is first set far wider than its text, so the check shows that the fit narrows
    // columns as well as widening them.
    g.SetColWidthChars(1, 40);
    LIB_AutoFitCols(&g, 0, 0);
    // Each column ends up one character wider than its longest text, within half a character. The
    // long text makes column 2 wider than column 1, and redrawing is left on afterwards.
    EXPECT_NEAR(g.ColWidthChars(1), g.MaxTextColWidthChars(1) + 1, 0.5);
    EXPECT_NEAR(g.ColWidthChars(2), g.MaxTextColWidthChars(2) + 1, 0.5);
    EXPECT_LT(g.ColWidth(1), g.ColWidth(2));
    EXPECT_TRUE(g.Redraw());
}

TEST_F(Controls, TextTypedThroughAKeyRuleIsTakenWholeOrNotAtAll) {
    struct Case {
        const char* rule;  // a mask, or "digits" / "limit" (5 characters, 6 bytes)
        const char* text;
        int caret;
        const char* typed;
        const char* after;  // nullptr: refused
    };
    // LIB_TypeThrough applies the rule to the whole typed string at the caret and either takes all
    // of it or leaves text and caret as they were. For example, "4." typed before "123" would give
    // "4.123" with three decimals, so it is refused. "3." at the end of "12" under "####" is
    // refused for the point. "汉字汉" fits the limit as 3 characters and 6 bytes, but after "a" it
    // would need 7 bytes.
    const Case cases[] = {
        {"####.##", "", 0, "12.34", "12.34"},
        {"####.##", "", 0, "1e1", nullptr},
        {"####.##", "", 0, "12.345", nullptr},
        {"####.##", "", 0, "12345.6", nullptr},
        {"####.##", "123", 0, "4.", nullptr},  // the point would leave three decimals
        {"####.##", "56", 0, "1.", "1.56"},
        {"####", "12", 1, "3", "132"},
        {"####", "12", 2, "3.", nullptr},
        {"####-##-##", "", 0, "2025-03-01", "2025-03-01"},
        {"####-##-##", "", 0, "2025/03/01", nullptr},
        {"####-##-##", "2025-1", 6, "3", nullptr},
        {"", "1", 1, "2\t3", nullptr},  // a tab is no typed character
        {"", "1", 1, "2.3", "12.3"},
        {"digits", "7", 0, "12", "127"},
        {"digits", "", 0, "1.2", nullptr},
        {"digits", "", 0, "-3", nullptr},
        {"limit", "abc", 3, "de", "abcde"},
        {"limit", "abcde", 5, "f", nullptr},
        {"limit", "", 0, "汉字汉", "汉字汉"},
        {"limit", "a", 1, "汉字汉", nullptr},  // 7 bytes
    };
    for (const Case& c : cases) {
        const QByteArray name(c.rule);
        // "digits" and "limit" select the two fixed rules, and any other name is used as a mask.
        const LIB_KeyRule rule = name == "digits" ? LIB_DigitsKeyRule()
                                 : name == "limit" ? LIB_TextLimitKeyRule(5, 6)
                                                   : LIB_MaskKeyRule(QString::fromLatin1(c.rule));
        QString text = QString::fromUtf8(c.text);
        int caret = c.caret;
        const bool taken = LIB_TypeThrough(rule, text, caret, QString::fromUtf8(c.typed));
        EXPECT_EQ(taken, c.after != nullptr) << c.rule << " [" << c.text << "] " << c.typed;
        EXPECT_EQ(text, QString::fromUtf8(c.after ? c.after : c.text)) << c.rule << " " << c.typed;
        if (taken) {
            // When the text is taken, the caret moves forward by exactly the number of characters
            // added.
            EXPECT_EQ(caret, c.caret + static_cast<int>(text.size() - QString::fromUtf8(c.text).size()));
        }
    }
    // Each mask rule carries a message that describes what it accepts.
    EXPECT_EQ(LIB_MaskKeyRule(QStringLiteral("####.##")).says, QStringLiteral("只能输入不超过4位整数、2位小数的数字"));
    EXPECT_EQ(LIB_MaskKeyRule(QStringLiteral("####")).says, QStringLiteral("只能输入不超过4位的数字"));
    EXPECT_EQ(LIB_MaskKeyRule(QStringLiteral("####-##-##")).says, QStringLiteral("只能输入“yyyy-mm-dd”形式的日期"));
}

TEST_F(Controls, AnInputMethodsEntryMeetsTheKeyRuleCharacterByCharacter) {
    // Typing through an input method: each character as a key, the ones the
    // rule drops dropped (full-width digits are no digits here).
    QLineEdit box;
    // Holding the box to the digits rule means committed input is filtered one character at a
    // time.
    LIB_HoldToKeyRule(&box, QStringLiteral("册数"), LIB_DigitsKeyRule());
    box.setText(QStringLiteral("5"));
    box.setCursorPosition(0);
    QInputMethodEvent entry;
    entry.setCommitString(QStringLiteral("1a２3"));
    // "1" and "3" pass, while "a" and the full-width "２" are dropped. The result is "135" with the
    // caret after the two digits that were kept.
    QApplication::sendEvent(&box, &entry);
    EXPECT_EQ(box.text(), QStringLiteral("135"));
    EXPECT_EQ(box.cursorPosition(), 2);
    // Within the box's own limit of characters too.
    box.setMaxLength(4);
    box.end(false);
    QInputMethodEvent more;
    more.setCommitString(QStringLiteral("789"));
    // With a maximum length of 4 and the caret at the end, only "7" fits, so "8" and "9" are
    // dropped.
    QApplication::sendEvent(&box, &more);
    EXPECT_EQ(box.text(), QStringLiteral("1357"));
}
