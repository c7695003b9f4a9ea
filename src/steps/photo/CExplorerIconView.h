#pragma once

#include <QListView>

namespace steps {

// The explorer's icon and thumbnail view. Qt's own accessibility for list views counts the
// rows of the model's top level, not of the view's root folder, so a folder's entries were
// not in the tree; this view brings its own interface (items by row under the root).
class CExplorerIconView : public QListView {
    Q_OBJECT
public:
    explicit CExplorerIconView(QWidget* parent = nullptr);
};

}  // namespace steps
