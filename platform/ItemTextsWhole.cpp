/*
 * Keeps each column of a tree view as wide as its widest item text, so names are not cut. A helper
 * object, a child of the view, listens to model changes, expand and collapse, and viewport
 * resizes; each of these only queues a deferred fit. The fit sizes visible columns to their
 * contents and stretches the last visible one over the rest of the viewport. KeepItemTextsWhole
 * attaches at most one helper per view, found by its object name.
 */
#include "ItemTextsWhole.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

class ColumnsWhole : public QObject {
public:
    explicit ColumnsWhole(QTreeView* view) : QObject(view), m_view(view) {
        // KeepItemTextsWhole looks for this name to avoid hooking the same view twice.
        setObjectName(QStringLiteral("ItemTextsWhole"));
        QHeaderView* header = view->header();
        // A stretched last section would override the width that fit sets itself.
        header->setStretchLastSection(false);
        view->setTextElideMode(Qt::ElideNone);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view->viewport()->installEventFilter(this);
        connect(view, &QTreeView::expanded, this, &ColumnsWhole::later);
        connect(view, &QTreeView::collapsed, this, &ColumnsWhole::later);
        watchModel();
        later();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_view->viewport() && e->type() == QEvent::Resize) later();
        return QObject::eventFilter(watched, e);
    }

private:
    void watchModel() {
        QAbstractItemModel* model = m_view->model();
        // Runs again on each fit, so a model set on the view later gets connected; the same model
        // is never connected twice.
        if (!model || model == m_model) return;
        m_model = model;
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, &ColumnsWhole::later);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnsWhole::later);
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnsWhole::later);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnsWhole::later);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnsWhole::later);
    }
    // Many items arrive one by one: the widths are measured once after them.
    void later() {
        // A burst of signals collapses into one fit on the next event-loop turn.
        if (m_queued) return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            fit();
        });
    }
    void fit() {
        if (!m_view) return;
        watchModel();
        QHeaderView* header = m_view->header();
        const int cols = header->count();
        if (cols == 0) return;
        int used = 0;
        int last = -1;
        // This first pass finds the last visible column, which takes the leftover width.
        for (int c = 0; c < cols; ++c) {
            if (header->isSectionHidden(c)) continue;
            last = c;
        }
        if (last < 0) return;
        for (int c = 0; c < cols; ++c) {
            if (header->isSectionHidden(c)) continue;
            // Asked as an item view: the tree keeps its own answer protected.
            const QAbstractItemView* view = m_view.data();
            int width = std::max(view->sizeHintForColumn(c), header->isHidden() ? 0 : header->sectionSizeHint(c));
            // Example: viewport 500, earlier columns 120+180=300, last text 150: width becomes
            // max(150, 200) = 200.
            if (c == last) width = std::max(width, m_view->viewport()->width() - used);
            else used += width;
            if (header->sectionSize(c) != width) header->resizeSection(c, width);
        }
    }

    QPointer<QTreeView> m_view;
    QPointer<QAbstractItemModel> m_model;
    bool m_queued = false;
};

}  // namespace

void KeepItemTextsWhole(QTreeView* view) {
    if (!view || view->findChild<QObject*>(QStringLiteral("ItemTextsWhole"), Qt::FindDirectChildrenOnly)) return;
    new ColumnsWhole(view);
}
