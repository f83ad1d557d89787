/*
 * Builds the keep-days dialog in code and trades values with its owner window only through Qt
 * properties. Form_Load reads the owner's m_strBeginDate, m_strKeepDay and m_strEndDate into the
 * boxes. Each edit of the keep days recomputes the shown end date through the virtual
 * strEndDateFor. OK checks the text through the virtual blnAcceptKeepDays, writes m_strKeepDay and
 * m_strEndDate back to the owner and sets g_blnOk. The public constructor passes this window's
 * captions to the protected one, so a derived dialog gets the same layout with its own texts and
 * rule.
 */
#include "frmFindEdit.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "LeadingNumber.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "frmFindManage.h"

// The frmFindManage owner is taken as a plain QObject, since only its properties are used.
frmFindEdit::frmFindEdit(frmFindManage* owner, QWidget* parent)
    : frmFindEdit(owner, {"修改", "委托到书日期：", "原到书保留天数：", "现到书保留天数：", "到书保留截至日期：", "确定(&O)"},
                  parent) {
    setObjectName(QStringLiteral("frmFindEdit"));
}

frmFindEdit::frmFindEdit(QObject* owner, const Captions& captions, QWidget* parent) : QDialog(parent), m_owner(owner) {
    setWindowTitle(QString::fromUtf8(captions.title));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont std(QStringLiteral("宋体"));
    std.setPointSize(9);
    setFont(std);

    auto* grid = new QGridLayout(this);
    auto caption = [this, grid](int row, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
    };
    caption(0, QString::fromUtf8(captions.beginDate));
    lblBeginDate = new QLabel(this);
    lblBeginDate->setObjectName(QStringLiteral("lblBeginDate"));
    grid->addWidget(lblBeginDate, 0, 1);
    caption(1, QString::fromUtf8(captions.oldKeepDay));
    lblOldKeepDay = new QLabel(this);
    lblOldKeepDay->setObjectName(QStringLiteral("lblOldKeepDay"));
    lblOldKeepDay->setFrameShape(QFrame::Box);
    grid->addWidget(lblOldKeepDay, 1, 1);
    caption(2, QString::fromUtf8(captions.newKeepDay));
    txtNewKeepDay = new QLineEdit(this);
    txtNewKeepDay->setObjectName(QStringLiteral("txtNewKeepDay"));
    grid->addWidget(txtNewKeepDay, 2, 1);
    caption(3, QString::fromUtf8(captions.endDate));
    lblEndDate = new QLabel(this);
    lblEndDate->setObjectName(QStringLiteral("lblEndDate"));
    lblEndDate->setWordWrap(true);
    grid->addWidget(lblEndDate, 3, 1);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QString::fromUtf8(captions.ok), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 140);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    txtNewKeepDay->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmFindEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindEdit::cmdCancel_Click);
    // Form_Load runs before textChanged is connected: filling the box with the old keep days then
    // does not replace the stored end date with a computed one.
    Form_Load();
    connect(txtNewKeepDay, &QLineEdit::textChanged, this, &frmFindEdit::txtNewKeepDay_Change);
}

void frmFindEdit::Form_Load() {
    // Reset here so that closing by the title bar, which bypasses both buttons, counts as not
    // confirmed.
    g_blnOk = false;
    const QString keepDay = m_owner->property("m_strKeepDay").toString();
    lblBeginDate->setText(m_owner->property("m_strBeginDate").toString().left(10));
    lblOldKeepDay->setText(keepDay);
    txtNewKeepDay->setText(keepDay);
    // The stored end date shows first, not one computed from the keep days.
    lblEndDate->setText(m_owner->property("m_strEndDate").toString().left(10));
    LIB_CenterForm(this, 0);
}

QString frmFindEdit::strKeepEndDate(const QString& beginDate, const QString& keepDays) {
    // Only the first ten characters are parsed, so a value with a time after the date still works;
    // any other text gives an invalid date and so "".
    const QDate begin = QDate::fromString(beginDate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!begin.isValid()) return QString();
    // A huge number must not leave the calendar: it is cut to a century.
    const double days = std::clamp(LeadingNumber(keepDays), -36500.0, 36500.0);
    // A fractional count is cut toward zero before it is added.
    return begin.addDays(static_cast<qint64>(days)).toString(QStringLiteral("yyyy-MM-dd"));
}

QString frmFindEdit::strEndDateFor(const QString& keepDays) const {
    return strKeepEndDate(lblBeginDate->text(), keepDays);
}

void frmFindEdit::txtNewKeepDay_Change() { lblEndDate->setText(strEndDateFor(txtNewKeepDay->text())); }

bool frmFindEdit::blnAcceptKeepDays(const QString& text, QString& keepDays, QString& endDate) {
    // Only ASCII digits are allowed, because isDigit alone also passes digits of other scripts.
    bool whole = !text.isEmpty();
    for (const QChar c : text) whole = whole && c.isDigit() && c.unicode() < 128;
    // At most four digits keeps toInt in range, and failing text maps to -1: "0999" gives 999 and
    // is accepted, "1000" is refused as over 999, "12a" is refused as -1.
    const int days = whole && text.size() <= 4 ? text.toInt() : -1;
    if (days < 0 || days > kMaxKeepDays) {
        LIB_ShowMsg(QStringLiteral("E保留天数必须是0至%1之间的整数。").arg(kMaxKeepDays));
        return false;
    }
    // Stored as the parsed number, so "007" is written as "7" and the end date counts from that
    // value.
    keepDays = QString::number(days);
    endDate = strEndDateFor(keepDays);
    return true;
}

void frmFindEdit::cmdOK_Click() {
    // An empty box restores the old keep days and keeps the dialog open; blanks alone pass this
    // check but are refused below once trimmed.
    if (txtNewKeepDay->text().isEmpty()) {
        txtNewKeepDay->setText(lblOldKeepDay->text());
        return;
    }
    QString keepDays, endDate;
    if (!blnAcceptKeepDays(txtNewKeepDay->text().trimmed(), keepDays, endDate)) {
        txtNewKeepDay->setFocus();
        txtNewKeepDay->selectAll();
        return;
    }
    // Written before accept, so the owner finds them set when exec returns and g_blnOk is true.
    m_owner->setProperty("m_strKeepDay", keepDays);
    m_owner->setProperty("m_strEndDate", endDate);
    g_blnOk = true;
    accept();
}

// The owner's properties are left exactly as Form_Load found them.
void frmFindEdit::cmdCancel_Click() {
    g_blnOk = false;
    reject();
}

void frmFindEdit::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Set after the base handling, so the box has focus on opening; its focus-in then selects the
    // old value.
    txtNewKeepDay->setFocus();
}

bool frmFindEdit::eventFilter(QObject* watched, QEvent* e) {
    // Entering the box selects its whole text, so a new number replaces it.
    if (watched == txtNewKeepDay && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtNewKeepDay, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, e);
}
