// The select result as callers address it, apart from any database.
#include <gtest/gtest.h>

#include "common/SelectResult.h"

// A result no select has filled yet (the scratch result before the first
// select, a caller's variable after a failed one) reads as empty cells, as
// the filled table does outside its bounds.
TEST(SelectResult, NeverFilledResultReadsAsEmptyCells) {
    const SelectResult r;
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.RecordCount(), 0);
    EXPECT_EQ(r.FieldCount(), 0);
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {-1, 0}, {0, -1}};
    for (const auto& [field, row] : cells) {
        SCOPED_TRACE(testing::Message() << "field " << field << " row " << row);
        EXPECT_FALSE(r.data(field, row).isValid());
        EXPECT_EQ(r.text(field, row), QString());
        EXPECT_EQ(r.number(field, row), 0);
    }
    EXPECT_EQ(r.fieldIndex(QStringLiteral("SYS_PARA_CODE")), -1);
    EXPECT_FALSE(r.value(QStringLiteral("SYS_PARA_CODE"), 2).isValid());
    SelectResult w;
    EXPECT_EQ(w.rowCells(0), nullptr);
    w.setData(0, 0, QStringLiteral("x"));
    EXPECT_FALSE(w.data(0, 0).isValid());
}

TEST(SelectResult, FilledTableHasASpareColumnAndRow) {
    SelectResult r(1, 2);
    EXPECT_FALSE(r.isEmpty());
    r.setData(0, 0, QStringLiteral("A"));
    r.setData(1, 0, QStringLiteral("B"));
    r.setData(0, 2, 12.5);
    r.setData(1, 2, QStringLiteral("x"));
    EXPECT_EQ(r.fieldIndex(QStringLiteral("b")), 1);
    EXPECT_EQ(r.value(QStringLiteral("a"), 2).toDouble(), 12.5);
    EXPECT_EQ(r.text(0, 2), QStringLiteral("12.5"));
    // Spare column 2 and spare row 3 exist and stay empty; beyond them
    // nothing is written.
    EXPECT_FALSE(r.data(2, 2).isValid());
    EXPECT_FALSE(r.data(0, 3).isValid());
    r.setData(3, 0, QStringLiteral("outside"));
    r.setData(0, 4, QStringLiteral("outside"));
    EXPECT_FALSE(r.data(3, 0).isValid());
    EXPECT_FALSE(r.data(0, 4).isValid());
    ASSERT_NE(r.rowCells(3), nullptr);
    EXPECT_EQ(r.rowCells(4), nullptr);
}

TEST(SelectResult, NumbersAsTextWithoutNeedlessDigits) {
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"}, {3.0, "3"}, {-7.0, "-7"}, {0.1 + 0.2, "0.3"}, {9000000000.0, "9000000000"},
        {-9.1e18, "-9100000000000000000"}, {1e20, "1e+20"}, {-1e300, "-1e+300"}};
    for (const auto& [value, text] : cases) {
        SelectResult r(1, 1);
        r.setData(0, 2, value);
        EXPECT_EQ(r.text(0, 2).toStdString(), text);
    }
}
