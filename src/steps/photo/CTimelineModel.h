#pragma once

#include <QAbstractListModel>

#include "image/PhotoListNode.h"

class CAlbumProject;

namespace steps {

// The timeline's items: one row per photo of the project's list, in the project's order. The
// editor changes the project and tells the model; the model never changes the project.
class CTimelineModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int NodeRole = Qt::UserRole + 1;  // _PHOTO_LIST_NODE* as quintptr
    static constexpr int PathRole = Qt::UserRole + 2;

    explicit CTimelineModel(CAlbumProject& project, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    _PHOTO_LIST_NODE* NodeAt(int row) const;
    CAlbumProject& Project() const { return project_; }

    // Announcements of changes the editor made to the project's list.
    void Reset();
    void BeginAppend(int count);
    void EndAppend();
    void BeginRemove(int row);
    void EndRemove();
    void RowChanged(int row);
    void AllChanged();

private:
    CAlbumProject& project_;
};

}  // namespace steps
