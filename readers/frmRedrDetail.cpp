/*
 * Builds and fills the read-only reader-detail dialog. The constructor lays out 28 reader boxes, 8
 * card boxes, a sex box and a portrait in a grid on a disabled panel. Form_Load clears them, runs
 * strDetailSql for g_strRedrBarcode into m_varRedr, and spreads the first record's columns over
 * the boxes by position. It then widens boxes to their texts through subFitBoxes and shows the
 * portrait. The select's column order is the contract: columns 0..27 go to txtRedrField by index
 * and 29..36 to txtRedrCertField, with columns 5 and 20 rewritten. A failed query sets
 * m_blnLoadFailed, which makes exec unload the dialog instead of showing it.
 */
#include "frmRedrDetail.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "BoxTexts.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "PortraitBox.h"
#include "basCaption.h"
#include "frmRedrAuth.h"
#include "basCodeTable.h"
#include "units.h"

const QString frmRedrDetail::kPasswordMask = QStringLiteral("******");

namespace {

// Reader columns 0..27 of the detail select, one box each by index.
constexpr int kReaderCols = 28;
// First card column of the select (reader_cert.redr_cert_id); card box i shows column 29 + i.
constexpr int kCertFirst = 29;
constexpr int kCertBoxes = 8;
// The sex column is shown in txtSex as a word; its own box stays empty.
constexpr int kSexCol = 5;
// The select gives '1' or '0' here for whether a password is stored, never the password.
constexpr int kPasswordCol = 20;
// The remark column gets the two-line box.
constexpr int kRemarkCol = 24;

// The picture shown until the reader's portrait replaces it.
QPixmap stockPortrait(const QSize& size) {
    // Draws a grey head and shoulders scaled to the box. For a 100×150 size the head is a 40×40
    // circle at (30,25) and the body a 66×75 rounded rectangle at (16,69), just below the head.
    QPixmap pm(size);
    pm.fill(QColor(230, 230, 230));
    QPainter p(&pm);
    p.setPen(QColor(160, 160, 160));
    p.setBrush(QColor(200, 200, 200));
    const int w = size.width(), h = size.height();
    p.drawEllipse(QRect(w * 3 / 10, h / 6, w * 2 / 5, w * 2 / 5));
    p.drawRoundedRect(QRect(w / 6, h / 6 + w * 2 / 5 + 4, w * 2 / 3, h / 2), 8, 8);
    return pm;
}

}  // namespace

RedrDetailBox::RedrDetailBox(QWidget* parent, int lines) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
    // Only the multi-line box wraps and may scroll vertically; one-line boxes never wrap and show
    // no scroll bars, as a line edit would.
    setVerticalScrollBarPolicy(lines > 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (lines <= 1) setLineWrapMode(QPlainTextEdit::NoWrap);
    // As high as a one-line box, or that plus further lines of text.
    const QSize line = QLineEdit().sizeHint();
    // Height is a line edit's hint height plus one line spacing for each extra line, so lines = 2
    // adds exactly one lineSpacing.
    setFixedHeight(line.height() + (lines - 1) * fontMetrics().lineSpacing());
    // Kept for sizeHint: a line edit's width with the box's fixed height.
    m_hint = QSize(line.width(), height());
}

frmRedrDetail::frmRedrDetail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRedrDetail"));
    setWindowTitle(QStringLiteral("读者详细信息"));
    // Fixed border, no minimise or maximise, out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    picRedrMore = new QFrame(this);
    picRedrMore->setObjectName(QStringLiteral("picRedrMore"));
    outer->addWidget(picRedrMore);

    // Every box starts hidden; place shows only the boxes in its tables. Reader boxes 5 and 23 and
    // card boxes 1 and 6 stay hidden but are still filled, and subFitBoxes skips them.
    for (int i = 0; i < kReaderCols; ++i) {
        auto* b = new RedrDetailBox(picRedrMore, i == kRemarkCol ? 2 : 1);
        b->setObjectName(QStringLiteral("txtRedrField_%1").arg(i));
        b->hide();
        txtRedrField << b;
    }
    for (int i = 0; i < kCertBoxes; ++i) {
        auto* b = new RedrDetailBox(picRedrMore, 1);
        b->setObjectName(QStringLiteral("txtRedrCertField_%1").arg(i));
        b->hide();
        txtRedrCertField << b;
    }
    // txtSex is laid out where reader box 5 would stand, so it is never hidden.
    txtSex = new RedrDetailBox(picRedrMore, 1);
    txtSex->setObjectName(QStringLiteral("txtSex"));

    imgRedr = new PortraitBox(picRedrMore);
    imgRedr->setObjectName(QStringLiteral("imgRedr"));
    // The portrait has a fixed size in twips and scales its picture to it; the placeholder is
    // drawn at exactly that size.
    imgRedr->setFixedSize(TwipsToPixels(990), TwipsToPixels(1335));
    imgRedr->setScaledContents(true);
    imgRedr->setPixmap(stockPortrait(imgRedr->size()));

    auto* grid = new QGridLayout(picRedrMore);
    grid->setHorizontalSpacing(6);
    // The portrait takes grid rows 0–4 and columns 0–1, so the top table starts at column 2 beside
    // it and the bottom table at row 5, column 0, under it.
    grid->addWidget(imgRedr, 0, 0, 5, 2, Qt::AlignTop | Qt::AlignLeft);
    struct Pair {
        const char* label;
        RedrDetailBox* box;
        int span;
    };
    auto R = [this](int i) { return txtRedrField[i]; };
    auto C = [this](int i) { return txtRedrCertField[i]; };
    const QVector<QVector<Pair>> top = {
        {{"条 码 号", C(0), 1}, {"姓    名", R(4), 1}, {"读者类型", R(1), 1}},
        {{"证 件 号", R(0), 1}, {"生    日", R(6), 1}, {"借阅等级", R(2), 1}},
        {{"身份证号", R(3), 1}, {"性    别", txtSex, 1}, {"文化程度", R(19), 1}},
        {{"职    业", R(8), 1}, {"职    称", R(9), 1}, {"职    位", R(10), 1}},
        {{"单    位", R(7), 1}, {"电    话", R(12), 1}, {"邮    编", R(13), 1}},
    };
    const QVector<QVector<Pair>> bottom = {
        {{"手 续 费", C(5), 1}, {"押    金", R(27), 1}, {"住    址", R(11), 2}},
        {{"密    码", R(20), 1}, {"经 手 人", C(7), 1}, {"EMail", R(14), 2}},
        {{"办证日期", C(2), 1}, {"生效日期", C(3), 1}, {"违章状态", R(17), 1}, {"累计借书", R(15), 1}},
        {{"失效日期", C(4), 1}, {"注销日期", R(26), 1}, {"欠款状态", R(18), 1}, {"当年借书", R(16), 1}},
        {{"注册日期", R(25), 1}, {"年 级 组", R(21), 1}, {"说    明", R(24), 2}},
        {{"CODE2", R(22), 2}},
    };
    // Each pair takes a label column and a value column; a span-2 value stretches over three
    // columns and the next pair starts four columns on. In the first bottom row, 手 续 费 uses
    // columns 0/1, 押 金 2/3, and 住 址 has its label at 4 and its box over 5–7.
    auto place = [&](const QVector<QVector<Pair>>& rows, int firstRow, int firstCol) {
        for (int r = 0; r < rows.size(); ++r) {
            int col = firstCol;
            for (const Pair& p : rows[r]) {
                grid->addWidget(new QLabel(QString::fromUtf8(p.label), picRedrMore), firstRow + r, col);
                grid->addWidget(p.box, firstRow + r, col + 1, 1, p.span == 2 ? 3 : 1);
                // Wide enough for an identity card number or a date and time.
                p.box->setMinimumWidth(TwipsToPixels(2000));
                p.box->show();
                col += p.span * 2;
            }
        }
    };
    place(top, 0, 2);
    place(bottom, 5, 0);
    // The address and the remark are free texts: they keep their boxes'
    // width and show whole as tool tips; every other box widens to its value.
    MarkFreeTextBox(R(11));
    MarkFreeTextBox(R(24));

    // The panel is disabled so no box takes the focus or a click: every key
    // reaches the dialog. Disabled boxes keep white paper and the highlight
    // colour for their text so they stay readable.
    QPalette pal = picRedrMore->palette();
    // Reset per box on every load by subClearFields, which sets the Base colour of each box's own
    // palette.
    pal.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, pal.color(QPalette::Active, QPalette::WindowText));
    picRedrMore->setPalette(pal);
    picRedrMore->setEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    adjustSize();
    setFixedSize(sizeHint());
}

// Exact, case-sensitive match, so "m" or "M " gives an empty box.
QString frmRedrDetail::strSexText(const QString& sex) {
    if (sex == QLatin1String("M")) return QStringLiteral("男");
    if (sex == QLatin1String("F")) return QStringLiteral("女");
    return QString();
}

// The select's column order is read by position in Form_Load; inserting or removing a column
// shifts every box after it. The inner join to reader means a card whose reader row is missing
// gives no record.
QString frmRedrDetail::strDetailSql(const QString& barcode) {
    // Outer joins: a card whose reader's type or lending grade is missing
    // from its table still shows the fields that exist. The password is not
    // selected, only whether one is stored ("1").
    return QStringLiteral(
               "SELECT reader.cert_id, reader_type.redr_type_name, lend_grd.remark, reader.id_card, reader.name, "
               "reader.sex, reader.birthday, reader.dept, reader.occupation, reader.duty, reader.position, "
               "reader.address, reader.tele, reader.postcode, reader.email, reader.total_lend_qty, "
               "reader.year_lend_qty, reader.volt_flag, reader.debt_flag, reader.education, "
               "CASE WHEN length(trim(reader.password)) > 0 THEN '1' ELSE '0' END AS password, "
               "reader.code01, reader.code02, reader.code02, reader.remark, reader.redr_reg_day, "
               "reader.redr_del_day, reader.deposit, reader.redr_flag, reader_cert.redr_cert_id, "
               "reader_cert.cert_id, reader_cert.oper_date, reader_cert.bgn_date, reader_cert.end_date, "
               "reader_cert.charge, reader_cert.cert_flag, reader_cert.resp_wkr "
               "FROM reader_cert JOIN reader ON reader.cert_id = reader_cert.cert_id "
               "LEFT JOIN reader_type ON reader.redr_type_code = reader_type.redr_type_code "
               "LEFT JOIN lend_grd ON reader.lend_grd = lend_grd.lend_grd "
               "WHERE reader_cert.redr_cert_id = ") +
           LIB_SqlQuote(barcode);
}

// Hidden boxes are cleared as well, so no value from an earlier load survives anywhere.
void frmRedrDetail::subClearFields() {
    QVector<RedrDetailBox*> all = txtRedrField + txtRedrCertField;
    all << txtSex;
    for (RedrDetailBox* b : all) {
        b->clear();
        QPalette p = b->palette();
        p.setColor(QPalette::Base, Qt::white);
        b->setPalette(p);
    }
}

// Clearing comes first so a reused dialog never shows the previous reader's values, even when the
// query then fails.
int frmRedrDetail::Form_Load() {
    subClearFields();
    LIB_CenterForm(this, 0);
    g_strSql = strDetailSql(g_strRedrBarcode);
    // The result goes into the dialog's own m_varRedr rather than the shared g_varResult.
    g_intRet = LIB_DB_SelectData(g_strSql, m_varRedr);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        m_blnLoadFailed = true;
        return -1;
    }
    // Without a record the boxes stay empty, nothing is widened, and the portrait is asked for
    // with an empty cert id.
    if (m_varRedr.RecordCount() > 0) {
        for (int col = 0; col < kReaderCols; ++col) {
            if (col == kSexCol) txtSex->setText(strSexText(m_varRedr.text(col, 2)));
            else if (col == kPasswordCol)
                txtRedrField[col]->setText(m_varRedr.text(col, 2) == QLatin1String("1") ? kPasswordMask : QString());
            else txtRedrField[col]->setText(RedrCellText(m_varRedr, col));
        }
        // Card columns 29..35 go to card boxes 0..6. Column 36 holds a worker code, which box 7
        // shows as the worker's name; an empty code leaves it empty.
        for (int col = kCertFirst; col < kCertFirst + 7; ++col)
            txtRedrCertField[col - kCertFirst]->setText(RedrCellText(m_varRedr, col));
        const QString worker = m_varRedr.text(kCertFirst + 7, 2);
        txtRedrCertField[7]->setText(worker.isEmpty() ? QString() : GetWorkerName(worker));
        subFitBoxes();
    }
    // The portrait is looked up by reader column 0, the cert id.
    ShowReaderPortrait(m_varRedr.RecordCount() > 0 ? m_varRedr.text(0, 2) : QString(), imgRedr, QPixmap());
    return 0;
}

// KeepBoxTextWhole may raise a visible box's minimum width. Only if some width changed is the
// dialog resized, because resizing costs a full re-layout.
void frmRedrDetail::subFitBoxes() {
    QVector<RedrDetailBox*> all = txtRedrField + txtRedrCertField;
    all << txtSex;
    bool widened = false;
    for (RedrDetailBox* b : all) {
        if (b->isHidden()) continue;
        const int before = b->minimumWidth();
        KeepBoxTextWhole(b);
        widened = widened || b->minimumWidth() != before;
    }
    if (!widened) return;
    // The dialog keeps a fixed size: the size its widened boxes ask for,
    // centred again.
    // The panel's grid and the dialog's layout measure again: their sizes
    // are kept from before the boxes widened.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    picRedrMore->layout()->invalidate();
    picRedrMore->layout()->activate();
    layout()->invalidate();
    layout()->activate();
    setFixedSize(sizeHint());
    // Applies the new panel size to the grid at once, instead of waiting for the next layout pass.
    picRedrMore->layout()->setGeometry(picRedrMore->rect());
    LIB_CenterForm(this, 0);
}

// Form_Load has already reported the failure; the dialog is unloaded and Rejected returned without
// ever appearing.
int frmRedrDetail::exec() {
    if (m_blnLoadFailed) {
        QWidget* self = this;
        LIB_UnloadWidget(self);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmRedrDetail::keyPressEvent(QKeyEvent* e) {
    RedrDialogCloseOnKey(this, e);
}
