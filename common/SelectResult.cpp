#include "SelectResult.h"

#include <cmath>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "SideBySide.h"

// A long list's table holds millions of cells: they are made and unmade in
// ranges side by side (the memory of a fresh table is first touched there,
// by as many cores), not one by one on the calling thread.
class SelectResult::Cells {
public:
    explicit Cells(qsizetype count) : m_count(count), m_cells(allocate(count)) {
        ForRangesSideBySide(static_cast<int>(count), 1, [this](int from, int to) {
            for (int i = from; i < to; ++i) new (m_cells + i) QVariant();
        }, kMinWork);
    }
    Cells(const Cells& other) : m_count(other.m_count), m_cells(allocate(m_count)) {
        ForRangesSideBySide(static_cast<int>(m_count), 1, [this, &other](int from, int to) {
            for (int i = from; i < to; ++i) new (m_cells + i) QVariant(other.m_cells[i]);
        }, kMinWork);
    }
    Cells& operator=(const Cells&) = delete;
    ~Cells() {
        ForRangesSideBySide(static_cast<int>(m_count), 1, [this](int from, int to) {
            for (int i = from; i < to; ++i) m_cells[i].~QVariant();
        }, kMinWork);
        std::free(m_cells);
    }
    QVariant* data() { return m_cells; }

private:
    // A big table's memory in pages of 2 MiB where the system offers them:
    // fresh memory is handed over a page at a time, and the pages of a
    // hundred thousand rows' cells cost more than the cells.
    static QVariant* allocate(qsizetype count) {
        const std::size_t bytes = sizeof(QVariant) * static_cast<std::size_t>(std::max<qsizetype>(count, 1));
        constexpr std::size_t kHuge = std::size_t(2) << 20;
        void* p = nullptr;
#ifdef MADV_HUGEPAGE
        if (bytes >= 4 * kHuge) {
            p = std::aligned_alloc(kHuge, (bytes + kHuge - 1) / kHuge * kHuge);
            if (p) madvise(p, (bytes + kHuge - 1) / kHuge * kHuge, MADV_HUGEPAGE);
        }
#endif
        if (!p) p = std::malloc(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<QVariant*>(p);
    }

    // Below about this many cells, one thread does it faster.
    static constexpr qint64 kMinWork = 200000;
    qsizetype m_count;
    QVariant* m_cells;
};

SelectResult::SelectResult(int recordCount, int fieldCount)
    : m_recordCount(recordCount), m_fieldCount(fieldCount), m_filled(true),
      m_cells(std::make_shared<Cells>(static_cast<qsizetype>(fieldCount + 1) * (recordCount + 3))) {}

const QVariant* SelectResult::cells() const { return m_cells->data(); }

QVariant* SelectResult::writableCells() {
    // A copy of the result shares the cells until one of them writes.
    if (m_cells.use_count() > 1) m_cells = std::make_shared<Cells>(*m_cells);
    return m_cells->data();
}

// A result no select has filled holds no table at all: every cell is outside.
QVariant SelectResult::data(int field, int row) const {
    if (!m_filled || field < 0 || row < 0 || field > m_fieldCount || row > m_recordCount + 2) return QVariant();
    return cells()[row * (m_fieldCount + 1) + field];
}

void SelectResult::setData(int field, int row, const QVariant& value) {
    if (!m_filled || field < 0 || row < 0 || field > m_fieldCount || row > m_recordCount + 2) return;
    writableCells()[row * (m_fieldCount + 1) + field] = value;
}

QVariant* SelectResult::rowCells(int row) {
    if (!m_filled || row < 0 || row > m_recordCount + 2) return nullptr;
    return writableCells() + row * (m_fieldCount + 1);
}

QString SelectResult::text(int field, int row) const {
    if (!m_filled || field < 0 || row < 0 || field > m_fieldCount || row > m_recordCount + 2) return QString();
    const QVariant& v = cells()[row * (m_fieldCount + 1) + field];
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
