#include "SelectResult.h"

#include <cmath>

SelectResult::SelectResult(int recordCount, int fieldCount)
    : m_recordCount(recordCount), m_fieldCount(fieldCount), m_filled(true),
      m_cells((fieldCount + 1) * (recordCount + 3)) {}

// A result no select has filled holds no table at all: every cell is outside.
QVariant SelectResult::data(int field, int row) const {
    if (!m_filled || field < 0 || row < 0 || field > m_fieldCount || row > m_recordCount + 2) return QVariant();
    return m_cells[row * (m_fieldCount + 1) + field];
}

void SelectResult::setData(int field, int row, const QVariant& value) {
    if (!m_filled || field < 0 || row < 0 || field > m_fieldCount || row > m_recordCount + 2) return;
    m_cells[row * (m_fieldCount + 1) + field] = value;
}

QVariant* SelectResult::rowCells(int row) {
    if (!m_filled || row < 0 || row > m_recordCount + 2) return nullptr;
    return m_cells.data() + row * (m_fieldCount + 1);
}

QString SelectResult::text(int field, int row) const {
    if (!m_filled || field < 0 || row < 0 || field > m_fieldCount || row > m_recordCount + 2) return QString();
    const QVariant& v = m_cells[row * (m_fieldCount + 1) + field];
    // Most cells are texts: handed over without a copy of the cell.
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
    if (!v.isValid()) return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Whole numbers without a fraction; the cast is only defined inside
        // the range of qint64, larger ones take the exponent form.
        if (std::fabs(d) < 9.2e18 && d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

double SelectResult::number(int field, int row) const {
    const QVariant v = data(field, row);
    if (!v.isValid()) return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? d : 0;
}

int SelectResult::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fieldCount; ++i)
        if (data(i, 0).toString().compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant SelectResult::value(const QString& fieldName, int row) const {
    return data(fieldIndex(fieldName), row);
}
