/*
 * Shows, in a modal dialog, the lending rule that applies to the reader served at the desk for one
 * chosen circulation type. The constructor builds two locked combo boxes (reader type, location),
 * a circulation-type list, and five group boxes that hold 32 line edits indexed by rule column,
 * plus two check boxes. Form_Load has to run before a search: it reads the reader's type code and
 * the desk location, fills the three lists from their code tables and preselects the matching
 * entries. A search passes the three codes to FindCircRule over g_varCircRule. It then shows the
 * row found through subShowRule, or reports ELT119 and clears the display.
 */
#include "frmRedrRule.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMoney.h"
#include "LibMsg.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "frmRedrAuth.h"
#include "units.h"

namespace {

// There is one box per rule column 0..31, so txtField[col] is always the box of column col. Boxes
// that no frame places (columns 6, 7 and 24..29) stay hidden under Picture1.
constexpr int kRuleBoxes = 32;

// The rule columns the dialog shows as plain text, by frame.
struct Field {
    // A null label means a check box shows the column instead of a box: column 7 is renew, and any
    // other column is preg.
    const char* label;
    int col;
};

}  // namespace

frmRedrRule::frmRedrRule(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRedrRule"));
    setWindowTitle(QStringLiteral("读者借阅规则"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(QFont(QStringLiteral("宋体"), 12));
    const QFont small(QStringLiteral("宋体"), 9);

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);
    auto label = [&](const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setFont(small);
        left->addWidget(l);
    };
    label("读者类型：");
    cmbRedrType = new QComboBox(this);
    cmbRedrType->setObjectName(QStringLiteral("cmbRedrType"));
    left->addWidget(cmbRedrType);
    label("馆藏地：");
    cmbLocation = new QComboBox(this);
    cmbLocation->setObjectName(QStringLiteral("cmbLocation"));
    left->addWidget(cmbLocation);
    // Locked: the worker cannot change them.
    for (QComboBox* c : {cmbRedrType, cmbLocation}) {
        c->setFont(small);
        c->setEnabled(false);
    }
    label("图书类型：");
    lstBookType = new QListWidget(this);
    lstBookType->setObjectName(QStringLiteral("lstBookType"));
    lstBookType->setFont(small);
    lstBookType->setMinimumHeight(TwipsToPixels(3000));
    left->addWidget(lstBookType, 1);
    cmdSearch = new QPushButton(QStringLiteral("检索(&S)"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdExit = new QPushButton(QStringLiteral("返回(&E)"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    for (QPushButton* b : {cmdSearch, cmdExit}) {
        b->setFont(small);
        b->setAutoDefault(false);
        left->addWidget(b);
    }
    connect(cmdSearch, &QPushButton::clicked, this, &frmRedrRule::cmdSearch_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmRedrRule::cmdExit_Click);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    outer->addWidget(Picture1, 1);
    auto* right = new QGridLayout(Picture1);

    // Each box is created hidden. Only the boxes a frame places become visible again, through
    // setVisible below.
    for (int i = 0; i < kRuleBoxes; ++i) {
        auto* b = new QLineEdit(Picture1);
        b->setObjectName(QStringLiteral("txtField_%1").arg(i));
        b->setFont(small);
        b->hide();
        txtField << b;
    }
    chkRenew = new QCheckBox(QStringLiteral("允许续借"), Picture1);
    chkRenew->setObjectName(QStringLiteral("chkRenew"));
    chkPreg = new QCheckBox(QStringLiteral("允许预约"), Picture1);
    chkPreg->setObjectName(QStringLiteral("chkPreg"));

    // frames[f] is the caption of the group box that holds fields[f], so the two arrays have to
    // keep the same order and length (five).
    const char* frames[] = {"基  本", "催  还", "续  借", "过期罚款", "预  约"};
    const QVector<QVector<Field>> fields = {
        {{"规则代码", 0}, {"规则名称", 1}, {"正常借期", 3}, {"限借册数", 4}, {"最大借阅册数", 5},
         {"最小使用天数", 13}, {"保留本数", 30}, {"计时单位", 2}},
        {{"首次催还通知时间", 17}, {"二次催还通知时间", 18}, {"三次催还通知时间", 19}, {"到期前免催天数", 14},
         {"催还后允许再使用天数", 15}},
        {{nullptr, 7}, {"首次续借时间", 10}, {"附加续借时间", 11}, {"最大续借次数", 8}, {"到期前续借天数", 9},
         {"续借起始日", 31}},
        {{"允许过期次数", 16}, {"免罚宽限期", 20}, {"首次罚款天数", 21}, {"首次罚款单价", 22}, {"其他罚款单价", 23}},
        {{nullptr, 6}, {"预约到期保留天数", 12}},
    };
    for (int f = 0; f < 5; ++f) {
        auto* g = new QGroupBox(QString::fromUtf8(frames[f]), Picture1);
        g->setObjectName(QStringLiteral("fraRule_%1").arg(f));
        g->setFont(small);
        auto* form = new QGridLayout(g);
        int row = 0;
        for (const Field& fd : fields[f]) {
            if (!fd.label) {
                // The check box moves into this frame, so it sits with its frame's fields and not
                // on Picture1.
                QCheckBox* c = fd.col == 7 ? chkRenew : chkPreg;
                c->setParent(g);
                form->addWidget(c, row++, 0, 1, 2);
                continue;
            }
            form->addWidget(new QLabel(QString::fromUtf8(fd.label), g), row, 0);
            QLineEdit* b = txtField[fd.col];
            b->setParent(g);
            // The time unit's box is not shown, only its label.
            b->setVisible(fd.col != 2);
            b->setMinimumWidth(TwipsToPixels(1200));
            form->addWidget(b, row++, 1);
        }
        // The stretch row under the last field keeps the fields packed at the top of the frame.
        form->setRowStretch(row, 1);
        fraRule << g;
        // Frames 0..2 fill the top row and frames 3 and 4 the bottom row. For example, f = 4 goes
        // to row 1, column 1.
        right->addWidget(g, f < 3 ? 0 : 1, f < 3 ? f : f - 3);
    }
    adjustSize();
    // The dialog is fixed at the size its contents ask for. MSWindowsFixedSizeDialogHint matches
    // this.
    setFixedSize(sizeHint());
}

int frmRedrRule::Form_Load() {
    LIB_CenterForm(this, 0);
    m_strCertId = g_strCurCertId;
    // If the reader's type cannot be read, the dialog opens with all three lists empty.
    if (RedrReadTypeCode(m_strCertId, m_strRedrType) < 0) return -1;
    m_strLocation = LIB_GetSysValue(3).toString();
    struct List {
        const char* sql;
        SelectResult* result;
    };
    // The loop tells the lists apart by comparing the result pointers, so each entry has to point
    // at its own member.
    const List lists[] = {
        {"SELECT redr_type_code,redr_type_name FROM reader_type ", &m_varRedrType},
        {"SELECT location,location_name FROM location_lst ", &m_varLocation},
        {"SELECT circ_type_code,circ_type_name FROM circ_type_code ", &m_varBookType},
    };
    for (const List& l : lists) {
        g_strSql = QString::fromLatin1(l.sql);
        g_intRet = LIB_DB_SelectData(g_strSql, *l.result);
        if (g_intRet < 0) {
            LIB_ShowDBError();
            return -1;
        }
        // A locked list keeps no selection when no code is equal.
        const int n = l.result->RecordCount();
        for (int i = 0; i < n; ++i) {
            // Record i of a result sits at table row i + 2, both here and in the str* getters.
            const QString name = l.result->text(1, i + 2);
            const QString code = l.result->text(0, i + 2);
            if (l.result == &m_varRedrType) {
                cmbRedrType->addItem(name);
                if (code == m_strRedrType && cmbRedrType->currentIndex() < 0) cmbRedrType->setCurrentIndex(i);
            } else if (l.result == &m_varLocation) {
                cmbLocation->addItem(name);
                if (code == m_strLocation && cmbLocation->currentIndex() < 0) cmbLocation->setCurrentIndex(i);
            } else {
                lstBookType->addItem(name);
            }
            // A combo box selects its first entry by itself; undo that until
            // the matching entry comes.
            if (l.result == &m_varRedrType && code != m_strRedrType && cmbRedrType->currentIndex() == i)
                cmbRedrType->setCurrentIndex(-1);
            if (l.result == &m_varLocation && code != m_strLocation && cmbLocation->currentIndex() == i)
                cmbLocation->setCurrentIndex(-1);
        }
    }
    // The first circulation type is preselected, so a search without a click still has a
    // circulation type.
    if (lstBookType->count() > 0) lstBookType->setCurrentRow(0);
    return 0;
}

int frmRedrRule::intFindRule(const QString& location, const QString& circType, const QString& readerType) {
    return FindCircRule(location, circType, readerType);
}

bool frmRedrRule::blnMatchPattern(const QString& code, const QString& pattern) {
    return MatchRuleValue(code, pattern);
}

QString frmRedrRule::strReaderType() const {
    const int i = cmbRedrType->currentIndex();
    // When no entry matched the reader's type at load, the search falls back to the code read at
    // load.
    return i < 0 ? m_strRedrType : m_varRedrType.text(0, i + 2);
}

QString frmRedrRule::strLocation() const {
    const int i = cmbLocation->currentIndex();
    return i < 0 ? m_strLocation : m_varLocation.text(0, i + 2);
}

QString frmRedrRule::strCircType() const {
    const int i = lstBookType->currentRow();
    // With no row selected, the circulation type is an empty code.
    return i < 0 ? QString() : m_varBookType.text(0, i + 2);
}

void frmRedrRule::subClearRule() {
    for (QLineEdit* b : txtField) b->clear();
    chkRenew->setChecked(false);
    chkPreg->setChecked(false);
}

void frmRedrRule::subShowRule(const SelectResult& table, int index) {
    // Rule records start at table row 2, so index 0 is row 2.
    const int row = index + 2;
    const int fields = std::min(table.FieldCount(), 37);
    for (int col = 0; col < fields; ++col) {
        const QString v = table.text(col, row);
        // Columns 24..29 and 32 upward have no box. Together with the cap of 37 fields, only
        // columns 0..23, 30 and 31 reach the display.
        if ((col >= 24 && col <= 29) || col >= 32) continue;
        switch (col) {
        case 2:
            // Any unit value other than "H" reads as days.
            txtField[2]->setText(v == QLatin1String("H") ? QStringLiteral("小时") : QStringLiteral("天"));
            break;
        case 6:
            // Only "1" ticks the box. Any other value, empty included, unticks it.
            chkPreg->setChecked(v == QLatin1String("1"));
            break;
        case 7:
            chkRenew->setChecked(v == QLatin1String("1"));
            break;
        case 22:
        case 23:
            // Both fine columns are formatted from their numeric value, not from their text.
            txtField[col]->setText(LIB_MoneyText(table.number(col, row)));
            break;
        case 31:
            // "0" shows as the renewal day. Any other value shows as the expiry day.
            txtField[31]->setText(v == QLatin1String("0") ? QStringLiteral("续借日") : QStringLiteral("期满日"));
            break;
        default:
            txtField[col]->setText(RedrCellText(table, col, row));
        }
    }
}

void frmRedrRule::cmdSearch_Click() {
    // FindCircRule takes location first, then circulation type, then reader type. It returns a row
    // index into g_varCircRule, which is the table shown below.
    const int index = intFindRule(strLocation(), strCircType(), strReaderType());
    if (index >= 0) {
        subShowRule(g_varCircRule, index);
        return;
    }
    // Nothing matched: the message is reported and the old rule's values are wiped, so no stale
    // rule stays on screen.
    LIB_ShowMsg(QStringLiteral("ELT119"));
    subClearRule();
}

void frmRedrRule::cmdExit_Click() {
    QWidget* self = this;
    LIB_UnloadWidget(self);
}
