#pragma once
// The set-up the hold module's work windows share: the request desk, the
// fulfilment window and the back-office management windows are built alike
// (window font, a command bar with its image list, the copy fields), so a
// change to that look is made once here.
#include <QStyle>
#include <QString>
#include <array>
#include <initializer_list>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class zvCommandBar;
class zvImageList;

// One image of a window's image list: the key of the command that shows it.
struct BarImage {
    const char* key;
    QStyle::StandardPixmap icon;
};

// The window's font (宋体, 9 points), its command bar barName (toolbar
// style, same font, at the top of the window) and the bar's image list
// ilsToolBar with the given images. Answers the bar.
zvCommandBar* BuildHoldWindowBar(QWidget* window, const QString& barName, zvImageList*& images,
                                 std::initializer_list<BarImage> imageKeys);

// One command of a window's command bar: its kind (zvCommand's), caption,
// tool tip (UTF-8; none: the caption) and shortcut key code (0 none). Every
// command but separators and host items shows the image of its key.
struct BarCommand {
    const char* key;
    int kind;
    const char* caption;
    const char* tip;
    int keyCode = 0;
};
// Fills the bar's commands in order and its toolbar "Standard" ("工具栏")
// with them (or, where shown is given, with those keys in that order), with
// images as its image list; a host item carries host (176 pixels wide).
void BuildCommandBar(zvCommandBar* bar, zvImageList* images, std::initializer_list<BarCommand> commands,
                     QWidget* host = nullptr, std::initializer_list<const char*> shown = {});

// Places the bar across the top of its window at the height it needs, never
// lower than the designed 450 twips less the border; answers that height.
int PlaceHoldWindowBar(zvCommandBar* bar, int windowWidth);

// A page frame of a window with stacked pages, named fraBack_<index>:
// framed, and filled so that the frame in front hides the ones below it.
QFrame* NewPageFrame(QWidget* parent, int index);

// The three view choices of a list (all, done, not done) side by side at
// top twips, named optType_<index>, the first chosen.
void BuildViewChoices(QWidget* parent, QRadioButton* (&choices)[3], const std::array<const char*, 3>& captions,
                      int top);

// The eleven read-only grey copy fields (title, author, state, location,
// publisher, property number, barcode, call number, price, date taken into
// stock, attachment) in four rows of three on parent, each with its label
// on the left. The boxes are named txtBookName... followed by suffix and
// stored in that order into boxes; the labels are answered in the same order.
std::array<QLabel*, 11> BuildCopyFields(QFrame* parent, const QString& suffix, QLineEdit** const (&boxes)[11]);
