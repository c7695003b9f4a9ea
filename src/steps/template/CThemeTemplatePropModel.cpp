/*
 * Keeps a tree of nodes over the template items and serves it to Qt's views as names and values.
 * AddCategory builds a whole category through MakeNode, which leaves out items without a spec;
 * after that the tree is extended at its end or cleared as a whole. An index carries a node
 * pointer, so it holds until Clear destroys the nodes. setData hands a value to the tplui
 * functions, and when they report a change, Changed tells the views and propertyChanged tells
 * other listeners.
 */
#include "steps/template/CThemeTemplatePropModel.h"

#include "document/template/ThemeTemplateItem.h"
#include "steps/template/PropSwatch.h"

#include <QColor>
#include <QFont>
#include <QStringList>

namespace steps {

using tplui::PropKind;

// One row of the tree. The item is borrowed and must outlive the node, while the children are
// owned. They sit behind unique_ptr, so a node keeps its address when the vector grows, which the
// pointers inside model indexes rely on. The row must equal the node's place in its parent's
// vector. The spec is fixed when the node is built, and the root has no item.
struct CThemeTemplatePropModel::Node {
    CThemeTemplateItem* item = nullptr;
    tplui::PropSpec spec;
    bool category = false;
    Node* parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
};

CThemeTemplatePropModel::CThemeTemplatePropModel(std::string appFolder, QObject* parent)
    : QAbstractItemModel(parent),
      appFolder_(std::move(appFolder)),
      root_(std::make_unique<Node>()) {
    // Lets the item pointer of propertyChanged travel through queued connections.
    qRegisterMetaType<CThemeTemplateItem*>("CThemeTemplateItem*");
}

// Defined here because unique_ptr needs the complete Node to delete it, and the header just
// declares that type.
CThemeTemplatePropModel::~CThemeTemplatePropModel() = default;

void CThemeTemplatePropModel::Clear() {
    beginResetModel();
    // The old nodes go between the two reset calls. The reset also invalidates persistent indexes,
    // so those held by an open editor test as invalid instead of leading to freed nodes.
    root_ = std::make_unique<Node>();
    endResetModel();
}

std::unique_ptr<CThemeTemplatePropModel::Node> CThemeTemplatePropModel::MakeNode(
    CThemeTemplateItem* item, Node* parent) {
    if (!item) return nullptr;
    auto spec = tplui::MakePropSpec(*item);
    // An item without a spec gets no row, and since the recursion ends here, neither do its
    // sub-items.
    if (!spec) return nullptr;
    auto node = std::make_unique<Node>();
    node->item = item;
    node->spec = *spec;
    node->parent = parent;
    if (spec->kind == PropKind::Group) {
        for (int i = 0; i < item->GetSubItemCount(); ++i) {
            auto child = MakeNode(item->GetSubItem(i), node.get());
            if (!child) continue;
            // Counted from the children kept, not from i: if the second of three sub-items has no
            // node, the third has i = 2 but row 1.
            child->row = static_cast<int>(node->children.size());
            node->children.push_back(std::move(child));
        }
    }
    return node;
}

void CThemeTemplatePropModel::AddCategory(CThemeTemplateItem* category) {
    if (!category) return;
    auto node = std::make_unique<Node>();
    node->item = category;
    node->category = true;
    node->parent = root_.get();
    node->spec.kind = PropKind::Group;
    node->spec.joined = category->item_category == 1001 || category->item_category == 1002;
    // Categories are shown whatever their style says.
    for (int i = 0; i < category->GetSubItemCount(); ++i) {
        auto child = MakeNode(category->GetSubItem(i), node.get());
        if (!child) continue;
        child->row = static_cast<int>(node->children.size());
        node->children.push_back(std::move(child));
    }
    // The subtree is complete before the insertion is announced, so a view that reads the new row
    // finds its children at once. A category without children is added too.
    const int row = static_cast<int>(root_->children.size());
    node->row = row;
    beginInsertRows({}, row, row);
    root_->children.push_back(std::move(node));
    endInsertRows();
}

CThemeTemplatePropModel::Node* CThemeTemplatePropModel::NodeOf(const QModelIndex& index) const {
    // The invalid index stands for the root, as Qt expects of a parent. Methods that need a real
    // row test isValid before they come here.
    if (!index.isValid()) return root_.get();
    return static_cast<Node*>(index.internalPointer());
}

QModelIndex CThemeTemplatePropModel::IndexOfNode(const Node* node, int column) const {
    if (!node || node == root_.get()) return {};
    return createIndex(node->row, column, const_cast<Node*>(node));
}

CThemeTemplateItem* CThemeTemplatePropModel::ItemAt(const QModelIndex& index) const {
    return index.isValid() ? NodeOf(index)->item : nullptr;
}

const tplui::PropSpec* CThemeTemplatePropModel::SpecAt(const QModelIndex& index) const {
    return index.isValid() ? &NodeOf(index)->spec : nullptr;
}

bool CThemeTemplatePropModel::IsCategory(const QModelIndex& index) const {
    return index.isValid() && NodeOf(index)->category;
}

QModelIndex CThemeTemplatePropModel::IndexOfItem(const CThemeTemplateItem* item) const {
    // Searches the tree with an explicit stack, so the cost grows with the number of rows. A
    // category is passed over even when its own item is the one asked for.
    std::vector<const Node*> stack{root_.get()};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n != root_.get() && n->item == item && !n->category) return IndexOfNode(n, 1);
        for (const auto& c : n->children) stack.push_back(c.get());
    }
    return {};
}

std::vector<CThemeTemplateItem*> CThemeTemplatePropModel::Items() const {
    std::vector<CThemeTemplateItem*> out;
    // A lambda cannot name itself, so it is passed to itself as an argument to recurse. An item is
    // added before its sub-items, which gives the row order.
    auto walk = [&out](const Node* n, auto&& self) -> void {
        for (const auto& c : n->children) {
            if (!c->category) out.push_back(c->item);
            self(c.get(), self);
        }
    };
    walk(root_.get(), walk);
    return out;
}

void CThemeTemplatePropModel::ItemChangedOutside(const CThemeTemplateItem* item) {
    const QModelIndex idx = IndexOfItem(item);
    if (idx.isValid()) Changed(NodeOf(idx));
}

void CThemeTemplatePropModel::Changed(Node* node) {
    // Ancestors are reported as well, in case their text depends on this value. Each level needs
    // its own signal, because both corners of dataChanged must have the same parent.
    for (Node* n = node; n && n != root_.get(); n = n->parent) {
        const QModelIndex a = IndexOfNode(n, 0);
        const QModelIndex b = IndexOfNode(n, 1);
        emit dataChanged(a, b);
    }
}

QModelIndex CThemeTemplatePropModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* p = NodeOf(parent);
    if (row < 0 || column < 0 || column > 1 || row >= static_cast<int>(p->children.size())) {
        return {};
    }
    return createIndex(row, column, p->children[static_cast<std::size_t>(row)].get());
}

QModelIndex CThemeTemplatePropModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    // Parents are given in column 0, the one column for which rowCount reports children.
    return IndexOfNode(NodeOf(child)->parent, 0);
}

int CThemeTemplatePropModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    return static_cast<int>(NodeOf(parent)->children.size());
}

int CThemeTemplatePropModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant CThemeTemplatePropModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* n = NodeOf(index);
    // A valid index has an item behind it: MakeNode and AddCategory refuse null, and the root gets
    // no valid index.
    const CThemeTemplateItem& item = *n->item;
    const QString name = QString::fromStdString(item.display_name);
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0) return name;
            return QString::fromStdString(tplui::FormatProp(n->spec, item));
        case Qt::EditRole:
            return QString::fromStdString(tplui::EditText(n->spec, item));
        case Qt::AccessibleTextRole:
            return name;
        case Qt::AccessibleDescriptionRole:
        case Qt::ToolTipRole:
        case DescriptionRole:
            return QString::fromStdString(item.desc);
        case Qt::FontRole:
            if (n->category) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            if (n->category) return QColor(0x2E, 0x46, 0xA5);  // COLORREF 0xA5462E
            if (!n->spec.enabled) return QColor(Qt::gray);
            return {};
        case Qt::DecorationRole:
            if (index.column() != 1) return {};
            if (n->spec.kind == PropKind::Color) return ColorSwatch(tplui::ColorOf(item), 14);
            if (n->spec.kind == PropKind::Background && !tplui::BackgroundIsImage(item)) {
                return ColorSwatch(tplui::BackgroundColor(item) & 0xFFFFFFu, 14);
            }
            return {};
        case KindRole:
            // The -1 sets a category apart from an ordinary Group item, whose spec kind it shares.
            return n->category ? -1 : static_cast<int>(n->spec.kind);
        case ColorRole:
            if (n->spec.kind == PropKind::Color) return tplui::ColorOf(item);
            if (n->spec.kind == PropKind::Background) return tplui::BackgroundColor(item);
            return {};
        case LowerRole:
            return static_cast<qlonglong>(n->spec.lower);
        case UpperRole:
            return static_cast<qlonglong>(n->spec.upper);
        case OptionsRole: {
            QStringList options;
            for (const std::string& o : n->spec.options) options << QString::fromStdString(o);
            // A bool item without options of its own gets these two, which makes the delegate open
            // a list for it.
            if (options.isEmpty() && std::holds_alternative<bool>(item.value)) {
                options << QStringLiteral("True") << QStringLiteral("False");
            }
            return options;
        }
        case TypingRole:
            return n->spec.typing;
        case FileRole:
            // A file's text is resolved with the application folder, while a background image's
            // text is handed out as it stands. Other rows get an empty string.
            if (n->spec.kind == PropKind::File) {
                return QString::fromStdString(
                    tplui::AbsoluteFilePath(item, item.GetValueText(), appFolder_));
            }
            if (n->spec.kind == PropKind::Background && tplui::BackgroundIsImage(item)) {
                return QString::fromStdString(item.GetValueText());
            }
            return QString();
        default:
            return {};
    }
}

bool CThemeTemplatePropModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    Node* n = NodeOf(index);
    // Tested here as well as in flags, because sliders and buttons call setData directly.
    if (n->category || n->spec.kind == PropKind::Group || !n->spec.enabled) return false;
    bool changed = false;
    if (role == Qt::EditRole) {
        const tplui::ParseResult r =
            tplui::ApplyEditText(n->spec, *n->item, value.toString().toStdString(), appFolder_);
        if (!r.ok) {
            // The reason goes out by signal, since the return value can only say that the text was
            // refused.
            emit valueRefused(QString::fromStdString(r.error));
            return false;
        }
        changed = r.changed;
    } else if (role == ColorRole && n->spec.kind == PropKind::Color) {
        changed = tplui::SetColor(n->spec, *n->item, value.toUInt());
    } else if (role == ColorRole && n->spec.kind == PropKind::Background) {
        changed = tplui::SetBackgroundColor(*n->item, value.toUInt());
    } else if (role == ImageRole && n->spec.kind == PropKind::Background) {
        changed = tplui::SetBackgroundImage(*n->item, value.toString().toStdString());
    } else {
        return false;
    }
    // Views are told before other listeners. A value that is accepted but changes nothing emits no
    // signal and still returns true.
    if (changed) {
        Changed(n);
        emit propertyChanged(n->item);
    }
    return true;
}

Qt::ItemFlags CThemeTemplatePropModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Node* n = NodeOf(index);
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    // Categories are enabled whatever their spec says, yet the test below keeps them from being
    // edited.
    if (n->category || n->spec.enabled) f |= Qt::ItemIsEnabled;
    if (index.column() == 1 && !n->category && n->spec.kind != PropKind::Group && n->spec.enabled) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

}  // namespace steps
