/*
 * Builds and runs the modal dialog in which the worker confirms how many days a hold request is
 * kept. The caller fills the request date and maximum labels before showing it, and each show
 * resets m_blnOk. Every edit of the days recomputes the end date from the two. OK closes with
 * m_blnOk true only for an accepted count; otherwise the maximum is put back for another try.
 */
#include "frmReleKeepDay.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "LeadingNumber.h"
#include "units.h"

namespace {

// Left-column caption of a row whose top is given in twips; its value sits beside it at 2100
// twips.
QLabel* caption(QWidget* parent, const char* text, int top) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(TwipsToPixels(240), TwipsToPixels(top), TwipsToPixels(1800), TwipsToPixels(300));
    return l;
}

QLabel* value(QWidget* parent, const char* name, int top) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(TwipsToPixels(2100), TwipsToPixels(top), TwipsToPixels(1800), TwipsToPixels(300));
    return l;
}

}  // namespace

frmReleKeepDay::frmReleKeepDay(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReleKeepDay"));
    setWindowTitle(QStringLiteral("委托保留天数"));
    // No control box, not in the task bar: the worker answers with a button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(TwipsToPixels(4300), TwipsToPixels(2700));
    caption(this, "委托日期：", 240);
    lblBeginDate = value(this, "lblBeginDate", 240);
    caption(this, "委托保留天数：", 660);
    txtKeepDay = new QLineEdit(this);
    txtKeepDay->setObjectName(QStringLiteral("txtKeepDay"));
    txtKeepDay->setGeometry(TwipsToPixels(2100), TwipsToPixels(630), TwipsToPixels(1200), TwipsToPixels(330));
    caption(this, "最大保留天数：", 1080);
    lblMaxKeepDay = value(this, "lblMaxKeepDay", 1080);
    caption(this, "委托截止日期：", 1500);
    lblEndDate = value(this, "lblEndDate", 1500);
    cmdOK = new QPushButton(QStringLiteral("确认(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsToPixels(720), TwipsToPixels(2040), TwipsToPixels(1215), TwipsToPixels(400));
    // Default button: Enter in the keep-days field presses OK.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsToPixels(2280), TwipsToPixels(2040), TwipsToPixels(1215), TwipsToPixels(400));
    // Every edit recomputes the end date, including the setText that OK does on a refused entry.
    connect(txtKeepDay, &QLineEdit::textChanged, this, &frmReleKeepDay::txtKeepDay_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmReleKeepDay::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReleKeepDay::cmdCancel_Click);
}

// Only 1 to 6 plain digits pass, so signs, spaces and fractions give 0 and toInt cannot overflow.
// For example, "7" with maximum 10 gives 7, while "12" or "0" give 0.
int frmReleKeepDay::intValidKeepDays(const QString& text, int maximum) {
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,6}$"));
    if (!whole.match(text).hasMatch()) return 0;
    const int days = text.toInt();
    return days >= 1 && days <= maximum ? days : 0;
}

void frmReleKeepDay::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

// Runs on each show. The labels were filled beforehand, so the end date is computed here rather
// than on a first edit. Selecting the text lets the first keystroke replace the proposed days.
void frmReleKeepDay::Form_Activate() {
    m_blnOk = false;
    txtKeepDay_Change();
    txtKeepDay->setFocus();
    txtKeepDay->selectAll();
}

// An unparsable begin date gives an invalid QDate and so an empty result. The cast drops the
// fraction, so "3.5" counts as 3 days.
QString frmReleKeepDay::strEndDate(const QString& beginDate, const QString& keepDays) {
    const QDate begin = QDate::fromString(beginDate, QStringLiteral("yyyy-MM-dd"));
    const double days = LeadingNumber(keepDays);
    return begin.addDays(static_cast<qint64>(days)).toString(QStringLiteral("yyyy-MM-dd"));
}

void frmReleKeepDay::txtKeepDay_Change() { lblEndDate->setText(strEndDate(lblBeginDate->text(), txtKeepDay->text())); }

int frmReleKeepDay::intMaximumDays() const {
    const QString text = lblMaxKeepDay->text().trimmed();
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,6}$"));
    return whole.match(text).hasMatch() ? text.toInt() : 0;
}

void frmReleKeepDay::cmdOK_Click() {
    m_blnOk = true;
    const int maximum = intMaximumDays();
    // The maximum itself is always accepted, also when the reader type
    // allows 0 days or sets none (taken as 0): the worker can confirm the
    // request and is never left with Cancel as the only way out.
    const QString text = txtKeepDay->text().trimmed();
    // With maximum 0, "0" passes only through the second test. With maximum 10, "10" passes both
    // and "11" neither.
    if (intValidKeepDays(text, maximum) > 0 || text == QString::number(maximum)) {
        hide();
        done(QDialog::Accepted);
        return;
    }
    // Not a whole number of days within the maximum: the maximum is put
    // back and the worker confirms again.
    m_blnOk = false;
    txtKeepDay->setText(QString::number(maximum));
    txtKeepDay->setFocus();
    txtKeepDay->selectAll();
}

// Leaves with Rejected and m_blnOk false, whatever was typed.
void frmReleKeepDay::cmdCancel_Click() {
    m_blnOk = false;
    done(QDialog::Rejected);
}
