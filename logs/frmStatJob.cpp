/*
 * Shows one worker's summed workload per job type (kinds, volumes and amount) for a year, a month,
 * a day or a range of days. Form_Load lists the job types matching m_strJobHead as grid rows and
 * keeps them in m_jobTypes; the worker comes from system value 4 and today from system value 1.
 * The option buttons choose the mode and the calendar the day. In range mode the two date boxes
 * are used, and the white one takes each clicked day. cmdStat_Click turns the calendar day into a
 * period, StatJobSql builds the select, and subStatJob writes each sum into its job type's row.
 */
#include "frmStatJob.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "LibControls.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibText.h"
#include "BoxTexts.h"
#include "PlatformGrid.h"
#include "WindowSizeGuard.h"
#include "units.h"

namespace {

// White marks the box that takes the next calendar day; grey marks a box that does not.
const QColor kWhite(255, 255, 255);
const QColor kGrey(212, 212, 212);

void setBoxColour(QLineEdit* box, const QColor& c) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Text, Qt::black);
    box->setPalette(p);
}

// The target test compares the base colour exactly with kWhite, so only setBoxColour's white
// counts.
bool isWhite(const QLineEdit* box) { return box->palette().color(QPalette::Base) == kWhite; }

}  // namespace

QString StatJobSql(const QString& worker, const QString& period, bool range, const QString& bgnDay,
                   const QString& endDay) {
    QString s = QStringLiteral(" SELECT job_type, SUM(kind),SUM(volume),SUM(amount) FROM wkr_job_qty WHERE wkr_no_f=") +
                LIB_SqlQuote(worker);
    // Range mode keeps oper_date between the two box texts, both ends included. Otherwise a prefix
    // match applies, so a four-character year period matches every oper_date starting with it.
    if (range)
        s += QStringLiteral(" AND oper_date >= ") + LIB_SqlQuote(bgnDay) + QStringLiteral(" AND oper_date<=") +
             LIB_SqlQuote(endDay);
    else
        s += QStringLiteral(" AND oper_date LIKE ") + LIB_SqlQuote(period + QLatin1Char('%'));
    return s + QStringLiteral(" GROUP BY job_type ORDER BY job_type");
}

// Uses at most fifteen significant digits in the shortest form: 3.0 gives "3", 12.5 gives "12.5",
// and 0.1 + 0.2 gives "0.3".
QString StatJobNumber(double value) { return QString::number(value, 'g', 15); }

frmStatJob::frmStatJob(QWidget* owner) : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmStatJob"));
    setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < 2; ++i) {
        lblTitle[i] = new QLabel(this);
        lblTitle[i]->setObjectName(QStringLiteral("lblTitle_%1").arg(i));
    }
    spdJob = new PlatformGrid(this);
    spdJob->setObjectName(QStringLiteral("spdJob"));
    // Column 0 holds the job names; columns 1 to 3 hold the three sums.
    spdJob->SetMaxCols(3);
    spdJob->SetEditable(PlatformGrid::Editable::None);
    spdJob->SetExtendLastCol(false);
    fraStatType = new QGroupBox(this);
    fraStatType->setObjectName(QStringLiteral("fraStatType"));
    auto* fl = new QGridLayout(fraStatType);
    for (int i = 0; i < 4; ++i) {
        optStatType[i] = new QRadioButton(fraStatType);
        optStatType[i]->setObjectName(QStringLiteral("optStatType_%1").arg(i));
        // Each option spans the frame's three columns; the date boxes and the separator share row
        // 4 below them.
        fl->addWidget(optStatType[i], i, 0, 1, 3);
        connect(optStatType[i], &QRadioButton::clicked, this, [this, i] { optStatType_Click(i); });
    }
    txtBgnDay = new QLineEdit(fraStatType);
    txtBgnDay->setObjectName(QStringLiteral("txtBgnDay"));
    txtEndDay = new QLineEdit(fraStatType);
    txtEndDay->setObjectName(QStringLiteral("txtEndDay"));
    // The separator label moves into the frame so the frame's grid layout can hold it.
    lblTitle[1]->setParent(fraStatType);
    for (QLineEdit* box : {txtBgnDay, txtEndDay}) {
        box->setMaxLength(30);
        // The filter takes presses on the boxes (choosing the calendar's target box) and typed
        // keys (the date mask).
        box->installEventFilter(this);
        // Locked, the boxes take nothing pasted; should they ever be
        // unlocked, a paste still meets the date mask the keys meet.
        LIB_HoldToKeyRule(box, box == txtBgnDay ? QStringLiteral("起始日期") : QStringLiteral("截止日期"),
                          LIB_MaskKeyRule(QStringLiteral("####-##-##")));
    }
    fl->addWidget(txtBgnDay, 4, 0);
    fl->addWidget(lblTitle[1], 4, 1);
    fl->addWidget(txtEndDay, 4, 2);
    cmdStat = new QPushButton(this);
    cmdStat->setObjectName(QStringLiteral("cmdStat"));
    cmdExit = new QPushButton(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    calJob = new QCalendarWidget(this);
    calJob->setObjectName(QStringLiteral("calJob"));
    connect(cmdStat, &QPushButton::clicked, this, [this] { cmdStat_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { LIB_UnloadWidget(this); });
    connect(calJob, &QCalendarWidget::clicked, this, [this](const QDate& d) { calJob_DateClick(d); });

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(lblTitle[0]);
    left->addWidget(spdJob, 1);
    auto* right = new QGridLayout;
    right->addWidget(fraStatType, 0, 0, 2, 1);
    right->addWidget(cmdStat, 0, 1, Qt::AlignTop);
    right->addWidget(cmdExit, 1, 1, Qt::AlignTop);
    right->addWidget(calJob, 2, 0, 1, 2);
    top->addLayout(left, 1);
    top->addLayout(right);
    resize(760, 360);
}

void frmStatJob::showEvent(QShowEvent* e) {
    if (!m_loaded) Form_Load();
    QWidget::showEvent(e);
}

void frmStatJob::subInitCaptions() {
    setWindowTitle(QStringLiteral("工作量统计"));
    cmdStat->setText(QStringLiteral("统计(&S)"));
    cmdExit->setText(QStringLiteral("退出(&X)"));
    fraStatType->setTitle(QStringLiteral("类型"));
    lblTitle[0]->setText(QStringLiteral("工号:"));
    lblTitle[1]->setText(QStringLiteral("-"));
    const QString options[4] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日"),
                                QStringLiteral("区间")};
    for (int i = 0; i < 4; ++i) optStatType[i]->setText(options[i]);
    spdJob->SetText(1, 0, QStringLiteral("种数"));
    spdJob->SetText(2, 0, QStringLiteral("册数"));
    spdJob->SetText(3, 0, QStringLiteral("价格"));
}

void frmStatJob::Form_Load() {
    if (m_loaded) return;
    // Set first, so a later call, such as the first show after a caller's own call, returns at
    // once.
    m_loaded = true;
    LIB_CenterForm(this, 0);
    subInitCaptions();
    lblTitle[0]->setText(lblTitle[0]->text() + LIB_GetSysValue(4).toString());
    g_strSql = QStringLiteral("SELECT job_type,job_name FROM job_type WHERE job_type LIKE ") +
               LIB_SqlQuote(m_strJobHead) + QStringLiteral(" ORDER BY job_type");
    if (LIB_DB_SelectData(g_strSql, m_jobTypes) < 0) {
        LIB_ShowDBError();
        // On failure the result is emptied, so the grid gets no rows and later statistics find no
        // job type to match.
        m_jobTypes = SelectResult();
    }
    spdJob->SetMaxRows(m_jobTypes.RecordCount());
    // Row k+1 shows record k of m_jobTypes (result row k+2); subStatJob relies on this order.
    for (int i = 0; i < m_jobTypes.RecordCount(); ++i) spdJob->SetText(0, i + 1, m_jobTypes.text(1, i + 2));
    LIB_AutoFitCols(spdJob, 0, 0);
    spdJob->SetColWidth(0, spdJob->ColWidth(0) + 8);
    // Each sum gets 64 pixels; subFitContents reckons with the same 3 × 64.
    for (int c = 1; c <= 3; ++c) spdJob->SetColWidth(c, 64);
    const QString today = LIB_GetSysValue(1).toString();
    const QDate d = QDate::fromString(today, QStringLiteral("yyyy-MM-dd"));
    // A date that does not parse leaves the calendar on its own day; the boxes still get the text
    // as it is.
    if (d.isValid()) calJob->setSelectedDate(d);
    txtBgnDay->setText(today);
    txtEndDay->setText(today);
    for (QLineEdit* box : {txtBgnDay, txtEndDay}) {
        setBoxColour(box, kWhite);
        // Read-only and disabled, the boxes change only through calendar clicks in range mode.
        box->setReadOnly(true);
        box->setEnabled(false);
        // A whole date ("2026-12-13"), never its last characters only.
        KeepBoxTextWhole(box);
    }
    // Day is the starting mode.
    optStatType[StatDay]->setChecked(true);
    subFitContents();
}

void frmStatJob::subFitContents() {
    // Room for the names and all three sums without scrolling, where the
    // screen leaves it; on a small one the table scrolls its sums rather
    // than run under the frame.
    const int wanted = spdJob->ColWidth(0) + 3 * 64 + spdJob->verticalHeader()->width() + 24;
    spdJob->setMinimumWidth(wanted);
    layout()->activate();
    const QSize room = LargestClientSize(this);
    QSize need = layout()->totalMinimumSize();
    if (need.width() > room.width()) {
        // When the window would be wider than the screen, the grid gives up the excess, but not
        // below 1800 twips. For example, wanted 500, need 1100 and room 1000 make the grid's
        // minimum 400, if that is above the floor.
        spdJob->setMinimumWidth(std::max(TwipsToPixels(1800), wanted - (need.width() - room.width())));
        layout()->activate();
        need = layout()->totalMinimumSize();
    }
    // The window as large as its contents need (the calendar's six weeks
    // included): the size it was opened at, or the screen's, may be less.
    setMinimumSize(need.boundedTo(room));
    if (width() < need.width() || height() < need.height()) {
        resize(size().expandedTo(need).boundedTo(room));
        LIB_CenterForm(this, 0);
    }
}

int frmStatJob::StatTypeChosen() const {
    for (int i = 0; i < 4; ++i)
        if (optStatType[i]->isChecked()) return i;
    // With no option checked, the mode counts as day.
    return StatDay;
}

void frmStatJob::optStatType_Click(int index) {
    optStatType[index]->setChecked(true);
    const bool range = index == StatRange;
    for (QLineEdit* box : {txtBgnDay, txtEndDay}) {
        // Leaving range mode disables the boxes but keeps their colours.
        box->setEnabled(range);
        // Neither box takes a calendar day until the worker picks one.
        if (range) setBoxColour(box, kGrey);
    }
}

void frmStatJob::txtBgnDay_Click() {
    // After a click exactly one box is white, and calJob_DateClick writes only into white boxes.
    setBoxColour(txtBgnDay, kWhite);
    setBoxColour(txtEndDay, kGrey);
}

void frmStatJob::txtEndDay_Click() {
    setBoxColour(txtEndDay, kWhite);
    setBoxColour(txtBgnDay, kGrey);
}

void frmStatJob::calJob_DateClick(const QDate& date) {
    // Outside range mode, the calendar only selects the day that cmdStat_Click reads.
    if (StatTypeChosen() == StatRange) {
        const QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
        for (QLineEdit* box : {txtBgnDay, txtEndDay})
            if (isWhite(box)) box->setText(text);
    }
    cmdStat->setFocus();
}

void frmStatJob::cmdStat_Click() {
    const QString date = calJob->selectedDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString period = date;
    switch (StatTypeChosen()) {
    // Year keeps the first four characters of yyyy-MM-dd and month the first seven. Day and range
    // keep the whole date, and the range period goes unused because StatJobSql takes the box
    // texts.
    case StatYear: period = date.left(4); break;
    case StatMonth: period = date.left(7); break;
    default: break;
    }
    subStatJob(period);
}

void frmStatJob::clearCells() {
    for (int r = 1; r <= spdJob->MaxRows(); ++r)
        for (int c = 1; c <= 3; ++c) spdJob->SetText(c, r, QString());
}

void frmStatJob::subStatJob(const QString& period) {
    // The wait cursor is restored before any error box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g_strSql = StatJobSql(LIB_GetSysValue(4).toString(), period, StatTypeChosen() == StatRange, txtBgnDay->text(),
                          txtEndDay->text());
    SelectResult r;
    const int ret = LIB_DB_SelectData(g_strSql, r);
    // Old numbers under a new period would read as its workload: the cells
    // are emptied whether the select worked or not.
    clearCells();
    QApplication::restoreOverrideCursor();
    if (ret < 0) {
        LIB_ShowDBError();
        return;
    }
    // Each result row goes to the grid row of the job type with the same code. Codes not listed
    // are dropped, and listed types without rows stay empty.
    for (int i = 0; i < r.RecordCount(); ++i) {
        const QString job = r.text(0, i + 2);
        for (int k = 0; k < m_jobTypes.RecordCount(); ++k) {
            if (m_jobTypes.text(0, k + 2) != job) continue;
            // Result columns 1 to 3 hold the sums of kind, volume and amount, in the same order as
            // grid columns 1 to 3.
            for (int c = 1; c <= 3; ++c) spdJob->SetText(c, k + 1, StatJobNumber(r.number(c, i + 2)));
        }
    }
}

bool frmStatJob::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtBgnDay || watched == txtEndDay) {
        // A press on a box makes that box the calendar's target.
        if (e->type() == QEvent::MouseButtonPress) {
            if (watched == txtBgnDay) txtBgnDay_Click();
            else txtEndDay_Click();
        } else if (e->type() == QEvent::KeyPress) {
            // Only typed characters meet the mask; Tab, the arrows and
            // Home/End are the box's own.
            const int code = LIB_KeyCodeOf(static_cast<QKeyEvent*>(e));
            // A key the mask refuses (result 0) is swallowed by returning true.
            if (code != 0 && LIB_MaskKeyPress(static_cast<QLineEdit*>(watched), code, QStringLiteral("####-##-##")) == 0)
                return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
