#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

namespace steps {

// Creates each property kind's in-place editor in the value column: a line edit (masked for
// colours), a True/False or option list, a slider that writes at every move, and line edits
// with buttons for colours ("Transparent...", "Custom..."), backgrounds (colour or image) and
// files or folders. The edited text goes back through the model, which parses it. Every
// editor takes its text over when the focus leaves it, as a plain line edit does.
class CThemeTemplatePropDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor open in `view` now, with the cell it edits; null when none is open.
    QWidget* OpenEditor(const QAbstractItemView* view) const;
    QModelIndex OpenIndex() const { return openAt_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QWidget* MakeEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;

    // The editor last made; the view makes one at a time.
    mutable QPointer<QWidget> open_;
    mutable QPersistentModelIndex openAt_;
};

}  // namespace steps
