/*
 * Reads release-note XML files from one folder into m_udtUpdatings and shows them in a grid,
 * either grouped by issue time or category, or as a sortable list. Form_Load drives the load:
 * LoadUpdatings walks the folder, LoadUpdatingFile checks each file's properties and
 * ReadUpdatingItem appends its items, then subDisplayGrouped or subDisplayList rebuilds the grid
 * through subInitGrid and the Add*Row helpers, and subLayout sizes it. A group row is marked by
 * the grid's merge-row flag, and its fold state is whichever picture column 0 holds. Menu
 * commands, header clicks and the keys filtered from the grid change m_intDisplayMode or the font,
 * then rebuild or re-lay the grid.
 */
#include "frmLastUpdating.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QFileInfo>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPair>
#include <QSignalBlocker>
#include <QStyle>

#include <functional>
#include <QUrl>

#include "LibEnv.h"
#include "PlatformGrid.h"
#include "TwipsLayout.h"
#include "mUtility.h"
#include "settings.h"
#include "units.h"

namespace {

// The property names that carry a file's tag and its issue time; they are compared exactly, letter
// case included.
const QString kSignatureName = QStringLiteral("数字签名");
const QString kIssueTimeName = QStringLiteral("发布时间");

// Element and attribute names are compared by their local name, whatever
// prefix they carry and whatever their letter case.
QString localName(const QString& name) {
    // The last colon wins, so "a:b:Item" gives "Item"; a name with no colon comes back unchanged.
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}
bool named(const QDomNode& node, const char* name) {
    return localName(node.nodeName()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The first attribute of the element with the local name, "" when none.
QString attributeOf(const QDomElement& element, const char* name) {
    // A null element answers "" without touching its attributes.
    if (element.isNull()) return QString();
    const QDomNamedNodeMap attrs = element.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomNode a = attrs.item(i);
        if (named(a, name)) return a.nodeValue();
    }
    return QString();
}

// Every picture is a 12×12 pixmap on a transparent ground, drawn by the given callback.
QPixmap drawPicture(const std::function<void(QPainter&)>& draw) {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p);
    return pm;
}

// A 9×9 box with a horizontal bar is the minus (group unfolded); the plus adds the vertical bar.
QPixmap foldPicture(bool plus) {
    return drawPicture([plus](QPainter& p) {
        p.setPen(QColor(123, 164, 224));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 9, 9);
        p.setPen(QColor(55, 104, 185));
        p.drawLine(3, 6, 8, 6);
        if (plus) p.drawLine(5, 3, 5, 8);
    });
}

// Three bars at y 2, 5 and 8 make the menu picture shown in the header's first cell.
QPixmap popupPicture() {
    return drawPicture([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(55, 104, 185));
        for (int y : {2, 5, 8}) p.drawRect(1, y, 10, 2);
    });
}

const QColor kGroupText(55, 104, 185);

}  // namespace

// The first size is 7680×4560 twips; Form_Load later centres the window on its owner.
frmLastUpdating::frmLastUpdating(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmLastUpdating"));
    setWindowTitle(QStringLiteral("最新更新"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(TwipsToPixels(7680), TwipsToPixels(4560));
    // Each picture is made once and kept, because IsGroupExpanded identifies an unfolded group by
    // picMinus's cache key, not by what the picture shows.
    picMinus = foldPicture(false);
    picPlus = foldPicture(true);
    picPopup = popupPicture();

    vsUpdating = new PlatformGrid(this);
    vsUpdating->setObjectName(QStringLiteral("vsUpdating"));
    vsUpdating->SetGridKind(PlatformGrid::Kind::Flexible);
    vsUpdating->SetFixedCols(0);
    vsUpdating->SetSelectionByRow(true);
    vsUpdating->setFrameShape(QFrame::Box);
    vsUpdating->setMouseTracking(true);
    vsUpdating->viewport()->setMouseTracking(true);
    vsUpdating->horizontalHeader()->setSectionsMovable(true);
    vsUpdating->verticalHeader()->hide();
    QPalette pal = vsUpdating->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(49, 106, 197));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    // The selection shows only while the grid has the focus.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
    vsUpdating->setPalette(pal);
    // Grid lines take the dialog's button colour.
    vsUpdating->SetGridColor(palette().color(QPalette::Button));
    // The filter on the grid takes the window's keys; the filter on the viewport sets the pointer
    // shape over group rows.
    vsUpdating->installEventFilter(this);
    vsUpdating->viewport()->installEventFilter(this);

    mnuPop = new QMenu(this);
    mnuPop->setObjectName(QStringLiteral("mnuPop"));
    // Adds one menu action with its object name, caption and checkable flag.
    auto item = [this](const char* name, const char* caption, bool checkable) {
        QAction* a = mnuPop->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };
    mnuDisplayByGroup = item("mnuDisplayByGroup", "分组显示", true);
    mnuPop->addSeparator()->setObjectName(QStringLiteral("mnuPopLine1"));
    mnuDisplayByIssueID = item("mnuDisplayByIssueID", "发布时间分组", true);
    mnuDisplayByCatalog = item("mnuDisplayByCatalog", "更新分类分组", true);
    mnuPop->addSeparator()->setObjectName(QStringLiteral("mnuPopLine2"));
    // The key texts in these captions are only shown; blnWindowKey handles the keys themselves.
    mnuFontZoomIn = item("mnuFontZoomIn", "放大文本                ＋", false);
    mnuFontZoomOut = item("mnuFontZoomOut", "缩小文本                －", false);
    mnuPop->addSeparator()->setObjectName(QStringLiteral("mnuPopLine3"));
    mnnViewInExplorer = item("mnnViewInExplorer", "在浏览器中查看    F5", false);
    connect(mnuDisplayByGroup, &QAction::triggered, this, &frmLastUpdating::mnuDisplayByGroup_Click);
    connect(mnuDisplayByIssueID, &QAction::triggered, this, &frmLastUpdating::mnuDisplayByIssueID_Click);
    connect(mnuDisplayByCatalog, &QAction::triggered, this, &frmLastUpdating::mnuDisplayByCatalog_Click);
    connect(mnuFontZoomIn, &QAction::triggered, this, &frmLastUpdating::mnuFontZoomIn_Click);
    connect(mnuFontZoomOut, &QAction::triggered, this, &frmLastUpdating::mnuFontZoomOut_Click);
    connect(mnnViewInExplorer, &QAction::triggered, this, &frmLastUpdating::mnnViewInExplorer_Click);

    connect(vsUpdating->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { vsUpdating_HeaderClick(section); });
    // The first column (the menu's picture and the fold pictures) stays first.
    connect(vsUpdating->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        QHeaderView* h = vsUpdating->horizontalHeader();
        if (h->visualIndex(0) != 0) {
            // The blocker keeps moveSection from raising sectionMoved again and re-entering this
            // handler.
            const QSignalBlocker quiet(h);
            h->moveSection(h->visualIndex(0), 0);
        }
    });
    // In column 0 a single click folds or unfolds a group; the other columns need a double click.
    connect(vsUpdating, &PlatformGrid::MouseDown, this, [this](Qt::MouseButton button, int row, int col) {
        if (button == Qt::LeftButton && col == 0 && IsGroupRow(row)) ExpandGroup(row, !IsGroupExpanded(row));
    });
    connect(vsUpdating, &PlatformGrid::MouseDoubleClick, this, [this](int row, int col) {
        if (col > 0 && IsGroupRow(row)) ExpandGroup(row, !IsGroupExpanded(row));
    });
    // Viewing in the browser is offered only while the current row is an item row.
    connect(vsUpdating, &PlatformGrid::CellClicked, this,
            [this] { mnnViewInExplorer->setEnabled(!IsGroupRow(vsUpdating->Row())); });
}

frmLastUpdating::~frmLastUpdating() = default;

// ---- the note files

bool frmLastUpdating::LoadUpdatings(QString& strPath, const QString& strSignature) {
    // The tag is kept first, since LoadUpdatingFile compares each file against m_Signature.
    m_Signature = strSignature;
    if (!strPath.isEmpty()) strPath = FormatFolderPath(QDir::fromNativeSeparators(strPath), false);
    const QDir dir(strPath);
    // An empty, missing or unreadable folder answers False and adds nothing.
    if (strPath.isEmpty() || !dir.exists() || !QFileInfo(strPath).isReadable()) return false;
    // Files of the folder only, whatever their extension; in name order,
    // since the listing order of the file system is not fixed.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Each file's answer is ignored: a rejected file simply adds no items.
    for (const QString& f : files) LoadUpdatingFile(dir.filePath(f));
    return true;
}

// Unopenable files, non-XML files and files without "properties" answer True and add nothing; a
// wrong tag answers False; an empty issue time answers True with no items.
bool frmLastUpdating::LoadUpdatingFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return true;
    QDomDocument doc;
    if (!doc.setContent(&file)) return true;
    const QDomElement root = doc.documentElement();
    QDomElement properties;
    // Only the first "properties" child of the root counts.
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement() && named(n, "properties")) {
            properties = n.toElement();
            break;
        }
    if (properties.isNull()) return true;
    QString issueTime;
    if (!CheckUpdatingProperties(properties, m_Signature, issueTime)) return false;
    if (issueTime.isEmpty()) return true;
    // Only "item" elements directly under the root are read; items nested deeper are skipped.
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement() && named(n, "item")) ReadUpdatingItem(n.toElement(), issueTime, path);
    return true;
}

// True only when a signature property matches the tag. The first mismatch stops the scan with the
// result so far: with no earlier match that is False, but after a match it is True and any issue
// time after the mismatch goes unread. The last issue-time property read wins.
bool frmLastUpdating::CheckUpdatingProperties(const QDomElement& properties, const QString& tag, QString& issueTime) {
    bool result = false;
    for (QDomNode n = properties.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement() || !named(n, "property")) continue;
        const QDomElement p = n.toElement();
        const QString name = attributeOf(p, "name");
        if (name == kSignatureName) {
            if (attributeOf(p, "value") != tag) return result;
            result = true;
        } else if (name == kIssueTimeName) {
            issueTime = attributeOf(p, "value");
        }
    }
    return result;
}

void frmLastUpdating::ReadUpdatingItem(const QDomElement& item, const QString& issueTime, const QString& path) {
    // A null or differently named element adds nothing.
    if (item.isNull() || !named(item, "item")) return;
    UpdatingItem u;
    u.IssueTime = issueTime;
    u.FilePath = path;
    const QDomNamedNodeMap attrs = item.attributes();
    // Unknown attributes are ignored; missing ones stay empty; when a name appears twice, the
    // later value wins.
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomNode a = attrs.item(i);
        if (named(a, "subject")) u.Subject = a.nodeValue();
        else if (named(a, "catalog")) u.Catalog = a.nodeValue();
        else if (named(a, "date")) u.Date = a.nodeValue();
        else if (named(a, "level")) u.Level = a.nodeValue();
        else if (named(a, "descript")) u.Descript = a.nodeValue();
    }
    m_udtUpdatings << u;
}

// ---- load and displays

void frmLastUpdating::showEvent(QShowEvent* e) {
    // The notes load on the first show only; m_blnLoaded is set by Form_Load, so an earlier direct
    // call stops this one.
    if (!m_blnLoaded) Form_Load();
    QDialog::showEvent(e);
}

void frmLastUpdating::Form_Load() {
    m_blnLoaded = true;
    // Clearing first keeps a second load from doubling the items.
    m_udtUpdatings.clear();
    setWindowTitle(kProgramTitle + QStringLiteral(" - 最新更新"));
    if (parentWidget()) {
        const QRect o = parentWidget()->frameGeometry();
        // The window is centred on its owner's frame.
        move(o.center() - rect().center());
    }
    // A copy is passed, because LoadUpdatings rewrites the path it is given.
    QString path = m_LoadPath;
    LoadUpdatings(path, m_Signature);
    // Every load starts grouped by issue time, whatever mode was shown before.
    m_intDisplayMode = MODE_ISSUE;
    mnuDisplayByIssueID->setChecked(true);
    mnuDisplayByCatalog->setChecked(false);
    mnuDisplayByGroup->setChecked(true);
    mnuDisplayByIssueID->setEnabled(true);
    mnuDisplayByCatalog->setEnabled(true);
    subDisplayGrouped(false);
}

// Rebuilds the grid with only the header row. The list has 7 columns and the grouped view 6; the
// last column is hidden and holds the note's file path. Column 0 holds the menu picture in the
// header and the fold pictures in group rows.
void frmLastUpdating::subInitGrid(bool list) {
    PlatformGrid* g = vsUpdating;
    g->SetRedraw(false);
    QFont f = g->font();
    // The font goes back to 9 points on every rebuild, so a zoom does not survive a change of
    // mode.
    f.setPointSizeF(9);
    g->setFont(f);
    g->SetRows(1);
    g->SetFixedRows(1);
    g->SetCols(list ? 7 : 6);
    g->ClearAll();
    // Hidden flags and pictures left over from the previous mode are cleared on every column.
    for (int c = 0; c < g->Cols(); ++c) {
        g->SetColHidden(c, false);
        g->SetCellPicture(0, c, QPixmap());
    }
    g->SetMergeCells(true);
    // Sorting is done by vsUpdating_HeaderClick; resetting m_intSortCol makes the next header
    // click sort ascending.
    g->SetSortOnHeaderClick(false);
    g->horizontalHeader()->setSortIndicatorShown(list);
    g->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_intSortCol = -1;
    const QStringList captions = list ? QStringList{QString(), QStringLiteral("发布"), QStringLiteral("内容"),
                                                     QStringLiteral("分类"), QStringLiteral("时间"), QStringLiteral("级别"),
                                                     QString()}
                                      : QStringList{QString(), QStringLiteral("内容"), QStringLiteral("分类"),
                                                    QStringLiteral("时间"), QStringLiteral("级别"), QString()};
    for (int c = 0; c < captions.size(); ++c) g->SetTextMatrix(0, c, captions[c]);
    g->SetCellPicture(0, 0, picPopup);
    g->SetRowHeight(0, TwipsToPixels(350));
    g->SetColWidthTwips(0, 270);
    g->SetColHidden(g->Cols() - 1, true);
    g->SetRedraw(true);
}

// Groups appear in the order their keys first occur. Each item is inserted directly under its
// group row, so a group lists its items in reverse load order: items A then B of one group give
// group row 1, then A at row 2, then B at row 2 with A pushed down to 3.
void frmLastUpdating::subDisplayGrouped(bool byCatalog) {
    subInitGrid(false);
    QVector<QPair<QString, int>> keys;
    for (const UpdatingItem& u : m_udtUpdatings) {
        const QString key = byCatalog ? u.Catalog : u.IssueTime;
        int at = -1;
        // A linear search over the keys met so far; the keys are unique, so at is at most one
        // match.
        for (int k = 0; k < keys.size(); ++k)
            if (keys[k].first == key) at = k;
        if (at < 0) {
            // Position 0 appends the new group row at the grid's end.
            keys << qMakePair(key, AddGroupRow(key, 0, true));
            at = static_cast<int>(keys.size()) - 1;
        }
        const int groupRow = keys[at].second;
        // The tab-separated fields follow the header captions after an empty column 0: the subject
        // with the indented description below it, the category, the date, the level, and the
        // hidden path.
        const QString text = QLatin1Char('\t') + u.Subject + QStringLiteral("\r\n  ") + u.Descript + QLatin1Char('\t') +
                             u.Catalog + QLatin1Char('\t') + u.Date + QLatin1Char('\t') + u.Level + QLatin1Char('\t') +
                             u.FilePath;
        AddGroupItemRow(text, groupRow, 1);
        // The rows below the insertion moved down by one, group rows too.
        for (auto& k : keys)
            if (k.second > groupRow) ++k.second;
    }
    subLayout();
}

void frmLastUpdating::subDisplayList() {
    subInitGrid(true);
    // Items go in load order, each appended at the end; the issue time takes column 1 and the path
    // the hidden column 6.
    for (const UpdatingItem& u : m_udtUpdatings)
        AddListRow(QLatin1Char('\t') + u.IssueTime + QLatin1Char('\t') + u.Subject + QStringLiteral("\r\n  ") + u.Descript +
                       QLatin1Char('\t') + u.Catalog + QLatin1Char('\t') + u.Date + QLatin1Char('\t') + u.Level +
                       QLatin1Char('\t') + u.FilePath,
                   0);
    subLayout();
}

int frmLastUpdating::AddGroupRow(const QString& text, int position, bool unfolded) {
    PlatformGrid* g = vsUpdating;
    // The caption fills columns 1 to 4, so the row's merge flag can show it as one cell across
    // them.
    const QString cells = QLatin1Char('\t') + text + QLatin1Char('\t') + text + QLatin1Char('\t') + text +
                          QLatin1Char('\t') + text + QLatin1Char('\t');
    int row;
    // A position from 1 to Rows()-1 inserts there; anything else appends. For example, with 3
    // rows, position 0 appends at row 3.
    if (position >= 1 && position <= g->Rows() - 1) {
        g->AddItem(cells, position);
        row = position;
    } else {
        g->AddItem(cells);
        row = g->Rows() - 1;
    }
    g->SetCellFontBold(row, 1, true);
    g->SetCellForeColor(row, 1, kGroupText);
    g->SetRowHeight(row, TwipsToPixels(450));
    // The fold state is read back from this picture by IsGroupExpanded.
    g->SetCellPicture(row, 0, unfolded ? picMinus : picPlus);
    g->SetCellAlignment(row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 1; c <= 4; ++c) g->SetCellAlignment(row, c, Qt::AlignLeft | Qt::AlignVCenter);
    // The merge-row flag is the mark IsGroupRow tests.
    g->SetMergeRow(row, true);
    return row;
}

int frmLastUpdating::AddGroupItemRow(const QString& text, int groupRow, int offset) {
    // A row that is not a group row gets no item, and the answer is 0.
    if (!IsGroupRow(groupRow)) return 0;
    PlatformGrid* g = vsUpdating;
    const int row = groupRow + offset;
    if (row >= g->Rows()) g->AddItem(text);
    else g->AddItem(text, row);
    // An item added under a folded group is hidden at once.
    g->SetRowHidden(row, !IsGroupExpanded(groupRow));
    for (int c = 1; c <= 4; ++c) g->SetCellAlignment(row, c, Qt::AlignLeft | Qt::AlignTop);
    return offset;
}

int frmLastUpdating::AddListRow(const QString& text, int position) {
    PlatformGrid* g = vsUpdating;
    int row;
    if (position >= 1 && position <= g->Rows() - 1) {
        g->AddItem(text, position);
        row = position;
    } else {
        g->AddItem(text);
        row = g->Rows() - 1;
    }
    // Item cells align to the top, so wrapped description lines start under the subject.
    for (int c = 1; c <= 5; ++c) g->SetCellAlignment(row, c, Qt::AlignLeft | Qt::AlignTop);
    return row;
}

// The content column takes the room the others leave; every item row is as
// high as its wrapped subject and description need.
void frmLastUpdating::subLayout() {
    // A minimized window is not laid out; the resize that restores it lays the grid out again.
    if (isMinimized()) return;
    // The grid sits 45 and 60 twips from the left and top edges, and is 210 twips narrower and 500
    // twips lower than the window.
    PlaceTwips(vsUpdating, 45, 60, PixelsToTwips(width()) - 210, PixelsToTwips(height()) - 500);
    PlatformGrid* g = vsUpdating;
    const bool list = m_intDisplayMode == MODE_LIST;
    const int content = list ? 2 : 1;
    g->SetAutoSizeMode(0);
    for (int c = 1; c <= (list ? 5 : 4); ++c)
        if (c != content) g->AutoSize(c);
    // The width of every other column, column 0 included, is added up after its autosize.
    int others = 0;
    for (int c = 0; c <= (list ? 5 : 4); ++c)
        if (c != content) others += g->ColWidth(c);
    // The vertical scroll bar comes with the rows: its room is kept, so that
    // no horizontal one follows.
    const int room = g->width() - 2 * g->frameWidth() - g->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The content column gets the room left minus an 80-twip gap, never under 40 pixels: room 600
    // with others 350 gives 250 less the gap.
    g->SetColWidth(content, std::max(40, room - others - TwipsToPixels(80)));
    g->SetAutoSizeMode(1);
    g->AutoSize(content);
    g->SetAutoSizeMode(0);
    // The header and group rows get fixed heights again, since the content column's autosize can
    // change row heights.
    g->SetRowHeight(0, TwipsToPixels(350));
    if (!list)
        for (int r = 1; r < g->Rows(); ++r)
            if (IsGroupRow(r)) g->SetRowHeight(r, TwipsToPixels(350));
}

void frmLastUpdating::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    subLayout();
}

bool frmLastUpdating::IsGroupRow(int row) const {
    // Row 0, the header, is never a group row, and neither is a row past the end.
    return row >= 1 && row < vsUpdating->Rows() && vsUpdating->MergeRow(row);
}

bool frmLastUpdating::IsGroupExpanded(int row) const {
    if (row < 1 || row >= vsUpdating->Rows()) return false;
    const QPixmap p = vsUpdating->CellPicture(row, 0);
    // Only the very pixmap picMinus counts as unfolded; a redrawn picture that looks the same
    // would read as folded.
    return !p.isNull() && p.cacheKey() == picMinus.cacheKey();
}

void frmLastUpdating::ExpandGroup(int row, bool unfold) {
    PlatformGrid* g = vsUpdating;
    // The current cell moves to the group row before its fold changes.
    g->SetCurrentCell(row, 0);
    g->SetCellPicture(row, 0, unfold ? picMinus : picPlus);
    // The rows under the group are hidden or shown up to the next group row or the grid's end.
    for (int r = row + 1; r < g->Rows() && !IsGroupRow(r); ++r) g->SetRowHidden(r, !unfold);
}

double frmLastUpdating::FontSize() const { return vsUpdating->font().pointSizeF(); }

// ---- commands

void frmLastUpdating::mnuDisplayByGroup_Click() {
    // The action turned its own mark over before this runs.
    const bool grouped = mnuDisplayByGroup->isChecked();
    // The two grouping choices keep their marks while disabled, so grouping again returns to the
    // grouping chosen last.
    mnuDisplayByIssueID->setEnabled(grouped);
    mnuDisplayByCatalog->setEnabled(grouped);
    if (grouped) {
        m_intDisplayMode = mnuDisplayByIssueID->isChecked() ? MODE_ISSUE : MODE_CATALOG;
        subDisplayGrouped(m_intDisplayMode == MODE_CATALOG);
    } else {
        m_intDisplayMode = MODE_LIST;
        subDisplayList();
    }
}

void frmLastUpdating::mnuDisplayByIssueID_Click() {
    // A click on the choice already active has just cleared its mark; the mark is set again and
    // the grid is not rebuilt.
    if (m_intDisplayMode == MODE_ISSUE) {
        mnuDisplayByIssueID->setChecked(true);
        return;
    }
    // The two grouping actions are kept exclusive by hand.
    mnuDisplayByCatalog->setChecked(false);
    mnuDisplayByIssueID->setChecked(true);
    m_intDisplayMode = MODE_ISSUE;
    subDisplayGrouped(false);
}

void frmLastUpdating::mnuDisplayByCatalog_Click() {
    // As with the issue-time choice, a click on the active choice only restores its mark.
    if (m_intDisplayMode == MODE_CATALOG) {
        mnuDisplayByCatalog->setChecked(true);
        return;
    }
    mnuDisplayByIssueID->setChecked(false);
    mnuDisplayByCatalog->setChecked(true);
    m_intDisplayMode = MODE_CATALOG;
    subDisplayGrouped(true);
}

void frmLastUpdating::subZoom(double step) {
    const double size = FontSize();
    // Half-point steps, stopped at 15 points going up and at 8 going down: from 9, two zoom-outs
    // reach 8 and twelve zoom-ins reach 15.
    if ((step > 0 && size >= 15) || (step < 0 && size <= 8)) return;
    QFont f = vsUpdating->font();
    f.setPointSizeF(size + step);
    vsUpdating->setFont(f);
    // The widths and row heights are worked out again for the new text size.
    subLayout();
}

void frmLastUpdating::mnuFontZoomIn_Click() { subZoom(0.5); }
void frmLastUpdating::mnuFontZoomOut_Click() { subZoom(-0.5); }

void frmLastUpdating::mnnViewInExplorer_Click() {
    const int row = vsUpdating->Row();
    if (row < 1 || row >= vsUpdating->Rows() || IsGroupRow(row)) return;
    // The path comes from the hidden last column of the current row.
    const QString path = vsUpdating->TextMatrix(row, vsUpdating->Cols() - 1);
    if (path.isEmpty()) return;
    // The file goes to the system's opener as one path, never through a
    // command line a blank or a further word in it could change.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void frmLastUpdating::vsUpdating_HeaderClick(int col) {
    // The first header cell opens the menu at the pointer.
    if (col == 0) {
        mnuPop->popup(QCursor::pos());
        return;
    }
    // Sorting is available only in the list; in the grouped views, moving rows would separate
    // items from their groups.
    if (m_intDisplayMode != MODE_LIST) return;
    // A second click on the same column turns the direction over; a new column starts ascending:
    // clicks on 4, 4, then 2 sort ascending, descending, ascending.
    m_blnSortAscending = m_intSortCol == col ? !m_blnSortAscending : true;
    m_intSortCol = col;
    vsUpdating->Sort(col, m_blnSortAscending);
    vsUpdating->horizontalHeader()->setSortIndicator(col, m_blnSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- keys and the pointer

bool frmLastUpdating::blnWindowKey(int key, const QString& text) {
    // F5 is matched by key code, while + and - are matched by the character typed, so any key that
    // types them counts.
    if (key == Qt::Key_F5) {
        mnnViewInExplorer_Click();
        return true;
    }
    if (text == QLatin1String("+")) {
        mnuFontZoomIn_Click();
        return true;
    }
    if (text == QLatin1String("-")) {
        mnuFontZoomOut_Click();
        return true;
    }
    return false;
}

void frmLastUpdating::keyPressEvent(QKeyEvent* e) {
    if (!blnWindowKey(e->key(), e->text())) QDialog::keyPressEvent(e);
}

bool frmLastUpdating::eventFilter(QObject* watched, QEvent* e) {
    if (watched == vsUpdating && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A handled key is swallowed before the grid sees it.
        if (blnWindowKey(k->key(), k->text())) return true;
    }
    if (watched == vsUpdating->viewport() && e->type() == QEvent::MouseMove) {
        const QModelIndex i = vsUpdating->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        // The view's row plus FixedRows gives the grid row number that IsGroupRow takes.
        const bool group = i.isValid() && IsGroupRow(i.row() + vsUpdating->FixedRows());
        const Qt::CursorShape want = group ? Qt::PointingHandCursor : Qt::ArrowCursor;
        // The cursor is set only when its shape has to change.
        if (vsUpdating->viewport()->cursor().shape() != want) vsUpdating->viewport()->setCursor(want);
    }
    return QDialog::eventFilter(watched, e);
}
