/*
 * Keeps a select's table as a string list per row plus one kind byte per cell. The byte says where
 * the cell's value lives: the row's text, a per-field column of doubles, a hash of other values,
 * or the 0 of a NULL number. The readers data, text and number switch on that byte, and setData
 * and Filler choose it. Filler hands raw pointers to threads filling disjoint rows, so nothing may
 * resize the table while a Filler lives.
 */
#include "SelectResult.h"

#include <algorithm>
#include <cmath>

SelectResult::SelectResult(int recordCount, int fieldCount, int spare)
    : m_recordCount(std::max(recordCount, 0)), m_fieldCount(std::max(fieldCount, 0)), m_filled(true) {
    // Rows are names, types, the records and an empty closing row; width adds the empty last
    // column. For example, 10 records of 4 fields give 13 rows of 5 entries and 65 kind bytes.
    const int rows = m_recordCount + 3, width = m_fieldCount + 1;
    // Each row's list made here, on the calling thread: memory a thread
    // makes stays in a pool of that thread's when it is freed, and the next
    // long list, made by other threads in another order, would take fresh
    // memory beside it.
    m_rows.resize(rows);
    for (QStringList& list : m_rows) {
        if (spare > 0) list.reserve(width + spare);
        list.resize(width);
    }
    m_kinds = QByteArray(static_cast<qsizetype>(rows) * width, char(kText));
}

SelectResult::Filler::Filler(SelectResult& table, const QVector<int>& numberFields) {
    if (!table.m_filled) return;
    // Columns for the number fields are made here on one thread, so the filling threads only write
    // into storage that already exists. Fields out of range are skipped.
    for (int field : numberFields)
        if (field >= 0 && field <= table.m_fieldCount) table.numbersOf(field);
    m_table = &table;
    // These raw pointers into the table stay valid only while no row, kind or number container of
    // it is resized.
    m_rows = table.m_rows.data();
    m_kinds = table.m_kinds.data();
    m_stride = table.m_fieldCount + 1;
    m_numbers.resize(table.m_fieldCount + 1);
    for (int f = 0; f < table.m_numbers.size(); ++f)
        m_numbers[f] = table.m_numbers[f].isEmpty() ? nullptr : table.m_numbers[f].data();
}

SelectResult::Filler::~Filler() {
    for (auto& [cell, value] : m_exact) m_table->m_others.insert(cell, std::move(value));
}

void SelectResult::Filler::setNumber(int field, int row, double value, const QString* text) {
    const qsizetype cell = static_cast<qsizetype>(row) * m_stride + field;
    if (text) {
        m_rows[row].data()[field] = *text;
        // For example, 0.1 with the text "0.1" reads back equal, so only the text is kept.
        if (numberOf(*text) == value) {
            m_kinds[cell] = kNumberText;
            return;
        }
    }
    // A mismatching text stays in the list for text(), and the exact value goes into the column.
    if (double* column = m_numbers[field]) {
        column[row] = value;
        m_kinds[cell] = kNumber;
        return;
    }
    m_kinds[cell] = kOther;
    // m_exact is the one shared container the threads append to, hence the lock; each cell's kind
    // byte belongs to one thread's row. Entries reach m_others only when the Filler is destroyed.
    const std::lock_guard<std::mutex> hold(m_lock);
    m_exact.emplace_back(cell, QVariant(value));
}

void SelectResult::Filler::setNullNumber(int field, int row) {
    static const QString zero = QStringLiteral("0");
    m_kinds[static_cast<qsizetype>(row) * m_stride + field] = kNullNumber;
    m_rows[row].data()[field] = zero;
}

void SelectResult::ReserveRecords(int records) {
    if (!m_filled || records <= m_recordCount) return;
    m_rows.reserve(records + 3);
    m_kinds.reserve(static_cast<qsizetype>(records + 3) * (m_fieldCount + 1));
}

void SelectResult::AppendRecords(SelectResult&& part) {
    // A part that does not fit is ignored silently and left as it was.
    if (!m_filled || !part.m_filled || part.m_recordCount == 0 || part.m_fieldCount != m_fieldCount) return;
    const int width = m_fieldCount + 1;
    const int count = part.m_recordCount;
    const int first = m_recordCount + 2;  // the row of the first record appended
    // The closing row goes while the records come, and comes back after.
    m_rows.resize(first);
    for (int r = 2; r < count + 2; ++r) m_rows.append(std::move(part.m_rows[r]));
    m_rows.emplaceBack(width);
    m_kinds.truncate(static_cast<qsizetype>(first) * width);
    // Copies the part's kinds from its row 2 on, skipping its names and types rows.
    m_kinds.append(part.m_kinds.constData() + static_cast<qsizetype>(2) * width, static_cast<qsizetype>(count) * width);
    m_kinds.append(width, char(kText));
    const int rows = first + count + 1;
    for (int field = 0; field <= m_fieldCount; ++field) {
        const bool mine = field < m_numbers.size() && !m_numbers[field].isEmpty();
        const bool theirs = field < part.m_numbers.size() && !part.m_numbers[field].isEmpty();
        if (!mine && !theirs) continue;
        if (m_numbers.size() <= field) m_numbers.resize(width);
        QVector<double>& column = m_numbers[field];
        // Resizing fills new entries with 0. Rows whose side had no column get zeros, but no
        // kNumber cell points at them, because a cell only becomes kNumber where a column exists.
        column.resize(rows);
        if (theirs) std::copy_n(part.m_numbers[field].constData() + 2, count, column.data() + first);
    }
    for (auto it = part.m_others.cbegin(); it != part.m_others.cend(); ++it) {
        // Keys shift by the row offset. With width 4 and first 12, the part's key 9 (row 2, field
        // 1) becomes 49, which is row 12, field 1.
        const qsizetype row = it.key() / width;
        if (row >= 2 && row < count + 2) m_others.insert((first + row - 2) * width + it.key() % width, it.value());
    }
    m_recordCount += count;
    part = SelectResult();
}

double* SelectResult::numbersOf(int field) {
    if (m_numbers.size() <= field) m_numbers.resize(m_fieldCount + 1);
    QVector<double>& column = m_numbers[field];
    if (column.isEmpty()) column.resize(m_recordCount + 3);
    return column.data();
}

double SelectResult::numberOf(const QString& text) {
    // Most numbers of a select are whole and short: read at once.
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    const bool minus = n > 0 && p[0] == QLatin1Char('-');
    if (n > (minus ? 1 : 0) && n <= 16) {
        qint64 v = 0;
        qsizetype i = minus ? 1 : 0;
        for (; i < n; ++i) {
            const char16_t c = p[i].unicode();
            if (c < u'0' || c > u'9') break;
            v = v * 10 + (c - u'0');
        }
        if (i == n) return static_cast<double>(minus ? -v : v);
    }
    return text.toDouble();
}

QString SelectResult::NumberText(double d) {
    // Whole numbers without a fraction; the cast is only defined inside the
    // range of qint64, larger ones take the exponent form.
    if (std::fabs(d) < 9.2e18 && d == static_cast<double>(static_cast<qint64>(d)))
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

const QString& SelectResult::slotOf(int field, int row) const {
    static const QString none;
    const QStringList& list = m_rows.at(row);
    return field < list.size() ? list.at(field) : none;
}

// A result no select has filled holds no table at all: every cell is outside.
QVariant SelectResult::data(int field, int row) const {
    if (!inside(field, row)) return QVariant();
    const qsizetype cell = at(field, row);
    switch (kindOf(cell)) {
    case kNumber:
        return QVariant(numberAt(field, row));
    case kNumberText:
        return QVariant(numberOf(slotOf(field, row)));
    case kOther:
        return m_others.value(cell);
    case kNullNumber:
        return QVariant(0);
    case kText:
        break;
    }
    const QString& s = slotOf(field, row);
    // A null string marks an empty cell and reads as invalid; an empty non-null string is a value.
    return s.isNull() ? QVariant() : QVariant(s);
}

void SelectResult::setData(int field, int row, const QVariant& value) {
    if (!inside(field, row)) return;
    const qsizetype cell = at(field, row);
    if (kindOf(cell) == kOther) m_others.remove(cell);
    // A row cut short through TextRows gets its fields back.
    if (m_rows[row].size() <= field) m_rows[row].resize(m_fieldCount + 1);
    QString& slot = m_rows[row][field];
    // An invalid value empties the cell. A null QString is not treated as text here; it falls
    // through to m_others as another value.
    if (!value.isValid() || (value.typeId() == QMetaType::QString && !value.toString().isNull())) {
        m_kinds[cell] = kText;
        slot = value.toString();
    } else if (value.typeId() == QMetaType::Double) {
        // Kept as its text where that gives it back, as a select keeps it.
        const double d = value.toDouble();
        slot = NumberText(d);
        // For example, 2.5 becomes "2.5" and kNumberText. 1.0/3 becomes "0.333333333333333", which
        // reads back different, so the exact double goes into the column with that text beside it.
        if (numberOf(slot) == d) {
            m_kinds[cell] = kNumberText;
        } else {
            m_kinds[cell] = kNumber;
            numbersOf(field)[row] = d;
        }
    } else {
        m_kinds[cell] = kOther;
        m_others.insert(cell, value);
        slot = QString();
    }
}

QString SelectResult::text(int field, int row) const {
    if (!inside(field, row)) return QString();
    const qsizetype cell = at(field, row);
    // Texts (and numbers' texts where they were made) are handed over as
    // they are kept, without a copy.
    switch (kindOf(cell)) {
    case kOther:
        // A text made for the value (by Filler) is preferred over converting the stored value.
        if (const QString& made = slotOf(field, row); !made.isNull()) return made;
        return m_others.value(cell).toString();
    case kNumber:
        if (const QString& made = slotOf(field, row); !made.isNull()) return made;
        return NumberText(numberAt(field, row));
    case kText:
    case kNullNumber:
    case kNumberText:
        break;
    }
    return slotOf(field, row);
}

double SelectResult::number(int field, int row) const {
    if (!inside(field, row)) return 0;
    const qsizetype cell = at(field, row);
    if (kindOf(cell) == kNumber) return numberAt(field, row);
    if (kindOf(cell) == kNumberText) return numberOf(slotOf(field, row));
    if (kindOf(cell) == kNullNumber) return 0;
    // Text cells and other values are converted: "12" gives 12, while "abc" fails and gives 0.
    const QVariant v = data(field, row);
    if (!v.isValid()) return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? d : 0;
}

int SelectResult::fieldIndex(const QString& name) const {
    // Names come from row 0. The empty last column is never searched, and the first of duplicate
    // names wins.
    for (int i = 0; i < m_fieldCount; ++i)
        if (data(i, 0).toString().compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant SelectResult::value(const QString& fieldName, int row) const {
    // An unknown name gives -1, which lies outside the table, so the result is an invalid
    // QVariant.
    return data(fieldIndex(fieldName), row);
}
