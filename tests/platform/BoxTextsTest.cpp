// One-line boxes: a box of a value widens to its text; a box of free text
// keeps its width and offers its whole text as a tool tip while cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include "BoxTexts.h"
#include "testwait.h"

TEST(BoxTexts, ValueBoxesWidenAndFreeTextBoxesTipTheirText) {
    QWidget w;
    auto* row = new QHBoxLayout(&w);
    auto* line = new QLineEdit(QStringLiteral("110101199001011234"), &w);
    auto* text = new QPlainTextEdit(&w);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setPlainText(QStringLiteral("2026-12-1309:00:00 / 110101199001011234"));
    auto* address = new QLineEdit(QStringLiteral("北京市海淀区中关村大街五十九号院某某楼三单元"), &w);
    for (QWidget* b : {static_cast<QWidget*>(line), static_cast<QWidget*>(text), static_cast<QWidget*>(address)}) {
        b->setFixedWidth(60);
        b->setMinimumWidth(60);
        b->setMaximumWidth(QWIDGETSIZE_MAX);
        row->addWidget(b);
    }
    MarkFreeTextBox(address);
    w.show();
    ASSERT_TRUE(WaitExposed(&w));
    for (QWidget* b : {static_cast<QWidget*>(line), static_cast<QWidget*>(text), static_cast<QWidget*>(address)})
        EXPECT_TRUE(BoxTextCut(b)) << b->metaObject()->className();
    EXPECT_EQ(BoxTextTip(line), QString()) << "only free-text boxes offer tips";
    EXPECT_EQ(BoxTextTip(address), address->text());

    for (QWidget* b : {static_cast<QWidget*>(line), static_cast<QWidget*>(text), static_cast<QWidget*>(address)})
        KeepBoxTextWhole(b);
    w.adjustSize();
    QApplication::processEvents();
    EXPECT_FALSE(BoxTextCut(line));
    EXPECT_FALSE(BoxTextCut(text));
    EXPECT_TRUE(BoxTextCut(address)) << "a free text keeps its width";
    // Once it fits, no tip.
    address->setText(QStringLiteral("一号"));
    EXPECT_EQ(BoxTextTip(address), QString());
}
