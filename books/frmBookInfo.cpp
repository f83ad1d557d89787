/*
 * Runs the book information window. It has a toolbar for the quick search (path box, one-cell
 * editor, and a check box that limits loans to one copy), a header grid with nine values of the
 * current title, the list of hit titles, and a tab bar over the detail grid, copy grid, record
 * text and loan-date filter. A search, either quick or through the dialog, fills g_varBookHitList
 * and the brief records. frmBookInfoSet lists them, subPickHit takes the record number from hidden
 * column 11 into m_strMarcNo, and subTabSwitch resets the tab's grids and calls the loader
 * registered for the tab's key. The loaders sit in static tables shared by every window.
 * pInitialize prepares each opening; closing sets m_blnClosing, which also stops a listing in
 * progress, and only hides the window.
 */
#include "frmBookInfo.h"

#include <QAction>
#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include "BookPrintLink.h"
#include "CommandRegistry.h"
#include "EditGridHook.h"
#include "GridCaptions.h"
#include "LibControls.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "ColumnMenu.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basBookInfo.h"
#include "basCaption.h"
#include "basCodeTable.h"
#include "frmMarcNoSeek.h"
#include "settings.h"
#include "units.h"

namespace {

// Function-local static, so loaders can be registered before any window exists; keyed by tab key.
QHash<QString, frmBookInfo::TabLoader>& Loaders() {
    static QHash<QString, frmBookInfo::TabLoader> loaders;
    return loaders;
}
// The one loader of the backup loan history; empty until one is registered.
frmBookInfo::TabLoader& BackupLoader() {
    static frmBookInfo::TabLoader loader;
    return loader;
}

const QString kSettings = QStringLiteral("Settings");
const QString kQuickList = QStringLiteral("QuickList");
constexpr int kHitCols = 12;     // 0 row number, 1..10 shown, 11 marc_rec_no
constexpr int kHitRecCol = 11;

// Hourglass for the life of a scope.
struct WaitCursor {
    // The override cursor is pushed on construction and popped on destruction, so an early return
    // still restores it and nested waits stack.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

int Px(double twips) { return TwipsToPixels(twips); }

}  // namespace

// Registering an empty loader removes the key, so that tab then shows only its captions.
void frmBookInfo::RegisterBookTabLoader(const QString& key, TabLoader loader) {
    if (loader) Loaders().insert(key, std::move(loader));
    else Loaders().remove(key);
}

void frmBookInfo::RegisterBookBackupLoader(TabLoader loader) { BackupLoader() = std::move(loader); }

// Empties both loader tables.
void frmBookInfo::ResetBookTabLoaders() {
    Loaders().clear();
    BackupLoader() = nullptr;
}

// Builds every child widget, wires the signals and installs the event filters. The grids are then
// set up as pInitialize sets them, so the window is complete before its first opening.
frmBookInfo::frmBookInfo(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmBookInfo"));
    setWindowTitle(QStringLiteral("书刊信息"));
    resize(Px(14400), Px(9600));

    tbStandard = new QToolBar(this);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    tbStandard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cboQuickSearch = new QComboBox(tbStandard);
    cboQuickSearch->setObjectName(QStringLiteral("cboQuickSearch"));
    cboQuickSearch->setMinimumWidth(Px(1800));
    txtQuickSearch = new PlatformGrid(tbStandard);
    txtQuickSearch->setObjectName(QStringLiteral("txtQuickSearch"));
    txtQuickSearch->setFixedSize(Px(2245), Px(300) + 4);
    chkOnly = new QCheckBox(QStringLiteral("仅显示本财产（条码）相关流通信息"), tbStandard);
    chkOnly->setObjectName(QStringLiteral("chkOnly"));
    chkOnly->setChecked(true);
    // The key is captured by value, so each action passes its own name to tbStandard_ButtonClick.
    auto addButton = [this](const QString& key, const QString& caption, QStyle::StandardPixmap icon) {
        QAction* a = tbStandard->addAction(style()->standardIcon(icon), caption);
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [this, key] { tbStandard_ButtonClick(key); });
        return a;
    };
    tbStandard->addWidget(cboQuickSearch);
    tbStandard->addWidget(txtQuickSearch);
    addButton(QStringLiteral("Search"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    // The Prev and Next pictures carry no action: hidden.
    tbStandard->addSeparator();
    addButton(QStringLiteral("Print"), QStringLiteral("打印"), QStyle::SP_DialogSaveButton);
    tbStandard->addSeparator();
    // The check box is shown and hidden through this action (see cboQuickSearch_Click), and
    // ChkOnlyShown reads the action's visibility.
    m_chkOnlyAction = tbStandard->addWidget(chkOnly);
    m_chkOnlyAction->setObjectName(QStringLiteral("chkOnlyAction"));

    picInfo = new QFrame(this);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    picInfo->resize(Px(10000), Px(1600));
    vsBook = new PlatformGrid(picInfo);
    vsBook->setObjectName(QStringLiteral("vsBook"));

    picList = new QFrame(this);
    picList->setObjectName(QStringLiteral("picList"));
    picList->setFrameShape(QFrame::StyledPanel);
    picList->resize(Px(10000), Px(2600));
    vsBookInfo = new PlatformGrid(picList);
    vsBookInfo->setObjectName(QStringLiteral("vsBookInfo"));

    picOtherInfo = new QFrame(this);
    picOtherInfo->setObjectName(QStringLiteral("picOtherInfo"));
    picOtherInfo->setFrameShape(QFrame::StyledPanel);
    tbsBookInfo = new QTabBar(picOtherInfo);
    tbsBookInfo->setObjectName(QStringLiteral("tbsBookInfo"));
    tbsBookInfo->setExpanding(false);
    tbsBookInfo->setUsesScrollButtons(true);
    tbsBookInfo->setMouseTracking(true);
    tabClient = new QWidget(picOtherInfo);
    tabClient->setObjectName(QStringLiteral("tabClient"));

    vsInfo = new PlatformGrid(tabClient);
    vsInfo->setObjectName(QStringLiteral("vsInfo"));
    vsItemInfo = new PlatformGrid(tabClient);
    vsItemInfo->setObjectName(QStringLiteral("vsItemInfo"));
    optInfo[0] = new QRadioButton(QStringLiteral("同种书刊"), tabClient);
    optInfo[1] = new QRadioButton(QStringLiteral("复本情况"), tabClient);
    for (int i = 0; i < 2; ++i) {
        optInfo[i]->setObjectName(QStringLiteral("optInfo_%1").arg(i));
        optInfo[i]->adjustSize();
        connect(optInfo[i], &QRadioButton::clicked, this, [this, i] { optInfo_Click(i); });
    }
    // The copy view is the one chosen at the start.
    optInfo[1]->setChecked(true);
    txtMarc = new PlatformGrid(tabClient);
    txtMarc->setObjectName(QStringLiteral("txtMarc"));

    fraDate = new QGroupBox(tabClient);
    fraDate->setObjectName(QStringLiteral("fraDate"));
    cboLend = new QComboBox(fraDate);
    cboLend->setObjectName(QStringLiteral("cboLend"));
    dtpFrom = new QDateEdit(fraDate);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateEdit(fraDate);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* d : {dtpFrom, dtpTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    auto* lblTo = new QLabel(QStringLiteral("至"), fraDate);
    cmdRefresh = new QToolButton(fraDate);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh->setToolTip(QStringLiteral("刷新"));
    cmdRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    cmdBak = new QToolButton(fraDate);
    cmdBak->setObjectName(QStringLiteral("cmdBak"));
    cmdBak->setToolTip(QStringLiteral("查看借阅历史备份数据"));
    cmdBak->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    {
        // Lays the filter's controls out from left to right: cboLend at 6, dtpFrom at 142, the
        // label at 266, dtpTo at 288, cmdRefresh at 416 and cmdBak at 444. The frame becomes 444 +
        // 24 + 8 = 476 by 34 pixels.
        int x = 6;
        const int y = 4, h = 24;
        cboLend->setGeometry(x, y, 130, h);
        x += 136;
        dtpFrom->setGeometry(x, y, 120, h);
        x += 124;
        lblTo->setGeometry(x, y, 20, h);
        x += 22;
        dtpTo->setGeometry(x, y, 120, h);
        x += 128;
        cmdRefresh->setGeometry(x, y, h, h);
        x += h + 4;
        cmdBak->setGeometry(x, y, h, h);
        fraDate->resize(x + h + 8, y + h + 6);
    }
    connect(cmdRefresh, &QToolButton::clicked, this, &frmBookInfo::cmdRefresh_Click);
    connect(cmdBak, &QToolButton::clicked, this, &frmBookInfo::cmdBak_Click);

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // mnuItem starts with one hidden item at index 0; the column menu is filled for each opening
    // and cleared after it.
    mnuItem << mnuPopup->addAction(QString());
    mnuItem[0]->setObjectName(QStringLiteral("mnuItem_0"));
    mnuItem[0]->setVisible(false);

    // Enter in the quick-search cell runs subSearchOnEnter; txtMarc's hook has no callback.
    m_quickHook = new EditGridHook(txtQuickSearch, [this] { subSearchOnEnter(); });
    new EditGridHook(txtMarc, nullptr);

    connect(cboQuickSearch, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { cboQuickSearch_Click(); });
    connect(chkOnly, &QCheckBox::clicked, this, &frmBookInfo::chkOnly_Click);
    // A click on any cell of the hit list makes that title current.
    connect(vsBookInfo, &PlatformGrid::CellClicked, this, [this](int, int) { subPickHit(); });
    // The header's values may be selected and copied, never changed.
    connect(vsBook, &PlatformGrid::CellChanged, this, [this](int, int) { subShowBookHead(); });
    connect(tbsBookInfo, &QTabBar::currentChanged, this, [this](int) { subTabSwitch(); });
    // A click in column 0 marks or unmarks the row for printing.
    connect(vsInfo, &PlatformGrid::CellClicked, this, [this](int row, int col) {
        if (col == 0) subToggleMark(vsInfo, row);
    });
    connect(vsItemInfo, &PlatformGrid::CellClicked, this, [this](int row, int col) {
        if (col == 0) subToggleMark(vsItemInfo, row);
    });
    // The filters catch the arrow keys in the hit list, Insert on the tab bar and detail grid,
    // releases on the header corner and presses on the header grid's values.
    vsBookInfo->installEventFilter(this);
    vsInfo->installEventFilter(this);
    tbsBookInfo->installEventFilter(this);
    for (PlatformGrid* g : {vsBookInfo, vsInfo, vsItemInfo}) g->horizontalHeader()->viewport()->installEventFilter(this);
    vsBook->viewport()->installEventFilter(this);

    subInitBookHead();
    initBookListGrid();
    initTabs();
    // The detail and copy grids have no fixed column, and they select single cells rather than
    // rows.
    for (PlatformGrid* g : {vsInfo, vsItemInfo}) {
        g->SetFixedCols(0);
        g->SetSelectionByRow(false);
    }
    vsInfo->SetSortOnHeaderClick(true);
    vsItemInfo->hide();
}

frmBookInfo::~frmBookInfo() {
    // The flag is cleared before the dialog is deleted, so nothing sees a loaded dialog that is
    // gone.
    if (m_frmSeek) {
        g_intMarcNoSeekLoaded = 0;
        delete m_frmSeek.data();
    }
}

// ------------------------------------------------------------------ opening

void frmBookInfo::pInitialize() {
    // Each opening starts over: the grids are rebuilt and the search paths reloaded. A record
    // number set before opening lists that one title and makes it current.
    LIB_CenterForm(this, 0);
    m_blnClosing = false;
    subInitBookHead();
    initBookListGrid();
    initTabs();
    BM_LoadSearchPaths();
    if (!m_strMarcNo.isEmpty()) {
        // Loads the brief record of just that title, so subAddBookRow can describe it.
        BM_LoadBriefMarc(QStringLiteral(" SELECT marc_rec_no FROM marc WHERE marc_rec_no = ") + LIB_SqlQuote(m_strMarcNo), 0);
        subAddBookRow();
        vsBookInfo->SetCurrentCell(1, 1);
    }
    // With at least one hit listed, the current one is picked and its tab loaded.
    if (vsBookInfo->Rows() > 1) subPickHit();
    m_strLastSearch.clear();
    m_strSeekText.clear();

    {
        // Blocked so that filling the box does not run cboQuickSearch_Click for each path added.
        QSignalBlocker block(cboQuickSearch);
        cboQuickSearch->clear();
        for (int i = 0; i < g_intSearchPathCount && i < g_udtSearchPath.size(); ++i)
            cboQuickSearch->addItem(g_udtSearchPath[i].name);
    }
    // The path index saved on close; 9 when none has been saved.
    int index = GetSettingInt(kProgramTitle, kSettings, kQuickList, 9);
    if (index < 0) index = 0;
    // A remembered index past the path list (fewer paths configured than
    // when it was saved, or the default 9 with a short list) falls back to
    // the first path instead of leaving the box without a path.
    if (index >= cboQuickSearch->count()) index = 0;
    // Setting -1 first makes the next setCurrentIndex always emit, even for the same index, so the
    // check box's text and visibility follow the chosen path.
    cboQuickSearch->setCurrentIndex(-1);
    cboQuickSearch->setCurrentIndex(cboQuickSearch->count() > 0 ? index : -1);

    {
        QSignalBlocker block(cboLend);
        cboLend->clear();
        cboLend->addItems({QStringLiteral("借阅时间范围"), QStringLiteral("还书时间范围")});
        cboLend->setCurrentIndex(0);
    }
    // Today's date is the first ten characters of the system value, falling back to the local
    // date; the range starts 365 days earlier.
    const QDate today = QDate::fromString(LIB_GetSysValue(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    dtpTo->setDate(today.isValid() ? today : QDate::currentDate());
    dtpFrom->setDate(dtpTo->date().addDays(-365));

    LIB_InitEditGrid(txtQuickSearch);
    m_quickHook->SetText(QString());
    LIB_InitEditGrid(txtMarc);
    // The record's text is far beyond a search value's width: its editor
    // holds it whole, so that it can be read and copied.
    txtMarc->SetEditMaxLength(0);
    // From here on, cboQuickSearch_Click may start editing the search cell.
    m_blnInitialized = true;

    // Tab number 1 (BaseInfo) is selected and loaded for the current title, if there is one.
    SelectTab(1);
    vsBookInfo->SetCurrentCell(-1, -1);
    for (QWidget* w : {static_cast<QWidget*>(vsBookInfo), static_cast<QWidget*>(vsInfo),
                       static_cast<QWidget*>(vsItemInfo), static_cast<QWidget*>(txtMarc)})
        LIB_SetStdFont(w);
    subLayout();
}

// A 10 by 7 grid: labels sit in rows 1, 3 and 5 at columns 1, 4 and 7, and their values sit one
// column to the right. Rows 0 and 6 are edges and rows 2 and 4 are spacers; labels[1][2] lands at
// row 3, column 7.
void frmBookInfo::subInitBookHead() {
    vsBook->SetFixedRows(0);
    vsBook->SetFixedCols(0);
    vsBook->SetCols(10);
    vsBook->SetRows(7);
    vsBook->setShowGrid(false);
    // Spacer rows may be thinner than a text line.
    vsBook->verticalHeader()->setMinimumSectionSize(1);
    vsBook->setFrameShape(QFrame::NoFrame);
    vsBook->SetHighLight(0);
    vsBook->SetFocusRect(0);
    vsBook->SetScrollBars(0);
    // The grid's base takes the window colour, so the header reads as part of the form.
    QPalette p = vsBook->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Window));
    vsBook->setPalette(p);
    const char* labels[3][3] = {{"题    名：", "文献类型：", "MARC类型："},
                                {"责 任 者：", "语种代码：", "索 书 号："},
                                {"出 版 社：", "国家代码：", "记录状态："}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) vsBook->SetTextMatrix(1 + 2 * r, 1 + 3 * c, QString::fromUtf8(labels[r][c]));
}

// Column 0 holds the row number, columns 1 to 10 the description, and hidden column 11 the record
// number that subPickHit reads.
void frmBookInfo::initBookListGrid() {
    vsBookInfo->SetRedraw(false);
    vsBookInfo->SetFixedCols(0);
    vsBookInfo->SetFixedRows(1);
    vsBookInfo->SetRows(1);
    vsBookInfo->SetCols(kHitCols);
    vsBookInfo->ClearAll();
    vsBookInfo->SetRowHeight(0, Px(300));
    vsBookInfo->SetColWidthTwips(0, 300);
    const QStringList captions = {QStringLiteral("题名"),     QStringLiteral("责任者"), QStringLiteral("出版社"),
                                  QStringLiteral("ISBN"),     QStringLiteral("文献类型"), QStringLiteral("语种"),
                                  QStringLiteral("国家代码"), QStringLiteral("MARC类型"), QStringLiteral("索书号"),
                                  QStringLiteral("记录状态")};
    for (int c = 1; c <= 10; ++c) {
        vsBookInfo->SetColWidthTwips(c, 1890);
        vsBookInfo->SetTextMatrix(0, c, captions[c - 1]);
        vsBookInfo->SetColHidden(c, false);
    }
    vsBookInfo->SetColHidden(kHitRecCol, true);
    vsBookInfo->SetSelectionByRow(true);
    vsBookInfo->SetRedraw(true);
}

void frmBookInfo::initTabs() {
    // The tabs are built only once: when all seventeen are present nothing is redone. Each tab's
    // data holds its key, which SelectedTabKey reads.
    if (tbsBookInfo->count() == BookTabKeys().size()) return;
    QSignalBlocker block(tbsBookInfo);
    while (tbsBookInfo->count() > 0) tbsBookInfo->removeTab(0);
    for (const QString& key : BookTabKeys()) {
        const int i = tbsBookInfo->addTab(BookTabCaption(key));
        tbsBookInfo->setTabData(i, key);
    }
}

// ------------------------------------------------------------- hit list

QStringList frmBookInfo::subBookRowCells(int b, QHash<QString, QString>* names) const {
    // Cell 0 is the current row count, which is the number the row gets when appended after the
    // caption row. The description is filled only when brief entry b exists and carries
    // m_strMarcNo, so -1 or a stale index gives ten empty cells.
    QStringList cells;
    cells.reserve(kHitCols);
    cells << QString::number(vsBookInfo->Rows());
    if (b >= 0 && b < g_udtBriefMarc.size() && g_udtBriefMarc[b].marc_rec_no == m_strMarcNo) {
        const BriefMarc& m = g_udtBriefMarc[b];
        // The code tables are searched entry by entry; a long hit list asks
        // the same few codes again and again.
        auto name = [names](QChar kind, const QString& code, QString (*lookup)(const QString&)) {
            if (!names) return lookup(code);
            const QString key = kind + code;
            auto it = names->constFind(key);
            if (it != names->cend()) return *it;
            return *names->insert(key, lookup(code));
        };
        cells << m.m_title << m.m_author << m.m_publisher << m.m_isbn
              << name(QLatin1Char('d'), m.doc_type_code, &GetDocTypeName)
              << name(QLatin1Char('l'), m.lang_code, &GetLanguageName)
              << name(QLatin1Char('c'), m.country_code, &GetCountryName) << GetMarcFormatText(m.marc_type)
              << m.m_call_no << GetOrderStatText(m.marc_use_flag);
    } else {
        // A record number that table marc does not hold: no description.
        for (int c = 1; c <= 10; ++c) cells << QString();
    }
    // The last cell is the record number for hidden column 11.
    cells << m_strMarcNo;
    return cells;
}

void frmBookInfo::subAddBookRow(const QStringList* cells) {
    // Without a current record number no row is added.
    if (m_strMarcNo.isEmpty()) return;
    vsBookInfo->AddRow(cells ? *cells : subBookRowCells(BM_FindBriefMarc(m_strMarcNo)));
}

void frmBookInfo::frmBookInfoSet() {
    // Appends one row per hit after the rows already in the grid; both callers first cut the grid
    // back to its caption row.
    const int n = g_varBookHitList.RecordCount();
    // The brief records are looked up by number through an index built once:
    // a search can list tens of thousands of hits.
    QHash<QString, int> brief;
    brief.reserve(g_udtBriefMarc.size());
    // Filled from the end, so the earliest brief entry of a number overwrites later ones and is
    // the one used.
    for (int i = static_cast<int>(g_udtBriefMarc.size()) - 1; i >= 0; --i) brief.insert(g_udtBriefMarc[i].marc_rec_no, i);
    QVector<QStringList> batch;
    // The number the next row written gets, moved on at each flush.
    int first = vsBookInfo->Rows();
    auto flush = [&] {
        if (batch.isEmpty()) return;
        vsBookInfo->AddRows(batch);
        batch.clear();
        first = vsBookInfo->Rows();
    };
    QHash<QString, QString> names;
    QElapsedTimer sinceEvents;
    for (int i = 1; i <= n; ++i) {
        // The worker may close the window (or click) while a long list is
        // listed: pending events run at the first hit and then whenever a
        // few milliseconds have passed, so a close takes effect at once
        // without an event round per hit slowing the listing down.
        if (i == 1 || sinceEvents.elapsed() >= 10) {
            QCoreApplication::processEvents();
            sinceEvents.start();
        }
        if (m_blnClosing) {
            flush();
            close();
            return;
        }
        // m_strMarcNo carries each hit's number into subBookRowCells; when the loop ends it holds
        // the last hit's number until subPickHit sets it again.
        m_strMarcNo = g_varBookHitList.text(0, i + 1);
        // A hit without a number is skipped and leaves no gap, because numbers come from first and
        // the batch size.
        if (m_strMarcNo.isEmpty()) continue;
        QStringList cells = subBookRowCells(brief.value(m_strMarcNo, -1), &names);
        // With only the caption row, a batch of three is numbered 1, 2 and 3; after the first 512
        // rows are flushed, first is 513.
        cells[0] = QString::number(first + batch.size());
        batch << cells;
        // Rows go into the grid in blocks so the list grows while it is built.
        if (batch.size() >= 512) flush();
    }
    flush();
    // When hits were listed, the first becomes current and its tab is loaded.
    if (vsBookInfo->Rows() > 1) {
        vsBookInfo->SetCurrentCell(1, 1);
        vsBookInfo->selectRow(0);
        subPickHit();
    }
}

void frmBookInfo::subPickHit() {
    // The caption row and rows outside the grid are ignored.
    const int row = vsBookInfo->Row();
    if (row <= 0 || row >= vsBookInfo->Rows()) return;
    m_strMarcNo = vsBookInfo->TextMatrix(row, kHitRecCol);
    {
        QSignalBlocker block(tbsBookInfo);
        // Switches without a signal to position 1, the CallNoInfo tab, so that subTabSwitch below
        // loads it once.
        tbsBookInfo->setCurrentIndex(1);
    }
    subShowBookHead();
    subTabSwitch();
}

void frmBookInfo::subShowBookHead() {
    // Copies hit-list columns into the header: header row 1 + 2r, column 2 + 3c, takes from[r][c].
    // Row 3, column 8 shows column 9, the call number. With no current row the values are cleared.
    const int row = vsBookInfo->Row();
    const int from[3][3] = {{1, 5, 8}, {2, 6, 9}, {3, 7, 10}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            vsBook->SetTextMatrix(1 + 2 * r, 2 + 3 * c, row > 0 ? vsBookInfo->TextMatrix(row, from[r][c]) : QString());
}

// ---------------------------------------------------------------- tabs

QString frmBookInfo::SelectedTabKey() const {
    const int i = tbsBookInfo->currentIndex();
    // The key stored with the tab, not its caption; empty when no tab is current.
    return i < 0 ? QString() : tbsBookInfo->tabData(i).toString();
}

void frmBookInfo::SelectTab(int index) {
    {
        QSignalBlocker block(tbsBookInfo);
        tbsBookInfo->setCurrentIndex(index - 1);
    }
    subTabSwitch();
}

// Places the tab client's widgets for a key. With showHide false, as on resizing, only geometry
// changes and the chosen CallNoInfo view stays visible.
void frmBookInfo::subLayoutTab(const QString& key, bool showHide) {
    const int w = tabClient->width();
    const int h = tabClient->height();
    const bool callNo = key == QLatin1String("CallNoInfo");
    const bool marc = key == QLatin1String("MarcInfo");
    const bool history = key == QLatin1String("LendHistory");
    if (showHide) {
        txtMarc->setVisible(marc);
        fraDate->setVisible(history);
        optInfo[0]->setVisible(callNo);
        optInfo[1]->setVisible(callNo);
        // The detail grid shows for every tab except MarcInfo and the copy view of CallNoInfo.
        vsInfo->setVisible(!marc && !(callNo && optInfo[1]->isChecked()));
        vsItemInfo->setVisible(callNo && optInfo[1]->isChecked());
    }
    const int left = Px(75);
    const int width = std::max(0, w - Px(180));
    if (callNo) {
        optInfo[0]->move(left, Px(90));
        optInfo[1]->move(optInfo[0]->x() + optInfo[0]->width() + 6, Px(90));
        optInfo[0]->raise();
        optInfo[1]->raise();
        const int top = optInfo[0]->y() + optInfo[0]->height() + Px(90);
        // Both CallNoInfo grids share one rectangle below the option buttons, and the chosen one
        // is raised.
        const QRect r(left, top, width, std::max(0, h - optInfo[0]->height() - Px(210)));
        vsInfo->setGeometry(r);
        vsItemInfo->setGeometry(r);
        (optInfo[0]->isChecked() ? vsInfo : vsItemInfo)->raise();
    } else if (marc) {
        txtMarc->setGeometry(left, Px(90), width, std::max(0, h - Px(120)));
        // The record text lives in one row, stretched to the editor's height.
        if (txtMarc->Rows() > 1) txtMarc->SetRowHeight(1, std::max(1, h - Px(120)));
        txtMarc->raise();
    } else if (history) {
        fraDate->move(left, Px(15));
        vsInfo->setGeometry(left, fraDate->y() + fraDate->height() + Px(90), width,
                            std::max(0, h - fraDate->height() - Px(210)));
        vsInfo->raise();
    } else {
        vsInfo->setGeometry(left, Px(90), width, std::max(0, h - Px(120)));
        vsInfo->raise();
    }
}

// Leaves only the caption row, with one column per caption plus column 0, which later holds the
// row count and the row marks.
void frmBookInfo::subResetGrid(PlatformGrid* grid, const QStringList& captions) {
    grid->SetRedraw(false);
    grid->SetRows(1);
    grid->ClearAll();
    grid->SetCols(static_cast<int>(captions.size()) + 1);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetRowHeight(0, Px(300));
    grid->SetColWidthTwips(0, 300);
    grid->SetTextMatrix(0, 0, QString());
    grid->SetCurrentCell(0, 0);
    for (int c = 1; c <= captions.size(); ++c) {
        grid->SetColWidthTwips(c, 1890);
        grid->SetTextMatrix(0, c, captions[c - 1]);
    }
    grid->SetRedraw(true);
}

void frmBookInfo::subSetTabHeaders(const QString& key) {
    const QStringList captions = key == QLatin1String("MarcInfo") ? QStringList() : BookTabColumns(key);
    subResetGrid(vsInfo, captions);
    // No arrow until the worker sorts the new tab's rows.
    vsInfo->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Every column of the tab shows again, whatever the worker hid before.
    for (int c = 1; c < vsInfo->Cols(); ++c) vsInfo->SetColHidden(c, false);
    if (key == QLatin1String("CallNoInfo")) {
        // The copy grid keeps the columns the worker hid across reloads.
        const bool fresh = vsItemInfo->Cols() != BookCopyColumns().size() + 1;
        subResetGrid(vsItemInfo, BookCopyColumns());
        if (fresh)
            for (int c = 1; c < vsItemInfo->Cols(); ++c) vsItemInfo->SetColHidden(c, false);
        vsItemInfo->SetColHidden(kCopyGridHiddenCol, true);
    }
}

// A tab change lays out and resets the grids first, so a tab without a loader or a window without
// a title shows only captions.
void frmBookInfo::subTabSwitch() {
    const QString key = SelectedTabKey();
    subLayoutTab(key, true);
    subSetTabHeaders(key);
    if (m_strMarcNo.isEmpty()) {
        vsInfo->SetRows(1);
        vsInfo->SetTextMatrix(0, 0, QString());
        return;
    }
    // Cleared so that the backup history can be appended again after this reload.
    m_strBakMarcNo.clear();
    {
        WaitCursor wait;
        // A key without a registered loader gives an empty function and nothing is loaded.
        const TabLoader loader = Loaders().value(key);
        if (loader) loader(this);
        vsInfo->SetRedraw(true);
        subFinishTabLoad();
    }
    tbsBookInfo->update();
}

void frmBookInfo::subFinishTabLoad() {
    // The corner cell shows the number of data rows: a grid of 4 rows shows 3; with no data it is
    // empty.
    vsInfo->SetTextMatrix(0, 0, vsInfo->Rows() > 1 ? QString::number(vsInfo->Rows() - 1) : QString());
    for (int c = 1; c < vsInfo->Cols(); ++c) vsInfo->SetColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    // Call numbers, barcodes, date-times ("2025-03-01 10:00:00") and amounts
    // show whole, also in a column the worker shows later; titles and the
    // like keep their width and show whole as their tool tips.
    KeepValuesWhole(vsInfo);
    if (vsItemInfo->Rows() > 1) KeepValuesWhole(vsItemInfo);
}

// Shows the grid of the chosen CallNoInfo view and raises it.
void frmBookInfo::optInfo_Click(int index) {
    optInfo[index]->setChecked(true);
    vsInfo->setVisible(index == 0);
    vsItemInfo->setVisible(index == 1);
    (index == 0 ? vsInfo : vsItemInfo)->raise();
}

// Reloads the tab, so that the loaders read the filter anew.
void frmBookInfo::chkOnly_Click() { subTabSwitch(); }

// ------------------------------------------------------------ quick search

QString frmBookInfo::QuickSearchText() const { return txtQuickSearch->TextMatrix(1, 1); }

void frmBookInfo::SetQuickSearchText(const QString& text) { m_quickHook->SetText(text); }

bool frmBookInfo::CopyFilter(QString* code, QString* text) const {
    // The filter applies only while the check box is shown (a property or barcode path) and
    // checked. The text is trimmed and upper-cased, as the quick search prepares it.
    if (!ChkOnlyShown() || !chkOnly->isChecked()) return false;
    const int i = cboQuickSearch->currentIndex();
    if (i < 0 || i >= g_udtSearchPath.size()) return false;
    if (code) *code = g_udtSearchPath[i].code;
    if (text) *text = LIB_Trim(QuickSearchText()).toUpper();
    return true;
}

QString frmBookInfo::CopyFilterSql(const QString& table) const {
    QString code, text;
    if (!CopyFilter(&code, &text)) return QString();
    // A prefix match on the given table alias: with alias a, path 92 and text A1, it gives " AND
    // a.prop_no LIKE " and the quoted A1%. For any other path it gives nothing.
    const QString pattern = LIB_SqlQuote(LIB_LikeText(text) + QStringLiteral("%"));
    if (code == QLatin1String("92")) return QStringLiteral(" AND ") + table + QStringLiteral(".prop_no LIKE ") + pattern;
    if (code == QLatin1String("93")) return QStringLiteral(" AND ") + table + QStringLiteral(".bar_code LIKE ") + pattern;
    return QString();
}

void frmBookInfo::cboQuickSearch_Click() {
    // Clearing the last search makes the next dialog opening start anew.
    m_strLastSearch.clear();
    m_strSeekText.clear();
    // Editing is started only once the window is set up and shown.
    if (m_blnInitialized && isVisible()) m_quickHook->StartEdit();
    const int i = cboQuickSearch->currentIndex();
    const QString code = (i >= 0 && i < g_udtSearchPath.size()) ? g_udtSearchPath[i].code : QString();
    bool shown = false;
    // The check box is offered only for the property (92) and barcode (93) paths, with text naming
    // which one.
    if (code == QLatin1String("92")) {
        chkOnly->setText(QStringLiteral("仅显示本财产相关流通信息"));
        shown = true;
    } else if (code == QLatin1String("93")) {
        chkOnly->setText(QStringLiteral("仅显示本条码相关流通信息"));
        shown = true;
    }
    // The check box sits in the toolbar through its action.
    m_chkOnlyAction->setVisible(shown);
}

bool frmBookInfo::ChkOnlyShown() const { return m_chkOnlyAction->isVisible(); }

// Returns the number of hits. It returns 0 when no path is chosen, when the prepared value is
// empty, or on a database error, which is reported first.
int frmBookInfo::intQuickSearch() {
    const int i = cboQuickSearch->currentIndex();
    if (i < 0 || i >= g_udtSearchPath.size()) return 0;
    const QString code = g_udtSearchPath[i].code;
    const QString value = BookSearchValue(code, QuickSearchText());
    if (value.isEmpty()) return 0;
    g_strSql = BookQuickSearchSql(code, value);
    WaitCursor wait;
    g_intRet = LIB_DB_SelectData(g_strSql, g_varBookHitList, 0);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return 0;
    }
    // The brief records are loaded with the same statement, so they cover exactly the hit list.
    BM_LoadBriefMarc(g_strSql, 0);
    return g_varBookHitList.RecordCount();
}

void frmBookInfo::subSearchOnEnter() {
    m_quickHook->Commit();
    const int i = cboQuickSearch->currentIndex();
    // On the barcode path the cell is rewritten trimmed and upper-cased, and an empty barcode
    // searches nothing and shows no message.
    if (i >= 0 && i < g_udtSearchPath.size() && g_udtSearchPath[i].code == QLatin1String("93")) {
        const QString text = LIB_Trim(QuickSearchText()).toUpper();
        if (text.isEmpty()) return;
        m_quickHook->SetText(text);
    }
    const int n = intQuickSearch();
    if (n > 0) {
        vsBookInfo->SetRows(1);
        frmBookInfoSet();
        // Recorded for cmdBookSeek_Click, which keeps a loaded dialog only while the text is
        // unchanged.
        m_strLastSearch = LIB_Trim(QuickSearchText()).toUpper();
    } else {
        // No hits: a message, and the old list stays.
        LIB_ShowMsg(QStringLiteral("IBM001"));
    }
}

void frmBookInfo::tbStandard_ButtonClick(const QString& key) {
    // With text in the cell the quick search runs; without text the search dialog opens.
    if (key == QLatin1String("Search")) {
        m_quickHook->Commit();
        if (!LIB_Trim(QuickSearchText()).toUpper().isEmpty()) subSearchOnEnter();
        else cmdBookSeek_Click();
    } else if (key == QLatin1String("Print")) {
        subPrintTab();
    }
}

// ------------------------------------------------------------ search dialog

void frmBookInfo::cmdBookSeek_Click() {
    // A loaded dialog is kept only when the quick-search text is not empty and equals the last
    // search; otherwise its subUnload runs before it is shown.
    if (g_intMarcNoSeekLoaded == 1 && m_frmSeek) {
        m_quickHook->Commit();
        m_strSeekText = LIB_Trim(QuickSearchText()).toUpper();
        if (m_strSeekText != m_strLastSearch || m_strSeekText.isEmpty()) {
            m_strLastSearch = m_strSeekText;
            m_frmSeek->subUnload();
        }
    }
    subShowSeekDialog();
    // A reused dialog keeps yesSel from an earlier search: only a dialog that
    // holds hits hands a list over.
    if (yesSel && m_frmSeek && m_frmSeek->varBookLst.RecordCount() > 0) {
        g_varBookHitList = m_frmSeek->varBookLst;
        vsBookInfo->SetRows(1);
        frmBookInfoSet();
        // The new list opens on tab number 1.
        SelectTab(1);
    }
}

frmMarcNoSeek* frmBookInfo::SeekDialog() const { return m_frmSeek.data(); }

void frmBookInfo::subShowSeekDialog() {
    // The dialog is created once, parented to this window, and shown modally each time.
    if (!m_frmSeek) m_frmSeek = new frmMarcNoSeek(this);
    if (!m_frmSeek) return;
    m_frmSeek->exec();
}

// ----------------------------------------------------- loan-history filter

void frmBookInfo::cmdRefresh_Click() {
    const QString from = dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = dtpTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    WaitCursor wait;
    // Column 9 holds the loan date and column 10 the return date in the LendHistory captions. Both
    // sides are yyyy-MM-dd text, so string order is date order; a row with no date is hidden.
    const int c = cboLend->currentIndex() == 0 ? 9 : 10;
    int shown = 0;
    for (int r = 1; r < vsInfo->Rows(); ++r) {
        // Events run between rows, so the grid may be reloaded meanwhile; the row count is checked
        // again before the row is read.
        QCoreApplication::processEvents();
        if (r >= vsInfo->Rows()) break;
        const QString d = vsInfo->TextMatrix(r, c).left(10);
        const bool keep = !d.isEmpty() && from <= d && d <= to;
        vsInfo->SetRowHidden(r, !keep);
        if (keep) ++shown;
    }
    vsInfo->SetCurrentCell(0, 0);
    // The corner cell then counts only the rows left showing.
    vsInfo->SetTextMatrix(0, 0, QString::number(shown));
}

void frmBookInfo::cmdBak_Click() {
    // The backup history is appended at most once per title until the tab is loaded again.
    if (m_strMarcNo != m_strBakMarcNo) subBackupHistory();
}

void frmBookInfo::subBackupHistory() {
    // The title is recorded before loading, so further presses do nothing.
    m_strBakMarcNo = m_strMarcNo;
    if (BackupLoader()) {
        WaitCursor wait;
        BackupLoader()(this);
    }
}

// ------------------------------------------------------------- column menu

void frmBookInfo::subFillColumnMenu(PlatformGrid* grid) {
    FillColumnMenu(mnuPopup, mnuItem, grid, [this](int index) { mnuItem_Click(index); });
}

void frmBookInfo::subClearColumnMenu() { ClearColumnMenu(mnuPopup, mnuItem); }

int frmBookInfo::intFindColByCaption(PlatformGrid* grid, const QString& caption) {
    return ColumnByCaption(grid, caption);
}

void frmBookInfo::mnuItem_Click(int index) { ChooseColumnMenuItem(mnuItem, index, m_objMenuGrid); }

// mnuItem_Click applies to m_objMenuGrid. exec blocks until the menu closes, and then the items
// are cleared.
void frmBookInfo::subShowColumnMenu(PlatformGrid* grid) {
    m_objMenuGrid = grid;
    subFillColumnMenu(grid);
    mnuPopup->exec(QCursor::pos());
    subClearColumnMenu();
}

void frmBookInfo::subToggleMark(PlatformGrid* grid, int row) {
    // The caption row and rows outside the grid cannot be marked; unmarking sets the cell white.
    if (!grid || row < 1 || row >= grid->Rows()) return;
    const bool marked = grid->CellBackColor(row, 0) == BookRowMarkColor();
    grid->SetCellBackColor(row, 0, marked ? QColor(Qt::white) : BookRowMarkColor());
}

// ---------------------------------------------------------------- printing

PlatformGrid* frmBookInfo::PrintGrid() const {
    // The grid to print: none for MarcInfo, the shown view for CallNoInfo, and the detail grid for
    // every other tab.
    const QString key = SelectedTabKey();
    if (key == QLatin1String("MarcInfo")) return nullptr;
    if (key == QLatin1String("CallNoInfo")) return optInfo[0]->isChecked() ? vsInfo : vsItemInfo;
    return vsInfo;
}

void frmBookInfo::subPrintTab() {
    PlatformGrid* grid = PrintGrid();
    if (!grid || grid->Rows() <= 1) return;
    // Answer 1 prints every row; any other answer prints only the marked rows.
    const bool all = LIB_ShowMsg(QStringLiteral("W点击确定打印全部记录，否则打印选中记录")) == 1;
    const QVector<QVector<QString>> table = BookPrintTable(grid, all);
    if (table.isEmpty()) return;
    StorePrintTable(table);
    // Seven header entries: 0 the title, 3 the table date and 4 the maker; the rest stay empty.
    QStringList info(7);
    info[0] = BookTabCaption(SelectedTabKey()) + QStringLiteral("清单");
    info[3] = QStringLiteral("制表日期：") + LIB_GetSysValue(1).toString();
    info[4] = QStringLiteral("制表人：") + LIB_GetSysValue(4).toString();
    ShowListPreview(this, QStringLiteral("书刊信息"), 1, info);
}

// ------------------------------------------------------------------ events

void frmBookInfo::closeEvent(QCloseEvent* event) {
    // Set first, so that a listing running in frmBookInfoSet closes at its next check. The saved
    // path index is never below 0.
    m_blnClosing = true;
    SaveSetting(kProgramTitle, kSettings, kQuickList, std::max(0, cboQuickSearch->currentIndex()));
    // The window only hides: its members serve the next opening.
    hide();
    event->accept();
}

void frmBookInfo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    subLayout();
}

void frmBookInfo::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Each time the window becomes active, the quick-search cell takes focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) txtQuickSearch->setFocus();
}

void frmBookInfo::subLayout() {
    // A minimized window is not laid out.
    if (isMinimized()) return;
    const int inner = width();
    tbStandard->setGeometry(0, 0, inner, tbStandard->sizeHint().height());
    const int w = std::max(0, inner - Px(150));
    // The toolbar, header, hit list and tab area are stacked down the window with 75-twip side
    // margins, and the tab area takes the height that is left.
    picInfo->setGeometry(Px(75), std::max(Px(480), tbStandard->height() + 2), w, picInfo->height());
    vsBook->setGeometry(0, 0, picInfo->width(), picInfo->height());
    picList->setGeometry(Px(75), picInfo->geometry().bottom() + 1 + Px(60), w, picList->height());
    vsBookInfo->setGeometry(Px(30), Px(30), std::max(0, picList->width() - Px(60)),
                            std::max(0, picList->height() - Px(60)));
    const int top = picList->geometry().bottom() + 1 + Px(60);
    picOtherInfo->setGeometry(Px(75), top, w, std::max(0, height() - top - Px(120) + Px(60)));
    const int tw = std::max(0, picOtherInfo->width() - Px(60));
    tbsBookInfo->setGeometry(Px(30), Px(30), tw, tbsBookInfo->sizeHint().height());
    tabClient->setGeometry(Px(30), tbsBookInfo->geometry().bottom() + 1, tw,
                           std::max(0, picOtherInfo->height() - Px(60) - tbsBookInfo->height()));
    subLayoutTab(SelectedTabKey(), false);
    subSizeBookHead();
}

void frmBookInfo::subSizeBookHead() {
    const int hw = PixelsToTwips(vsBook->width());
    // The three value columns share what the fixed columns leave: a header 12150 twips wide gives
    // (12150 − 4150) / 3 = 2667 twips each.
    const int v = static_cast<int>(std::lround((hw - 3600 - 400 - 150) / 3.0));
    const int widths[10] = {200, 1000, v, 200, 1000, v, 200, 1000, v, 200};
    for (int c = 0; c < 10; ++c) vsBook->SetColWidthTwips(c, std::max(0, widths[c]));
    // A label never shows cut: its column is at least as wide as its text.
    for (int c : {1, 4, 7}) vsBook->SetColWidth(c, std::max(vsBook->ColWidth(c), vsBook->MaxTextColWidth(c) + 4));
    for (int c : {2, 5, 8}) vsBook->SetColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    vsBook->SetRowHeight(0, Px(200));
    vsBook->SetRowHeight(6, Px(200));
    // The spacers share what the two edge rows and the three text rows
    // leave, so the third line always shows.
    const int spacer = std::max(
        0, static_cast<int>(std::lround((vsBook->height() - 2 * Px(200) - 3 * vsBook->RowHeight(1)) / 2.0)));
    vsBook->SetRowHeight(2, spacer);
    vsBook->SetRowHeight(4, spacer);
}

// Only a release on a header's column 0 is consumed; every other event is watched and then passed
// on.
bool frmBookInfo::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonRelease) {
        for (PlatformGrid* g : {vsBookInfo, vsInfo, vsItemInfo}) {
            if (watched != g->horizontalHeader()->viewport()) continue;
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The top-left cell opens the column menu instead of sorting.
            if (g->horizontalHeader()->logicalIndexAt(p) == 0) {
                subShowColumnMenu(g);
                return true;
            }
        }
    }
    if (t == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Handled on key release, after the current row has moved, so the new row is picked.
        if (watched == vsBookInfo && (key == Qt::Key_Up || key == Qt::Key_Down)) subPickHit();
        // Insert appends the backup history only on the LendHistory tab, and only once per title.
        if ((watched == tbsBookInfo || watched == vsInfo) && key == Qt::Key_Insert &&
            SelectedTabKey() == QLatin1String("LendHistory") && m_strMarcNo != m_strBakMarcNo)
            subBackupHistory();
    }
    if (t == QEvent::MouseMove && watched == tbsBookInfo) {
        // The hint about Insert appears only while LendHistory is the current tab.
        tbsBookInfo->setToolTip(SelectedTabKey() == QLatin1String("LendHistory")
                                    ? QStringLiteral("按 Insert 键可显示借阅历史备份表中的借阅历史记录")
                                    : QString());
    }
    if (t == QEvent::MouseButtonPress && watched == vsBook->viewport()) {
        // Values can be selected and copied; nothing is stored.
        const QModelIndex i = vsBook->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Columns 2, 5 and 8 (column % 3 == 2) hold the values. Editing lets them be selected and
        // copied, and any change is undone by subShowBookHead through CellChanged.
        if (i.isValid() && i.column() % 3 == 2) {
            vsBook->setCurrentIndex(i);
            vsBook->SetEditable(PlatformGrid::Editable::KeyboardMouse);
            vsBook->edit(i);
        }
    }
    return QWidget::eventFilter(watched, event);
}
