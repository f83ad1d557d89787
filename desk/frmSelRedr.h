#pragma once
// frmSelRedr: the reader choice of the desk's reader entry. A search key
// ("N " and a name ...) that finds several readers lists them here, one row
// per reader with the card that sorts first; the worker picks one and the
// desk loads that card. The caller fills spdRedr, shows the dialog modally,
// reads blnSelRedr and strSelRedrBar and unloads it (LIB_UnloadForm), so
// every use starts from a fresh dialog.
#include <QDialog>
#include <QString>

class PlatformGrid;
class QLabel;
class QPushButton;

class frmSelRedr : public QDialog {
    Q_OBJECT
public:
    explicit frmSelRedr(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    // Columns: 1 card state (hidden), 2 cert_id, 3 card barcode, 4 name,
    // 5 department, 6 grade group, 7 reader type.
    PlatformGrid* spdRedr = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // True after OK, false after Cancel (and at load).
    bool blnSelRedr = false;
    // The chosen card barcode: of the last selected row; "" when none.
    QString strSelRedrBar;

    // The text of a card state (reader_cert.cert_flag) in the list; "" for
    // an unknown state.
    static QString CardStateText(const QString& certFlag);

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // Escape is the Cancel button.
    void reject() override;
};
