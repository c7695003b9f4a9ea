#pragma once

#include <QSortFilterProxyModel>

namespace steps {

// The explorer's view of a file-system model: folders (".." first) and photo files, folders
// before files, names in natural order; sizes in kilobytes and times as "Y-MM-DD hh:mm".
class CExplorerFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CExplorerFilterProxy(QObject* parent = nullptr);

    // The folder whose children are filtered. Set it before the file-system model lists the
    // folder: the filter then changes with the usual model signals, never behind the back of
    // the views (whose accessibility interfaces hold the proxy's indexes).
    void SetListedFolder(const QString& folder);
    const QString& ListedFolder() const { return listed_; }

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A drag out of the explorer offers a copy only: another program the photos are dropped
    // on must never move or link the user's files away.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString listed_;
};

}  // namespace steps
