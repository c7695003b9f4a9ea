#pragma once

#include <QAbstractListModel>
#include <QImage>

#include <vector>

#include "document/TransitionCatalogue.h"

namespace steps {

// The effects of the transition catalogue with their icons, decoded once. Row = effect number.
class TransitionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPictureRole = Qt::UserRole + 1;
    static constexpr int kPictureLongSide = 120;

    explicit TransitionListModel(QObject* parent = nullptr);

    // Replaces the list with the catalogue's entries.
    void SetCatalogue(const TransitionCatalogue& catalogue);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    std::vector<_TRANSITION_DATA> entries_;
    std::vector<QImage> pictures_;
};

}  // namespace steps
