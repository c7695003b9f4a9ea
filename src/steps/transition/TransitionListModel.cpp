/*
 * Serves the catalogue's effects to a view as a flat list and packs a dragged effect into a mime
 * payload. Setting the catalogue decodes the icons up front, so data() only hands out finished
 * images while painting. The texts are looked up by row number, not taken from the entries, so the
 * catalogue's order has to match the effect numbering.
 */
#include "steps/transition/TransitionListModel.h"

#include <QImageReader>
#include <QMimeData>

#include "widgets/core/DragFormats.h"

namespace steps {

namespace {
// The icon at most kPictureLongSide on its longer side; a null image when it cannot be read.
QImage LoadPicture(const std::string& path) {
    if (path.empty()) return {};
    QImageReader reader(QString::fromStdString(path), "png");
    const QSize size = reader.size();
    const int side = TransitionListModel::kPictureLongSide;
    // Only pictures that are too large are scaled, with their proportions kept: 240 x 180 becomes
    // 120 x 90, while 100 x 60 stays as it is.
    if (size.isValid() && (size.width() > side || size.height() > side)) {
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    return reader.read();
}
}  // namespace

TransitionListModel::TransitionListModel(QObject* parent) : QAbstractListModel(parent) {}

void TransitionListModel::SetCatalogue(const TransitionCatalogue& catalogue) {
    beginResetModel();
    entries_ = catalogue.entries;
    pictures_.clear();
    // An unreadable icon still adds a null image, which keeps both vectors the same length; data()
    // relies on this when it indexes pictures_ by row.
    for (const auto& entry : entries_) pictures_.push_back(LoadPicture(entry.picturePath));
    endResetModel();
}

int TransitionListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a list item, and items have no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TransitionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(TransitionListText(row));
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(TransitionEffectName(row));
        case kPictureRole:
            return pictures_[static_cast<std::size_t>(row)];
        default:
            return {};
    }
}

Qt::ItemFlags TransitionListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TransitionListModel::mimeTypes() const {
    return {QString::fromLatin1(app::kTransitionEffectMimeType)};
}

QMimeData* TransitionListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.front().isValid()) return nullptr;
    auto* mime = new QMimeData;
    // The payload is the row in decimal digits, so row 12 travels as the two characters "12". Only
    // the first index counts.
    mime->setData(QString::fromLatin1(app::kTransitionEffectMimeType),
                  QByteArray::number(indexes.front().row()));
    return mime;
}

}  // namespace steps
