#pragma once
// frmRedrDetail (读者详细信息): everything stored about one reader card, read
// only. The desk puts the card barcode into g_strRedrBarcode and shows the
// dialog modally; the dialog reads the barcode once when it loads and writes
// nothing. Any key that produces a character closes it.
#include <QDialog>
#include <QPlainTextEdit>
#include <QVector>

#include "SelectResult.h"

class QFrame;
class QLabel;

// A read-only box of the dialog: one line high, or several lines for the
// remark, which wraps its text; text()/setText() as a one-line box has them.
class RedrDetailBox : public QPlainTextEdit {
public:
    RedrDetailBox(QWidget* parent, int lines);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    // As wide as a one-line box would ask (a text editor asks for far more).
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

class frmRedrDetail : public QDialog {
    Q_OBJECT
public:
    explicit frmRedrDetail(QWidget* parent = nullptr);

    // The mask the password box shows when a password is stored; the
    // password itself is never read.
    static const QString kPasswordMask;
    // The reader query of a barcode (the barcode quoted). The password column
    // only tells whether one is stored ("1") or not ("").
    static QString strDetailSql(const QString& barcode);
    // The sex as shown: "男" for exactly "M", "女" for exactly "F", else "".
    static QString strSexText(const QString& sex);

    // Empties and whitens every box.
    void subClearFields();
    // Reads the card of g_strRedrBarcode into the boxes. 0, or -1 when the
    // query failed (reported; the dialog is unloaded and will not show).
    int Form_Load();
    // A failed load ends the dialog before it appears.
    int exec() override;

    QFrame* picRedrMore = nullptr;
    QLabel* imgRedr = nullptr;
    QVector<RedrDetailBox*> txtRedrField;      // 28 boxes, reader columns 0..27 (24 the remark)
    QVector<RedrDetailBox*> txtRedrCertField;  // 8 boxes, card columns 29..36
    RedrDetailBox* txtSex = nullptr;
    SelectResult m_varRedr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Widens the boxes of values to their texts once they are filled.
    void subFitBoxes();
    bool m_blnLoadFailed = false;
};
