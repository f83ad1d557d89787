/*
 * Runs the return-to-stacks window: it builds three stacked pages under one command bar, loads the
 * group and location lists, and checks in scanned copies. A barcode typed in txtCheckBook and
 * confirmed with Enter goes through the event filter to txtCheckBook_KeyPress, which cleans it and
 * hands it to intCheckInBook. That method reads the copy and shows it in the copy fields. Then, in
 * one transaction, it marks the copy's waiting arrival records as shelved, restores its current
 * location and writes two operation logs, and it lists the copy on top of spdCheck. Controls are
 * built before Form_Load sets their dates, and the location lists load only after the group list
 * has loaded.
 */
#include "frmReturnManage.h"

#include <QApplication>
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

#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibGuard.h"
#include "LibMsg.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "basDeskLend.h"
#include "basHoldLocations.h"
#include "basHoldWindow.h"
#include "basLTMore.h"
#include "frmFind.h"
#include "TwipsLayout.h"
#include "units.h"
#include "zvCommandBar.h"

namespace {

// A copy checked in without a waiting arrival record is listed in blue.
const QColor kNothingWaiting(0, 0, 255);
// Text of the entry that the location lists end with; choosing that last entry shows the location
// column of the list grid.
const QString kAllLocations = QStringLiteral("所有馆藏地");
// Appended after the group names in cmbCheckTeam only; cmbReturnTeam holds just the groups, so its
// indexes match the records of m_varTeam.
const QString kAllGroups = QStringLiteral("所有馆藏组");

// Every value spliced into the SQL of this file passes through here rather than being inserted
// raw.
QString q(const QString& text) { return LIB_SqlQuote(text); }

// The fixed yyyy-MM-dd form keeps the text order the same as the date order, which the text
// comparisons in waitingRecords rely on. For example, "2024-03-09" sorts before "2024-03-10".
QString dayText(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyy-MM-dd")); }

// The waiting arrival records of a copy: returned ('4'), expired ('7') or
// returned elsewhere ('8'), with a return date in the window (both ends
// included, compared as texts).
QString waitingRecords(const QString& propNo, const QString& from, const QString& to) {
    // If the start date is after the end date, no record matches and the copy counts as having
    // nothing waiting.
    return QStringLiteral(" where prop_no = %1 and relegate_ret_date >= %2 and relegate_ret_date <= %3 "
                          "and relegate_end_flag in (%4, %5, %6)")
        .arg(q(propNo), q(from), q(to), q(QStringLiteral("4")), q(QStringLiteral("7")), q(QStringLiteral("8")));
}

}  // namespace

// The controls must exist before Form_Load, which sets the pickers and fills the combos.
frmReturnManage::frmReturnManage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmReturnManage"));
    setWindowTitle(QStringLiteral("委托回库"));
    setWindowState(Qt::WindowMaximized);
    subBuildControls();
    Form_Load();
}

void frmReturnManage::subBuildControls() {
    // The keys given here are the same ones subInitToolbar and tbReturnManage_ButtonClick use to
    // find the three page commands.
    tbReturnManage = BuildHoldWindowBar(this, QStringLiteral("tbReturnManage"), ilsToolBar,
                                        {{"Check", QStyle::SP_DialogApplyButton},
                                         {"ReturnList", QStyle::SP_FileDialogListView},
                                         {"CheckList", QStyle::SP_FileDialogDetailedView},
                                         {"lt", QStyle::SP_ComputerIcon}});

    // Positions and sizes are given in twips and converted by PlaceTwips; each label is
    // right-aligned against the control placed after it.
    auto label = [](QWidget* parent, const QString& caption, int x, int y, int width) {
        auto* l = new QLabel(caption, parent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PlaceTwips(l, x, y, width, 300);
        return l;
    };
    auto date = [](const QString& name, QWidget* parent, int x, int y) {
        auto* d = new QDateEdit(parent);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        PlaceTwips(d, x, y, 1500, 300);
        return d;
    };
    auto button = [](const QString& name, const QString& caption, QWidget* parent, int x, int y) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        PlaceTwips(b, x, y, 1200, 360);
        return b;
    };
    auto combo = [](const QString& name, QWidget* parent, int x, int y) {
        auto* c = new QComboBox(parent);
        c->setObjectName(name);
        c->setEditable(false);  // a fixed list, no typing
        PlaceTwips(c, x, y, 1800, 300);
        return c;
    };
    // Each grid starts empty, read-only and selecting whole rows.
    auto grid = [](const QString& name, QWidget* parent, std::initializer_list<PlatformGrid::ColumnHead> heads) {
        auto* g = new PlatformGrid(parent);
        g->setObjectName(name);
        g->SetColumnHeads(heads);
        g->SetMaxRows(0);
        g->SetEditable(PlatformGrid::Editable::None);
        g->SetSelectionByRow(true);
        return g;
    };
    // Each page frame is stored at its FRA_ index, so subShowFrame and tbReturnManage_ButtonClick
    // can reach a page by that index.
    for (int i = FRA_CHECK; i <= FRA_CHECKLIST; ++i) fraBack[i] = NewPageFrame(this, i);
    // Every page starts with the return-date window (dtp<page>Begin and
    // dtp<page>End); the two list pages go on with a group and a location.
    auto returnDates = [&](QFrame* page, const QString& prefix, QDateEdit*& begin, QDateEdit*& end) {
        label(page, QStringLiteral("还书起始日期："), 90, 150, 1300);
        begin = date(QStringLiteral("dtp%1Begin").arg(prefix), page, 1450, 150);
        label(page, QStringLiteral("还书截至日期："), 3050, 150, 1300);
        end = date(QStringLiteral("dtp%1End").arg(prefix), page, 4410, 150);
    };
    auto groupAndLocation = [&](QFrame* page, const QString& prefix, const QString& groupCaption, QComboBox*& group,
                                QComboBox*& location) {
        label(page, groupCaption, 90, 600, 1300);
        group = combo(QStringLiteral("cmb%1Team").arg(prefix), page, 1450, 600);
        label(page, QStringLiteral("馆藏地："), 3350, 600, 1000);
        location = combo(QStringLiteral("cmb%1Location").arg(prefix), page, 4410, 600);
    };

    // Check-in page: the return-date window with the two list prints, the
    // copy fields, the barcode and the copies checked in.
    QFrame* check = fraBack[FRA_CHECK];
    returnDates(check, QString(), dtpBegin, dtpEnd);
    cmdCheck = button(QStringLiteral("cmdCheck"), QStringLiteral("已验(&C)"), check, 6200, 120);
    cmdUnCheck = button(QStringLiteral("cmdUnCheck"), QStringLiteral("未验(&P)"), check, 7550, 120);
    auto* fields = new QFrame(check);
    fields->setObjectName(QStringLiteral("fraBookInfo"));
    fields->setFrameShape(QFrame::StyledPanel);
    PlaceTwips(fields, 90, 600, 11610, 1500);
    // The order of the pointers passed here is the order in which BuildCopyFields fills them;
    // subClearBookInfo clears the same eleven fields.
    BuildCopyFields(fields, QString(),
                    {&txtBookName, &txtAuthor, &txtState, &txtLocation, &txtPubl, &txtPropno, &txtBarCode, &txtCallno,
                     &txtPrice, &txtInDate, &txtAttach});
    label(check, QStringLiteral("书刊条码："), 90, 2250, 1200);
    txtCheckBook = new QLineEdit(check);
    txtCheckBook->setObjectName(QStringLiteral("txtCheckBook"));
    PlaceTwips(txtCheckBook, 1350, 2250, 2500, 300);
    spdCheck = grid(QStringLiteral("spdCheck"), check,
                    {{"索书号", 10}, {"财产号", 10}, {"题名", 24}, {"责任者", 16}, {"出版社", 16}, {"馆藏地", 14},
                     {"code", 0}});
    // Grid columns are counted from 1, so COL_MARC (7) is the record number, kept in the grid but
    // hidden.
    spdCheck->SetColHidden(COL_MARC, true);
    PlaceTwips(spdCheck, 90, 2700, 11610, 3000);

    // Return list page.
    QFrame* ret = fraBack[FRA_RETURNLIST];
    returnDates(ret, QStringLiteral("Return"), dtpReturnBegin, dtpReturnEnd);
    groupAndLocation(ret, QStringLiteral("Return"), QStringLiteral("馆藏组："), cmbReturnTeam, cmbReturnLocation);
    chkReleRetLoca = new QCheckBox(QStringLiteral("本地委托馆藏组还书地"), ret);
    chkReleRetLoca->setObjectName(QStringLiteral("chkReleRetLoca"));
    PlaceTwips(chkReleRetLoca, 6400, 600, 2600, 300);
    cmdReturnSearch = button(QStringLiteral("cmdReturnSearch"), QStringLiteral("查询(&S)"), ret, 6200, 120);
    cmdReturnPrint = button(QStringLiteral("cmdReturnPrint"), QStringLiteral("打印(&P)"), ret, 7550, 120);
    spdReturnList = grid(QStringLiteral("spdReturnList"), ret,
                         {{"索书号", 10}, {"财产号", 10}, {"题名", 22}, {"责任者", 14}, {"出版社", 14}, {"馆藏地", 14},
                          {"marc", 0}, {"委托还书地", 14}});
    // Column 7 is the "marc" record number; column 8, the hold's return location, stays visible.
    spdReturnList->SetColHidden(7, true);
    PlaceTwips(spdReturnList, 90, 1050, 11610, 3000);

    // Check-in list page.
    QFrame* list = fraBack[FRA_CHECKLIST];
    returnDates(list, QStringLiteral("Check"), dtpCheckBegin, dtpCheckEnd);
    groupAndLocation(list, QStringLiteral("Check"), QStringLiteral("委托馆藏组："), cmbCheckTeam, cmbCheckLocation);
    // The three choices fill optType in this order: all copies, checked in, not checked in.
    BuildViewChoices(list, optType, {"查看全部书刊", "查看已验收书刊", "查看未验收书刊"}, 1050);
    cmdCheckSearch = button(QStringLiteral("cmdCheckSearch"), QStringLiteral("查询(&S)"), list, 6200, 120);
    cmdCheckPrint = button(QStringLiteral("cmdCheckPrint"), QStringLiteral("打印(&P)"), list, 7550, 120);
    spdCheckList = grid(QStringLiteral("spdCheckList"), list,
                        {{"索书号", 10}, {"财产号", 10}, {"题名", 24}, {"责任者", 16}, {"出版社", 16}, {"馆藏地", 14},
                         {"marc", 0}});
    spdCheckList->SetColHidden(7, true);
    PlaceTwips(spdCheckList, 90, 1400, 11610, 3000);

    connect(tbReturnManage, &zvCommandBar::CommandClick, this, &frmReturnManage::tbReturnManage_ButtonClick);
    connect(tbReturnManage, &zvCommandBar::SizeChanged, this, &frmReturnManage::Form_Resize);
    // activated fires only on a user choice, so a programmatic setCurrentIndex in intLoadTeams
    // does not reload the locations twice.
    connect(cmbReturnTeam, QOverload<int>::of(&QComboBox::activated), this, &frmReturnManage::cmbReturnTeam_Click);
    connect(cmbReturnLocation, QOverload<int>::of(&QComboBox::activated), this,
            &frmReturnManage::cmbReturnLocation_Click);
    connect(cmbCheckLocation, QOverload<int>::of(&QComboBox::activated), this,
            &frmReturnManage::cmbCheckLocation_Click);
    connect(cmdReturnSearch, &QPushButton::clicked, this, &frmReturnManage::cmdReturnSearch_Click);
    connect(cmdCheckSearch, &QPushButton::clicked, this, &frmReturnManage::cmdCheckSearch_Click);
    connect(cmdReturnPrint, &QPushButton::clicked, this, &frmReturnManage::cmdReturnPrint_Click);
    connect(cmdCheckPrint, &QPushButton::clicked, this, &frmReturnManage::cmdCheckPrint_Click);
    connect(cmdCheck, &QPushButton::clicked, this, &frmReturnManage::cmdCheck_Click);
    connect(cmdUnCheck, &QPushButton::clicked, this, &frmReturnManage::cmdUnCheck_Click);
    // The filter lets Enter in the barcode field trigger the check-in.
    txtCheckBook->installEventFilter(this);
}

bool frmReturnManage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtCheckBook && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Both Return and the keypad Enter arrive as 13. The event is consumed, so the line
            // edit never sees the key.
            txtCheckBook_KeyPress(13);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmReturnManage::subInitToolbar() {
    const int sep = zvCommand::Separator;
    const int check = zvCommand::CheckItem;
    // The three check items carry the page keys that tbReturnManage_ButtonClick compares against;
    // the separators have no page.
    BuildCommandBar(tbReturnManage, ilsToolBar,
                    {{"Split1", sep, "", ""},
                     {"Check", check, "书刊验收", ""},
                     {"ReturnList", check, "回库清单", ""},
                     {"CheckList", check, "验收清单", ""},
                     {"Split2", sep, "", ""}});
}

void frmReturnManage::Form_Load() {
    LIB_CenterForm(this, 0);
    subInitToolbar();
    // The date pickers start at the workstation's day.
    const QDate today = QDate::currentDate();
    // Both ends of every date window start on today, so a first scan only finds arrival records
    // returned today.
    dtpBegin->setDate(today);
    dtpEnd->setDate(today);
    subClearBookInfo();
    spdCheck->SetMaxRows(0);
    dtpReturnBegin->setDate(today);
    dtpReturnEnd->setDate(today);
    spdReturnList->SetMaxRows(0);
    dtpCheckBegin->setDate(today);
    dtpCheckEnd->setDate(today);
    spdCheckList->SetMaxRows(0);
    Form_Resize();
    // The check-in location list loads only if the group list loaded; a reported group failure
    // leaves it empty.
    if (intLoadTeams() == 0) intLoadCheckLocations();
}

int frmReturnManage::intLoadTeams() {
    cmbReturnTeam->clear();
    cmbCheckTeam->clear();
    QStringList names;
    // The names are added to both combos even when the load fails, so a partial list may remain in
    // them; the function then stops before adding "所有馆藏组".
    const int loaded = LoadLocaGroupNames(m_varTeam, names, GroupNumbering::NumberLast);
    cmbReturnTeam->addItems(names);
    cmbCheckTeam->addItems(names);
    if (loaded < 0) return -1;
    cmbCheckTeam->addItem(kAllGroups);
    cmbCheckTeam->setCurrentIndex(0);
    if (cmbReturnTeam->count() > 0) {
        cmbReturnTeam->setCurrentIndex(0);
        // Only the return page's locations depend on the chosen group; it is loaded here for the
        // first group.
        intLoadReturnLocations();
    }
    return 0;
}

int frmReturnManage::intLoadReturnLocations() {
    const int n = cmbReturnTeam->currentIndex();
    // An index outside m_varTeam, such as -1 for an empty combo, loads nothing and returns -1.
    if (n < 0 || n >= m_varTeam.RecordCount()) return -1;
    // Entry n of the combo is read from m_varTeam with the row argument n + 2, the same offset
    // this file uses for the first record of the copy select.
    const int result = LoadHoldLocations(m_varTeam.text(0, n + 2), m_varReturnLocation, cmbReturnLocation, kAllLocations, false);
    if (result == 0) subShowLocationColumn(cmbReturnLocation, spdReturnList);
    return result;
}

int frmReturnManage::intLoadCheckLocations() {
    // The check-in list always uses the local location group, whatever cmbCheckTeam shows.
    const int result = LoadHoldLocations(g_varLocalProperty.text(0, 2), m_varCheckLocation, cmbCheckLocation, kAllLocations, false);
    if (result == 0) subShowLocationColumn(cmbCheckLocation, spdCheckList);
    return result;
}

void frmReturnManage::subShowLocationColumn(QComboBox* combo, PlatformGrid* grid) {
    // The column is visible only when the last entry is chosen. For example, with four entries,
    // index 3 shows it and index 0 hides it.
    grid->SetColHidden(kListLocationCol, combo->currentIndex() != combo->count() - 1);
}

void frmReturnManage::cmbReturnTeam_Click() {
    // LIB_GuardedSlot wraps the slot body under the name given.
    LIB_GuardedSlot(this, "cmbReturnTeam_Click", [this] { intLoadReturnLocations(); });
}
void frmReturnManage::cmbReturnLocation_Click() { subShowLocationColumn(cmbReturnLocation, spdReturnList); }
void frmReturnManage::cmbCheckLocation_Click() { subShowLocationColumn(cmbCheckLocation, spdCheckList); }

// Qt calls this override for each resize; the layout itself lives in Form_Resize, which the bar's
// SizeChanged signal also reaches.
void frmReturnManage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmReturnManage::Form_Resize() {
    // The window state is set in the constructor before the controls exist, so a resize arriving
    // then must not touch null pointers.
    if (!tbReturnManage) return;
    const int barHeight = PlaceHoldWindowBar(tbReturnManage, width());
    // A window made very small gives no negative sizes.
    const int w = std::max(0, width() - TwipsToPixels(200));
    const int h = std::max(0, height() - TwipsToPixels(1000));
    // All three frames share one geometry and lie on top of each other; only the raised one is
    // seen.
    for (QFrame* f : fraBack) f->setGeometry(TwipsToPixels(30), barHeight, w, h);
    const int gw = std::max(0, w - TwipsToPixels(200));
    // Each grid loses its page's height above it. For example, with a page of h pixels, spdCheck
    // gets h minus 3100 twips converted to pixels, and never less than zero.
    auto fit = [&](PlatformGrid* g, int less) { g->resize(gw, std::max(0, h - TwipsToPixels(less))); };
    fit(spdCheck, 3100);
    fit(spdReturnList, 1400);
    fit(spdCheckList, 1740);
}

void frmReturnManage::subShowFrame(int index) {
    // The bar is raised again after the page so that the page, placed from barHeight down, never
    // covers it.
    fraBack[index]->raise();
    tbReturnManage->raise();
}

void frmReturnManage::subPressCommand(const QString& key) {
    // An unknown key finds no command and does nothing.
    if (zvCommand* c = tbReturnManage->Command(key)) tbReturnManage_ButtonClick(c);
}

void frmReturnManage::tbReturnManage_ButtonClick(zvCommand* command) {
    LIB_GuardedSlot(this, "tbReturnManage_ButtonClick", [&] {
        if (!command) return;
        static const char* const pages[] = {"Check", "ReturnList", "CheckList"};
        const QString key = command->Key();
        int page = -1;
        for (int i = 0; i < 3; ++i)
            if (key == QLatin1String(pages[i])) page = i;
        if (page < 0) return;
        // Exactly one page command ends up checked: the one pressed, all others unchecked.
        for (int i = 0; i < 3; ++i) tbReturnManage->Command(QString::fromLatin1(pages[i]))->SetChecked(i == page);
        subShowFrame(page);
        if (page == FRA_CHECK) {
            // On the check-in page, the barcode field is cleared and takes the focus, ready for
            // the next scan.
            txtCheckBook->setFocus();
            txtCheckBook->clear();
        }
    });
}

void frmReturnManage::subClearBookInfo() {
    for (QLineEdit* b : {txtBookName, txtState, txtPropno, txtPrice, txtLocation, txtBarCode, txtInDate, txtAuthor,
                         txtPubl, txtCallno, txtAttach})
        b->clear();
}

void frmReturnManage::txtCheckBook_KeyPress(int keyAscii) {
    LIB_GuardedSlot(this, "txtCheckBook_KeyPress", [&] {
        // Only 13 starts the check-in; any other code returns at once.
        if (keyAscii != 13) return;
        subClearBookInfo();
        // The check character goes after the blanks are trimmed: a scan with a
        // trailing blank would otherwise lose the blank and keep the check digit.
        txtCheckBook->setText(frmFind::strCleanBarcode(txtCheckBook->text()));
        // A barcode that is empty after cleaning leaves the fields cleared and checks nothing in.
        if (txtCheckBook->text().isEmpty()) return;
        intCheckInBook(txtCheckBook->text());
        // The field is emptied and keeps the focus whether the check-in succeeded or was refused.
        txtCheckBook->clear();
        txtCheckBook->setFocus();
    });
}

void frmReturnManage::subShowBookInfo(const SelectResult& copy) {
    // Copy record: 0 prop_no, 1 marc_rec_no, 2 location, 3 call_no,
    // 5 book_stat_code, 6 attachment, 7 price, 8 in_date.
    g_udtCurMarc = BM_ReadMarc(copy.text(1, 2));
    // The second argument 2 reads the first record; any further records of the select are ignored.
    txtPropno->setText(copy.text(0, 2));
    // The barcode shown is the scanned text, trimmed and upper-cased, not the copy's stored
    // bar_code.
    txtBarCode->setText(txtCheckBook->text().trimmed().toUpper());
    txtLocation->setText(GetLocationName(copy.text(2, 2)));
    txtState->setText(GetBookStatText(copy.text(5, 2)));
    txtCallno->setText(copy.text(3, 2));
    txtBookName->setText(BM_GetMarcItem(g_udtCurMarc, 0));
    txtAuthor->setText(BM_GetMarcItem(g_udtCurMarc, 1));
    txtPubl->setText(BM_GetMarcItem(g_udtCurMarc, 3));
    txtPrice->setText(copy.text(7, 2));
    txtInDate->setText(copy.text(8, 2));
    txtAttach->setText(copy.text(6, 2));
}

int frmReturnManage::intCheckInBook(const QString& barcode) {
    // The check-in page's pickers are copied into the shared query dates at each scan; the list
    // pages overwrite the same members from their own pickers.
    m_strDateFrom = dayText(dtpBegin);
    m_strDateTo = dayText(dtpEnd);
    SelectResult copy;
    g_strSql = QStringLiteral(
                   "select item.prop_no, item.marc_rec_no, item.location, item.call_no, item.bar_code, "
                   "item.book_stat_code, item.attachment, item.price, item.in_date, location_lst.location_property, "
                   "item.cur_loca from item, location_lst where item.location = location_lst.location "
                   "and item.bar_code = %1")
                   .arg(q(barcode));
    if (LIB_DB_SelectData(g_strSql, copy, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // A barcode that matches no copy joined to a location is refused before anything is written.
    if (copy.RecordCount() == 0) {
        LIB_ShowMsg(QStringLiteral("ELT130"));
        return -1;
    }
    // The fields are filled before the group test, so a refused copy of another group still shows
    // its details.
    subShowBookInfo(copy);
    const QString propNo = copy.text(0, 2);
    const QString marcRecNo = copy.text(1, 2);
    const QString location = copy.text(2, 2);
    const QString callNo = copy.text(3, 2);
    const QString curLoca = copy.text(10, 2);
    // A copy is refused unless its location's location_property equals the local group's.
    if (copy.text(9, 2) != g_varLocalProperty.text(0, 2)) {
        LIB_ShowMsg(QStringLiteral("E该书不是本馆藏组的书刊"));
        return -1;
    }

    // Each failing step rolls back, reports the database error and makes intCheckInBook return -1.
    auto fail = [] {
        LIB_DB_Rollback();
        LIB_ShowDBError();
        return -1;
    };
    LIB_DB_BeginTrans();
    // The waiting records are read inside the transaction and locked: a
    // second workstation scanning the same copy at the same moment waits
    // here, then finds them shelved and lists its copy as having had nothing
    // waiting, instead of logging a reader whose record it did not change.
    SelectResult waiting;
    g_strSql = QStringLiteral("select relegate_end_flag, cert_id from relegate_arri_lst") +
               waitingRecords(propNo, m_strDateFrom, m_strDateTo) +
               QStringLiteral(" order by relegate_ret_date desc for update");
    if (LIB_DB_SelectData(g_strSql, waiting, 0) < 0) return fail();
    // This is read before the update, which sets the state of every matching record to '5', so
    // afterwards none would match.
    const bool nothingWaiting = waiting.RecordCount() == 0;
    g_strSql = QStringLiteral(" UPDATE relegate_arri_lst SET relegate_end_flag= ") + q(QStringLiteral("5")) +
               waitingRecords(propNo, m_strDateFrom, m_strDateTo);
    if (LIB_DB_Execute(g_strSql, 0) < 0) return fail();
    // The stored procedure receives the property number and the copy's home location as quoted
    // arguments.
    g_strSql = QStringLiteral("lt_recover_curloca %1,%2").arg(q(propNo), q(location));
    if (LIB_DB_CallProc(g_strSql, 0) < 0) return fail();
    // The two records are written for the history; a failed one neither
    // stops the check-in nor is reported.
    const QString certId = nothingWaiting ? QString() : waiting.text(1, 2);
    if (LIB_WriteOperLog(QStringLiteral("44004"), marcRecNo, propNo, certId, GetLocationName(location), callNo,
                         QString()) < 0)
        LIB_ClearError();
    // This log records the move from the old current location to the home location.
    if (LIB_WriteOperLog(QStringLiteral("41006"), marcRecNo, propNo, QString(), curLoca, location, QString()) < 0)
        LIB_ClearError();
    if (LIB_DB_CommitTrans() < 0) {
        // A refused commit shelved nothing: said, and nothing is listed.
        LIB_ShowDBError();
        return -1;
    }

    g_udtCurMarc = BM_ReadMarc(marcRecNo);
    // COL_CHECK_COUNT equals COL_MARC, so there are seven cells; the COL_ values count from 1,
    // hence the -1 on each index.
    QStringList cells(COL_CHECK_COUNT);
    cells[COL_CALLNO - 1] = callNo;
    cells[COL_PROPNO - 1] = propNo;
    cells[COL_TITLE - 1] = BM_GetMarcItem(g_udtCurMarc, 0);
    cells[COL_AUTHOR - 1] = BM_GetMarcItem(g_udtCurMarc, 1);
    cells[COL_PUBL - 1] = BM_GetMarcItem(g_udtCurMarc, 3);
    cells[COL_LOCATION - 1] = GetLocationName(location);
    cells[COL_MARC - 1] = marcRecNo;
    // A copy with no waiting arrival record in the window is listed in blue, any other in black,
    // always as the new top row.
    subAddTopRow(spdCheck, cells, nothingWaiting ? kNothingWaiting : QColor(Qt::black));
    return 0;
}
