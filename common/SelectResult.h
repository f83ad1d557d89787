#pragma once
// The result of every select: a header (record count, field count) and a
// table data(field, row) with fields 0..FieldCount and rows 0..RecordCount+2.
// Row 0 holds the field names, row 1 the type codes (10 text, 3 integer,
// 4 long, 7 double; anything else empty), rows 2..RecordCount+1 the records
// in query order. The last column and the last row stay empty.
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class SelectResult {
public:
    SelectResult() = default;
    SelectResult(int recordCount, int fieldCount);

    bool isEmpty() const { return !m_filled; }  // never assigned by a select
    int RecordCount() const { return m_recordCount; }
    int FieldCount() const { return m_fieldCount; }

    // A cell; outside the table an invalid QVariant (as an empty Variant).
    QVariant data(int field, int row) const;
    void setData(int field, int row, const QVariant& value);
    // The cells of one row (fields 0..FieldCount), for the select routine
    // that fills a whole table in one pass; nullptr outside the table.
    QVariant* rowCells(int row);

    // Conveniences over data(): the cell as text ("" when empty) and as a
    // number (0 when empty or not numeric).
    QString text(int field, int row) const;
    double number(int field, int row) const;
    // Index of the field with that name (letter case ignored), -1 when none.
    int fieldIndex(const QString& name) const;
    // A cell addressed by field name; records from row 2.
    QVariant value(const QString& fieldName, int row) const;

private:
    // The cells, (m_fieldCount + 1) * (m_recordCount + 3), field-major per
    // row; shared by copies of the result until one of them is written.
    class Cells;
    const QVariant* cells() const;
    QVariant* writableCells();

    int m_recordCount = 0;
    int m_fieldCount = 0;
    bool m_filled = false;
    std::shared_ptr<Cells> m_cells;
};
