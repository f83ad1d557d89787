/*
 * Keeps a menu of checkable items in step with a grid's captioned columns. FillColumnMenu reuses
 * the items kept in the window's vector, adds more when the grid has more captions, and hides the
 * rest; ClearColumnMenu drops the added ones again. A choice calls back with the item's index, and
 * ChooseColumnMenuItem then flips the mark and finds the column by its caption rather than by
 * index.
 */
#include "ColumnMenu.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

#include "PlatformGrid.h"

namespace {

// Blocked so that setting the mark emits no signal of its own.
void setMark(QAction* a, bool checked) {
    const QSignalBlocker quiet(a);
    a->setChecked(checked);
}

}  // namespace

void FillColumnMenu(QMenu* menu, QVector<QAction*>& items, PlatformGrid* grid,
                    const std::function<void(int)>& onChoose) {
    if (!grid) return;
    int k = 0;
    // Column 0 is skipped, and k counts only captioned columns, so item k and column c differ once
    // a caption is empty.
    for (int c = 1; c < grid->Cols(); ++c) {
        const QString caption = grid->TextMatrix(0, c);
        if (caption.isEmpty()) continue;
        ++k;
        if (k >= items.size()) {
            QAction* a = menu->addAction(QString());
            a->setObjectName(QStringLiteral("mnuItem_%1").arg(k));
            a->setCheckable(true);
            QObject::connect(a, &QAction::triggered, menu, [a, k, onChoose] {
                // Qt has turned the mark over already; the choice turns it.
                setMark(a, !a->isChecked());
                onChoose(k);
            });
            items << a;
        }
        QAction* a = items[k];
        {
            const QSignalBlocker quiet(a);
            a->setText(caption);
            a->setChecked(!grid->ColHidden(c));
        }
        a->setVisible(true);
    }
    // Items beyond the last caption are left over from an earlier, wider grid.
    for (int i = k + 1; i < items.size(); ++i) items[i]->setVisible(false);
    if (!items.isEmpty()) items[0]->setVisible(false);
}

void ClearColumnMenu(QMenu* menu, QVector<QAction*>& items) {
    while (items.size() > 2) {
        QAction* a = items.takeLast();
        menu->removeAction(a);
        // Later: the item may be the one whose choice is being handled.
        a->deleteLater();
    }
}

void ChooseColumnMenuItem(const QVector<QAction*>& items, int index, PlatformGrid* grid) {
    if (index <= 0 || index >= items.size()) return;
    QAction* a = items[index];
    setMark(a, !a->isChecked());
    if (!grid) return;
    const int c = ColumnByCaption(grid, a->text());
    if (c > 0 && c < grid->Cols()) grid->SetColHidden(c, !grid->ColHidden(c));
}

int ColumnByCaption(PlatformGrid* grid, const QString& caption) {
    if (!grid) return 0;
    int found = 0;
    for (int c = 1; c < grid->Cols(); ++c)
        if (grid->TextMatrix(0, c) == caption) found = c;
    return found;
}
