#pragma once

#include <QListWidget>

class CThemeTemplateClassItem;

namespace steps {

// The template gallery list: one tile per template with its preview and "NN.Name" under it.
class CTemplateListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemRole = Qt::UserRole + 1;  // CThemeTemplateClassItem*

    explicit CTemplateListBox(QWidget* parent = nullptr);

    void SetItemSize(int width, int height);
    QSize ItemSize() const { return itemSize_; }
    void AddTemplate(CThemeTemplateClassItem* item);
    CThemeTemplateClassItem* TemplateAt(int row) const;
    int RowOf(const CThemeTemplateClassItem* item) const;

private:
    QSize itemSize_{160, 120};
};

}  // namespace steps
