/*
 * Builds the hold-fulfilment window (委托划到). Its four pages, the 划到 page, two lists and the receipt
 * page, are stacked frames of equal size, and the toolbar shows one page by raising its frame.
 * Controls are built once and their events are wired through `intGuarded`. `Form_Load` then
 * empties the fields and grids, sets today's dates, loads the location groups and reads system
 * parameter 56. The database helpers at the end keep each statement in `g_strSql` and roll back
 * and report when it fails. `subShowCopy` leaves the copy's MARC record in the shared
 * `g_udtCurMarc`.
 */
#include "frmFind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "GridCaptions.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "basDeskLend.h"
#include "basEmailOption.h"
#include "basHoldWindow.h"
#include "basLTMore.h"
#include "TwipsLayout.h"
#include "units.h"
#include "zvCommandBar.h"

namespace {

// One grid column. A width below zero hides the column, zero keeps the grid's default width, and a
// positive width is given in characters.
struct Column {
    const char* caption;
    double width;  // < 0: hidden
};

// Sets column 0, the row header, to 2.25 characters and writes each caption into row 0 from column
// 1 on, so the column count equals the list's length. For example, `spdFind` gets 13 columns, and
// its `<MARC_REC_NO>` column 13 is hidden. The grid is left with no rows, read-only, and selecting
// whole rows.
void setUpGrid(PlatformGrid* grid, std::initializer_list<Column> columns) {
    grid->SetMaxCols(static_cast<int>(columns.size()));
    grid->SetColWidthChars(0, 2.25);
    int col = 1;
    for (const Column& c : columns) {
        grid->SetText(col, 0, QString::fromUtf8(c.caption));
        if (c.width < 0)
            grid->SetColHidden(col, true);
        else if (c.width > 0)
            grid->SetColWidthChars(col, c.width);
        ++col;
    }
    // Runs only after every caption and width has been set.
    KeepCaptionsWhole(grid, grid->window()->font());
    grid->SetMaxRows(0);
    grid->SetEditable(PlatformGrid::Editable::None);
    grid->SetSelectionByRow(true);
}

}  // namespace

frmFind::frmFind(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("委托划到"));
    setWindowState(Qt::WindowMaximized);
    // Controls must exist before `Form_Load`, which clears and fills them.
    subBuildControls();
    Form_Load();
}

void frmFind::subBuildControls() {
    tbFind = BuildHoldWindowBar(this, QStringLiteral("tbFind"), ilsToolBar,
                                {{"Find", QStyle::SP_FileDialogContentsView},
                                 {"ApplyList", QStyle::SP_FileDialogListView},
                                 {"FindList", QStyle::SP_FileDialogDetailedView},
                                 {"Connect", QStyle::SP_DialogApplyButton},
                                 {"lt", QStyle::SP_ComputerIcon}});
    QStyle* st = style();

    // Creates frame i inside parent and also stores it in `fraBack[i]`, so later code can reach it
    // by index.
    auto frame = [this](int i, QWidget* parent) { return fraBack[i] = NewPageFrame(parent, i); };
    int labels = 0;
    // `lblTitle` indices follow creation order. The 11 find-page field labels take 0 to 10 and the
    // barcode caption takes 11. The list pages take 12 to 18, the receipt barcode caption 19, and
    // its field labels 20 to 30. Reordering the calls therefore renumbers `lblTitle`.
    auto label = [this, &labels](QWidget* parent, const QString& caption) {
        auto* l = new QLabel(caption, parent);
        l->setObjectName(QStringLiteral("lblTitle_%1").arg(labels));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblTitle[labels++] = l;
        return l;
    };
    auto box = [](const QString& name, QWidget* parent) {
        auto* b = new QLineEdit(parent);
        b->setObjectName(name);
        return b;
    };
    auto grid = [](const QString& name, QWidget* parent) {
        auto* g = new PlatformGrid(parent);
        g->setObjectName(name);
        return g;
    };
    auto combo = [](const QString& name, QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setObjectName(name);
        return c;
    };
    auto date = [](const QString& name, QWidget* parent) {
        auto* d = new QDateEdit(parent);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    // The eleven copy fields; the receipt page's boxes carry the same names
    // followed by "II". Their labels are the window's first lblTitle entries.
    auto copyFields = [&](QFrame* parent, const QString& suffix, QLineEdit** const (&boxes)[11]) {
        for (QLabel* l : BuildCopyFields(parent, suffix, boxes)) {
            l->setObjectName(QStringLiteral("lblTitle_%1").arg(labels));
            lblTitle[labels++] = l;
        }
    };

    // Find page: copy fields, barcode, the list of copies lent on hold.
    frame(FRA_FIND, this);
    // Inner frames 4 to 9 hold each page's fields. The pages themselves are the `FRA_*` frames.
    frame(4, fraBack[FRA_FIND]);
    PlaceTwips(fraBack[4], 90, 90, 11610, 1500);
    copyFields(fraBack[4], QString(),
               {&txtBookName, &txtAuthor, &txtState, &txtLocation, &txtPubl, &txtPropno, &txtBarCode, &txtCallno,
                &txtPrice, &txtInDate, &txtAttach});
    frame(5, fraBack[FRA_FIND]);
    PlaceTwips(fraBack[5], 90, 1650, 11610, 600);
    // After the eleven field labels: the barcode caption is lblTitle(11).
    QLabel* findCaption = label(fraBack[5], QStringLiteral("书刊条码："));
    PlaceTwips(findCaption, 90, 180, 1200, 240);
    txtFindBook = box(QStringLiteral("txtFindBook"), fraBack[5]);
    PlaceTwips(txtFindBook, 1350, 150, 2500, 300);
    spdFind = grid(QStringLiteral("spdFind"), fraBack[FRA_FIND]);
    PlaceTwips(spdFind, 90, 2340, 11610, 3000);
    // Receipt commands for the find page. The bar is built here but hidden.
    tbConnect = new zvCommandBar(fraBack[FRA_FIND], zvCommandBar::ToolbarStyle);
    tbConnect->setObjectName(QStringLiteral("tbConnect"));
    ilsConnect = new zvImageList(this);
    ilsConnect->setObjectName(QStringLiteral("ilsConnect"));
    ilsConnect->Add(QStringLiteral("Connect"), st->standardIcon(QStyle::SP_DialogApplyButton));
    ilsConnect->Add(QStringLiteral("Print"), st->standardIcon(QStyle::SP_FileIcon));
    BuildCommandBar(tbConnect, ilsConnect,
                    {{"Connect", zvCommand::Command, "接收", "交接当前划到书刊"},
                     {"Print", zvCommand::Command, "打印", "打印当前划到书刊"}});
    tbConnect->hide();

    // The two list pages: a criteria frame (date range, requesting and
    // requested group) above the list; the lists' own routines fill them.
    struct Criteria {
        int page, inner, height;
        const char* dateCaption;
        const char* prefix;  // "Apply" or "Find"
        QDateEdit** begin;
        QDateEdit** end;
        QComboBox** team;
        QComboBox** teamII;
    };
    // Per criteria page this makes three labels in order: date, 委托馆藏组 and 被委托馆藏组. That makes
    // `lblTitle(17)` the find list's requested-group caption, which the line after the loop
    // renames.
    for (const Criteria& c : {Criteria{FRA_APPLYLIST, 6, 1200, "委托日期：", "Apply", &dtpApplyBegin, &dtpApplyEnd,
                                        &cmbApplyTeam, &cmbApplyTeamII},
                               Criteria{FRA_FINDLIST, 7, 1650, "到书日期：", "Find", &dtpFindBegin, &dtpFindEnd,
                                        &cmbFindTeam, &cmbFindTeamII}}) {
        frame(c.page, this);
        QFrame* f = frame(c.inner, fraBack[c.page]);
        PlaceTwips(f, 90, 90, 11610, c.height);
        const QString prefix = QString::fromLatin1(c.prefix);
        PlaceTwips(label(f, QString::fromUtf8(c.dateCaption)), 90, 150, 1100, 300);
        *c.begin = date(QStringLiteral("dtp%1Begin").arg(prefix), f);
        PlaceTwips(*c.begin, 1250, 150, 1500, 300);
        *c.end = date(QStringLiteral("dtp%1End").arg(prefix), f);
        PlaceTwips(*c.end, 2900, 150, 1500, 300);
        PlaceTwips(label(f, QStringLiteral("委托馆藏组：")), 4500, 150, 1300, 300);
        *c.team = combo(QStringLiteral("cmb%1Team").arg(prefix), f);
        PlaceTwips(*c.team, 5850, 150, 1800, 300);
        PlaceTwips(label(f, QStringLiteral("被委托馆藏组：")), 4500, 600, 1300, 300);
        *c.teamII = combo(QStringLiteral("cmb%1TeamII").arg(prefix), f);
        PlaceTwips(*c.teamII, 5850, 600, 1800, 300);
    }
    // The two pages' own controls: the captions they carry differ from the
    // shared criteria layout.
    lblTitle[labels - 1]->setText(QStringLiteral("划到馆藏组："));
    // `lblTitle(18)` sits on the apply-list criteria frame (6), beside the location combo only
    // that page has.
    PlaceTwips(label(fraBack[6], QStringLiteral("被委托馆藏地：")), 7750, 600, 1300, 300);
    cmbApplyLocation = combo(QStringLiteral("cmbApplyLocation"), fraBack[6]);
    PlaceTwips(cmbApplyLocation, 9100, 600, 1800, 300);
    auto button = [](const QString& name, const QString& caption, QWidget* parent, int x, int y) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        PlaceTwips(b, x, y, 1200, 360);
        return b;
    };
    cmdApplySearch = button(QStringLiteral("cmdApplySearch"), QStringLiteral("查询(&S)"), fraBack[6], 7750, 120);
    cmdApplyPrint = button(QStringLiteral("cmdApplyPrint"), QStringLiteral("打印(&P)"), fraBack[6], 9100, 120);
    // The view choices and the send-list box belong only to the find-list criteria frame (7).
    BuildViewChoices(fraBack[7], optType, {"查看全部书刊", "查看已接收书刊", "查看未接收书刊"}, 1100);
    chkSend = new QCheckBox(QStringLiteral("只查看送书清单"), fraBack[7]);
    chkSend->setObjectName(QStringLiteral("chkSend"));
    PlaceTwips(chkSend, 5600, 1100, 1900, 300);
    cmdFindSearch = button(QStringLiteral("cmdFindSearch"), QStringLiteral("查询(&S)"), fraBack[7], 7750, 120);
    cmdFindPrint = button(QStringLiteral("cmdFindPrint"), QStringLiteral("打印(&P)"), fraBack[7], 9100, 120);
    spdApplyList = grid(QStringLiteral("spdApplyList"), fraBack[FRA_APPLYLIST]);
    PlaceTwips(spdApplyList, 90, 1380, 11610, 3000);
    // The receive button sits on the find-list criteria frame, not on the find-list page's grid
    // frame.
    cmdConnect = new QPushButton(QStringLiteral("接收(&C)"), fraBack[7]);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    PlaceTwips(cmdConnect, 10200, 1100, 1200, 360);
    spdFindList = grid(QStringLiteral("spdFindList"), fraBack[FRA_FINDLIST]);
    PlaceTwips(spdFindList, 90, 1800, 11610, 3000);

    // Receipt page.
    frame(FRA_CONNECT, this);
    frame(9, fraBack[FRA_CONNECT]);
    PlaceTwips(fraBack[9], 90, 90, 11610, 600);
    // This caption becomes `lblTitle(19)`. Its field labels follow from 20 on.
    label(fraBack[9], QStringLiteral("书刊条码："))->setGeometry(TwipsToPixels(90), TwipsToPixels(180),
                                                                TwipsToPixels(1200), TwipsToPixels(240));
    txtConnectBook = box(QStringLiteral("txtConnectBook"), fraBack[9]);
    PlaceTwips(txtConnectBook, 1350, 150, 2500, 300);
    frame(8, fraBack[FRA_CONNECT]);
    PlaceTwips(fraBack[8], 90, 750, 11610, 1500);
    copyFields(fraBack[8], QStringLiteral("II"),
               {&txtBookNameII, &txtAuthorII, &txtStateII, &txtLocationII, &txtPublII, &txtPropnoII, &txtBarCodeII,
                &txtCallnoII, &txtPriceII, &txtInDateII, &txtAttachII});
    spdConnect = grid(QStringLiteral("spdConnect"), fraBack[FRA_CONNECT]);
    PlaceTwips(spdConnect, 90, 2340, 11610, 3000);

    // Three unnamed hidden columns (10 to 12) come before the hidden MARC record number in column
    // 13.
    setUpGrid(spdFind, {{"索书号", 9.25},
                        {"馆藏地", 15.25},
                        {"财产号", 9.00},
                        {"题名", 15.50},
                        {"委托馆藏地", 15.25},
                        {"证件号", 9.58},
                        {"姓名", 9.25},
                        {"到书日期", 9.75},
                        {"到书保留截止日期", 12.75},
                        {"", -1},
                        {"", -1},
                        {"", -1},
                        {"<MARC_REC_NO>", -1}});
    // Width-0 columns, such as 馆藏地, 可借数量 and 在馆数量, keep the default width rather than being
    // hidden.
    setUpGrid(spdApplyList, {{"索书号", 11.33},
                             {"题名", 18.12},
                             {"责任者", 15.00},
                             {"出版社", 14.25},
                             {"委托馆藏地", 13.75},
                             {"证件号", 11.08},
                             {"姓名", 10.75},
                             {"馆藏地", 0},
                             {"可借数量", 0},
                             {"在馆数量", 0},
                             {"电话", 10.58},
                             {"移动电话", 10.50},
                             {"邮箱", 16.00},
                             {"已借/最大", 7.50},
                             {"密集库排架号", 10.83},
                             {"送书地", 14.50}});
    setUpGrid(spdConnect, {{"索书号", 9.25},
                           {"馆藏地", 15.25},
                           {"财产号", 9.00},
                           {"题名", 15.50},
                           {"委托馆藏地", 15.25},
                           {"证件号", 9.58},
                           {"姓名", 9.25},
                           {"到书日期", 9.75},
                           {"到书保留截止日期", 12.75},
                           {"<MARC_REC_NO>", -1}});
    setUpGrid(spdFindList, {{"索书号", 9.25},
                            {"馆藏地", 15.25},
                            {"财产号", 9.00},
                            {"题名", 15.83},
                            {"委托馆藏地", 15.25},
                            {"证件号", 9.58},
                            {"姓名", 9.25},
                            {"到书日期", 9.75},
                            {"到书保留截止日期", 12.75},
                            {"读者条码号", 10.75},
                            {"电话", 10.75},
                            {"移动电话", 10.75},
                            {"<MARC_REC_NO>", -1},
                            {"<RELEGATE_KEEP_DAYS>", -1},
                            {"送书地", 0}});

    // Wiring needs every control pointer set, so it comes after all pages are built.
    subConnectEvents();
    // Enter in the barcode boxes reaches the window's KeyPress handlers.
    txtFindBook->installEventFilter(this);
    txtConnectBook->installEventFilter(this);
}

void frmFind::subConnectEvents() {
    // Each handler of an event runs guarded: a run-time failure inside it is
    // reported and closes the window, as every routine of the window ends.
    auto guarded = [this](const char* routine, void (frmFind::*handler)()) {
        return [this, routine, handler] {
            intGuarded(routine, -1, true, [&] {
                (this->*handler)();
                return 0;
            });
        };
    };
    auto guardedCommand = [this](const char* routine, void (frmFind::*handler)(zvCommand*)) {
        return [this, routine, handler](zvCommand* command) {
            intGuarded(routine, -1, true, [&] {
                (this->*handler)(command);
                return 0;
            });
        };
    };
    // `Form_Resize` is connected directly, outside `intGuarded`.
    connect(tbFind, &zvCommandBar::CommandClick, this, guardedCommand("tbFind_ButtonClick", &frmFind::tbFind_ButtonClick));
    connect(tbFind, &zvCommandBar::SizeChanged, this, &frmFind::Form_Resize);
    connect(tbConnect, &zvCommandBar::CommandClick, this,
            guardedCommand("tbConnect_ButtonClick", &frmFind::tbConnect_ButtonClick));
    connect(cmdConnect, &QPushButton::clicked, this, guarded("cmdConnect_Click", &frmFind::cmdConnect_Click));
    connect(cmbApplyTeamII, QOverload<int>::of(&QComboBox::activated), this,
            guarded("cmbApplyTeamII_Click", &frmFind::cmbApplyTeamII_Click));
    connect(cmbApplyLocation, QOverload<int>::of(&QComboBox::activated), this,
            guarded("cmbApplyLocation_Click", &frmFind::cmbApplyLocation_Click));
    connect(cmdApplySearch, &QPushButton::clicked, this, guarded("cmdApplySearch_Click", &frmFind::cmdApplySearch_Click));
    connect(cmdApplyPrint, &QPushButton::clicked, this, guarded("cmdApplyPrint_Click", &frmFind::cmdApplyPrint_Click));
    connect(cmdFindSearch, &QPushButton::clicked, this, guarded("cmdFindSearch_Click", &frmFind::cmdFindSearch_Click));
    connect(cmdFindPrint, &QPushButton::clicked, this, guarded("cmdFindPrint_Click", &frmFind::cmdFindPrint_Click));
}

// Return and Enter in the two barcode boxes are both passed to the `KeyPress` handlers as key code
// 13. Returning true consumes the key, so the line edit itself never sees it. Every other key and
// event takes the normal path.
bool frmFind::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == txtFindBook) {
                intGuarded("txtFindBook_KeyPress", -1, true, [&] {
                    txtFindBook_KeyPress(13);
                    return 0;
                });
                return true;
            }
            if (watched == txtConnectBook) {
                // Passes false as `intGuarded`'s third argument, where every other handler of the
                // window passes true.
                intGuarded("txtConnectBook_KeyPress", -1, false, [&] {
                    txtConnectBook_KeyPress(13);
                    return 0;
                });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

// The four check items carry the keys `tbFind_ButtonClick` looks up, and that function requires
// all four to exist.
void frmFind::subInitToolbar() {
    const int sep = zvCommand::Separator;
    const int check = zvCommand::CheckItem;
    BuildCommandBar(tbFind, ilsToolBar,
                    {{"Split1", sep, "", ""},
                     {"Find", check, "书刊划到", ""},
                     {"ApplyList", check, "申请清单", ""},
                     {"FindList", check, "划到清单", ""},
                     {"Connect", check, "书刊接收", ""},
                     {"Split2", sep, "", ""}});
}

// Groups are loaded after the grids and dates are reset, and `Form_Resize` runs once here so that
// the frames have sizes before any page is shown.
void frmFind::Form_Load() {
    LIB_CenterForm(this, 0);
    subInitToolbar();
    subClearFindBook();
    spdFind->SetMaxRows(0);
    dtpApplyBegin->setDate(QDate::currentDate());
    dtpApplyEnd->setDate(QDate::currentDate());
    spdApplyList->SetMaxRows(0);
    dtpFindBegin->setDate(QDate::currentDate());
    dtpFindEnd->setDate(QDate::currentDate());
    spdFindList->SetMaxRows(0);
    subClearConnectBook();
    spdConnect->SetMaxRows(0);
    Form_Resize();
    // The groups only fill the list pages' combos: a failure to load them is
    // reported, but must not switch the eligibility checks of parameter 56
    // off, so the parameter is read whatever the groups gave.
    if (intLoadLocaGroups() == 0) cmbApplyTeamII_Click();
    m_strPara56 = LIB_GetSysPara(56).toString();
}

// Clears all four group combos and fills them with the same names, even when loading fails. In
// that case it returns -1 without adding an entry or choosing one. On success it appends 所有馆藏组
// last and selects the first item. With groups A and B, each combo holds A, B, 所有馆藏组 and shows A.
int frmFind::intLoadLocaGroups() {
    return intGuarded("intLoadLocaGroups", -1, true, [&]() -> int {
        QComboBox* const combos[] = {cmbApplyTeam, cmbApplyTeamII, cmbFindTeam, cmbFindTeamII};
        for (QComboBox* c : combos) c->clear();
        QStringList names;
        const int loaded = LoadLocaGroupNames(m_varLocaGroup, names);
        for (QComboBox* c : combos) c->addItems(names);
        if (loaded < 0) return -1;
        for (QComboBox* c : combos) {
            c->addItem(QStringLiteral("所有馆藏组"));
            // After `addItem` the count is at least 1, so an item is always selected here.
            if (c->count() > 0) c->setCurrentIndex(0);
        }
        return 0;
    });
}

void frmFind::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmFind::Form_Resize() {
    // Resize events can arrive before `subBuildControls` has created the bar. Until then there is
    // nothing to place.
    if (!tbFind) return;
    const int barHeight = PlaceHoldWindowBar(tbFind, width());
    // Frames below the bar; a window made very small gives no negative sizes.
    const int w = std::max(0, width() - TwipsToPixels(200));
    const int h = std::max(0, height() - TwipsToPixels(1000));
    // All four page frames get the same rectangle below the bar. Stacking order alone decides
    // which one is seen.
    for (int i = FRA_FIND; i <= FRA_CONNECT; ++i) fraBack[i]->setGeometry(TwipsToPixels(30), barHeight, w, h);
    const int gw = std::max(0, w - TwipsToPixels(200));
    // Each grid keeps the full inner width and loses a fixed height for the controls above it. For
    // a frame height of 6000 twips, `spdFind` gets 6000 - 2450 = 3550 twips.
    auto fit = [&](PlatformGrid* g, int less) { g->resize(gw, std::max(0, h - TwipsToPixels(less))); };
    fit(spdFind, 2450);
    fit(spdApplyList, 1460);
    fit(spdFindList, 1880);
    fit(spdConnect, 2450);
}

void frmFind::subShowFrame(int index) {
    // The bar is raised last so that the raised page never covers it.
    fraBack[index]->raise();
    tbFind->raise();
}

void frmFind::subPressCommand(const QString& key) {
    // Acts as if the command were clicked, but outside `intGuarded`. An unknown key does nothing.
    if (zvCommand* c = tbFind->Command(key)) tbFind_ButtonClick(c);
}

// A page's index is its position in the key list, and that index is used both as a `FRA_*` value
// and as a `fraBack` index, so the list must stay in `FRA_*` order. Other keys, such as "lt",
// leave the pages untouched. On the 划到 and receipt pages the barcode box gets focus and is
// emptied.
void frmFind::tbFind_ButtonClick(zvCommand* command) {
    if (!command) return;
    static const char* const pages[] = {"Find", "ApplyList", "FindList", "Connect"};
    const QString key = command->Key();
    int page = -1;
    for (int i = 0; i < 4; ++i)
        if (key == QLatin1String(pages[i])) page = i;
    if (page < 0) return;
    // Exactly the clicked page's command ends up checked.
    for (int i = 0; i < 4; ++i) tbFind->Command(QString::fromLatin1(pages[i]))->SetChecked(i == page);
    subShowFrame(page);
    if (page == FRA_FIND) {
        txtFindBook->setFocus();
        txtFindBook->clear();
    } else if (page == FRA_CONNECT) {
        txtConnectBook->setFocus();
        txtConnectBook->clear();
    }
}

void frmFind::subClearFindBook() {
    for (QLineEdit* b : {txtBookName, txtState, txtPropno, txtPrice, txtLocation, txtBarCode, txtInDate, txtAuthor,
                         txtPubl, txtCallno, txtAttach})
        b->clear();
}

void frmFind::subClearConnectBook() {
    for (QLineEdit* b : {txtBookNameII, txtAuthorII, txtPublII, txtStateII, txtLocationII, txtPropnoII, txtBarCodeII,
                         txtCallnoII, txtPriceII, txtInDateII, txtAttachII})
        b->clear();
}

// Upper-cases the final text, so a barcode typed in lower case matches.
QString frmFind::strCleanBarcode(const QString& text) {
    // Trimmed before the check character goes: a scan with trailing blanks
    // would otherwise lose a blank and keep its check character.
    return StripCheckDigit(text.trimmed()).trimmed().toUpper();
}

// Only the first 10 characters are parsed, so a text carrying a time keeps just its date. A text
// that is not a `yyyy-MM-dd` date gives an empty string.
QString frmFind::strDatePlusDays(const QString& date, int days) {
    const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return QString();
    return d.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

// Stores the statement in the shared `g_strSql` first. On failure the transaction is rolled back
// before the error is shown, and the result is -1. Success gives 0.
int frmFind::intExecOrRollback(const QString& sql) {
    g_strSql = sql;
    if (LIB_DB_Execute(g_strSql, 0) == 0) return 0;
    LIB_DB_Rollback();
    LIB_ShowDBError();
    return -1;
}

// Same pattern as `intExecOrRollback`, for a stored-procedure call.
int frmFind::intCallOrRollback(const QString& call) {
    g_strSql = call;
    if (LIB_DB_CallProc(g_strSql, 0) == 0) return 0;
    LIB_DB_Rollback();
    LIB_ShowDBError();
    return -1;
}

// Returns `LIB_DB_SelectData`'s result as is and reports nothing, so each caller decides how a
// failure is shown.
int frmFind::intSelect(const QString& sql, SelectResult& result) {
    g_strSql = sql;
    return LIB_DB_SelectData(g_strSql, result, 0);
}

// Looks the copy up by its item barcode. A failed select is reported and gives -1. No row shows
// ELT130 and gives 1. A found copy gives 0, with the row in `copy`.
int frmFind::intReadCopy(const QString& barcode, SelectResult& copy) {
    if (intSelect(strLendCopySql(QStringLiteral("item.bar_code"), barcode), copy) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    if (copy.RecordCount() == 0) {
        LIB_ShowMsg(QStringLiteral("ELT130"));
        return 1;
    }
    return 0;
}

// `texts[i]` goes into `fields[i]`, so the caller's field order must match this text order. The
// MARC record is read into the shared `g_udtCurMarc`, where it stays after the copy is shown.
void frmFind::subShowCopy(const SelectResult& copy, const QString& barcode, QLineEdit* const (&fields)[11]) {
    // Copy row fields: 0 prop_no, 1 marc_rec_no, 2 location, 3 call_no,
    // 5 book_stat_code, 7 attachment, 10 price, 11 in_date.
    g_udtCurMarc = BM_ReadMarc(copy.text(1, 2));
    const QString texts[11] = {copy.text(0, 2),
                               barcode,
                               GetLocationName(copy.text(2, 2)),
                               GetBookStatText(copy.text(5, 2)),
                               copy.text(3, 2),
                               BM_GetMarcItem(g_udtCurMarc, 0),
                               BM_GetMarcItem(g_udtCurMarc, 1),
                               BM_GetMarcItem(g_udtCurMarc, 3),
                               copy.text(10, 2),
                               copy.text(11, 2),
                               copy.text(7, 2)};
    for (int i = 0; i < 11; ++i) fields[i]->setText(texts[i]);
}
