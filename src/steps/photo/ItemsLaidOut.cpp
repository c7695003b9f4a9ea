#include "steps/photo/ItemsLaidOut.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QPointer>
#include <QTreeView>

namespace steps {

void KeepItemsLaidOut(QTreeView* view) {
    QAbstractItemModel* model = view->model();
    if (!model) return;
    // Connected after the view's own handlers, so the view has seen the change first.
    auto relayout = [view = QPointer<QTreeView>(view)] {
        if (view && QAccessible::isActive()) view->doItemsLayout();
    };
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, relayout);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, relayout);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, relayout);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, relayout);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, view, relayout);
    QObject::connect(model, &QAbstractItemModel::columnsInserted, view, relayout);
    QObject::connect(model, &QAbstractItemModel::columnsRemoved, view, relayout);
}

}  // namespace steps
