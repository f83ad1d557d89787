#pragma once
// frmAttachment: before a copy with accessories is lent, asks whether the
// accessories go with the loan and lets the worker correct their text.
//
// It serves any lending window that declares the text property
// m_strAttachment (Q_PROPERTY): the opener puts the copy's accessories text
// (trimmed) there, sets m_frmLend to itself and shows the dialog modally;
// afterwards m_strAttachment holds what goes with the loan:
//     m_strAttachment = item's attachment, trimmed;
//     frmAttachment::Ask(this);          // or: new, m_frmLend = this, exec()
//     ... LT_lendbook_new ..., m_strAttachment, ...
// "包含(&Y)" leaves the box's text (trimmed), "不包含(&N)" an empty text; the
// close box leaves the opener's text as it was.
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAttachment : public QDialog {
    Q_OBJECT
public:
    explicit frmAttachment(QWidget* parent = nullptr);

    // Creates the dialog for the opener and shows it modally.
    static void Ask(QObject* opener);

    QLabel* lblTitle = nullptr;
    QLineEdit* txtAttachment = nullptr;
    QPushButton* cmdYes = nullptr;
    QPushButton* cmdNO = nullptr;

    // The window that opened the dialog; read and written through its
    // m_strAttachment property only.
    QPointer<QObject> m_frmLend;

public slots:
    void Form_Load();
    void cmdYes_Click();
    void cmdNO_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void handBack(const QString& text);
    bool m_loaded = false;
};
