#pragma once
// frmRuleEditNew: the lending-rule editor ("借阅规则管理"). It creates,
// changes or copies one row of circ_rule and stores it through the server
// procedure LT_circ_rule; a help panel beside the fields explains the field
// that has the focus.
//
// No window of this client opens it. A caller creates it (or loads it by the
// name "frmRuleEditNew" from the window registry), sets intDealType and, to
// modify or copy, strRuleNo, and shows it modally (exec). The rule is loaded
// when the dialog is first shown. Right after exec returns, intDealType is 1
// and strRuleNo holds the number under which a new or copied rule was saved.
// A command that opens it must test a right first: none is defined for it.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Modes of the editor.
enum RuleDealType { kRuleNew = 0, kRuleModify = 1, kRuleCopy = 2 };

// The circ_rule columns the editor handles (rule_no .. resp_wkr, in table
// order); the 37th of the shared rule table, rele_keep_days, is neither shown
// nor written.
constexpr int kRuleFieldCount = 36;
// Help entries by field index.
constexpr int kRuleHelpCount = 51;

// ---- Rules of the fields, free so that tests can call them directly.

// The number a numeric argument of LT_circ_rule passes for a field's text:
// the leading digits and point (blanks before them skipped), written as plain
// decimal text without leading or trailing zeros; "0" when there is none.
// Only this text reaches the SQL, never the field's own text.
QString RuleNumberArg(const QString& text);
// The display format "0000000000" (width 10) or "000000" (width 6): a text
// that is a number gets leading zeros to the width (a fraction rounded half
// away from zero); any other text comes back unchanged.
QString RuleZeroFormat(const QString& text, int width);
// The money formats "######0.00" / "####0.00": a number with two decimals
// (rounded half away from zero); an empty or non-numeric text unchanged.
QString RuleMoneyFormat(const QString& text);

// The point keys and Delete pressed in a money field (text and caret, the
// caret a 0-based position). Returns true when the key is used up: a point
// inserted at the caret (text and caret updated) or the key refused; false
// when the key is to go through (Delete where it is free).
bool RuleMoneyKeyDown(QString& text, int& caret, bool pointKey);
// A typed character (its code; Backspace 8) in a money field with at most
// digitsBefore digits before the point and two after it: true to accept.
bool RuleMoneyKeyAccept(const QString& text, int caret, int keyCode, int digitsBefore);

// The help entries of a help file's bytes (GBK): entry i from a line
// starting with the two-character index i (0 to 50) followed by the entry
// after the line's first "：" (the whole line when it has none). Reading
// stops at the first line whose first two characters are not such an index.
QStringList ReadRuleHelp(const QByteArray& bytes);

class frmRuleEditNew : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int intDealType MEMBER intDealType)
    Q_PROPERTY(QString strRuleNo MEMBER strRuleNo)
public:
    explicit frmRuleEditNew(QWidget* owner = nullptr);

    int intDealType = kRuleNew;
    QString strRuleNo;

    // Controls, named as objectName too (txtField0 .. txtField35,
    // lblField<i>, optTimeUnit0/1, optRenewDay0/1, lblHelp0/1).
    QLineEdit* txtField[kRuleFieldCount] = {};
    QLabel* lblField[kRuleFieldCount] = {};
    QRadioButton* optTimeUnit[2] = {};  // 0 "以小时计" (H), 1 "以天计" (D)
    QRadioButton* optRenewDay[2] = {};  // 0 "续借日起" (0), 1 "期满日起" (1)
    QCheckBox* chkPreg = nullptr;
    QCheckBox* chkRenew = nullptr;
    QCheckBox* chkEnabled = nullptr;
    QCheckBox* chkRead = nullptr;
    QGroupBox* fraBase = nullptr;
    QGroupBox* fraRenew = nullptr;
    QGroupBox* fraNotice = nullptr;
    QGroupBox* fraFine = nullptr;
    QGroupBox* fraPreg = nullptr;
    QGroupBox* fraLoss = nullptr;
    QGroupBox* fraHelp = nullptr;
    QLabel* imgHelp = nullptr;
    QLabel* lblHelp[2] = {};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The help texts by field index (empty where the file has none).
    QStringList strHelp;

    // Opening by mode: caption, rule loaded, number locked when modifying,
    // help texts read; OK disabled. Runs once, when the dialog is first shown.
    void Form_Load();
    // Loads the rule into the fields (number and name only when withKey).
    // 0, or -1 after a failed select (reported).
    int intLoadRule(const QString& ruleNo, bool withKey);
    // Whether rule_comp or a current loan names the rule / circ_rule has the
    // number. *failed is set when a select failed (its error left pending).
    bool blnRuleInUse(const QString& ruleNo, bool* failed);
    bool blnRuleExists(const QString& ruleNo, bool* failed);
    // The call text of LT_circ_rule for the fields: the name and the 34
    // arguments, quoted or bare.
    QString strCallText() const;
    // Save: LT_circ_rule in a transaction of its own, then the rule table
    // read again. 0, or -1 when the rule was not saved (reported). An empty
    // rule number is never saved.
    int intSaveRule();
    // The help file's texts into strHelp (all empty without a file).
    void subReadHelp();
    // The help panel for a text field taking the focus.
    void subShowHelp(int index);

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void setFieldText(int index, const QString& text);
    bool fieldKeyPress(int index, QKeyEvent* key);
    void fieldLostFocus(int index);
    int fieldIndexOf(QObject* watched) const;
    bool m_loaded = false;
    bool m_inUse = false;
    int m_focusField = -1;  // the text field that last took the focus
};
