#pragma once
// PreviewCapture: for tests of windows that print through the print preview
// (frmFlexPrint). While a PreviewCapture lives, every preview that a window
// shows modally is read as it stands once loaded and laid out, then closed,
// so the window's print routine returns at once, as when a worker closes the
// preview. Like MessageResponder, make it a local of the test:
//
//     PreviewCapture preview;
//     window.subPrint();                          // fills the print table, shows the preview
//     ASSERT_EQ(preview.count(), 1);
//     const CapturedPreview& p = preview.last();
//     EXPECT_EQ(p.caption, "打印预览－委托申请清单");
//     EXPECT_EQ(p.pageTexts[1], "申请起始日期：2026-01-01");
//     EXPECT_EQ(p.cell(0, 1), "书名");             // grid row 0: the captions
//     EXPECT_EQ(p.cell(2, 0), "1");                // grid rows 2..N+1: the lines, numbered
//     EXPECT_EQ(p.rowData[2].toString(), "1001");  // the line's marc_rec_no
//     EXPECT_EQ(p.lines(), 3);                     // N
//
// Grid numbering is the preview table's own: row 0 the captions, row 1 the
// hidden identity row, rows 2..N+1 the lines (print-table row r is grid row
// r + 1); column 0 the row numbers, columns 1..M the print table's columns.
// Captured also: the print table as handed over (its bounds and texts) and
// the members m_strApp and m_iSimplePrint as the caller left them at load.
// onShown() runs a test's own steps on the open preview before the capture
// (e.g. a menu command); the window is closed afterwards all the same.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class frmFlexPrint;

struct CapturedPreview {
    QString caption;               // window title
    QString strApp;                // m_strApp at the show
    int simplePrint = 0;           // m_iSimplePrint at the show
    int addOrder = 0;              // m_iAddOrder at the show
    QStringList pageTexts;         // lblInfo(0..6) and any further page texts
    QVector<QStringList> cells;    // every grid row, every column
    QVector<QVariant> rowData;     // the row data of every grid row
    QVector<bool> colHidden;       // per grid column
    QVector<bool> rowHidden;       // per grid row
    int printCols = 0;             // g_lngPrintCols at the show
    int printRows = 0;             // g_lngPrintRows at the show

    QString cell(int row, int col) const {
        return row >= 0 && row < cells.size() && col >= 0 && col < cells[row].size() ? cells[row][col] : QString();
    }
    // The lines shown (grid rows after the caption and identity rows).
    int lines() const { return cells.size() > 2 ? static_cast<int>(cells.size()) - 2 : 0; }
    // The texts of line n (1..N), columns 1..M.
    QStringList line(int n) const { return cells.value(n + 1).mid(1); }
    // The captions of columns 1..M.
    QStringList captions() const { return cells.value(0).mid(1); }
};

class PreviewCapture {
public:
    PreviewCapture();
    ~PreviewCapture();
    PreviewCapture(const PreviewCapture&) = delete;
    PreviewCapture& operator=(const PreviewCapture&) = delete;

    // Steps run on the shown preview before it is read and closed.
    void onShown(std::function<void(frmFlexPrint*)> steps) { m_steps = std::move(steps); }

    int count() const { return static_cast<int>(m_previews.size()); }
    const QList<CapturedPreview>& previews() const { return m_previews; }
    const CapturedPreview& last() const { return m_previews.last(); }

    // Reads a preview as it stands (also usable on a preview that a test
    // loaded itself).
    static CapturedPreview Read(const frmFlexPrint* preview);

private:
    QList<CapturedPreview> m_previews;
    std::function<void(frmFlexPrint*)> m_steps;
};
