/*
 * Holds the catalogue's records and their decoded previews in two parallel vectors and serves them
 * to the list by role. SetCatalogue replaces both inside one model reset.
 */
#include "steps/theme/ThemeListModel.h"

#include <QImageReader>

namespace steps {

ThemeListModel::ThemeListModel(QObject* parent) : QAbstractListModel(parent) {}

void ThemeListModel::SetCatalogue(const ThemeCatalogue& catalogue) {
    beginResetModel();
    entries_ = catalogue.entries;
    previews_.clear();
    for (const auto& entry : entries_) {
        QImage preview;
        if (!entry.previewPath.empty()) {
            QImageReader reader(QString::fromStdString(entry.previewPath));
            const QSize size = reader.size();
            // Setting the size before reading makes the reader deliver the small image directly;
            // 600 x 400 becomes 240 x 160.
            if (size.isValid())
                reader.setScaledSize(size.scaled(kThumbnailSize, Qt::KeepAspectRatio));
            preview = reader.read();
        }
        // A missing or unreadable preview still adds a null image, so both vectors keep the same
        // row numbers.
        previews_.push_back(preview);
    }
    endResetModel();
}

// The pointer goes into entries_ and is invalid after the next SetCatalogue.
const _THEME_DATA* ThemeListModel::Theme(int row) const {
    return row >= 0 && row < rowCount() ? &entries_[static_cast<std::size_t>(row)] : nullptr;
}

int ThemeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant ThemeListModel::data(const QModelIndex& index, int role) const {
    const _THEME_DATA* theme = index.isValid() ? Theme(index.row()) : nullptr;
    if (!theme) return {};
    switch (role) {
        case Qt::DisplayRole:
            // Row 0 gets "01." before its name, since the number counts from 1 and is padded to
            // two digits.
            return QStringLiteral("%1.%2")
                .arg(index.row() + 1, 2, 10, QLatin1Char('0'))
                .arg(QString::fromStdString(theme->name));
        case Qt::AccessibleTextRole:
            return QString::fromStdString(theme->name);
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return QString::fromStdString(theme->description);
        case kPreviewRole:
            return previews_[static_cast<std::size_t>(index.row())];
        default:
            return {};
    }
}

}  // namespace steps
