/*
 * Implements the log search window: it adds record, copy, certificate and three data boxes to the
 * filters of frmLogWindow, and shows a log grid over a detail grid. subSearchLog clears both
 * grids, builds the select from ReadSearchFilter through LogSearchSql and hands the rows to
 * subFillLog. subFillLog then calls spdLog_Click, which fills the detail columns from the copy,
 * record and reader selects. The data boxes open and take captions according to the chosen
 * operation type. A splitter bar dragged through eventFilter sets the position that subArrange
 * uses to divide the window between the two grids.
 */
#include "frmLogSearch.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>

#include "LibControls.h"
#include "LibDb.h"
#include "LibDbMarc.h"
#include "LibEnv.h"
#include "LibError.h"
#include "PlatformGrid.h"
#include "basCodeTable.h"
#include "units.h"

namespace {

// These default captions are restored whenever the operation type changes.
const QString kDataCaptions[3] = {QStringLiteral("事务内容一"), QStringLiteral("事务内容二"),
                                  QStringLiteral("事务内容三")};
// These are the captions of log columns 1 to 9; columns 10 to 12 take the current data labels.
const QStringList kLogCaptions = {QStringLiteral("操作日期"),   QStringLiteral("操作类型"),
                                  QStringLiteral("业务类型"),   QStringLiteral("工作人员"),
                                  QStringLiteral("计算机名"),   QStringLiteral("计算机馆藏地"),
                                  QStringLiteral("MARC记录号"), QStringLiteral("财产号"),
                                  QStringLiteral("读者证件号")};
// These are the row captions of detail column 1, the title side; the values go in column 2.
const QStringList kInfoCaptions1 = {QStringLiteral("索  书 号"), QStringLiteral("题      名"),
                                    QStringLiteral("责  任 者"), QStringLiteral("I  S  B N"),
                                    QStringLiteral("出  版 社"), QStringLiteral("出  版 年"),
                                    QStringLiteral("文献类型")};
// These are the row captions of detail column 3, the reader side; the values go in column 4.
const QStringList kInfoCaptions3 = {QStringLiteral("姓      名"), QStringLiteral("证  件 号"),
                                    QStringLiteral("条  码 号"), QStringLiteral("读者类型"),
                                    QStringLiteral("单       位"), QStringLiteral("年       级"),
                                    QStringLiteral("系       别")};

// The size is in twips, converted by TwipsToPixels, and serves as both the start size and the
// minimum.
constexpr int kWidthTwips = 13650;
constexpr int kHeightTwips = 8670;

// A data box open for typing (white) or shut (grey, locked, empty).
void setDataBoxOpen(QLineEdit* box, bool open) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, open ? QColor(Qt::white) : QColor(192, 192, 192));
    box->setPalette(p);
    box->setReadOnly(!open);
    // A shut box is emptied, so it contributes nothing to the filter: ReadSearchFilter reads an
    // empty value, and an empty value adds no clause.
    if (!open) box->clear();
}

}  // namespace

frmLogSearch::frmLogSearch(QWidget* owner) : frmLogWindow(owner, QStringLiteral("日志查询"), true) {
    setObjectName(QStringLiteral("frmLogSearch"));
    resize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
    setMinimumSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));

    fraCondition = new QGroupBox(QStringLiteral("查询条件"), this);
    fraCondition->setObjectName(QStringLiteral("fraCondition"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    txtMarc = edit("txtMarc");
    txtPropNo = edit("txtPropNo");
    txtCertId = edit("txtCertId");
    for (int i = 0; i < 3; ++i) {
        lblData[i] = panelLabel(QStringLiteral("lblData_%1").arg(i), kDataCaptions[i]);
        txtData[i] = new QLineEdit(this);
        txtData[i]->setObjectName(QStringLiteral("txtData_%1").arg(i));
    }
    auto* grid = new QGridLayout(fraCondition);
    const struct {
        QString caption;
        QWidget* field;
    } fields[] = {
        {QStringLiteral("起始日期"), DTPicker1[0]}, {QStringLiteral("截止日期"), DTPicker1[1]},
        {QStringLiteral("工作人员"), cboWkr},       {QStringLiteral("计算机名"), cboCpt},
        {QStringLiteral("业务类型"), cboType},      {QStringLiteral("操作类型"), cboTypeDetail},
        {QStringLiteral("MARC记录号"), txtMarc},   {QStringLiteral("财产号"), txtPropNo},
        {QStringLiteral("读者证件号"), txtCertId},
    };
    // Items 0 to 8 come from the table above, and items 9 to 11 are the data label and box pairs.
    // Each item fills row i / 3 with its label in column (i % 3) * 2 and its field beside it. For
    // example, i = 10 puts lblData[1] at row 3, column 2. Only the field columns stretch.
    for (int i = 0; i < 12; ++i) {
        QLabel* label = i < 9 ? panelLabel(QStringLiteral("lblCond_%1").arg(i), fields[i].caption) : lblData[i - 9];
        QWidget* field = i < 9 ? fields[i].field : txtData[i - 9];
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(field, i / 3, (i % 3) * 2 + 1);
        grid->setColumnStretch((i % 3) * 2 + 1, 1);
    }

    spdLog = new PlatformGrid(this);
    spdLog->setObjectName(QStringLiteral("spdLog"));
    spdLog->SetSelectionByRow(true);
    spdLog->setSelectionMode(QAbstractItemView::SingleSelection);
    // CellClicked delivers (row, col) but spdLog_Click takes (col, row), so the arguments are
    // swapped here.
    connect(spdLog, &PlatformGrid::CellClicked, this, [this](int row, int col) { spdLog_Click(col, row); });

    picSplit = new QWidget(this);
    picSplit->setObjectName(QStringLiteral("picSplit"));
    picSplit->setCursor(Qt::SplitVCursor);
    // The filter turns presses and moves on the bar into the splitter drag handlers.
    picSplit->installEventFilter(this);
    lblSplit = new QWidget(this);
    lblSplit->setObjectName(QStringLiteral("lblSplit"));
    lblSplit->setAutoFillBackground(true);
    QPalette sp = lblSplit->palette();
    sp.setColor(QPalette::Window, palette().color(QPalette::Dark));
    lblSplit->setPalette(sp);
    // lblSplit is the dark line that follows the mouse during a drag. It stays hidden otherwise.
    lblSplit->hide();

    spdInfo = new PlatformGrid(this);
    spdInfo->setObjectName(QStringLiteral("spdInfo"));
    // There are four visible columns: a caption and a value for the title, then the same for the
    // reader. Column 0 is hidden.
    spdInfo->SetMaxCols(4);
    spdInfo->SetMaxRows(7);
    spdInfo->SetColHidden(0, true);
    const QStringList infoHeads = {QStringLiteral("书目信息"), QStringLiteral("  "), QStringLiteral("读者信息"),
                                   QStringLiteral("  ")};
    for (int c = 1; c <= 4; ++c) spdInfo->SetText(c, 0, infoHeads[c - 1]);
    for (int r = 1; r <= 7; ++r) {
        spdInfo->SetText(1, r, kInfoCaptions1[r - 1]);
        spdInfo->SetText(3, r, kInfoCaptions3[r - 1]);
    }
    LIB_AutoFitCols(spdInfo, 1, 0);
    // This height is the detail grid's target in subArrange, which places the split this far above
    // the toolbar panel.
    m_infoHeight = TwipsToPixels(2700);
    spdInfo->resize(spdInfo->width(), m_infoHeight);

    picBotton = new QWidget(this);
    picBotton->setObjectName(QStringLiteral("picBotton"));
    Toolbar1 = makeToolbar(picBotton);
    // The panel is four pixels taller than the toolbar, which subArrange places at y = 2.
    picBotton->resize(width(), Toolbar1->height() + 4);
    LIB_CenterForm(this, 0);
}

void frmLogSearch::cboTypeDetail_Click() {
    for (int i = 0; i < 3; ++i) {
        setDataBoxOpen(txtData[i], false);
        lblData[i]->setText(kDataCaptions[i]);
    }
    // Index 0, or no selection at all, opens all three boxes. Otherwise they stay shut until
    // subLoadDataNames opens the ones the type names.
    if (cboTypeDetail->currentIndex() <= 0) {
        for (QLineEdit* box : txtData) setDataBoxOpen(box, true);
        return;
    }
    subLoadDataNames(LogEntryKey(cboTypeDetail->currentText()));
}

void frmLogSearch::subLoadDataNames(const QString& logType) {
    g_strSql = QStringLiteral(" SELECT distinct data_name1,data_name2,data_name3 ") +
               QStringLiteral("   FROM log_type ") + QStringLiteral("   WHERE log_type = ") + LIB_SqlQuote(logType);
    SelectResult r;
    if (LIB_DB_SelectData(g_strSql, r) < 0) {
        LIB_ShowDBError();
        return;
    }
    // Only the first row is read; row 2 of a result is its first record, as in subFillLog.
    if (r.RecordCount() < 1) return;
    for (int k = 0; k < 3; ++k) {
        const QString name = r.text(k, 2);
        // An empty name leaves that box shut with its default caption.
        if (name.isEmpty()) continue;
        lblData[k]->setText(name);
        setDataBoxOpen(txtData[k], true);
    }
}

void frmLogSearch::subInitLogGrid() {
    spdLog->SetMaxRows(0);
    spdLog->SetMaxCols(12);
    for (int c = 1; c <= 9; ++c) spdLog->SetText(c, 0, kLogCaptions[c - 1]);
    // Headers 10 to 12 copy the current data labels, so they match the operation type used for the
    // search.
    for (int k = 0; k < 3; ++k) spdLog->SetText(10 + k, 0, lblData[k]->text());
}

LogFilter frmLogSearch::ReadSearchFilter() const {
    // ReadFilter supplies the shared values; this adds the window's own boxes, trimmed.
    LogFilter f = ReadFilter();
    f.marcRecNo = txtMarc->text().trimmed();
    f.propNo = txtPropNo->text().trimmed();
    f.certId = txtCertId->text().trimmed();
    for (int k = 0; k < 3; ++k) f.data[k] = txtData[k]->text().trimmed();
    return f;
}

void frmLogSearch::subSearchLog() {
    // The grid is reset before the query, so a failing query leaves an empty grid with headers.
    subInitLogGrid();
    // The detail pane belongs to the rows that were in the grid.
    clearInfoColumn(2);
    clearInfoColumn(4);
    g_strSql = LogSearchSql(ReadSearchFilter());
    SelectResult r;
    if (LIB_DB_SelectData(g_strSql, r) < 0) {
        LIB_ShowDBError();
        return;
    }
    subFillLog(r);
}

void frmLogSearch::subFillLog(const SelectResult& r) {
    const int n = r.RecordCount();
    QVector<QStringList> rows;
    rows.reserve(n);
    // A long log has a handful of codes: their area names are looked up once.
    QHash<QString, QString> areaOf;
    for (int i = 0; i < n; ++i) {
        QStringList cells;
        cells.reserve(13);
        // Cell 0 is the row number, so select field j lands in grid column j + 1.
        cells << QString::number(i + 1);
        for (int j = 0; j < 12; ++j) {
            if (j != 2) {
                cells << r.text(j, i + 2);
                continue;
            }
            const QString code = r.text(2, i + 2);
            auto it = areaOf.constFind(code);
            // The business name is looked up once per distinct code; empty or unknown codes cache
            // an empty name.
            if (it == areaOf.constEnd()) it = areaOf.insert(code, GetBusinessName(code));
            cells << *it;
        }
        rows << cells;
    }
    spdLog->SetRedraw(false);
    spdLog->SetTable(rows);
    LIB_AutoFitCols(spdLog, 1, 0);
    spdLog->SetRedraw(true);
    rememberPrintInfo();
    if (n > 0) spdLog->SetActiveCell(1, 1);
    // This runs even with no rows. spdLog_Click then clears the detail pane and stops at its row
    // check.
    spdLog_Click(1, 1);
}

void frmLogSearch::clearInfoColumn(int col) {
    for (int r = 1; r <= 7; ++r) spdInfo->SetText(col, r, QString());
}

void frmLogSearch::fitInfoColumn(int col) {
    LIB_AutoFitCols(spdInfo, col, col);
    spdInfo->SetColWidthChars(col, spdInfo->ColWidthChars(col) + 1);
}

void frmLogSearch::spdLog_Click(int /*col*/, int row) {
    clearInfoColumn(2);
    clearInfoColumn(4);
    // The pane is cleared first, so a click outside the rows leaves it empty.
    if (row < 1 || row > spdLog->MaxRows()) return;
    const QString marc = spdLog->GetText(7, row);
    const QString prop = spdLog->GetText(8, row);
    const QString cert = spdLog->GetText(9, row);
    // A copy number takes precedence over a record number because its select also finds the record
    // through the copy. The reader side is filled independently.
    if (!prop.isEmpty()) subShowItemInfo(prop);
    else if (!marc.isEmpty()) subShowMarcInfo(marc);
    if (!cert.isEmpty()) subShowReaderInfo(cert);
}

namespace {

// Fills column 2 from a copy's or a record's select: only a single match
// says which title the row names.
bool fillTitleColumn(PlatformGrid* info, QString sql) {
    SelectResult r;
    // A failed select here clears the error without showing it and leaves the column empty.
    if (LIB_DB_SelectMarc(sql, r) < 0) {
        LIB_ClearError();
        return false;
    }
    if (r.RecordCount() != 1) return false;
    // Fields 0 to 5 go to rows 1 to 6. Field 6, the document type code, is shown as its name in
    // row 7.
    for (int k = 0; k < 6; ++k) info->SetText(2, k + 1, r.text(k, 2));
    info->SetText(2, 7, GetDocTypeName(r.text(6, 2)));
    return true;
}

}  // namespace

void frmLogSearch::subShowItemInfo(const QString& propNo) {
    if (fillTitleColumn(spdInfo, LogItemSql(propNo))) fitInfoColumn(2);
}

void frmLogSearch::subShowMarcInfo(const QString& marcRecNo) {
    if (fillTitleColumn(spdInfo, LogMarcSql(marcRecNo))) fitInfoColumn(2);
}

void frmLogSearch::subShowReaderInfo(const QString& certId) {
    g_strSql = LogReaderSql(certId);
    SelectResult r;
    if (LIB_DB_SelectData(g_strSql, r) < 0) {
        LIB_ShowDBError();
        return;
    }
    // Only the first record is used. The ORDER BY of LogReaderSql puts the card in force there.
    if (r.RecordCount() < 1) return;
    spdInfo->SetRedraw(false);
    // Fields 0, 1, 2, 4 and 5 go straight to rows k + 1. Fields 3 and 6 are codes shown by name in
    // rows 4 and 7.
    for (int k : {0, 1, 2, 4, 5}) spdInfo->SetText(4, k + 1, r.text(k, 2));
    spdInfo->SetText(4, 4, GetReaderTypeName(r.text(3, 2)));
    spdInfo->SetText(4, 7, GetDepartmentName(r.text(6, 2)));
    spdInfo->SetRedraw(true);
    fitInfoColumn(4);
}

void frmLogSearch::subArrange() {
    // spdLog is tested because a resize can arrive before the constructor has built the grids.
    if (isMinimized() || !spdLog) return;
    const int margin = TwipsToPixels(120);
    const int w = width(), h = height();
    picBotton->setGeometry(0, h - picBotton->height() - TwipsToPixels(60), w, picBotton->height());
    Toolbar1->move(picBotton->width() - Toolbar1->width(), 2);
    // Except in the single arrange after a drag, the split is recomputed so that the detail grid
    // keeps m_infoHeight. A dragged split therefore lasts only until the next resize.
    if (!m_splitFlag) m_splitPos = picBotton->y() - m_infoHeight - TwipsToPixels(100);
    const int inner = w - 2 * margin;
    fraCondition->setGeometry(margin, margin / 2, inner, fraCondition->sizeHint().height());
    const int logTop = fraCondition->geometry().bottom() + margin / 2;
    // A split position above the grid's top leaves the grid as it was.
    const int logHeight = m_splitPos - logTop;
    // A split at or above the grid's top keeps the grid's current height.
    spdLog->setGeometry(margin, logTop, inner, logHeight > 0 ? logHeight : spdLog->height());
    // Wide columns: the texts are long, a worker scrolls sideways.
    const int cols = std::max(1, spdLog->MaxCols());
    // Each column gets 1.5 times its share of the width. For example, 12 columns in 900 pixels get
    // 112 each, 1344 in all, so the grid scrolls sideways.
    for (int c = 1; c <= spdLog->MaxCols(); ++c) spdLog->SetColWidth(c, static_cast<int>(1.5 * inner / cols));
    const int bottom = spdLog->geometry().y() + spdLog->height();
    picSplit->setGeometry(margin, bottom, inner, TwipsToPixels(60));
    const int infoTop = picSplit->geometry().y() + picSplit->height();
    // The detail grid fills what lies between the splitter and a gap of 80 twips above the toolbar
    // panel. Without room, it keeps its height.
    const int infoHeight = picBotton->y() - TwipsToPixels(80) - infoTop;
    spdInfo->setGeometry(margin, infoTop, inner, infoHeight > 0 ? infoHeight : spdInfo->height());
}

void frmLogSearch::picSplit_MouseDown() {
    lblSplit->setGeometry(picSplit->geometry());
    lblSplit->show();
    // The line is raised so that it is drawn over both grids while it moves.
    lblSplit->raise();
    m_dragging = true;
}

void frmLogSearch::picSplit_MouseMove(int offset) {
    if (!m_dragging) return;
    // The offset is measured from the press point within the bar. The bar itself does not move
    // until the release.
    int pos = picSplit->y() + offset;
    // Room below for the detail grid, room above for the filters.
    if (height() - pos < TwipsToPixels(800)) pos = height() - TwipsToPixels(800);
    // The top limit is applied second, so it wins when the window is shorter than 2000 twips.
    if (pos < TwipsToPixels(1200)) pos = TwipsToPixels(1200);
    lblSplit->move(lblSplit->x(), pos);
    m_splitPos = pos;
}

void frmLogSearch::picSplit_MouseUp() {
    if (!m_dragging) return;
    m_dragging = false;
    lblSplit->hide();
    if (m_splitPos < TwipsToPixels(1200)) m_splitPos = TwipsToPixels(1200);
    // The flag holds for exactly one subArrange, so that call uses the dragged position instead of
    // recomputing it.
    m_splitFlag = true;
    subArrange();
    m_splitFlag = false;
}

bool frmLogSearch::eventFilter(QObject* watched, QEvent* e) {
    if (watched == picSplit) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) {
                // The press point is kept in the bar's own coordinates, as the base of later move
                // offsets.
                m_pressY = static_cast<int>(me->position().y());
                picSplit_MouseDown();
                return true;
            }
        } else if (e->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(e);
            // Moves are consumed even without the button pressed; only a held left button moves
            // the line.
            if (me->buttons() & Qt::LeftButton) picSplit_MouseMove(static_cast<int>(me->position().y()) - m_pressY);
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            picSplit_MouseUp();
            return true;
        }
    }
    // Events of other widgets, and other events of the bar, go to frmLogWindow.
    return frmLogWindow::eventFilter(watched, e);
}
