#pragma once
// The picture box of a reader's portrait. The reader panels of the desk and
// of the reader dialogs are disabled while they show a reader (no box takes
// the focus or a click), and a disabled label draws its picture greyed out,
// so the face would show as a grey silhouette. This box draws its picture in
// its own colours whatever its enabled state; ShowReaderPortrait fills it as
// any label.
#include <QLabel>

class PortraitBox : public QLabel {
public:
    explicit PortraitBox(QWidget* parent = nullptr) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent* e) override;
};
