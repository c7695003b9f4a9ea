#pragma once

#include <QAbstractListModel>
#include <QImage>

#include <vector>

#include "document/ThemeCatalogue.h"

namespace steps {

// The classic themes of the catalogue with their previews, each decoded once into a 240 x 180
// thumbnail. Row = theme number.
class ThemeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPreviewRole = Qt::UserRole + 1;
    static constexpr QSize kThumbnailSize{240, 180};

    explicit ThemeListModel(QObject* parent = nullptr);

    void SetCatalogue(const ThemeCatalogue& catalogue);
    const _THEME_DATA* Theme(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<_THEME_DATA> entries_;
    std::vector<QImage> previews_;
};

}  // namespace steps
