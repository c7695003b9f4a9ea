#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

class CThemeTemplateItem;
class QLabel;
class QTreeView;

namespace steps {

class CThemeTemplatePropDelegate;
class CThemeTemplatePropModel;

// The description area under a grid: the selected property's name in bold, its description,
// and a square preview of its colour, background picture or file.
class CPropDescription : public QWidget {
    Q_OBJECT
public:
    explicit CPropDescription(QWidget* parent = nullptr);
    // Shows the property at the value cell `index` of `model`; null clears.
    void ShowProperty(CThemeTemplatePropModel* model, const QModelIndex& index);
    // The rectangle of the preview square, in this widget; empty when too low to draw one.
    QRect PreviewRect() const;
    bool HasThumbnail() const { return !thumbnail_.isNull(); }
    // The property shown: its name and its description (empty when none is shown).
    const QString& ShownName() const { return name_; }
    const QString& ShownText() const { return text_; }
    const QString& PreviewFile() const { return file_; }

signals:
    // A movie file is selected (path empty: none any more).
    void moviePreview(const QString& path, const QRect& globalRect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QString text_;
    int kind_ = -2;
    std::uint32_t color_ = 0;
    bool colorShown_ = false;
    QString file_;
    QImage thumbnail_;
};

// One property grid: a tree of the group's categories and properties (name and value
// columns), its description area, and a line saying why a typed value was refused.
class CThemeTemplatePropWnd : public QWidget {
    Q_OBJECT
public:
    CThemeTemplatePropWnd(const std::string& appFolder, QWidget* parent = nullptr);

    CThemeTemplatePropModel* Model() const { return model_; }
    QTreeView* View() const { return view_; }
    CPropDescription* Description() const { return description_; }
    QLabel* ErrorLine() const { return error_; }
    // Ends in-place editing, the edited text taken over, and clears the selection.
    void EndEdit();
    // Empties the grid (its window stays); an open editor's text is taken over first.
    void RemoveAll();
    // Empties the grid at once, an open editor dropped without writing: the items it shows
    // are about to go.
    void Release();
    // The in-place editor open now, or null.
    QWidget* OpenEditor() const;
    bool IsEmpty() const;

private:
    void SelectionChanged();

    CThemeTemplatePropModel* model_;
    QTreeView* view_;
    CThemeTemplatePropDelegate* delegate_;
    CPropDescription* description_;
    QLabel* error_;
};

}  // namespace steps
