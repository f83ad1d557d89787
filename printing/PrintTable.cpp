#include "PrintTable.h"

#include "CommandRegistry.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "PlatformGrid.h"
#include "SideBySide.h"
#include "frmFlexPrint.h"

PrintTable g_varPrintData;
int g_lngPrintCols = 0;
int g_lngPrintRows = 0;

void PrintTable::Redim(int lastRow, int lastCol) {
    m_cells.clear();
    m_shared = false;
    m_lines.clear();
    m_first = 0;
    m_measured = PlatformGrid::LinesMeasured();
    m_at.clear();
    m_captions.clear();
    m_records.clear();
    m_written.clear();
    if (lastRow < 0 || lastCol < 0) {
        m_lastRow = m_lastCol = -1;
        return;
    }
    m_lastRow = lastRow;
    m_lastCol = lastCol;
    m_cells.resize(static_cast<qsizetype>(lastRow + 1) * (lastCol + 1));
}

void PrintTable::SetLines(const QStringList& captions, const QVector<QStringList>& lines, const QVector<int>& at,
                          const QStringList& records, qsizetype first, qsizetype count,
                          const PlatformGrid::LinesMeasured& measured) {
    Redim(-1, -1);
    m_shared = true;
    first = std::clamp<qsizetype>(first, 0, lines.size());
    count = count < 0 ? lines.size() - first : std::min(count, lines.size() - first);
    m_lastRow = static_cast<int>(count);
    m_lastCol = static_cast<int>(captions.size());
    m_lines = lines;
    m_first = first;
    m_measured = measured;
    m_at = at;
    m_at.resize(m_lastCol + 1, -1);
    m_captions = captions;
    m_records = records;
}

void PrintTable::Clear() { Redim(-1, -1); }

const QString* PrintTable::lineCell(int row, int col) const {
    if (row == 0) return col >= 1 && col <= m_captions.size() ? &m_captions.at(col - 1) : nullptr;
    const int at = m_at.at(col);
    if (at < 0) return col == 0 && row <= m_records.size() ? &m_records.at(row - 1) : nullptr;
    const QStringList& line = m_lines.at(m_first + row - 1);
    return at < line.size() ? &line.at(at) : nullptr;
}

bool PrintTable::SharedLines(QVector<QStringList>& lines, qsizetype& first, QVector<int>& at,
                             PlatformGrid::LinesMeasured* measured) const {
    if (!m_shared || !m_written.isEmpty()) return false;
    lines = m_lines;
    first = m_first;
    if (measured) *measured = m_measured;
    at = m_at;
    return true;
}

QVariant PrintTable::Cell(int row, int col) const {
    if (!Contains(row, col)) return QVariant();
    if (!m_shared) return m_cells[static_cast<qsizetype>(row) * (m_lastCol + 1) + col];
    if (!m_written.isEmpty()) {
        const auto it = m_written.constFind(static_cast<qint64>(row) * (m_lastCol + 1) + col);
        if (it != m_written.cend()) return it.value();
    }
    const QString* text = lineCell(row, col);
    return text ? QVariant(*text) : QVariant();
}

QString PrintTable::Text(int row, int col) const {
    if (!Contains(row, col)) return QString();
    if (!m_shared || !m_written.isEmpty()) return Cell(row, col).toString();
    const QString* text = lineCell(row, col);
    return text ? *text : QString();
}

bool PrintTable::SetCell(int row, int col, const QVariant& value) {
    if (!Contains(row, col)) return false;
    if (m_shared) m_written.insert(static_cast<qint64>(row) * (m_lastCol + 1) + col, value);
    else m_cells[static_cast<qsizetype>(row) * (m_lastCol + 1) + col] = value;
    return true;
}

QWidget* FlexPrintPreview(QWidget* owner) { return LoadRegisteredWindow(QStringLiteral("frmFlexPrint"), owner); }

void FlexPrintSetInfo(QWidget* preview, int index, const QString& text) {
    if (auto* w = qobject_cast<frmFlexPrint*>(preview)) w->SetInfoText(index, text);
}

PlatformGrid* FlexPrintGrid(QWidget* preview) {
    auto* w = qobject_cast<frmFlexPrint*>(preview);
    if (!w) return nullptr;
    w->EnsureLoaded();
    return w->grdOrder;
}

void FlexPrintShowModal(QWidget* preview) {
    if (auto* w = qobject_cast<frmFlexPrint*>(preview)) w->ShowModal();
}

void ResetPrintTable() {
    g_varPrintData.Clear();
    g_lngPrintCols = 0;
    g_lngPrintRows = 0;
}

void FillPrintTable(const QStringList& captions, const QVector<QStringList>& lines) {
    QVector<int> at(captions.size() + 1);
    for (int c = 0; c < at.size(); ++c) at[c] = c;
    g_varPrintData.SetLines(captions, lines, at);
    g_lngPrintRows = g_varPrintData.LastRow();
    g_lngPrintCols = g_varPrintData.LastCol();
}

void FillPrintTableFromGrid(const PlatformGrid* grid, const QStringList& captions, const QVector<int>& gridCols,
                            const std::function<QString(int row)>& recordOfRow, int recordEntry) {
    // The grid's own lists of its rows go into the table, each shared: the
    // list on screen and the printed one hold the same texts once.
    // Taken in ranges side by side: each line is a list handed on whole and
    // its record number (see the header: recordOfRow only reads).
    const int rows = std::max(0, grid->MaxRows());
    // A grid showing a list shared from elsewhere (SetSharedTable) hands on
    // those lists, each column read where the grid reads it; once a row has
    // been written the grid's own texts are taken.
    QVector<int> sharedAt{-1};
    bool shared = rows > 0 && grid->AllRowsShared();
    for (int col : gridCols) {
        const int entry = col >= 0 && col < grid->Cols() ? grid->SharedEntryOf(col) : -1;
        if (entry == PlatformGrid::kLineNumber) shared = false;
        sharedAt << entry;
    }
    // The record numbers read where the shared lists hold them: a long list
    // hands its records on without a copy of each (a first print's fresh
    // memory is what the worker waits for most).
    const bool recordsShared = shared && recordEntry >= 0;
    if (recordsShared) sharedAt[0] = recordEntry;
    // A list still showing its lists where they stand hands them on whole,
    // with what it measured of them: nothing is gone over line by line.
    QVector<QStringList> inPlace;
    qsizetype first = 0;
    PlatformGrid::LinesMeasured measured;
    if (shared && (recordsShared || !recordOfRow) && grid->SharedLinesInPlace(inPlace, first, &measured)) {
        g_varPrintData.SetLines(captions, inPlace, sharedAt, {}, first, rows, measured);
        g_lngPrintRows = g_varPrintData.LastRow();
        g_lngPrintCols = g_varPrintData.LastCol();
        return;
    }
    QVector<QStringList> lines(rows);
    QStringList records;
    if (recordOfRow && !recordsShared) records.resize(rows);
    QStringList* line = lines.data();
    QString* record = recordOfRow && !recordsShared ? records.data() : nullptr;
    ForRangesSideBySide(rows, 1, [grid, line, record, shared, &recordOfRow](int from, int to) {
        for (int i = from; i < to; ++i) {
            line[i] = shared ? grid->SharedList(i + 1) : grid->SharedRowTexts(i + 1);
            if (record) record[i] = recordOfRow(i + 1);
        }
    }, 20000);
    QVector<int> at{-1};
    for (int col : gridCols) at << (col >= 0 && col < grid->Cols() ? col : -1);
    g_varPrintData.SetLines(captions, lines, shared ? sharedAt : at, records);
    g_lngPrintRows = g_varPrintData.LastRow();
    g_lngPrintCols = g_varPrintData.LastCol();
}

void FlexPrintShowList(QWidget* owner, const QString& app, const QStringList& info) {
    QWidget* preview = FlexPrintPreview(owner);
    if (!preview) {
        LIB_ShowMsg(QStringLiteral("E打印预览窗口不可用。"));
        return;
    }
    SetWindowValue(preview, "m_iSimplePrint", 0);
    SetWindowValue(preview, "m_strApp", app);
    for (int i = 0; i < info.size(); ++i) FlexPrintSetInfo(preview, i, info.at(i));
    FlexPrintShowModal(preview);
}

QString FlexPrintClosingLine() {
    return QStringLiteral("制表日期：") + LIB_GetSysValue(1).toString() + QStringLiteral("  经手人：") +
           LIB_GetSysValue(4).toString();
}
