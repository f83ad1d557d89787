/*
 * Holds what the log search and count windows share: the period pickers, the business,
 * operation-type, worker and workstation lists, the toolbar and the print. The constructor makes
 * the controls and ties the business and operation-type lists to their handlers. The first show
 * runs Form_Load, which sets both dates to today and loads the lists before the subclass's
 * subInitLogGrid; each refill raises its handler once by hand. A toolbar key dispatches to the
 * subclass's query or to the print. A successful query notes its description through
 * rememberPrintInfo, and subPrintLogGrid prints the subclass's ResultGrid with it.
 */
#include "frmLogWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolBar>

#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "PrintTable.h"

namespace {

// Position 0 of the operation-type, worker and workstation lists stands for no restriction;
// chosenText returns "" for it. cboType does not get this entry.
const QString kAny = QStringLiteral("[不限]");

// Refills a list in one step: "[不限]" and the entries, position 0 chosen,
// without raising its change handler (the caller runs it once itself).
void fillList(QComboBox* box, const QStringList& entries) {
    // While blocked, clear, addItems and setCurrentIndex raise no currentIndexChanged, so no
    // handler runs on a half-filled list.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(kAny);
    box->addItems(entries);
    box->setCurrentIndex(0);
}

// The entry's text when a position after "[不限]" is chosen; "" otherwise.
QString chosenText(const QComboBox* box) { return box->currentIndex() >= 1 ? box->currentText() : QString(); }

}  // namespace

frmLogWindow::frmLogWindow(QWidget* owner, const QString& caption, bool trimName)
    : QWidget(owner, Qt::Window), m_caption(caption), m_trimName(trimName) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    for (int i = 0; i < 2; ++i) {
        DTPicker1[i] = new QDateEdit(this);
        DTPicker1[i]->setObjectName(QStringLiteral("DTPicker1_%1").arg(i));
        DTPicker1[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        DTPicker1[i]->setCalendarPopup(true);
    }
    auto list = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(false);
        return box;
    };
    cboType = list("cboType");
    cboTypeDetail = list("cboTypeDetail");
    cboWkr = list("cboWkr");
    cboCpt = list("cboCpt");
    // Only changes the handlers are not blocked from see run them; the loads block the signal and
    // call the handler once themselves.
    connect(cboType, &QComboBox::currentIndexChanged, this, [this] { cboType_Click(); });
    connect(cboTypeDetail, &QComboBox::currentIndexChanged, this, [this] { cboTypeDetail_Click(); });
}

QLabel* frmLogWindow::panelLabel(const QString& objectName, const QString& caption) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(objectName);
    return l;
}

void frmLogWindow::showEvent(QShowEvent* e) {
    // The first show loads the lists; if a caller already ran Form_Load, this does nothing.
    if (!m_loaded) Form_Load();
    QWidget::showEvent(e);
}

void frmLogWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    subArrange();
}

void frmLogWindow::Form_Load() {
    // m_loading turns away a nested call while the load runs; m_loaded is set only after every
    // step has run.
    if (m_loaded || m_loading) return;
    m_loading = true;
    // The workstation's day: a worker looks up what happened on the day
    // the desk sees, whatever the server's clock says.
    const QDate today = QDate::currentDate();
    DTPicker1[0]->setDate(today);
    DTPicker1[1]->setDate(today);
    // The business types come first, since their handler loads the operation types; the subclass's
    // grid comes last.
    subLoadBusinessTypes();
    subLoadWorkers();
    subLoadComputers();
    subInitLogGrid();
    m_loading = false;
    m_loaded = true;
}

void frmLogWindow::subLoadBusinessTypes() {
    {
        const QSignalBlocker block(cboType);
        cboType->clear();
        cboType->addItems(kLogBusinessNames);
        // BusinessPositionOfHead maps m_strLogHead to the starting position in kLogBusinessNames.
        cboType->setCurrentIndex(BusinessPositionOfHead(m_strLogHead));
    }
    // Runs once after the block, so the operation types follow the chosen business.
    cboType_Click();
}

void frmLogWindow::cboType_Click() {
    const int pos = cboType->currentIndex();
    // Position 0, or -1 on an empty list, lists every operation type. Any other position lists
    // only the types whose code starts with the business code; for example, code "4" keeps the
    // types whose first character is 4.
    if (pos <= 0) subLoadLogTypes();
    else subLoadAreaLogTypes(GetBusinessCode(cboType->currentText()));
}

void frmLogWindow::subLoadLogTypes() {
    fillLogTypes(QStringLiteral(" SELECT distinct log_type,log_name ") + QStringLiteral("  FROM log_type ") +
                 QStringLiteral("  ORDER BY log_type "));
}

void frmLogWindow::subLoadAreaLogTypes(const QString& code) {
    fillLogTypes(QStringLiteral(" SELECT distinct log_type,log_name ") + QStringLiteral("   FROM log_type ") +
                 QStringLiteral("   WHERE substr(log_type,1,1) = ") + LIB_SqlQuote(code) +
                 QStringLiteral("   ORDER BY log_type "));
}

void frmLogWindow::fillLogTypes(const QString& sql) {
    g_strSql = sql;
    SelectResult r;
    // On failure the operation-type list keeps its old entries, and cboTypeDetail_Click is not
    // run.
    if (LIB_DB_SelectData(g_strSql, r) < 0) {
        LIB_ShowDBError();
        return;
    }
    QStringList entries;
    // Each entry is the code, a space, then the name; ReadFilter gets the key back through
    // LogEntryKey.
    for (int i = 0; i < r.RecordCount(); ++i) entries << r.text(0, i + 2) + QLatin1Char(' ') + r.text(1, i + 2);
    fillList(cboTypeDetail, entries);
    // The subclass's hook runs once per refill, because fillList blocked the change signal.
    cboTypeDetail_Click();
}

QToolBar* frmLogWindow::makeToolbar(QWidget* bar) {
    auto* tb = new QToolBar(bar);
    tb->setObjectName(QStringLiteral("Toolbar1"));
    tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char* key;
        QString caption;
    } buttons[] = {{"go", QStringLiteral("查询(&S) ")},
                   {"print", QStringLiteral("打印(&P) ")},
                   {"exit", QStringLiteral("退出(&E) ")}};
    for (const auto& b : buttons) {
        QAction* a = tb->addAction(b.caption);
        const QString key = QString::fromLatin1(b.key);
        a->setObjectName(key);
        // The key is captured by value, so each action passes its own key to Toolbar1_ButtonClick.
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    tb->adjustSize();
    return tb;
}

void frmLogWindow::Toolbar1_ButtonClick(const QString& key) {
    setFocus();
    if (key == QLatin1String("go")) subRunQuery();
    else if (key == QLatin1String("print")) subPrintLogGrid();
    else if (key == QLatin1String("exit")) LIB_UnloadWidget(this);
}

void frmLogWindow::subLoadWorkers() {
    g_strSql = QStringLiteral(" SELECT distinct wkr_no, wkr_name ") + QStringLiteral(" FROM lib_worker ");
    // A non-empty head restricts the window: the select returns only the logged-in worker.
    const bool restricted = !m_strLogHead.isEmpty();
    if (restricted) g_strSql += QStringLiteral(" WHERE wkr_no = ") + LIB_SqlQuote(g_strWorkerNo);
    g_strSql += QStringLiteral(" ORDER BY wkr_no ");
    SelectResult r;
    if (LIB_DB_SelectData(g_strSql, r) < 0) {
        LIB_ShowDBError();
        // The restriction does not hang on the list: ReadFilter keeps a
        // restricted window to the logged-in worker all the same.
        if (restricted) cboWkr->setEnabled(false);
        return;
    }
    QStringList entries;
    for (int i = 0; i < r.RecordCount(); ++i) {
        QString name = r.text(1, i + 2);
        // With trimName set, both ends are trimmed; without it, only trailing spaces are chopped,
        // so "  ab " becomes "ab" or "  ab".
        if (m_trimName) name = name.trimmed();
        else {
            while (name.endsWith(QLatin1Char(' '))) name.chop(1);
        }
        entries << LogWorkerEntry(r.text(0, i + 2), name);
    }
    // The pseudo workers follow the database rows.
    for (const PseudoWorker& p : kPseudoWorkers)
        entries << LogWorkerEntry(QString::fromUtf8(p.code), QString::fromUtf8(p.caption));
    fillList(cboWkr, entries);
    if (restricted) {
        // Position 1 is the first entry after [不限]. The list is only shown, since ReadFilter takes
        // g_strWorkerNo for a restricted window.
        cboWkr->setCurrentIndex(1);
        cboWkr->setEnabled(false);
    }
}

void frmLogWindow::subLoadComputers() {
    g_strSql = QStringLiteral(" SELECT distinct comp_name ") + QStringLiteral("  FROM loca_comp_lst ") +
               QStringLiteral("  ORDER BY comp_name ");
    SelectResult r;
    // If the select fails, the list stays as it was. At load that is empty, so currentIndex is -1,
    // chosenText gives "" and no workstation filter applies.
    if (LIB_DB_SelectData(g_strSql, r) < 0) {
        LIB_ShowDBError();
        return;
    }
    QStringList entries;
    for (int i = 0; i < r.RecordCount(); ++i) entries << r.text(0, i + 2);
    fillList(cboCpt, entries);
}

LogFilter frmLogWindow::ReadFilter() const {
    LogFilter f;
    // Both dates go into the filter as yyyy-MM-dd text.
    f.startDate = DTPicker1[0]->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.endDate = DTPicker1[1]->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Position 0 of cboType stands for every business and leaves the business empty.
    if (cboType->currentIndex() >= 1) f.business = GetBusinessCode(cboType->currentText());
    f.logType = LogEntryKey(chosenText(cboTypeDetail));
    // A window opened for the logged-in worker shows that worker's rows
    // only, also when its worker list could not be loaded.
    f.worker = !m_strLogHead.isEmpty() ? g_strWorkerNo.trimmed() : LogEntryKey(chosenText(cboWkr));
    f.computer = chosenText(cboCpt);
    return f;
}

QString frmLogWindow::PeriodText() const {
    return QStringLiteral("统计时期: ") + DTPicker1[0]->date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("到") + DTPicker1[1]->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void frmLogWindow::rememberPrintInfo() {
    QString worker = cboWkr->currentText();
    // An empty worker list, left by a failed select, still names the restricted worker in the
    // print.
    if (worker.isEmpty() && !m_strLogHead.isEmpty()) worker = g_strWorkerNo;
    m_printInfo = {PeriodText(), QStringLiteral("工作人员：") + worker,
                   QStringLiteral("业务类型：") + cboType->currentText(),
                   QStringLiteral("操作类型：") + cboTypeDetail->currentText()};
}

void frmLogWindow::subPrintLogGrid() {
    PlatformGrid* grid = ResultGrid();
    const int rows = grid->MaxRows();
    const int cols = grid->MaxCols();
    // No print for an empty grid, or before any query has noted its four lines of description.
    if (rows <= 0 || m_printInfo.size() < 4) return;
    // The grid's rows are handed over shared, the captions from its
    // caption row; the lines carry no record.
    QStringList captions;
    QVector<int> gridCols;
    // Columns 1 to cols in grid order, with their captions read from row 0.
    for (int c = 1; c <= cols; ++c) {
        captions << grid->GetText(c, 0);
        gridCols << c;
    }
    FillPrintTableFromGrid(grid, captions, gridCols, nullptr);
    QWidget* preview = FlexPrintPreview(this);
    if (!preview) return;
    SetWindowValue(preview, "m_iSimplePrint", 1);
    SetWindowValue(preview, "m_strApp", QString());
    // The rows describe the query that produced them, not the filters as
    // the worker may have changed them since.
    FlexPrintSetInfo(preview, 0, m_caption);
    // Slot 0 is the window's caption. Slots 1 to 4 hold the noted period, worker, business and
    // operation type. Slots 5 and 6 hold the maker and the date, from system values 4 and 1.
    for (int i = 0; i < 4; ++i) FlexPrintSetInfo(preview, i + 1, m_printInfo[i]);
    FlexPrintSetInfo(preview, 5, QStringLiteral("制表人：") + LIB_GetSysValue(4).toString());
    FlexPrintSetInfo(preview, 6, QStringLiteral("制表日期：") + LIB_GetSysValue(1).toString());
    if (PlatformGrid* print = FlexPrintGrid(preview)) {
        // Column alignment covers every line in one step; the caption rows
        // carry their own.
        for (int c = 0; c < print->Cols(); ++c) {
            print->SetColAlignment(c, Qt::AlignCenter);
            // The cells of rows 0 to FixedRows() are centred as well, within Rows(); with one
            // fixed row, that is rows 0 and 1.
            for (int r = 0; r < print->FixedRows() + 1 && r < print->Rows(); ++r)
                print->SetCellAlignment(r, c, Qt::AlignCenter);
        }
    }
    FlexPrintShowModal(preview);
}
