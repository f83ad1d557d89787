/*
 * Counts operation-log rows for the filter panel's period and choices, one grid row per record of
 * the count select (business code, operation type, worker, count), and adds a total row. The
 * shared base makes the date pickers and lists. The constructor places them in the condition frame
 * beside a note, a read-only grid and the toolbar. At load the base calls subInitLogGrid for the
 * captions. The toolbar's "go" reaches subStatLog through subRunQuery, which fills the grid and
 * notes the print description. subArrange places everything again on each resize.
 */
#include "frmLogStat.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolBar>

#include "LibControls.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "PlatformGrid.h"
#include "units.h"

namespace {

const QStringList kStatCaptions = {QStringLiteral("业务类型"), QStringLiteral("操作类型"),
                                   QStringLiteral("工作人员"), QStringLiteral("操作次数")};

}  // namespace

// false: worker names from the list select are only right-trimmed, so leading spaces stay.
frmLogStat::frmLogStat(QWidget* owner) : frmLogWindow(owner, QStringLiteral("日志统计"), false) {
    setObjectName(QStringLiteral("frmLogStat"));
    setMinimumSize(TwipsToPixels(9680), TwipsToPixels(7245));

    fraCondition = new QGroupBox(QStringLiteral("查询条件"), this);
    fraCondition->setObjectName(QStringLiteral("fraCondition"));
    auto* grid = new QGridLayout(fraCondition);
    const struct {
        QString caption;
        QWidget* field;
    } fields[] = {
        {QStringLiteral("起始日期"), DTPicker1[0]}, {QStringLiteral("截止日期"), DTPicker1[1]},
        {QStringLiteral("业务类型"), cboType},      {QStringLiteral("操作类型"), cboTypeDetail},
        {QStringLiteral("计算机名"), cboCpt},       {QStringLiteral("工作人员"), cboWkr},
    };
    // Two pairs to a row: pair i goes to row i/2, with its label in column 0 or 2 and its control
    // in column 1 or 3. For example, pair 3 (操作类型) lands in row 1, columns 2 and 3. Only the
    // control columns stretch.
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(panelLabel(QStringLiteral("lblCond_%1").arg(i), fields[i].caption), i / 2, (i % 2) * 2);
        grid->addWidget(fields[i].field, i / 2, (i % 2) * 2 + 1);
        grid->setColumnStretch((i % 2) * 2 + 1, 1);
    }
    // The frame's width is fixed here; subArrange gives the note frame whatever width remains
    // beside it.
    fraCondition->resize(TwipsToPixels(6600), fraCondition->sizeHint().height());

    fraNote = new QGroupBox(QStringLiteral("说明"), this);
    fraNote->setObjectName(QStringLiteral("fraNote"));
    lblNote = new QLabel(QStringLiteral("指定按操作日期，按操作类型分组列出各类型日志的操作次数。"), fraNote);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);

    spdShow = new PlatformGrid(this);
    spdShow->setObjectName(QStringLiteral("spdShow"));
    spdShow->SetEditable(PlatformGrid::Editable::None);

    picButton = new QWidget(this);
    picButton->setObjectName(QStringLiteral("picButton"));
    Toolbar1 = makeToolbar(picButton);
    picButton->resize(Toolbar1->width(), Toolbar1->height());
    resize(TwipsToPixels(11025), TwipsToPixels(7455));
    LIB_CenterForm(this, 0);
}

void frmLogStat::subInitLogGrid() {
    // No data rows until a count runs; row 0 carries the captions of columns 1 to 4.
    spdShow->SetMaxRows(0);
    spdShow->SetMaxCols(4);
    for (int c = 1; c <= 4; ++c) spdShow->SetText(c, 0, kStatCaptions[c - 1]);
}

void frmLogStat::subStatLog() {
    // Records of the select start at result row 2, so record i is read at i + 2. Column 0 is the
    // business code, shown through GetBusinessName, and column 3 is the count.
    g_strSql = LogStatSql(ReadFilter());
    SelectResult r;
    if (LIB_DB_SelectData(g_strSql, r) < 0) {
        // The grid keeps the last count; so does its print description.
        LIB_ShowDBError();
        return;
    }
    QVector<QStringList> rows;
    qint64 total = 0;
    for (int i = 0; i < r.RecordCount(); ++i) {
        // Count text that is not a whole number gives 0 and adds nothing to the total.
        const qint64 count = r.text(3, i + 2).toLongLong();
        total += count;
        rows << QStringList{QString::number(i + 1), GetBusinessName(r.text(0, i + 2)), r.text(1, i + 2),
                            r.text(2, i + 2), QString::number(count)};
    }
    // The total row is numbered after the last record: counts 2, 5 and 1 give rows numbered 1 to 3
    // and a total row numbered 4 holding 8. An empty result still gets a total row, numbered 1,
    // holding 0.
    rows << QStringList{QString::number(rows.size() + 1), QStringLiteral("合计"), QString(), QString(),
                        QString::number(total)};
    // Drawing is off while the table and its fitted widths change, then on again.
    spdShow->SetRedraw(false);
    spdShow->SetTable(rows);
    LIB_AutoFitCols(spdShow, 1, 0);
    spdShow->SetRedraw(true);
    // Noted only after a successful select, so the print describes these rows.
    rememberPrintInfo();
}

void frmLogStat::subArrange() {
    // Nothing to place while minimized, or before the constructor has made the toolbar and the
    // controls around it.
    if (isMinimized() || !Toolbar1) return;
    const int margin = TwipsToPixels(120);
    const int w = width(), h = height();
    fraCondition->move(margin, margin / 2);
    // The note frame takes the width left beside the condition frame, but at least 60 pixels
    // however narrow the window.
    const int noteWidth = w - fraCondition->width() - TwipsToPixels(280);
    fraNote->setGeometry(fraCondition->geometry().right() + margin, margin / 2, std::max(noteWidth, 60),
                         fraCondition->height());
    lblNote->setGeometry(margin, margin * 2, std::max(fraNote->width() - TwipsToPixels(450), 40),
                         fraNote->height() - margin * 3);
    picButton->move(w - picButton->width(), picButton->y());
    const int buttonTop = h - picButton->height() - TwipsToPixels(180);
    // The buttons move down to the bottom only when there is room; otherwise they keep their
    // previous top.
    if (buttonTop > 0) picButton->move(picButton->x(), buttonTop);
    const int top = fraCondition->geometry().bottom() + margin;
    const int gridWidth = w - margin - margin;
    const int gridHeight = picButton->y() - margin - top;
    // A grid squeezed to no height keeps the height it had.
    spdShow->setGeometry(margin, top, gridWidth, gridHeight > 0 ? gridHeight : spdShow->height());
    // The four columns share the width evenly, however the last count
    // fitted them.
    const int cols = std::max(1, spdShow->MaxCols());
    for (int c = 1; c <= spdShow->MaxCols(); ++c)
        spdShow->SetColWidth(c, (gridWidth - TwipsToPixels(750)) / cols);
}
