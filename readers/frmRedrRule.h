#pragma once
// frmRedrRule (读者借阅规则): which lending rule applies at this desk to the
// reader served at the desk (g_strCurCertId) for a chosen circulation type,
// and that rule's settings. The reader type and the location are fixed at
// load; the worker picks a circulation type and searches. Read only: it uses
// the rule tables loaded at login.
#include <QCheckBox>
#include <QDialog>
#include <QString>
#include <QVector>

#include "SelectResult.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmRedrRule : public QDialog {
    Q_OBJECT
public:
    explicit frmRedrRule(QWidget* parent = nullptr);

    // Fills the three lists. 0, or -1 after a reported failure (the dialog
    // still opens with the lists filled so far).
    int Form_Load();
    // The rule of g_varCircRule that applies, as the desk's own rule matching
    // finds it; -1 when none does.
    static int intFindRule(const QString& location, const QString& circType, const QString& readerType);
    // The desk's pattern rule: "*", a prefix "A*", or codes separated by
    // commas compared exactly.
    static bool blnMatchPattern(const QString& code, const QString& pattern);
    // Shows one row (index from 0) of a rule table.
    void subShowRule(const SelectResult& table, int index);
    // Empties the rule display and unticks both check boxes.
    void subClearRule();
    // The codes a search uses: the selected entries, or for a locked list
    // with no selection the code read at load.
    QString strReaderType() const;
    QString strLocation() const;
    QString strCircType() const;

    QString m_strCertId;
    QString m_strRedrType;  // the reader's type code read at load
    QString m_strLocation;  // the desk's location code read at load
    SelectResult m_varRedrType;
    SelectResult m_varLocation;
    SelectResult m_varBookType;

    QComboBox* cmbRedrType = nullptr;
    QComboBox* cmbLocation = nullptr;
    QListWidget* lstBookType = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdExit = nullptr;
    QFrame* Picture1 = nullptr;
    QVector<QGroupBox*> fraRule;
    QVector<QLineEdit*> txtField;  // 32 boxes, circ_rule columns 0..31
    QCheckBox* chkRenew = nullptr;
    QCheckBox* chkPreg = nullptr;

public slots:
    void cmdSearch_Click();
    void cmdExit_Click();
};
