/*
 * Shows the standing rights of the reader served at the desk. Form_Load copies g_strCurCertId and
 * reads the reader's type code through RedrReadTypeCode. It then selects that type's name, three
 * attributes and three limits, and writes the first record's seven columns into seven read-only
 * boxes in select order. Both selects go through the shared g_strSql, g_intRet and g_varResult, so
 * the second overwrites the first's result. The constructor puts the boxes on a disabled panel so
 * keys reach the dialog, whose keyPressEvent hands them to RedrDialogCloseOnKey; frmRedrDetail
 * uses that helper and RedrCellText as well.
 */
#include "frmRedrAuth.h"

#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "SelectResult.h"
#include "units.h"

// A key with no text (an arrow, a function key, a bare modifier) is ignored so it travels on to
// the parent. Any key with text is accepted and the dialog unloaded at once.
bool RedrDialogCloseOnKey(QDialog* dialog, QKeyEvent* e) {
    if (e->text().isEmpty()) {
        e->ignore();
        return false;
    }
    e->accept();
    QWidget* self = dialog;
    LIB_UnloadWidget(self);
    return true;
}

// Only column 0 of the first record is read. A reader without a row is not a failure: typeCode
// just stays empty and 0 comes back.
int RedrReadTypeCode(const QString& certId, QString& typeCode) {
    typeCode.clear();
    g_strSql = QStringLiteral("SELECT redr_type_code FROM reader WHERE cert_id = ") + LIB_SqlQuote(certId);
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // Records start at row 2 of a SelectResult, as the row test of RedrCellText and the loops over
    // RecordCount elsewhere show.
    if (g_varResult.RecordCount() > 0) typeCode = g_varResult.text(0, 2);
    return 0;
}

QString RedrCellText(const SelectResult& r, int col, int row) {
    const QVariant v = r.data(col, row);
    // An invalid QVariant is a Null cell. Row 1 holds a per-column type value, and only the values
    // 3, 4 and 7 turn a Null record cell into "0". Rows outside the records, and Nulls of other
    // columns, fall through to text().
    if (!v.isValid() && row >= 2 && row < r.RecordCount() + 2) {
        const int type = r.data(col, 1).toInt();
        if (type == 3 || type == 4 || type == 7) return QStringLiteral("0");
    }
    return r.text(col, row);
}

frmRedrAuth::frmRedrAuth(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRedrAuth"));
    setWindowTitle(QStringLiteral("读者基本权限"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(QFont(QStringLiteral("宋体"), 12));

    auto* outer = new QVBoxLayout(this);
    picBack = new QFrame(this);
    picBack->setObjectName(QStringLiteral("picBack"));
    outer->addWidget(picBack);
    auto* form = new QFormLayout(picBack);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QFont small(QStringLiteral("宋体"), 9);
    // Each call adds one labelled row to the form: a read-only box at least 2400 twips wide and
    // its label, both in the 9-point font.
    auto box = [&](const char* name, const char* label) {
        auto* b = new QLineEdit(picBack);
        b->setObjectName(QString::fromLatin1(name));
        b->setReadOnly(true);
        b->setFont(small);
        b->setMinimumWidth(TwipsToPixels(2400));
        auto* l = new QLabel(QString::fromUtf8(label), picBack);
        l->setFont(small);
        form->addRow(l, b);
        return b;
    };
    txtRedrTypeName = box("txtRedrTypeName", "读者类型：");
    txtRedrAttr1 = box("txtRedrAttr1", "属性一：");
    txtRedrAttr2 = box("txtRedrAttr2", "属性二：");
    txtRedrAttr3 = box("txtRedrAttr3", "属性三：");
    txtMaxLendQty = box("txtMaxLendQty", "最大册数：");
    txtMaxDebtAmt = box("txtMaxDebtAmt", "最大欠款额：");
    txtMaxPregQty = box("txtMaxPregQty", "最大预约册数：");

    // Disabled panel: no box takes the focus, every key reaches the dialog.
    // Boxes on the menu colour, text in the highlight colour, labels in the
    // menu-text colour.
    QPalette pal = picBack->palette();
    const QPalette active = pal;
    pal.setColor(QPalette::Disabled, QPalette::Base, active.color(QPalette::Active, QPalette::Window));
    pal.setColor(QPalette::Disabled, QPalette::Text, active.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, active.color(QPalette::Active, QPalette::WindowText));
    picBack->setPalette(pal);
    picBack->setEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    // The dialog is measured once with its boxes in place and then fixed at that size, in keeping
    // with the fixed-size window hint.
    adjustSize();
    setFixedSize(sizeHint());
}

int frmRedrAuth::Form_Load() {
    LIB_CenterForm(this, 0);
    strCertId = g_strCurCertId;
    QString typeCode;
    // A failed type-code read stops before the second select, so the boxes stay as they were.
    if (RedrReadTypeCode(strCertId, typeCode) < 0) return -1;
    g_strSql = QStringLiteral(
                   "SELECT redr_type_name,redr_attr_1,redr_attr_2,redr_attr_3, max_lend_qty,max_debt_amt,"
                   "max_preg_qty FROM reader_type WHERE redr_type_code =") +
               LIB_SqlQuote(typeCode);
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // The boxes vector lists the boxes in the order of the select's columns, so column index and
    // box index coincide. Only the first record (row 2, RedrCellText's default) is shown; with no
    // record the boxes keep their texts.
    if (g_varResult.RecordCount() > 0) {
        const QVector<QLineEdit*> boxes = {txtRedrTypeName, txtRedrAttr1, txtRedrAttr2, txtRedrAttr3,
                                           txtMaxLendQty,   txtMaxDebtAmt, txtMaxPregQty};
        for (int col = 0; col < boxes.size(); ++col) boxes[col]->setText(RedrCellText(g_varResult, col));
    }
    return 0;
}

void frmRedrAuth::keyPressEvent(QKeyEvent* e) { RedrDialogCloseOnKey(this, e); }
