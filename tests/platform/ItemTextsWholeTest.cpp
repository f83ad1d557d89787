#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "ItemTextsWhole.h"
#include "testwait.h"


// Names longer than the tree is wide show whole (the tree scrolls sideways);
// short ones keep a column as wide as the view, so a chosen row stays marked
// across it.
TEST(ItemTextsWhole, TreeColumnsTakeTheirWidestText) {
    for (bool headerShown : {false, true}) {
        QTreeWidget tree;
        tree.setColumnCount(1);
        tree.setHeaderHidden(!headerShown);
        tree.setHeaderLabels({QStringLiteral("消息列表")});
        tree.setRootIsDecorated(false);
        tree.resize(130, 200);
        KeepItemTextsWhole(&tree);
        tree.show();
        ASSERT_TRUE(WaitExposed(&tree));
        auto* shortOne = new QTreeWidgetItem(&tree, {QStringLiteral("短")});
        QApplication::processEvents();
        EXPECT_EQ(tree.columnWidth(0), tree.viewport()->width()) << headerShown;

        const QString name = QStringLiteral("一个名字很长很长很长的插件（测试用）");
        auto* longOne = new QTreeWidgetItem(&tree, {name});
        QApplication::processEvents();
        const int needed = tree.fontMetrics().horizontalAdvance(name);
        EXPECT_GT(tree.columnWidth(0), needed) << headerShown;
        // The tree scrolls sideways to the rest of the name.
        WaitFor([&] { return tree.horizontalScrollBar()->maximum() > 0; });
        EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0) << headerShown;
        // A later rename to a short text narrows the column back to the view.
        longOne->setText(0, QStringLiteral("短名"));
        QApplication::processEvents();
        EXPECT_EQ(tree.columnWidth(0), tree.viewport()->width()) << headerShown;
        delete shortOne;
    }
}

// Children of a tree show whole once their branch is opened.
TEST(ItemTextsWhole, OpenedBranchesShowTheirChildrenWhole) {
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(150, 200);
    KeepItemTextsWhole(&tree);
    auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("目录")});
    const QString name = QStringLiteral("第三章 委托申请的提交与撤销");
    auto* child = new QTreeWidgetItem(top, {name});
    tree.show();
    ASSERT_TRUE(WaitExposed(&tree));
    tree.expandItem(top);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(tree.columnWidth(0), tree.indentation() + tree.fontMetrics().horizontalAdvance(name));
    EXPECT_NE(child, nullptr);
}
