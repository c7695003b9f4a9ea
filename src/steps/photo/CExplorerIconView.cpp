/*
 * Gives assistive technology a tree for the icon view: one list object whose children are the rows
 * under the view's root index. The view's constructor hands a factory to the application's
 * registry, and the factory wraps a view in the list object. The list makes item objects on demand
 * in child(), registers each with QAccessible and keeps it in a cache, so asking again for the
 * same entry gives the same object. Items store no text or geometry; they read the view and model
 * at each call and check isValid() before doing so.
 */
#include "steps/photo/CExplorerIconView.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPersistentModelIndex>
#include <QPointer>

#include <utility>
#include <vector>

#include "widgets/core/AccessibleFactory.h"

namespace steps {

namespace {

// One entry of the list. It holds a persistent index, so it follows the entry when the
// model sorts and turns invalid when the entry goes, never pointing into freed rows.
class CAccessibleExplorerItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CAccessibleExplorerItem(QListView* view, const QModelIndex& index)
        : view_(view), index_(index) {}

    // An entry can leave the list while its index stays valid, for example when the view's root
    // moves to another folder of the same model. The model and parent checks count that as gone.
    // The null check on view_ comes first because the item may outlive the view.
    bool isValid() const override {
        return view_ && index_.isValid() && index_.model() == view_->model() &&
               index_.parent() == view_->rootIndex();
    }
    QModelIndex Index() const { return index_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return view_ && view_->window() ? view_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) {
            // The model can supply a special spoken name; without one the displayed text serves as
            // the name.
            const QString name = index_.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index_.data(Qt::DisplayRole).toString() : name;
        }
        if (t == QAccessible::Description) return index_.data(Qt::ToolTipRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // visualRect() uses viewport coordinates and may reach beyond the viewport, so it is
        // clipped before being mapped to the screen. An entry at y -40 with height 100 in a
        // viewport 300 high becomes y 0 with height 60; one scrolled fully out gives an empty
        // rectangle.
        const QRect r = view_->visualRect(index_).intersected(view_->viewport()->rect());
        if (r.isEmpty()) return {};
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.multiSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        s.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index_);
        // Focus needs both halves: the view holds the keyboard focus and this entry is the current
        // one.
        s.focused = view_->hasFocus() && view_->currentIndex() == QModelIndex(index_);
        // rect() is empty for an entry scrolled out of the viewport, so such an entry is reported
        // as invisible and offscreen though it still exists.
        s.invisible = !view_->isVisible() || rect().isEmpty();
        s.offscreen = s.invisible;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters because the result is a void pointer: the action base lies at another
        // address than the start of the object, so a plain "this" would be read wrongly by the
        // caller.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        return isValid() ? QStringList{toggleAction(), setFocusAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (!isValid()) return;
        if (name == toggleAction() && view_->selectionModel()) {
            // Toggle flips this entry alone and leaves the rest of the selection as it was.
            view_->selectionModel()->select(index_, QItemSelectionModel::Toggle);
        } else if (name == setFocusAction()) {
            // Both calls are needed, since state() reports focus only for the current entry of a
            // focused view.
            view_->setFocus(Qt::OtherFocusReason);
            view_->setCurrentIndex(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QListView> view_;
    QPersistentModelIndex index_;
};

// The list: its children are the first-column entries under the view's root.
class CAccessibleExplorerList : public QAccessibleWidget {
public:
    explicit CAccessibleExplorerList(QListView* view)
        : QAccessibleWidget(view, QAccessible::List) {}
    ~CAccessibleExplorerList() override {
        // The items were registered with QAccessible, so they are deleted through it by id, which
        // also drops them from its own table. A plain delete would leave that table pointing at
        // freed objects.
        for (const auto& entry : items_) QAccessible::deleteAccessibleInterface(entry.second);
    }

    QListView* View() const { return static_cast<QListView*>(widget()); }

    int childCount() const override {
        const QAbstractItemModel* model = View()->model();
        return model ? model->rowCount(View()->rootIndex()) : 0;
    }
    // Finds the object by index and not by row, so an entry that a sort has moved keeps its
    // object. A missing model or a row outside 0 to childCount() - 1 gives null.
    QAccessibleInterface* child(int row) const override {
        const QAbstractItemModel* model = View()->model();
        if (!model || row < 0 || row >= childCount()) return nullptr;
        const QModelIndex index = model->index(row, 0, View()->rootIndex());
        // Drops stale items before the search, so the cache holds just entries that are still in
        // the list.
        Prune();
        for (const auto& entry : items_) {
            auto* item = static_cast<CAccessibleExplorerItem*>(
                QAccessible::accessibleInterface(entry.second));
            if (item && item->Index() == index) return item;
        }
        auto* item = new CAccessibleExplorerItem(View(), index);
        // Registration hands ownership to QAccessible; the id is kept because lookup and deletion
        // go by it.
        items_.emplace_back(item, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    // Knows just the items that child() has made. The row comes from the persistent index, so an
    // item created for row 5 that a sort moves to row 2 reports 2. Unknown or invalid items give
    // -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& entry : items_) {
            if (entry.first == child && entry.first->isValid()) return entry.first->Index().row();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point arrives in screen coordinates while indexAt() expects viewport ones. A point
        // between entries gives an invalid index and so null.
        const QModelIndex index = View()->indexAt(View()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = View()->currentIndex();
        // The current index may lie outside the folder on show, and its row number would then pick
        // an unrelated entry; hence the parent check.
        if (!View()->hasFocus() || !current.isValid() || current.parent() != View()->rootIndex())
            return nullptr;
        return child(current.row());
    }

private:
    // Forgets the entries that left the list.
    void Prune() const {
        // Erasing yields the next position, so the iterator advances by hand only when the entry
        // stays. The pointer is dead once its id is deleted, so the pair must leave the vector at
        // the same time.
        for (auto it = items_.begin(); it != items_.end();) {
            if (!it->first->isValid()) {
                QAccessible::deleteAccessibleInterface(it->second);
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Mutable because child() is const in Qt's interface yet has to fill and prune this cache.
    mutable std::vector<std::pair<CAccessibleExplorerItem*, QAccessible::Id>> items_;
};

QAccessibleInterface* CreateAccessibleExplorerList(QObject* object) {
    // Any other class gets null, which means no interface from this factory.
    auto* view = qobject_cast<CExplorerIconView*>(object);
    return view ? new CAccessibleExplorerList(view) : nullptr;
}

}  // namespace

CExplorerIconView::CExplorerIconView(QWidget* parent) : QListView(parent) {
    app::RegisterAccessibleFactory(&staticMetaObject, &CreateAccessibleExplorerList);
}

}  // namespace steps
