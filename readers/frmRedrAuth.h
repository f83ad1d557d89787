#pragma once
// frmRedrAuth (读者基本权限): the standing rights of the reader served at the
// desk (g_strCurCertId): the name and attributes of the reader's type and its
// limits on loans, debt and reservations, read afresh from the database.
// Read only; any key that produces a character closes it.
#include <QDialog>
#include <QString>

class QFrame;
class QLineEdit;

class frmRedrAuth : public QDialog {
    Q_OBJECT
public:
    explicit frmRedrAuth(QWidget* parent = nullptr);

    // Fills the boxes for g_strCurCertId. 0, or -1 after a reported failure
    // (the dialog still opens with the boxes filled so far).
    int Form_Load();

    QString strCertId;
    QFrame* picBack = nullptr;
    QLineEdit* txtRedrTypeName = nullptr;
    QLineEdit* txtRedrAttr1 = nullptr;
    QLineEdit* txtRedrAttr2 = nullptr;
    QLineEdit* txtRedrAttr3 = nullptr;
    QLineEdit* txtMaxLendQty = nullptr;
    QLineEdit* txtMaxDebtAmt = nullptr;
    QLineEdit* txtMaxPregQty = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Shared by the desk's read-only reader dialogs: closes the dialog on a key
// that produces a character (Enter and Esc included) and reports whether it
// did; arrows and function keys leave it open.
bool RedrDialogCloseOnKey(QDialog* dialog, QKeyEvent* e);
// The reader-type code of a reader (empty when the reader has no row). 0, or
// -1 after a reported failure.
int RedrReadTypeCode(const QString& certId, QString& typeCode);
// A Null number column of a record (rows from 2) shows 0, as the select result
// gives numbers; everything else its plain text.
class SelectResult;
QString RedrCellText(const SelectResult& r, int col, int row = 2);
