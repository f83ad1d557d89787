#pragma once
// Text put into a box as a worker puts it there without typing it: pasted
// by Ctrl+V or Shift+Insert, by the paste item of the box's own menu, or
// dropped onto it. The clipboard is set as a copy elsewhere would set it.
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;

enum class PasteWay { CtrlV, ShiftInsert, Menu, Drop };
const QList<PasteWay> kEveryPasteWay{PasteWay::CtrlV, PasteWay::ShiftInsert, PasteWay::Menu, PasteWay::Drop};
QString PasteWayName(PasteWay way);

// Puts `pasted` on the clipboard (or in the dragged data) and pastes it
// into the box, where its caret and selection are: the keys pressed at the
// focus widget (the box, or the combo box whose edit line it is), the menu
// opened by the right button (its menu request sent as the window sends it)
// and its paste item clicked; a drop falls at the end of the box's text. The box's window must be the active one and
// the box must have the focus. Answers a fault, or "" when none.
QString PasteIntoBox(QLineEdit* box, const QString& pasted, PasteWay way);

// What goes wrong when `pasted` is pasted each way into the box holding
// `text` (the caret at its end, nothing selected): after each, the box must
// hold `expected`. When expected is the text as it was (the paste refused)
// the keys and the menu show one message, a drop none (the pointer says
// "no"); a paste taken shows none, and so does a locked box, whose menu has
// no paste item. The box is left holding `text`, with the focus. Empty: no
// fault.
QStringList DesktopPasteFaults(QLineEdit* box, const QString& text, const QString& pasted, const QString& expected);

struct DesktopPasteCase {
    QLineEdit* box;
    QString text;
    QString pasted;
    QString expected;
};
QStringList DesktopPasteFaults(const QList<DesktopPasteCase>& cases);
