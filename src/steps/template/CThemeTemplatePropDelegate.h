#pragma once

#include <QStyledItemDelegate>

namespace steps {

// Creates each property kind's in-place editor in the value column: a line edit (masked for
// colours), a True/False or option list, a slider that writes at every move, and line edits
// with buttons for colours ("Transparent...", "Custom..."), backgrounds (colour or image) and
// files or folders. The edited text goes back through the model, which parses it.
class CThemeTemplatePropDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

}  // namespace steps
