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
    EXPECT_TRUE(w.TextRows().isEmpty());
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
    ASSERT_EQ(r.TextRows().size(), 4);
    EXPECT_EQ(r.TextRows()[3].size(), 3);
}

TEST(SelectResult, NumbersAsTextWithoutNeedlessDigits) {
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"}, {3.0, "3"}, {-7.0, "-7"}, {0.1 + 0.2, "0.3"}, {9000000000.0, "9000000000"},
        {-9.1e18, "-9100000000000000000"}, {1e20, "1e+20"}, {-1e300, "-1e+300"}};
    for (const auto& [value, text] : cases) {
        SelectResult r(1, 1);
        r.setData(0, 2, value);
        EXPECT_EQ(r.text(0, 2).toStdString(), text);
        // The number itself is kept, digits its text leaves out included.
        EXPECT_EQ(r.data(0, 2).toDouble(), value);
        EXPECT_EQ(r.number(0, 2), value);
    }
}

// The table as the lists show it: a list of texts per row, each cell's text
// as text() gives it, values that are not texts or numbers left out.
TEST(SelectResult, TextRowsHoldEachCellsText) {
    SelectResult r(2, 4);
    r.setData(0, 2, QStringLiteral("I242/1"));
    r.setData(1, 2, 12.5);
    r.setData(2, 2, 3.0);
    r.setData(3, 2, 7);  // an integer: a value of its own, not in the texts
    r.setData(0, 3, QString());
    const QVector<QStringList>& rows = r.TextRows();
    ASSERT_EQ(rows.size(), 5);
    for (const QStringList& row : rows) EXPECT_EQ(row.size(), 5);
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("I242/1"), QStringLiteral("12.5"), QStringLiteral("3"), QString(), QString()}));
    for (int f = 0; f <= 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(r.text(f, 2), f == 3 ? QStringLiteral("7") : rows[2][f]);
    }
    // The integer and the null text keep their kinds.
    EXPECT_EQ(r.data(3, 2).typeId(), QMetaType::Int);
    EXPECT_EQ(r.data(1, 2).typeId(), QMetaType::Double);
    EXPECT_TRUE(r.data(0, 3).isValid());
    EXPECT_TRUE(r.text(0, 3).isNull());
    // Written over with a text, the integer is gone.
    r.setData(3, 2, QStringLiteral("x"));
    EXPECT_EQ(r.data(3, 2), QVariant(QStringLiteral("x")));
    EXPECT_EQ(r.TextRows()[2][3], QStringLiteral("x"));
}

// A copy shares the rows' lists; a write copies the written row alone, and
// room asked for past the fields takes entries without moving the row.
TEST(SelectResult, CopiesShareRowsUntilOneIsWritten) {
    SelectResult r(3, 2, 3);
    for (int row = 2; row <= 4; ++row) r.setData(0, row, QString::number(row));
    const SelectResult copy = r;
    r.setData(1, 3, QStringLiteral("changed"));
    EXPECT_EQ(r.TextRows()[2].constData(), copy.TextRows()[2].constData());
    EXPECT_NE(r.TextRows()[3].constData(), copy.TextRows()[3].constData());
    EXPECT_EQ(copy.text(1, 3), QString());
    EXPECT_EQ(r.text(1, 3), QStringLiteral("changed"));

    // Entries added to a shared row leave the copy's row as it was.
    r.TextRows()[4] << QStringLiteral("a");
    EXPECT_EQ(copy.TextRows()[4].size(), 3);

    SelectResult own(1, 2, 3);
    QStringList& row = own.TextRows()[2];
    const QString* before = row.constData();
    row << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("c");
    EXPECT_EQ(row.constData(), before);
    // Entries past the fields are no cells.
    EXPECT_FALSE(own.data(3, 2).isValid());
    EXPECT_EQ(own.text(2, 2), QString());
}
