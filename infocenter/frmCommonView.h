#pragma once
// frmCommonView: the modal text viewer of the about box. It shows the
// end-user agreement, which the library keeps as system parameter 16 so that
// every workstation shows the same text, and prints it.
#include <QDialog>
#include <QString>

class QPrinter;
class QPushButton;
class QTextEdit;

class frmCommonView : public QDialog {
    Q_OBJECT
public:
    explicit frmCommonView(QWidget* owner = nullptr);

    // Loads a text file into the box; every failure (an empty name, a
    // missing or unreadable file) leaves the text as it was.
    void LoadTextFile(const QString& fileName);

    // Prints the box's text on the given printer: margins of 1400 twips,
    // the caption centred in the top margin and "- n -" on every page.
    // False when the printer cannot be opened.
    bool subPrint(QPrinter& printer);

    QTextEdit* rtxtLicense = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdOk = nullptr;

public slots:
    void cmdPrint_Click();
    void cmdOk_Click();
};
