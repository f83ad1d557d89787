/*
 * Shows a union card's reader in a modal window with four tabs: a page of labelled detail boxes
 * and three read-only grids of current loans, lending history and overdue fines. Each page is
 * fetched anew through inetGeneral for the reader in G_Cert_id whenever its tab is chosen or
 * clicked again, and after each show the program makes. Details arrive as one field-separated
 * record. A list arrives as a two-field header whose first field is the row count, followed by
 * records split by kRecordSep. DetailFields, ListCount and ListRows turn that text into fields and
 * grid rows, and subColourRows paints overdue loans and unprocessed fines red.
 */
#include "frmGeneralInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ControlArray.h"
#include "GridCaptions.h"
#include "LibControls.h"
#include "LibEnv.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basGeneral.h"
#include "inet.h"
#include "units.h"

namespace {

// kFieldSep splits the fields of a record, and kRecordSep splits the records of a list answer.
const QChar kFieldSep(31);
const QChar kRecordSep(30);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// The service's states are numbers; any text that is none reads as a number
// the pages know no name for.
int stateNumber(const QString& field) {
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    // Examples: "1.0" gives 1 and " 2 " gives 2, but "1.5", "abc" and "inf" all give -1. The 1e6
    // bound keeps the cast to int in range.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e6 || value != std::trunc(value)) return -1;
    return static_cast<int>(value);
}

// Where each shown detail box stands: line, column (0-2) and how many columns
// it spans; the label is the box's caption.
struct DetailPlace {
    int field;
    const char* caption;
    int line;
    int column;
    int span;
};

// Each field index appears only once here. Fields not listed keep the hidden box
// subBuildDetailPage gives them.
constexpr DetailPlace kDetailPlaces[] = {
    {0, "通用证件号：", 0, 0, 1},  {22, "通用条码号：", 0, 1, 1}, {2, "姓    名：", 0, 2, 1},
    {16, "密    码：", 1, 0, 1},   {23, "生效日期：", 1, 1, 1},   {24, "失效日期：", 1, 2, 1},
    {5, "单    位：", 2, 0, 2},    {1, "馆 标 识：", 2, 2, 1},    {12, "EMAIL   ：", 3, 0, 2},
    {15, "罚款金额：", 3, 2, 1},   {20, "押    金：", 4, 0, 1},    {18, "注册日期：", 4, 1, 1},
    {19, "注销日期：", 4, 2, 1},   {13, "总借阅数：", 5, 0, 1},   {14, "年借阅数：", 5, 1, 1},
    {26, "经 手 人：", 5, 2, 1},   {17, "附    注：", 6, 0, 3},    {21, "读者状态：", 7, 0, 1},
    {25, "证件状态：", 7, 1, 1},
};

// The copy's columns the three lists open with; each list goes on with its
// own.
constexpr PlatformGrid::ColumnHead kCopyHeads[] = {
    {"财产号", 10}, {"证件号", 10}, {"图书馆代码", 8}, {"借书处名称", 16}, {"Marc记录号", 10},
    {"题名", 20},   {"责任者", 12}, {"出版社", 16},     {"出版年", 6},       {"索书号", 12},
};

void setColumnHeads(PlatformGrid* grid, std::initializer_list<PlatformGrid::ColumnHead> own) {
    // The column count is the 10 copy heads plus the list's own: 15 for loans, 14 for history and
    // 17 for fines. These are the same counts that subShowLend, subShowLendHist and subShowDebt
    // pass as columns. Headings start at column 1 of row 0.
    grid->SetMaxCols(static_cast<int>(std::size(kCopyHeads) + own.size()));
    int col = 1;
    auto head = [&](const PlatformGrid::ColumnHead& h) {
        grid->SetText(col, 0, QString::fromUtf8(h.caption));
        grid->SetColWidthChars(col++, h.widthChars);
    };
    for (const auto& h : kCopyHeads) head(h);
    for (const auto& h : own) head(h);
}

// Boxes the worker cannot type into; the others take typing that goes
// nowhere.
constexpr int kReadOnlyFields[] = {0, 1, 2, 5, 12, 16, 17, 20, 21, 22, 23, 24, 25};

}  // namespace

frmGeneralInfo::frmGeneralInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmGeneralInfo"));
    setWindowTitle(QStringLiteral("通用证信息"));
    setModal(true);
    subBuildControls();
}

void frmGeneralInfo::subBuildControls() {
    inetGeneral = new InetTransfer(this);
    inetGeneral->setObjectName(QStringLiteral("inetGeneral"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(TwipsToPixels(60), TwipsToPixels(60), TwipsToPixels(60), TwipsToPixels(60));
    tabGeneral = new QTabWidget(this);
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    outer->addWidget(tabGeneral);

    auto frame = [this](int index, const QString& caption) {
        auto* box = new QGroupBox(caption);
        box->setObjectName(QStringLiteral("fraInfo"));
        SetControlIndex(box, index);
        fraInfo[index] = box;
        return box;
    };
    auto listPage = [&](int index, const QString& caption, PlatformGrid* grid) {
        auto* page = new QWidget;
        auto* box = frame(index, caption);
        (new QVBoxLayout(box))->addWidget(grid);
        (new QVBoxLayout(page))->addWidget(box);
        return page;
    };
    auto grid = [](const char* name) {
        auto* g = new PlatformGrid;
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };

    tabGeneral->addTab(subBuildDetailPage(), QStringLiteral("详细信息"));

    spdLend = grid("spdLend");
    setColumnHeads(spdLend, {{"工号", 8}, {"借书日期", 18}, {"应还日期", 10}, {"续借日期", 18}, {"续借次数", 6}});
    spdLendHist = grid("spdLendHist");
    setColumnHeads(spdLendHist, {{"借书人员", 8}, {"借书日期", 18}, {"还书人员", 8}, {"还书日期", 18}});
    spdDebt = grid("spdDebt");
    setColumnHeads(spdDebt, {{"应罚款额", 8},
                             {"实罚款额", 8},
                             {"违章原因", 12},
                             {"违章产生日期", 18},
                             {"工作人员", 8},
                             {"处理状态", 6},
                             {"处理时间", 18}});
    for (PlatformGrid* g : {spdLend, spdLendHist, spdDebt}) {
        // The grids start with no data rows; subShowList later replaces all rows at once with
        // SetTable.
        g->SetMaxRows(0);
        g->SetEditable(PlatformGrid::Editable::None);
        g->SetSelectionByRow(true);
        g->SetColHidden(COL_MARC_NO, true);
    }
    // The tab order (details, loans, history, fines) must match the indexes that tabGeneral_Click
    // switches on.
    tabGeneral->addTab(listPage(1, QStringLiteral("借阅信息"), spdLend), QStringLiteral("借阅信息"));
    tabGeneral->addTab(listPage(2, QStringLiteral("借阅历史"), spdLendHist), QStringLiteral("借阅历史"));
    tabGeneral->addTab(listPage(3, QStringLiteral("借阅信息"), spdDebt), QStringLiteral("超期罚款"));

    // The design's size, or what the details need when the user's font is
    // larger than the one the window was drawn for.
    const QSize design(TwipsToPixels(9300), TwipsToPixels(4500));
    setFixedSize(design.expandedTo(sizeHint()));

    // Choosing a tab asks its page anew, the tab on show included.
    connect(tabGeneral, &QTabWidget::currentChanged, this, [this](int tab) { tabGeneral_Click(tab); });
    // currentChanged does not fire when the tab already on show is clicked, so this handler covers
    // that case. The index check avoids a second fetch when another tab is clicked, because
    // currentChanged already handles that.
    connect(tabGeneral->tabBar(), &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0 && tab == tabGeneral->currentIndex()) tabGeneral_Click(tab);
    });
}

QWidget* frmGeneralInfo::subBuildDetailPage() {
    auto* page = new QWidget;
    auto* box = new QGroupBox(QStringLiteral("详细信息"));
    box->setObjectName(QStringLiteral("fraInfo"));
    SetControlIndex(box, 0);
    fraInfo[0] = box;
    (new QVBoxLayout(page))->addWidget(box);

    // Every field gets a box, so any index below kDetailFields is valid in subShowDetail even when
    // it has no place on the page.
    for (int k = 0; k < kDetailFields; ++k) {
        auto* text = new QLineEdit(box);
        text->setObjectName(QStringLiteral("txtGeneral"));
        SetControlIndex(text, k);
        // Received but not shown: these fields have no place on the page.
        text->setVisible(false);
        txtGeneral[k] = text;
    }
    for (int k : kReadOnlyFields) txtGeneral[k]->setReadOnly(true);
    // The union card's password is shown masked (and so cannot be copied
    // out either); the worker has no use for it in clear.
    txtGeneral[kPasswordField]->setEchoMode(QLineEdit::Password);

    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(TwipsToPixels(90));
    grid->setVerticalSpacing(TwipsToPixels(60));
    for (const DetailPlace& p : kDetailPlaces) {
        auto* label = new QLabel(QString::fromUtf8(p.caption), box);
        label->setObjectName(QStringLiteral("lblGeneral"));
        SetControlIndex(label, p.field);
        QLineEdit* text = txtGeneral[p.field];
        text->setVisible(true);
        label->setBuddy(text);
        grid->addWidget(label, p.line, p.column * 2);
        // Each of the three logical columns takes two grid columns: the label and then the box.
        // The box spans span * 2 - 1 grid columns, so a span of 3 runs from grid column 1 to 5 and
        // fills the line.
        grid->addWidget(text, p.line, p.column * 2 + 1, 1, p.span * 2 - 1);
    }
    for (int c = 1; c < 6; c += 2) grid->setColumnStretch(c, 1);
    grid->setRowStretch(8, 1);
    return page;
}

void frmGeneralInfo::Form_Load() {
    LIB_CenterForm(this, 0);
    // The window always opens on the detail page; the fetch itself happens in showEvent.
    tabGeneral->setCurrentIndex(0);
    for (PlatformGrid* g : {spdLend, spdLendHist, spdDebt}) {
        LIB_SetStdFont(g);
        KeepCaptionsWhole(g, g->font());
    }
}

void frmGeneralInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The page on top is asked once the window is on the screen, so the
    // hourglass shows over it while the service answers.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) tabGeneral_Click(tabGeneral->currentIndex());
        });
}

void frmGeneralInfo::tabGeneral_Click(int tab) {
    if (tab != tabGeneral->currentIndex()) {
        // The change of tab asks the page.
        tabGeneral->setCurrentIndex(tab);
        return;
    }
    switch (tab) {
    case 0: subShowDetail(); break;
    case 1: subShowLend(); break;
    case 2: subShowLendHist(); break;
    case 3: subShowDebt(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- details

QStringList frmGeneralInfo::DetailFields(const QString& answer) {
    QStringList fields;
    QString rest = answer;
    while (!rest.isEmpty() && fields.size() < kDetailFields) fields << LIB_SplitToken(rest, kFieldSep);
    while (fields.size() < kDetailFields) fields << QString();
    return fields;
}

QString frmGeneralInfo::ReaderStateText(const QString& field) {
    // Any value other than 1, including an unreadable one, shows the second text.
    return stateNumber(field) == 1 ? QStringLiteral("有效") : QStringLiteral("注销");
}

QString frmGeneralInfo::CardStateText(const QString& field) {
    switch (stateNumber(field)) {
    case 1: return QStringLiteral("有效");
    case 2: return QStringLiteral("挂失");
    default: return QStringLiteral("注销");
    }
}

void frmGeneralInfo::subShowDetail() {
    const QString answer = QueryGeneralCert(G_Cert_id, QStringLiteral("CERT_ID"), *inetGeneral);
    // An empty answer leaves the values from an earlier fetch in the boxes, unlike the lists,
    // which are cleared first.
    if (answer.isEmpty()) return;
    QStringList fields = DetailFields(answer);
    fields[kReaderStateField] = ReaderStateText(fields[kReaderStateField]);
    fields[kCardStateField] = CardStateText(fields[kCardStateField]);
    for (int k = 0; k < kDetailFields; ++k) {
        txtGeneral[k]->setText(fields[k]);
        // Moving the cursor to position 0 shows the start of a long value rather than its end.
        txtGeneral[k]->setCursorPosition(0);
    }
}

// ---------------------------------------------------------------- lists

qint64 frmGeneralInfo::ListCount(const QString& field) {
    qsizetype i = 0;
    while (i < field.size() && (field.at(i) == QLatin1Char(' ') || field.at(i) == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < field.size() && (field.at(i) == QLatin1Char('-') || field.at(i) == QLatin1Char('+'))) {
        negative = field.at(i) == QLatin1Char('-');
        ++i;
    }
    // Held below the range of the number: a count of twenty digits is as
    // much a damaged answer as one of eight.
    constexpr qint64 kCeiling = qint64(1) << 53;
    qint64 n = 0;
    for (; i < field.size() && field.at(i).isDigit() && field.at(i).unicode() < 128; ++i)
        n = std::min(kCeiling, n * 10 + (field.at(i).unicode() - '0'));
    return negative ? -n : n;
}

QVector<QStringList> frmGeneralInfo::ListRows(const QString& answer, int columns) {
    QString rest = answer;
    const qint64 count = ListCount(LIB_SplitToken(rest, kFieldSep));
    // The second header field is the service's own; the page does not show it.
    LIB_SplitToken(rest, kFieldSep);
    if (count <= 0) return {};

    QStringList records = rest.split(kRecordSep);
    // A separator after the last record ends it; it starts no record.
    if (!records.isEmpty() && records.last().isEmpty()) records.removeLast();
    const qint64 received = records.size();
    // Normally the header's count decides the number of rows: extra records are dropped and
    // missing ones become blank rows. For example, a count of 3 with 2 records received gives a
    // third, empty row. Only when the count exceeds both kMaxUnbackedCount and the records
    // received are just the received records shown.
    const qint64 rows = count > kMaxUnbackedCount && count > received ? received : count;

    QVector<QStringList> table;
    table.reserve(static_cast<qsizetype>(rows));
    for (qint64 r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(columns + 1);
        // The leading empty cell fills grid column 0, so field f lands in column f + 1 under its
        // heading. Surplus fields are cut and missing ones padded.
        cells << QString();
        if (r < received) {
            const QStringList fields = records.at(static_cast<qsizetype>(r)).split(kFieldSep);
            for (qsizetype f = 0; f < fields.size() && f < columns; ++f) cells << fields.at(f);
        }
        while (cells.size() < columns + 1) cells << QString();
        table << cells;
    }
    return table;
}

void frmGeneralInfo::subShowList(PlatformGrid* grid, int kind, int columns) {
    // Clearing first means an empty or failed answer, or a count of zero, leaves the grid empty
    // rather than showing the previous reader's rows.
    grid->SetMaxRows(0);
    grid->SetColHidden(COL_MARC_NO, true);
    // This value is compared as text with due dates in subColourRows, so both must use the same
    // text format for the ordering to hold.
    const QString today = LIB_GetSysValue(1).toString();
    const QString answer = QueryGeneralReader(G_Cert_id, kind, *inetGeneral);
    if (answer.isEmpty()) return;
    QVector<QStringList> rows = ListRows(answer, columns);
    if (rows.isEmpty()) return;
    grid->SetRedraw(false);
    grid->SetTable(std::move(rows));
    subColourRows(grid, columns, today);
    grid->SetRedraw(true);
}

void frmGeneralInfo::subColourRows(PlatformGrid* grid, int columns, const QString& today) {
    for (int row = 1; row <= grid->MaxRows(); ++row) {
        bool red = false;
        // Loans are red when their due date text sorts before the value read as today. Fines are
        // red when their state field is "0". History rows are left as they are. Every other loan
        // or fine row is set back to black across columns 1 to columns.
        if (grid == spdLend) red = grid->GetText(COL_DUE_DATE, row) < today;
        else if (grid == spdDebt) red = grid->GetText(COL_DEBT_STATE, row) == QLatin1String("0");
        else continue;
        grid->SetRangeForeColor(row, 1, row, columns, red ? kRed : kBlack);
    }
}

void frmGeneralInfo::subShowLend() { subShowList(spdLend, KIND_LEND, 15); }

void frmGeneralInfo::subShowLendHist() { subShowList(spdLendHist, KIND_LEND_HIST, 14); }

void frmGeneralInfo::subShowDebt() { subShowList(spdDebt, KIND_DEBT, 17); }
