#pragma once
// frmApplyEdit: the keep-days dialog of the request management window
// (caption "修改"). It reads the request date, keep days and end date of the
// request being edited from frmApplyManage's public members and writes the
// new keep days and end date back there; g_blnOk tells whether the worker
// confirmed. It is the arrival keep-days dialog with the request's captions
// and its own rule: any whole number of days, negative ones included (a
// request may be given an end date before its request date), as long as the
// end date stays a date of the calendar.
#include "frmFindEdit.h"

class frmApplyEdit : public frmFindEdit {
    Q_OBJECT
public:
    explicit frmApplyEdit(QObject* owner, QWidget* parent = nullptr);

    // The end date "yyyy-mm-dd" for a request date ("yyyy-mm-dd...") and a
    // whole number of days; "" when it falls off the calendar (before year 1
    // or after 9999) or the request date is no date.
    static QString strRequestEndDate(const QString& beginDate, qint64 days);

protected:
    QString strEndDateFor(const QString& keepDays) const override;
    bool blnAcceptKeepDays(const QString& text, QString& keepDays, QString& endDate) override;
};
