/*
 * Runs the modal general reader search. The worker picks one of six modes: combined conditions,
 * barcode range, cert-id range, expiry-date range, registration-date range, or an external text
 * file. The dialog builds one query over READER, READER_CERT and READER_TYPE into g_strSql, lists
 * one row per reader, and on OK stores the chosen reader's cert id, barcode and card state. Each
 * condition editor mirrors its text into column 1 of the condition grid, which is what RowValue
 * and the query read; subCheckRows then decides whether the query button is enabled. Form_Load
 * builds the grid once, can pre-fill a row from txtCbo and idxCbo, and can then run the search at
 * once. OK and Cancel only hide the window; the close box unloads it and clears
 * g_intRedrSearchLoaded.
 */
#include "frmRedrSearch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "CommandRegistry.h"
#include "LibControls.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "GridCaptions.h"
#include "PlatformGrid.h"
#include "basCaption.h"
#include "basCodeTable.h"
#include "basLTMore.h"
#include "units.h"

namespace {

// Every geometry in this window is given in twips and converted here.
int Px(double twips) { return TwipsToPixels(twips); }

// The condition rows: caption source, value kind and the column text that
// opens the row's condition.
enum class Caption { Reader, Card, Fixed };
enum class Value { Text, FixedList, EditList };
// The column text opens a bracket, and the query closes it with ")" after the operator and value
// are appended.
struct CondRow {
    Caption caption;
    int slot;  // caption slot (R000 = 0)
    Value value;
    const char* column;
};
// kCond is indexed by condition row 1..kRows. Entry 0 stands for the caption row. The code also
// refers to rows by number: 5 is reader type, 9 is department, and 13 is card state.
const CondRow kCond[frmRedrSearch::kRows + 1] = {
    {Caption::Fixed, 0, Value::Text, ""},
    {Caption::Reader, 0, Value::Text, "(READER.cert_id "},
    {Caption::Card, 0, Value::Text, "(READER_CERT.redr_cert_id "},
    {Caption::Reader, 4, Value::Text, "(READER.name "},
    {Caption::Reader, 3, Value::Text, "(READER.id_card "},
    {Caption::Reader, 1, Value::FixedList, "(READER.redr_type_code "},
    {Caption::Reader, 21, Value::EditList, "(READER.code01 "},
    {Caption::Reader, 7, Value::EditList, "(READER.dept "},
    {Caption::Reader, 8, Value::EditList, "(READER.occupation "},
    {Caption::Reader, 29, Value::FixedList, "(READER.r_dep_id "},
    {Caption::Reader, 33, Value::Text, "(READER.code06 "},
    {Caption::Reader, 9, Value::EditList, "(READER.duty "},
    {Caption::Reader, 10, Value::EditList, "(READER.position "},
    {Caption::Fixed, 0, Value::EditList, "(READER_cert.cert_flag "},
};

// The row a lookup kind of the reader window pre-fills (kinds 0..4).
const int kRowOfKind[5] = {2, 1, 4, 3, 10};

// This is the last entry of the reader-type and department lists. Choosing it adds no condition to
// the query.
const char* const kUnbound = "[不定]";
// The position of each state is its cert_flag code: index 2 is 挂失, and the query writes cert_flag
// = '2'.
const char* const kCertStates[4] = {"注销 0", "有效 1", "挂失 2", "停借 3"};

// Result columns 1..12 hold data. Column 0 is left empty.
constexpr int kResultCols = 12;

// Any flag other than 0, 2 or 3, including an empty one, reads as 有效.
QString certStateText(const QString& flag) {
    if (flag == QLatin1String("0")) return QStringLiteral("注销");
    if (flag == QLatin1String("2")) return QStringLiteral("挂失");
    if (flag == QLatin1String("3")) return QStringLiteral("停借");
    return QStringLiteral("有效");
}

// This is the reverse of certStateText. A text it does not know maps to "1".
QString certStateCode(const QString& text) {
    if (text == QStringLiteral("注销")) return QStringLiteral("0");
    if (text == QStringLiteral("挂失")) return QStringLiteral("2");
    if (text == QStringLiteral("停借")) return QStringLiteral("3");
    return QStringLiteral("1");
}

QStringList listTexts(const SelectResult& table, int field) {
    QStringList out;
    // Records occupy table rows 2 to RecordCount + 1.
    for (int row = 2; row < table.RecordCount() + 2; ++row) out << table.text(field, row);
    return out;
}

}  // namespace

frmRedrSearch::frmRedrSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRedrSearch"));
    setWindowTitle(QStringLiteral("读者通用查询"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
}

frmRedrSearch::~frmRedrSearch() {
    // The flag is cleared here only when Form_Load set it and closeEvent has not already cleared
    // it.
    if (m_blnLoaded && !m_blnUnloaded) g_intRedrSearchLoaded = 0;
}

// ---------------------------------------------------------------- controls

void frmRedrSearch::buildControls() {
    setFixedSize(Px(14400), Px(8400));

    fraSel = new QGroupBox(QStringLiteral("查询选项"), this);
    fraSel->setObjectName(QStringLiteral("fraSel"));
    fraSel->setGeometry(Px(120), Px(60), Px(2400), Px(2280));
    const char* modes[kModes] = {"组配查询", "条码号区间", "证件号区间", "失效时间区间", "注册时间区间", "外部文本文件"};
    // The position of a radio button is the mode number stored in m_intMode.
    for (int i = 0; i < kModes; ++i) {
        optSel[i] = new QRadioButton(QString::fromUtf8(modes[i]), fraSel);
        optSel[i]->setObjectName(QStringLiteral("optSel_%1").arg(i));
        optSel[i]->setGeometry(Px(150), Px(300 + i * 320), Px(2150), Px(300));
        connect(optSel[i], &QRadioButton::clicked, this, [this, i] { optSel_Click(i); });
    }

    fraSearch = new QGroupBox(QStringLiteral("检索"), this);
    fraSearch->setObjectName(QStringLiteral("fraSearch"));
    fraSearch->setGeometry(Px(2640), Px(60), Px(2160), Px(1020));
    optFrontMatch = new QRadioButton(QStringLiteral("前方匹配"), fraSearch);
    optFrontMatch->setObjectName(QStringLiteral("optFrontMatch"));
    optFrontMatch->setGeometry(Px(150), Px(300), Px(1900), Px(300));
    optAllMatch = new QRadioButton(QStringLiteral("完全匹配"), fraSearch);
    optAllMatch->setObjectName(QStringLiteral("optAllMatch"));
    optAllMatch->setGeometry(Px(150), Px(640), Px(1900), Px(300));
    connect(optFrontMatch, &QRadioButton::clicked, this, &frmRedrSearch::optFrontMatch_Click);
    connect(optAllMatch, &QRadioButton::clicked, this, &frmRedrSearch::optAllMatch_Click);

    lblFrom = new QLabel(QStringLiteral("起 始："), this);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblFrom->setGeometry(Px(2640), Px(1200), Px(700), Px(300));
    lblTo = new QLabel(QStringLiteral("截 至："), this);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    lblTo->setGeometry(Px(2640), Px(1620), Px(700), Px(300));
    // All four range boxes pass their keys and focus through eventFilter.
    auto box = [this](const char* name, int top) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(Px(3360), Px(top), Px(1440), Px(330));
        b->installEventFilter(this);
        return b;
    };
    txtFrom = box("txtFrom", 1185);
    txtTo = box("txtTo", 1605);
    // The date boxes lie over the range boxes. optSel_Click shows only one pair at a time.
    txtFromDate = box("txtFromDate", 1185);
    txtToDate = box("txtToDate", 1605);
    txtFromDate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    txtToDate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    {
        // What is pasted or dropped into a date box meets the date mask of
        // the keys, in the modes that have it; a date the query reads in
        // another form ("2025/3/1") goes in as the keys would type it.
        const LIB_KeyRule mask = LIB_MaskKeyRule(QStringLiteral("####-##-##"));
        LIB_KeyRule dates = mask;
        dates.type = [this, mask](QString& text, int& caret, QChar key) {
            // Only modes 3 and 4 apply the date mask. In other modes a key is inserted as typed.
            if (m_intMode == 3 || m_intMode == 4) return mask.type(text, caret, key);
            text.insert(caret, key);
            ++caret;
            return true;
        };
        dates.pasteForm = [](const QString& pasted) {
            QString date;
            // Text read as a date is pasted as yyyy-MM-dd. Text that cannot be read is pasted as
            // it stands.
            return ReadDate(pasted, &date) ? date : pasted;
        };
        LIB_HoldToKeyRule(txtFromDate, QStringLiteral("起始日期"), dates);
        LIB_HoldToKeyRule(txtToDate, QStringLiteral("截至日期"), dates);
    }
    txtFromDate->hide();
    txtToDate->hide();
    connect(txtFrom, &QLineEdit::editingFinished, this, &frmRedrSearch::txtFrom_LostFocus);
    connect(txtTo, &QLineEdit::editingFinished, this, &frmRedrSearch::txtTo_LostFocus);

    fraSelOut = new QGroupBox(QStringLiteral("文本文件内容类型"), this);
    fraSelOut->setObjectName(QStringLiteral("fraSelOut"));
    fraSelOut->setGeometry(Px(2640), Px(1080), Px(2160), Px(1260));
    optOut[0] = new QRadioButton(QStringLiteral("证件号"), fraSelOut);
    optOut[0]->setObjectName(QStringLiteral("optOut_0"));
    optOut[0]->setGeometry(Px(150), Px(300), Px(950), Px(300));
    optOut[1] = new QRadioButton(QStringLiteral("条码号"), fraSelOut);
    optOut[1]->setObjectName(QStringLiteral("optOut_1"));
    optOut[1]->setGeometry(Px(1100), Px(300), Px(950), Px(300));
    optOut[1]->setChecked(true);
    cmdFile = new QPushButton(QStringLiteral("文件选择"), fraSelOut);
    cmdFile->setObjectName(QStringLiteral("cmdFile"));
    cmdFile->setGeometry(Px(150), Px(720), Px(1860), Px(390));
    connect(cmdFile, &QPushButton::clicked, this, &frmRedrSearch::cmdFile_Click);
    // The file-type frame covers the range boxes and is shown only in mode 5.
    fraSelOut->hide();

    cmdQuery = new QPushButton(QStringLiteral("查询 (&Q)"), this);
    cmdQuery->setObjectName(QStringLiteral("cmdQuery"));
    cmdQuery->setGeometry(Px(2640), Px(2040), Px(2160), Px(390));
    // The lambda drops the int that cmdQuery_Click returns.
    connect(cmdQuery, &QPushButton::clicked, this, [this] { cmdQuery_Click(); });

    spdRedrQuery = new PlatformGrid(this);
    spdRedrQuery->setObjectName(QStringLiteral("spdRedrQuery"));
    spdRedrQuery->setGeometry(Px(4920), Px(120), Px(9360), Px(4260));
    spdRedrQuery->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("共命中读者"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Px(11400), Px(4440), Px(1200), Px(300));
    lblQueryResult = new QLabel(QStringLiteral("0"), this);
    lblQueryResult->setObjectName(QStringLiteral("lblQueryResult"));
    lblQueryResult->setGeometry(Px(12600), Px(4440), Px(1680), Px(300));

    spdQueryResult = new PlatformGrid(this);
    spdQueryResult->setObjectName(QStringLiteral("spdQueryResult"));
    spdQueryResult->setGeometry(Px(120), Px(4800), Px(14160), Px(2880));
    spdQueryResult->SetEditable(PlatformGrid::Editable::None);
    spdQueryResult->SetSelectionByRow(true);
    // A click turns a row's selection over; the other rows are deselected.
    spdQueryResult->setSelectionMode(QAbstractItemView::MultiSelection);
    connect(spdQueryResult, &PlatformGrid::CellClicked, this, [this](int row, int) { spdQueryResult_Click(row); });

    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Px(10680), Px(7860), Px(1560), Px(390));
    cmdExit = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(Px(12720), Px(7860), Px(1560), Px(390));
    connect(cmdOK, &QPushButton::clicked, this, &frmRedrSearch::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmRedrSearch::cmdExit_Click);
    // Enter belongs to the condition grid and the boxes, never to a
    // default button.
    cmdOK->setAutoDefault(false);
    cmdExit->setAutoDefault(false);
    cmdQuery->setAutoDefault(false);
    cmdFile->setAutoDefault(false);
}

void frmRedrSearch::subInitCondGrid() {
    PlatformGrid* g = spdRedrQuery;
    g->SetRedraw(false);
    g->SetCols(2);
    // Row 0 holds the heading, and rows 1..kRows hold the conditions of kCond.
    g->SetRows(kRows + 1);
    g->SetTextMatrix(0, 1, QStringLiteral("检 索 条 件"));
    g->SetExtendLastCol(true);
    g->SetEditable(PlatformGrid::Editable::None);
    g->SetColWidthTwips(0, 1800);
    g->verticalHeader()->setDefaultSectionSize(Px(300));

    // The codes are collected in the same order as the list entries, so entry i of rows 5 and 9
    // maps to codes[i].
    m_typeCodes = listTexts(g_varReaderType, 0);
    m_depCodes = listTexts(g_varDepartment, 0);
    for (int row = 1; row <= kRows; ++row) {
        const CondRow& c = kCond[row];
        QString caption;
        if (c.caption == Caption::Reader) caption = g_strRedrCaption[c.slot];
        else if (c.caption == Caption::Card) caption = g_strCertCaption[c.slot];
        else caption = QStringLiteral("证件状态");
        g->SetTextMatrix(row, 0, caption);

        QWidget* editor = nullptr;
        if (c.value == Value::Text) {
            auto* t = new QLineEdit;
            t->setObjectName(QStringLiteral("txtCond_%1").arg(row));
            t->setFrame(false);
            // A positive g_intMaxSearchWidth limits the length of typed conditions. Zero or less
            // leaves them unlimited.
            if (g_intMaxSearchWidth > 0) t->setMaxLength(g_intMaxSearchWidth);
            // While the worker types, only the button follows; the blanks of
            // a row are cleaned when its editing ends.
            connect(t, &QLineEdit::textChanged, this, [this, row](const QString& text) {
                spdRedrQuery->SetTextMatrix(row, 1, text);
                subCheckRows(false);
            });
            connect(t, &QLineEdit::editingFinished, this, [this] { subCheckRows(); });
            m_txtRow[row] = t;
            editor = t;
        } else {
            auto* b = new QComboBox;
            b->setObjectName(QStringLiteral("cboCond_%1").arg(row));
            // Edit lists accept free text. NoInsert keeps typed text out of the entries, so
            // RowEntry can tell typed text from a chosen entry.
            b->setEditable(c.value == Value::EditList);
            if (b->isEditable()) b->setInsertPolicy(QComboBox::NoInsert);
            QStringList entries;
            // The type and department lists end with kUnbound. Row 13 lists the four states in
            // flag order.
            if (row == 5) entries = listTexts(g_varReaderType, 1) << QString::fromUtf8(kUnbound);
            else if (row == 9) entries = listTexts(g_varDepartment, 1) << QString::fromUtf8(kUnbound);
            else if (row == 13) for (const char* s : kCertStates) entries << QString::fromUtf8(s);
            else if (row == 6) entries = listTexts(g_varItemList11, 0);
            else if (row == 7) entries = listTexts(g_varItemList15, 0);
            else if (row == 8) entries = listTexts(g_varItemList12, 0);
            else if (row == 11) entries = listTexts(g_varItemList13, 0);
            else if (row == 12) entries = listTexts(g_varItemList14, 0);
            b->addItems(entries);
            // The list starts with no entry chosen, so the row adds no condition until the worker
            // acts.
            b->setCurrentIndex(-1);
            if (b->isEditable()) {
                b->setEditText(QString());
                b->lineEdit()->installEventFilter(this);
                connect(b, &QComboBox::editTextChanged, this, [this, row](const QString& text) {
                    spdRedrQuery->SetTextMatrix(row, 1, text);
                    subCheckRows(false);
                });
                connect(b->lineEdit(), &QLineEdit::editingFinished, this, [this] { subCheckRows(); });
            }
            // A chosen entry is mirrored into column 1, just as typed text is.
            connect(b, &QComboBox::currentIndexChanged, this, [this, row, b](int) {
                spdRedrQuery->SetTextMatrix(row, 1, b->currentText());
                subCheckRows();
            });
            m_cboRow[row] = b;
            editor = b;
        }
        editor->installEventFilter(this);
        g->setIndexWidget(g->model()->index(row - 1, 0), editor);
    }
    g->SetRedraw(true);
}

// ---------------------------------------------------------------- opening

void frmRedrSearch::Form_Load() {
    // A second call returns at once, so the condition editors are never built twice.
    if (m_blnLoaded) return;
    LIB_CenterForm(this, 0);
    m_blnLoaded = true;
    // This flag stays set until closeEvent or the destructor clears it.
    g_intRedrSearchLoaded = 1;
    // No transaction here: the window only reads, and a transaction left
    // open would hold the shared session until some later commit.
    subInitCondGrid();
    optSel[0]->setChecked(true);
    optSel_Click(0);
    optFrontMatch->setChecked(true);
    optFrontMatch_Click();
    // Trace: idxCbo 2 with txtCbo "110101" pre-fills row 4. An empty text or a kind outside 0..4
    // pre-fills nothing.
    if (!txtCbo.isEmpty() && idxCbo >= 0 && idxCbo < 5) SetRowValue(kRowOfKind[idxCbo], txtCbo);
    m_intMode = 0;
    // In mode 0 the query button is enabled only when some condition row holds text other than
    // blanks.
    subCheckRows();
    subInitSpd();
    m_blnIfSelect = false;
    cmdOK->setEnabled(false);
    // The search runs at once only when the pre-filled row enabled the button. g_intAutoSearch is
    // reset only after such a search.
    if (cmdQuery->isEnabled()) {
        cmdQuery_Click();
        g_intAutoSearch = 0;
    }
}

void frmRedrSearch::subInitSpd() {
    lblQueryResult->setText(QStringLiteral("0"));
    spdQueryResult->SetRedraw(false);
    spdQueryResult->SetRows(1);
    spdQueryResult->SetColumnHeads({{"已注销", 6}, {"条码号", 15}, {"有效证件号", 15}, {"姓名", 8},
                                    {"身份证号", 15}, {"单位", 15}, {"职业", 10}, {"读者类型", 8},
                                    {"年级组", 6}, {"办证日期", 10}, {"经手人", 6}, {"证件状态", 8}});
    // Column 1 is a check box that is ticked for a reader whose redr_flag is "0" (see
    // subShowResult).
    spdQueryResult->SetColType(1, PlatformGrid::CellType::Check);
    spdQueryResult->SetColAlignment(1, Qt::AlignCenter);
    spdQueryResult->SetRedraw(true);
}

// ---------------------------------------------------------------- conditions

QString frmRedrSearch::RowValue(int row) const {
    // A row outside 1..kRows reads as empty.
    if (row < 1 || row > kRows) return QString();
    return spdRedrQuery->TextMatrix(row, 1);
}

void frmRedrSearch::SetRowValue(int row, const QString& text) {
    if (row < 1 || row > kRows) return;
    // Setting the text fires textChanged, and that handler does the mirroring and the button
    // check.
    if (m_txtRow[row]) {
        m_txtRow[row]->setText(text);
    } else if (QComboBox* b = m_cboRow[row]) {
        if (b->isEditable()) {
            // A typed text is no chosen entry, even when it reads like one.
            const QSignalBlocker block(b);
            // Signals are blocked while the text changes, so the grid cell and the button are
            // updated by hand just after.
            b->setCurrentIndex(-1);
            b->setEditText(text);
            spdRedrQuery->SetTextMatrix(row, 1, text);
            subCheckRows();
        } else {
            // A text that is not an entry gives findText -1, which clears the choice.
            b->setCurrentIndex(b->findText(text));
        }
    }
}

// The cell is mirrored explicitly because currentIndexChanged does not fire when the index stays
// the same.
void frmRedrSearch::ChooseRowEntry(int row, int index) {
    if (row < 1 || row > kRows || !m_cboRow[row]) return;
    m_cboRow[row]->setCurrentIndex(index);
    spdRedrQuery->SetTextMatrix(row, 1, m_cboRow[row]->currentText());
    subCheckRows();
}

int frmRedrSearch::RowEntry(int row) const {
    if (row < 1 || row > kRows || !m_cboRow[row]) return -1;
    QComboBox* b = m_cboRow[row];
    const int i = b->currentIndex();
    if (i < 0) return -1;
    // An editable list whose text was typed over its entry has no entry.
    if (b->isEditable() && b->currentText() != b->itemText(i)) return -1;
    return i;
}

QStringList frmRedrSearch::RowEntries(int row) const {
    QStringList out;
    if (row < 1 || row > kRows || !m_cboRow[row]) return out;
    for (int i = 0; i < m_cboRow[row]->count(); ++i) out << m_cboRow[row]->itemText(i);
    return out;
}

// The loop stops at the first row with real text, so only rows above it are emptied. Trace: row 3
// holds "  " and row 4 holds "X": row 3 is emptied, and the scan ends at row 4. Any mode other
// than 0 always enables the button.
void frmRedrSearch::subCheckRows(bool trimInPlace) {
    if (!m_blnLoaded) return;
    bool any = false;
    for (int row = 1; row <= kRows && !any; ++row) {
        const QString v = RowValue(row);
        const QString t = LIB_Trim(v);
        if (!t.isEmpty()) {
            any = true;
        } else if (!v.isEmpty() && trimInPlace) {
            // Blanks alone: the row is emptied in place.
            SetRowValue(row, QString());
        }
    }
    cmdQuery->setEnabled(any || currentMode() != 0);
}

void frmRedrSearch::trimUpperRows(std::initializer_list<int> rows) {
    for (int row : rows) {
        const QString v = RowValue(row);
        // A row is trimmed and uppercased, and a row already in that form is skipped.
        const QString clean = LIB_Trim(v).toUpper();
        if (clean == v) continue;
        if (m_cboRow[row] && RowEntry(row) >= 0) {
            // A chosen entry keeps its place in the list when only its
            // blanks or case change.
            const int i = m_cboRow[row]->findText(clean);
            if (i >= 0) {
                ChooseRowEntry(row, i);
                continue;
            }
        }
        SetRowValue(row, clean);
    }
}

void frmRedrSearch::spdRedrQuery_Enter() {
    // Enter cleans only the text rows before it searches. Leaving the grid also cleans the code01
    // and department edit lists (rows 6 and 7).
    trimUpperRows({1, 2, 3, 4, 10});
    cmdQuery_Click();
}

void frmRedrSearch::spdRedrQuery_LostFocus() { trimUpperRows({1, 2, 3, 4, 6, 7, 10}); }

void frmRedrSearch::txtFrom_LostFocus() { txtFrom->setText(LIB_Trim(txtFrom->text()).toUpper()); }

void frmRedrSearch::txtTo_LostFocus() { txtTo->setText(LIB_Trim(txtTo->text()).toUpper()); }

int frmRedrSearch::currentMode() const { return m_intMode; }

void frmRedrSearch::enableRanges(bool ranges, bool dates) {
    // The labels follow whichever pair of boxes is active.
    lblFrom->setEnabled(ranges || dates);
    lblTo->setEnabled(ranges || dates);
    txtFrom->setEnabled(ranges);
    txtTo->setEnabled(ranges);
    txtFromDate->setEnabled(dates);
    txtToDate->setEnabled(dates);
}

void frmRedrSearch::optSel_Click(int index) {
    // An index outside the six modes is ignored.
    if (index < 0 || index >= kModes) return;
    if (!optSel[index]->isChecked()) optSel[index]->setChecked(true);
    m_intMode = index;
    fraSelOut->hide();
    switch (index) {
        case 0:
            // The range boxes stay where they are, greyed.
            enableRanges(false, false);
            break;
        case 1:
        case 2:
            enableRanges(true, false);
            txtFrom->show();
            txtTo->show();
            txtFromDate->hide();
            txtToDate->hide();
            // Range and date modes can search without any condition row.
            cmdQuery->setEnabled(true);
            break;
        case 3:
        case 4:
            enableRanges(false, true);
            txtFrom->hide();
            txtTo->hide();
            txtFromDate->show();
            txtToDate->show();
            cmdQuery->setEnabled(true);
            break;
        case 5:
            fraSelOut->show();
            fraSelOut->raise();
            txtFrom->setEnabled(false);
            txtTo->setEnabled(false);
            txtFrom->hide();
            txtTo->hide();
            txtFromDate->hide();
            txtToDate->hide();
            lblFrom->setEnabled(false);
            lblTo->setEnabled(false);
            // Mode 5 never queries from the button. cmdFile_Click runs the query after the import.
            cmdQuery->setEnabled(false);
            break;
    }
    fraSearch->setEnabled(true);
    spdRedrQuery->setEnabled(true);
}

void frmRedrSearch::optFrontMatch_Click() {
    optFrontMatch->setChecked(true);
    m_intQueryOption = 0;
}

void frmRedrSearch::optAllMatch_Click() {
    optAllMatch->setChecked(true);
    m_intQueryOption = 1;
}

QVariant frmRedrSearch::strMatchValue(int option, const QString& text) {
    // Front match adds "%" to the text prepared by LIB_LikeText. Exact match quotes the text as it
    // is. Any other option gives a null value, which reads as empty text.
    if (option == 0) return LIB_SqlQuote(LIB_LikeText(text) + QStringLiteral("%"));
    if (option == 1) return LIB_SqlQuote(text);
    return QVariant();
}

bool frmRedrSearch::ReadDate(const QString& text, QString* normalised) {
    // A date is read year first, with a four-digit year: 2023-01-05,
    // 2023-1-5, 2023/01/05, 2023.1.5, 2023年1月5日 or 20230105; the day must
    // exist in the calendar.
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*([-/.年])\\s*(\\d{1,2})\\s*([-/.月])\\s*(\\d{1,2})\\s*日?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    int y = 0, m = 0, d = 0;
    if (const auto s = separated.match(t); s.hasMatch()) {
        const QString sep1 = s.captured(2), sep2 = s.captured(4);
        const bool chinese = sep1 == QStringLiteral("年");
        // A Chinese year mark requires the Chinese month mark, and the reverse: "2023年1-5" is
        // rejected.
        if (chinese != (sep2 == QStringLiteral("月"))) return false;
        // Plain separators have to be the same: "2023-01/05" is rejected.
        if (!chinese && sep1 != sep2) return false;
        // The 日 ending is allowed only after the Chinese form.
        if (!chinese && t.endsWith(QStringLiteral("日"))) return false;
        y = s.captured(1).toInt();
        m = s.captured(3).toInt();
        d = s.captured(5).toInt();
    } else if (const auto c = compact.match(t); c.hasMatch()) {
        y = c.captured(1).toInt();
        m = c.captured(2).toInt();
        d = c.captured(3).toInt();
    } else {
        return false;
    }
    const QDate date(y, m, d);
    // QDate rejects days that do not exist. For example, "2023-02-29" fails while "2024年2月29日"
    // gives "2024-02-29". Year 0000 is also refused.
    if (!date.isValid() || y < 1) return false;
    if (normalised) *normalised = date.toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

// ---------------------------------------------------------------- the query

int frmRedrSearch::cmdQuery_Click() {
    // The operator applies only to text condition rows. List rows and the state row always use
    // "=".
    const QString op = m_intQueryOption == 0 ? QStringLiteral(" LIKE ") : QStringLiteral(" = ");
    // A reader whose type is missing from its table is still found (with an
    // empty type name): the reader type is an outer join.
    g_strSql = QStringLiteral(
        "SELECT READER.redr_flag, "
        "       READER_CERT.redr_cert_id,"
        "       READER.cert_id,"
        "       READER.name,"
        "       READER.id_card,"
        "       READER.dept,"
        "       READER.occupation,"
        "       READER_type.redr_type_name,"
        "       READER.code01,"
        "       READER_CERT.oper_date,"
        "       READER_CERT.resp_wkr,"
        "       READER_CERT.cert_flag"
        "  FROM READER_CERT, READER"
        "  LEFT JOIN READER_TYPE ON READER_TYPE.redr_type_code=READER.redr_type_code"
        " WHERE READER.cert_id = READER_CERT.cert_id ");
    const int mode = currentMode();
    // Mode 1 is the barcode range, and mode 2 is the cert-id range.
    if (mode == 1 || mode == 2) {
        const QString from = LIB_Trim(txtFrom->text());
        const QString to = LIB_Trim(txtTo->text());
        if (from.isEmpty() || to.isEmpty()) {
            LIB_ShowMsg(QStringLiteral("条码号或者证件号区间不许为空!"));
            return -1;
        }
        // Trace: the bounds "A0010" and "A0200" have length 5. Compared as text, "A01" lies
        // between them, and the length check drops it.
        if (from.size() != to.size()) {
            LIB_ShowMsg(QStringLiteral("条码号或者证件号起止长度不一致!"));
            return -1;
        }
        // The range compares texts: the length keeps ids of the bounds' size.
        if (mode == 1) {
            g_strSql += QStringLiteral(" AND READER_CERT.redr_cert_id>=") + LIB_SqlQuote(from) +
                        QStringLiteral(" AND READER_CERT.redr_cert_id<=") + LIB_SqlQuote(to) +
                        QStringLiteral(" AND length(READER_CERT.redr_cert_id) = ") + QString::number(from.size());
        } else {
            g_strSql += QStringLiteral(" AND READER.cert_id>=") + LIB_SqlQuote(from) +
                        QStringLiteral(" AND READER.cert_id<=") + LIB_SqlQuote(to) +
                        QStringLiteral(" AND length(READER_CERT.cert_id) = ") + QString::number(from.size());
        }
    } else if (mode == 3 || mode == 4) {
        QString from, to;
        if (!ReadDate(txtFromDate->text(), &from) || !ReadDate(txtToDate->text(), &to)) {
            LIB_ShowMsg(QStringLiteral("时间输入错误!"));
            return -1;
        }
        // Both bounds are required, and each is written back in its normalised form.
        txtFromDate->setText(from);
        txtToDate->setText(to);
        // Mode 3 bounds the card's expiry date, and mode 4 the reader's registration day.
        const QString column = mode == 3 ? QStringLiteral("READER_cert.end_date") : QStringLiteral("reader.redr_reg_day");
        g_strSql += QStringLiteral(" AND ") + column + QStringLiteral(">=") + LIB_SqlQuote(from) +
                    QStringLiteral(" AND ") + column + QStringLiteral("<=") + LIB_SqlQuote(to);
    } else if (mode == 5) {
        // The list an import leaves for this session; before any import the
        // session's own empty table, so nobody is listed.
        LIB_DB_Execute(QString::fromLatin1(kImportTableDdl));
        g_strSql += QStringLiteral(" AND (exists (") +
                    QStringLiteral("     select text from lt_tmp_table t where READER.cert_id = t.text) )");
    }
    // Mode 5 ignores the condition rows. The range and date modes combine their bounds with the
    // conditions.
    if (mode != 5) {
        for (int row = 1; row <= kRows; ++row) {
            const QString column = QString::fromUtf8(kCond[row].column);
            if (row == 5 || row == 9) {
                const QStringList& codes = row == 5 ? m_typeCodes : m_depCodes;
                const int i = RowEntry(row);
                // The last entry, "[不定]", adds nothing.
                if (i >= 0 && i < RowEntries(row).size() - 1 && i < codes.size())
                    g_strSql += QStringLiteral(" AND ") + column + QStringLiteral(" = ") + LIB_SqlQuote(codes[i]) +
                                QStringLiteral(")");
            } else if (row == 13) {
                // Only a chosen state counts; a typed text adds nothing.
                const int i = RowEntry(row);
                // The index is written as the flag, so choosing "停借 3" adds cert_flag = '3'.
                if (i >= 0 && i <= 3)
                    g_strSql += QStringLiteral(" AND ") + column + QStringLiteral(" = '%1' )").arg(i);
            } else {
                const QString value = RowValue(row);
                if (!LIB_Trim(value).isEmpty())
                    g_strSql += QStringLiteral(" AND ") + column + op +
                                strMatchValue(m_intQueryOption, value).toString() + QStringLiteral(")");
            }
        }
    }
    // This order keeps each reader's cards next to each other, with the highest cert_flag first
    // and the newest issue next. subShowResult relies on it.
    g_strSql += QStringLiteral(" ORDER BY reader.cert_id ASC, ") + QStringLiteral("          reader_cert.cert_flag DESC, ") +
                QStringLiteral("          reader_cert.oper_date DESC ");

    // Each RedrPointer(true) is matched by RedrPointer(false) on every exit path.
    RedrPointer(true);
    SelectResult result;
    g_intRet = LIB_DB_SelectData(g_strSql, result, 0);
    // When the select fails, the list from the previous search stays on screen.
    if (g_intRet < 0) {
        RedrPointer(false);
        LIB_ShowDBError();
        return -1;
    }
    m_varRedrInfo = result;
    subShowResult(m_varRedrInfo);
    RedrPointer(false);
    return 0;
}

void frmRedrSearch::subShowResult(const SelectResult& result) {
    RedrPointer(true);
    const int n = result.RecordCount();
    if (n == 0) {
        spdQueryResult->SetRows(1);
        // With no hits, only the heading row stays, and the list and OK are disabled.
        spdQueryResult->setEnabled(false);
        cmdOK->setEnabled(false);
        lblQueryResult->setText(QStringLiteral("0"));
        RedrPointer(false);
        return;
    }
    spdQueryResult->setEnabled(true);
    // One row per reader: the query orders each reader's cards by state,
    // then issue date, so the first card of a reader is the one shown.
    QVector<QStringList> rows;
    rows.reserve(n);
    QString lastCertId;
    bool first = true;
    for (int row = 2; row < n + 2; ++row) {
        const QString certId = result.text(2, row);
        // Only the first row of each reader is kept. Trace: cert 100 has cards with flags 1 and 0,
        // and the card with flag 1 is shown.
        if (!first && certId == lastCertId) continue;
        first = false;
        lastCertId = certId;
        QStringList cells(kResultCols + 1);
        // The 已注销 column is ticked when redr_flag is "0".
        cells[1] = result.text(0, row) == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
        // Fields 1..10 go to columns 2..11, so column 2 is the barcode and column 3 is the cert
        // id.
        for (int field = 1; field <= 10; ++field) cells[field + 1] = result.text(field, row);
        cells[12] = certStateText(result.text(11, row));
        rows.append(std::move(cells));
    }
    spdQueryResult->SetRedraw(false);
    spdQueryResult->clearSelection();
    // The count is taken before rows is moved into the grid.
    const int shown = static_cast<int>(rows.size());
    spdQueryResult->SetTable(std::move(rows));
    // Card numbers, identity cards and dates show whole.
    KeepValuesWhole(spdQueryResult);
    spdQueryResult->SetRedraw(true);
    lblQueryResult->setText(QString::number(shown));
    // The selection was cleared, so OK waits for a click on a row.
    cmdOK->setEnabled(false);
    RedrPointer(false);
}

// ---------------------------------------------------------------- the choice

QList<int> frmRedrSearch::SelectedRows() const { return spdQueryResult->SelectedRows(); }

void frmRedrSearch::spdQueryResult_Click(int row) {
    // A click on the heading row or outside the data rows is ignored.
    if (row < 1 || row >= spdQueryResult->Rows()) return;
    // The clicked row keeps what the click gave it; every other goes.
    const bool on = SelectedRows().contains(row);
    QItemSelectionModel* sel = spdQueryResult->selectionModel();
    const QModelIndex index = spdQueryResult->model()->index(row - 1, 0);
    // ClearAndSelect keeps this row alone. On a deselecting click everything is cleared, so at
    // most one row is ever selected.
    sel->select(index, (on ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear) |
                           QItemSelectionModel::Rows);
    if (!on) sel->clearSelection();
    cmdOK->setEnabled(!SelectedRows().isEmpty());
}

void frmRedrSearch::cmdOK_Click() {
    const QList<int> selected = SelectedRows();
    if (selected.isEmpty()) return;
    const int row = selected.first();
    // Only the first selected row is used. Its state text goes back to its flag code.
    m_strCertFlag = certStateCode(spdQueryResult->TextMatrix(row, 12));
    m_strRedrID = spdQueryResult->TextMatrix(row, 3);
    m_strRedrBarcode = spdQueryResult->TextMatrix(row, 2);
    m_blnIfSelect = true;
    // Hiding keeps the window loaded, so the caller can read m_blnIfSelect and the chosen reader.
    hide();
}

void frmRedrSearch::cmdExit_Click() {
    m_blnIfSelect = false;
    hide();
}

// Esc takes the cancel path and hides the window instead of closing it.
void frmRedrSearch::reject() { cmdExit_Click(); }

void frmRedrSearch::cmdFile_Click() {
    frmRedrSearch* previous = g_objImportCaller;
    // During the import g_objImportCaller points to this window. The previous value is restored
    // afterwards, even when imports are nested.
    g_objImportCaller = this;
    // Fill, search and commit in one transaction of the import's own. The
    // work table starts empty, so a cancelled or failed import lists nobody,
    // never the readers of an earlier file; the commit empties it again and
    // leaves the session outside any transaction.
    LIB_DB_BeginTrans();
    LIB_DB_Execute(QString::fromLatin1(kImportTableDdl));
    LIB_DB_Execute(QStringLiteral("delete from lt_tmp_table"));
    LoadRedrFromFile();
    cmdQuery_Click();
    // A failed commit is reported, and the list shown is the one the query produced.
    if (LIB_DB_CommitTrans() < 0) LIB_ShowDBError();
    g_objImportCaller = previous;
}

// ---------------------------------------------------------------- events

void frmRedrSearch::closeEvent(QCloseEvent* e) {
    // The close box unloads the window (OK and Cancel only hide it).
    m_blnIfSelect = false;
    // The unload runs once. The registration is released only while the registry still holds this
    // window.
    if (!m_blnUnloaded) {
        m_blnUnloaded = true;
        g_intRedrSearchLoaded = 0;
        if (LoadedWindow(QStringLiteral("frmRedrSearch")) == this) ReleaseRegisteredWindow(QStringLiteral("frmRedrSearch"));
    }
    e->accept();
    QDialog::closeEvent(e);
    // The window deletes itself after the close, so no pointer to it may outlive this event.
    deleteLater();
}

bool frmRedrSearch::isInsideConditions(QWidget* w) const {
    // A widget counts as inside the conditions when spdRedrQuery is the widget itself or any of
    // its ancestors.
    for (; w; w = w->parentWidget())
        if (w == spdRedrQuery) return true;
    return false;
}

bool frmRedrSearch::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The date mask applies only in the date modes, as in the paste rule.
        if ((watched == txtFromDate || watched == txtToDate) && (m_intMode == 3 || m_intMode == 4)) {
            auto* k = static_cast<QKeyEvent*>(e);
            const int code = LIB_KeyCodeOf(k);
            // Keys that type something go through the date mask; moving and
            // editing keys are the box's own.
            if (code != 0 && code != 13 && code != 27 &&
                LIB_MaskKeyPress(static_cast<QLineEdit*>(watched), code, QStringLiteral("####-##-##")) == 0)
                return true;
        }
        // Enter anywhere in the condition grid cleans the rows and searches. The key is consumed,
        // so no button receives it.
        if (enter && w && isInsideConditions(w)) {
            spdRedrQuery_Enter();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && w && isInsideConditions(w)) {
        // Moving between the rows is no leaving of the grid.
        if (!isInsideConditions(QApplication::focusWidget())) spdRedrQuery_LostFocus();
    }
    return QDialog::eventFilter(watched, e);
}
