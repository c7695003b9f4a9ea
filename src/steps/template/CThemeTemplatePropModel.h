#pragma once

#include "steps/template/TemplatePropertyKinds.h"

#include <QAbstractItemModel>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class CThemeTemplateItem;

namespace steps {

// The rows of one property grid: the categories of one parameter group, each holding the
// properties of its items (and theirs of sub-items). Column 0 is the name, column 1 the value.
// Edits go straight into the template items; a change is reported only when the shown text
// changed.
class CThemeTemplatePropModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // tplui::PropKind as int
        ColorRole,                    // colour of Color and Background rows (uint, COLORREF)
        ImageRole,                    // image path chosen for a Background row
        LowerRole,
        UpperRole,
        OptionsRole,      // QStringList
        TypingRole,       // bool
        DescriptionRole,  // the item's desc
        FileRole,         // the absolute file of File and Background rows
    };

    explicit CThemeTemplatePropModel(std::string appFolder, QObject* parent = nullptr);
    ~CThemeTemplatePropModel() override;

    void Clear();
    // A category row named by `category`'s display name with the properties of its items.
    void AddCategory(CThemeTemplateItem* category);

    CThemeTemplateItem* ItemAt(const QModelIndex& index) const;
    const tplui::PropSpec* SpecAt(const QModelIndex& index) const;
    bool IsCategory(const QModelIndex& index) const;
    // The value cell of the item's row; invalid when the item has no row here.
    QModelIndex IndexOfItem(const CThemeTemplateItem* item) const;
    // Every item that has a row, in row order.
    std::vector<CThemeTemplateItem*> Items() const;
    // The item's value changed outside the grid: its row (and its group row) are redrawn.
    void ItemChangedOutside(const CThemeTemplateItem* item);
    const std::string& AppFolder() const { return appFolder_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The item's value was written and its shown text changed.
    void propertyChanged(CThemeTemplateItem* item);
    // A typed text was refused; `reason` says what is accepted.
    void valueRefused(const QString& reason);

private:
    struct Node;
    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const Node* node, int column) const;
    std::unique_ptr<Node> MakeNode(CThemeTemplateItem* item, Node* parent);
    void Changed(Node* node);

    std::string appFolder_;
    std::unique_ptr<Node> root_;
};

}  // namespace steps
