#pragma once
// The events of a one-cell input box (a grid made one by LIB_InitEditGrid):
// a click or the focus opens the cell's editor at once, every change of the
// editor's text is copied into cell (1, 1) at once (so the box's value is
// always what the worker sees), and Enter in the editor calls back. Several
// windows type their search values into such a box; they share this hook
// instead of each catching the editor on its own.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class PlatformGrid;
class QLineEdit;

class EditGridHook : public QObject {
    Q_OBJECT
public:
    // Hooks the grid; the hook belongs to the grid. onEnter runs when Enter
    // is pressed in the editor, after the editor's text is in the cell.
    EditGridHook(PlatformGrid* grid, std::function<void()> onEnter);

    // Opens the editor on cell (1, 1) (nothing when it is open already).
    void StartEdit();
    // The open editor, nullptr when none.
    QLineEdit* Editor() const;
    // Writes the box's value: the cell and, when open, the editor.
    void SetText(const QString& text);
    // Copies the open editor's text into the cell (the commit a search does
    // before it reads the box).
    void Commit();

signals:
    // The editor's text changed (already copied into the cell).
    void TextChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(QLineEdit* editor);

    PlatformGrid* m_grid;
    std::function<void()> m_onEnter;
    QPointer<QLineEdit> m_editor;
};

// The hook of a grid, nullptr when it has none.
EditGridHook* LIB_EditGridHook(PlatformGrid* grid);
