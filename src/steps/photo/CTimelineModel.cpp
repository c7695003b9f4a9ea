#include "steps/photo/CTimelineModel.h"

#include "document/AlbumProject.h"
#include "steps/photo/PhotoFileRules.h"

namespace steps {

CTimelineModel::CTimelineModel(CAlbumProject& project, QObject* parent)
    : QAbstractListModel(parent), project_(project) {}

int CTimelineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : project_.GetPhotoCount();
}

_PHOTO_LIST_NODE* CTimelineModel::NodeAt(int row) const {
    return project_.GetPhoto(row);
}

QVariant CTimelineModel::data(const QModelIndex& index, int role) const {
    const _PHOTO_LIST_NODE* node = NodeAt(index.row());
    if (!node) return {};
    const std::string path(image::NodeText(node->szPath));
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(PhotoLabel(path));
        case Qt::AccessibleTextRole: {
            // Screen readers read the photo's title, the file's name while it has none.
            const std::string title(image::NodeText(node->szTitle));
            return QString::fromStdString(title.empty() ? PhotoLabel(path) : title);
        }
        case Qt::ToolTipRole:
        case PathRole:
            return QString::fromStdString(path);
        case NodeRole:
            return QVariant::fromValue(reinterpret_cast<quintptr>(node));
        default:
            return {};
    }
}

Qt::ItemFlags CTimelineModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void CTimelineModel::Reset() {
    beginResetModel();
    endResetModel();
}

void CTimelineModel::BeginAppend(int count) {
    const int n = project_.GetPhotoCount();
    beginInsertRows({}, n, n + count - 1);
}
void CTimelineModel::EndAppend() {
    endInsertRows();
}
void CTimelineModel::BeginRemove(int row) {
    beginRemoveRows({}, row, row);
}
void CTimelineModel::EndRemove() {
    endRemoveRows();
}

void CTimelineModel::RowChanged(int row) {
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i);
}

void CTimelineModel::AllChanged() {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

}  // namespace steps
