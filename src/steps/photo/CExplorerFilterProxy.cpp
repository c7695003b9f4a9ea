/*
 * Filters, sorts and labels a file system model for the list's views. SetListedFolder names the
 * one folder whose files are reduced to photos, and filterAcceptsRow lets rows everywhere else
 * through. lessThan fixes the order, while data and headerData replace sizes, dates and column
 * titles. With a source that is not a QFileSystemModel, rows pass unfiltered and the base class
 * comparison applies.
 */
#include "steps/photo/CExplorerFilterProxy.h"

#include <QCollator>
#include <QDateTime>
#include <QFileSystemModel>

#include "document/CommonHelpers.h"
#include "steps/photo/PhotoFileRules.h"

namespace steps {

CExplorerFilterProxy::CExplorerFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void CExplorerFilterProxy::SetListedFolder(const QString& folder) {
    if (folder == listed_) return;
    listed_ = folder;
    // Rows were accepted or dropped for the old folder, so they have to be judged again.
    invalidateFilter();
}

bool CExplorerFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* fs = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!fs) return true;
    const QModelIndex i = fs->index(sourceRow, 0, sourceParent);
    // Only the listed folder's children are filtered; its ancestors must stay to reach it.
    if (listed_.isEmpty() || sourceParent != fs->index(listed_)) return true;
    if (fs->isDir(i)) return true;
    return HasPhotoExtension(fs->fileName(i).toStdString());
}

bool CExplorerFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto* fs = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!fs) return QSortFilterProxyModel::lessThan(left, right);
    // Names come from column 0 whichever column is compared, so the order does not depend on the
    // sort column.
    const QString ln = fs->fileName(left.siblingAtColumn(0));
    const QString rn = fs->fileName(right.siblingAtColumn(0));
    // The way up precedes everything else; compared with itself it gives false, as a strict
    // ordering needs.
    if (ln == QLatin1String("..")) return rn != QLatin1String("..");
    if (rn == QLatin1String("..")) return false;
    const bool ld = fs->isDir(left), rd = fs->isDir(right);
    if (ld != rd) return ld;
    static const QCollator collator = [] {
        QCollator c;
        // Digits compare as numbers, so "img2" comes before "img10"; a plain text comparison would
        // reverse them.
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(ln, rn) < 0;
}

QVariant CExplorerFilterProxy::data(const QModelIndex& index, int role) const {
    const auto* fs = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (fs && role == Qt::DisplayRole && index.column() > 0) {
        const QModelIndex src = mapToSource(index);
        if (index.column() == 1) {
            // Folders get an empty size. Column 2 is not handled here and falls through to the
            // base class.
            return fs->isDir(src) ? QString() : QString::fromStdString(FormatSizeKB(fs->size(src)));
        }
        if (index.column() == 3) {
            const QDateTime t = fs->lastModified(src);
            return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 1) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariant CExplorerFilterProxy::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
            case 0:
                return tr("Name");
            case 1:
                return tr("Size");
            case 2:
                return tr("Type");
            case 3:
                return tr("Modified");
            default:
                break;
        }
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

}  // namespace steps
