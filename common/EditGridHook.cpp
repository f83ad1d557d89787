#include "EditGridHook.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "PlatformGrid.h"

EditGridHook::EditGridHook(PlatformGrid* grid, std::function<void()> onEnter)
    : QObject(grid), m_grid(grid), m_onEnter(std::move(onEnter)) {
    setObjectName(QStringLiteral("EditGridHook"));
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    connect(grid, &PlatformGrid::CellClicked, this, [this](int, int) { StartEdit(); });
}

QLineEdit* EditGridHook::Editor() const { return m_editor.data(); }

void EditGridHook::StartEdit() {
    if (m_editor || m_grid->Rows() < 2 || m_grid->Cols() < 2) return;
    // Cell (1, 1) is the model's first cell: row 0 and column 0 are fixed.
    const QModelIndex index = m_grid->model()->index(1 - m_grid->FixedRows(), 1 - m_grid->FixedCols());
    if (!index.isValid()) return;
    m_grid->setCurrentIndex(index);
    m_grid->edit(index);
}

void EditGridHook::SetText(const QString& text) {
    m_grid->SetTextMatrix(1, 1, text);
    if (m_editor && m_editor->text() != text) m_editor->setText(text);
}

void EditGridHook::Commit() {
    if (m_editor && m_grid->TextMatrix(1, 1) != m_editor->text()) m_grid->SetTextMatrix(1, 1, m_editor->text());
}

void EditGridHook::adopt(QLineEdit* editor) {
    if (m_editor == editor) return;
    m_editor = editor;
    editor->installEventFilter(this);
    connect(editor, &QLineEdit::textChanged, this, [this, editor](const QString& text) {
        if (m_editor != editor || m_grid->TextMatrix(1, 1) == text) return;
        // Writing the cell refreshes the open editor from it; the caret and
        // selection are put back so typing in the middle stays where it was.
        const int caret = editor->cursorPosition();
        m_grid->SetTextMatrix(1, 1, text);
        if (editor->text() != text) editor->setText(text);
        editor->setCursorPosition(caret);
        emit TextChanged(text);
    });
}

bool EditGridHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::FocusIn) {
        StartEdit();
    } else if (watched == m_grid->viewport() && event->type() == QEvent::ChildPolished) {
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child())) adopt(editor);
    } else if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Commit();
            // The editor stays open: the search may write the prepared value
            // back into the box, which a later commit must not undo.
            if (m_onEnter) m_onEnter();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

EditGridHook* LIB_EditGridHook(PlatformGrid* grid) {
    return grid ? grid->findChild<EditGridHook*>(QStringLiteral("EditGridHook"), Qt::FindDirectChildrenOnly)
                : nullptr;
}
