#pragma once
// frmBarReadRule (读者条码读取规则): the reader barcode read rule of this
// workstation. The worker switches the rule on or off, chooses its type and
// edits the pieces (start and length) that the start-and-length type cuts
// out of a scanned code. OK writes the rule file CFG/Lt/BarReadRule.ini (GBK,
// CR LF, one "start,length" line per piece) and the settings "Used" and
// "Type" (application "LT", section "BarReadRule"), then reloads the rule so
// the next scan at the desk or in the reader window follows it.
//
// A piece is taken only when its start and length are whole numbers from 1:
// anything else is refused when the piece is added. A rule file that cannot
// be written is said, and nothing changes (settings, loaded rule, file).
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmBarReadRule : public QDialog {
    Q_OBJECT
public:
    explicit frmBarReadRule(QWidget* parent = nullptr);

    QGroupBox* fraType = nullptr;
    QCheckBox* chkBarReadRule = nullptr;
    QRadioButton* optType[2] = {};
    QLineEdit* txtStart = nullptr;
    QLineEdit* txtLength = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QLabel* lblHead = nullptr;
    QListWidget* lstContent = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // A list row as the dialog shows it: the number as two digits, blanks up
    // to character 10, the start up to character 24, then the length.
    static QString RowText(int number, const QString& start, const QString& length);

public slots:
    void Form_Load();
    void cmdNew_Click();
    void cmdDelete_Click();
    // 0 after a save (the dialog closes); -1 when the rule file could not be
    // written (said; nothing changed, the dialog stays open).
    int cmdOK_Click();
    void cmdCancel_Click();
};
