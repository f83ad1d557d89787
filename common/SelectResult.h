#pragma once
// The result of every select: a header (record count, field count) and a
// table data(field, row) with fields 0..FieldCount and rows 0..RecordCount+2.
// Row 0 holds the field names, row 1 the type codes (10 text, 3 integer,
// 4 long, 7 double; anything else empty), rows 2..RecordCount+1 the records
// in query order. The last column and the last row stay empty.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <mutex>
#include <utility>
#include <vector>

class SelectResult {
public:
    SelectResult() = default;
    // A table of empty cells; each row's list keeps room for `spare` more
    // entries past the fields (see TextRows).
    SelectResult(int recordCount, int fieldCount, int spare = 0);

    bool isEmpty() const { return !m_filled; }  // never assigned by a select
    int RecordCount() const { return m_recordCount; }
    int FieldCount() const { return m_fieldCount; }

    // A cell; outside the table an invalid QVariant (as an empty Variant).
    QVariant data(int field, int row) const;
    void setData(int field, int row, const QVariant& value);

    // Conveniences over data(): the cell as text ("" when empty) and as a
    // number (0 when empty or not numeric).
    QString text(int field, int row) const;
    double number(int field, int row) const;
    // Index of the field with that name (letter case ignored), -1 when none.
    int fieldIndex(const QString& name) const;
    // A cell addressed by field name; records from row 2.
    QVariant value(const QString& fieldName, int row) const;

    // The table as texts, a list per row (rows 0..RecordCount+2, entries
    // 0..FieldCount): a text cell's text, an empty cell or a value of another
    // kind a null string, and a number as text() gives it when the result was
    // read to be shown as it stands (LIB_DB_SelectAll's `spare`) or the number
    // was written by setData (null otherwise: a select's numbers get no texts
    // nobody shows). A long list shows these lists as they stand (shared, not
    // copied). Entries past FieldCount are their owner's own (the texts a
    // list shows beside the select's, as its location names): no cell reads
    // them, and a copy of the result shares them too. Empty when the result
    // was never filled.
    const QVector<QStringList>& TextRows() const { return m_rows; }
    QVector<QStringList>& TextRows() { return m_rows; }

    // For the select routine that fills a long table side by side: made on
    // one thread (with room for the numbers of the given fields), then each
    // thread writes its own rows' cells through it (no two threads the same
    // row). Texts written are texts, never null.
    class Filler {
    public:
        // numberFields: the fields whose numbers are written without texts.
        Filler(SelectResult& table, const QVector<int>& numberFields);
        ~Filler();
        Filler(const Filler&) = delete;
        Filler& operator=(const Filler&) = delete;
        void setText(int field, int row, QString text) { m_rows[row].data()[field] = std::move(text); }
        // A number, with the text it shows (as text() gives it) when given:
        // a number its text gives back exactly is kept as the text alone.
        void setNumber(int field, int row, double value, const QString* text = nullptr);
        // The integer 0 a NULL number reads as.
        void setNullNumber(int field, int row);

    private:
        SelectResult* m_table = nullptr;
        QStringList* m_rows = nullptr;
        char* m_kinds = nullptr;
        QVector<double*> m_numbers;
        int m_stride = 1;
        // Numbers with a text that does not give them back exactly (more
        // digits than it shows) and no room of their own: kept apart when
        // the filler is done.
        std::mutex m_lock;
        std::vector<std::pair<qsizetype, QVariant>> m_exact;
    };

    // For the select routine that reads a long table in parts side by side
    // as its rows arrive: the records of `part` (a table of the same fields,
    // its names and types not read) appended after this one's last, each
    // row's list moved, not copied. ReserveRecords makes room for that many
    // records in all beforehand.
    void AppendRecords(SelectResult&& part);
    void ReserveRecords(int records);

    // A number as text() gives it: whole numbers without a fraction, others
    // with at most 15 significant digits.
    static QString NumberText(double value);

private:
    // What a cell holds: a text (or nothing) in its row's list, a number
    // (its value in m_numbers; its text in the list or none), a number kept
    // as its text (which gives it back exactly), the integer 0 of a NULL
    // number (its text in the list) or another value (in m_others; a number
    // kept there has its text in the list).
    enum Kind : char { kText = 0, kNumber = 1, kOther = 2, kNullNumber = 3, kNumberText = 4 };
    bool inside(int field, int row) const {
        return m_filled && field >= 0 && row >= 0 && field <= m_fieldCount && row <= m_recordCount + 2;
    }
    qsizetype at(int field, int row) const { return static_cast<qsizetype>(row) * (m_fieldCount + 1) + field; }
    Kind kindOf(qsizetype cell) const { return static_cast<Kind>(m_kinds.at(cell)); }
    double numberAt(int field, int row) const { return m_numbers.at(field).at(row); }
    static double numberOf(const QString& text);
    double* numbersOf(int field);
    // A cell's entry in its row's list (empty when the list was cut short).
    const QString& slotOf(int field, int row) const;

    int m_recordCount = 0;
    int m_fieldCount = 0;
    bool m_filled = false;
    // Every container is shared by copies of the result until one of them
    // writes (the written row alone is then copied).
    QVector<QStringList> m_rows;
    QByteArray m_kinds;               // a Kind per cell, row by row
    QVector<QVector<double>> m_numbers;  // per field, empty until it holds a number
    QHash<qsizetype, QVariant> m_others;
};
