/*
 * Runs a modal folder tree and reports the folder chosen in it. DoModal builds the dialog on its
 * stack, so the pointers to the tree, model and status label hold only while it runs. Selection
 * changes pass from the tree through the virtual OnSelChanged to the stored path and the status
 * line, so the stored path follows the selection even if the dialog is then cancelled. Each run
 * starts again from the initial path.
 */
#include "widgets/controls/FolderBrowser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace app {

CFolderBrowser::CFolderBrowser(const std::string& initialPath, unsigned flags, QWidget* owner)
    : strInitialPath(initialPath), nFlags(flags), owner_(owner) {}

CFolderBrowser::~CFolderBrowser() = default;

QString CFolderBrowser::ShortenPath(const QString& path) {
    // Exactly 35 characters stay as they are; 36 or more give 38 with the dots.
    if (path.size() > kStatusLength) return path.left(kStatusLength) + QStringLiteral("...");
    return path;
}

void CFolderBrowser::SetStatusText(const QString& path) {
    if (!status_) return;
    status_->setText(ShortenPath(path));
    // The label may cut the path short; a screen reader gets all of it.
    status_->setAccessibleDescription(path);
}

int CFolderBrowser::DoModal() {
    // Gives GetFolderPath a value even if the selection never changes.
    strResult = strInitialPath;

    QDialog dialog(owner_);
    dialog.setObjectName(QStringLiteral("folderBrowser"));
    dialog.setWindowTitle(QStringLiteral("Browse for Folder"));
    dialog.setMinimumSize(340, 400);
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QStringLiteral("Current Selection"), &dialog);
    status_ = new QLabel(&dialog);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(title->text());
    status_->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);

    model_ = new QFileSystemModel(&dialog);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setReadOnly(true);
    model_->setRootPath(QString());

    tree_ = new QTreeView(&dialog);
    tree_->setObjectName(QStringLiteral("folders"));
    tree_->setAccessibleName(QStringLiteral("Folders"));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(title);
    layout->addWidget(status_);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons);

    // The selection model exists only once the tree has its model, so this follows setModel. It
    // precedes OnInitialized so that selecting the initial folder is reported too.
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, &dialog,
                     [this](const QModelIndex& current) {
                         OnSelChanged(current.isValid() ? model_->filePath(current) : QString());
                     });

    hDialog = &dialog;
    OnInitialized();
    const bool accepted = dialog.exec() == QDialog::Accepted;

    int result = kCancel;
    if (accepted) {
        // Reads the tree afresh rather than strResult. Accepting with no selection, or with an
        // item that is not an existing directory, returns kCancel.
        const QModelIndex chosen = tree_->currentIndex();
        const QString path = chosen.isValid() ? model_->filePath(chosen) : QString();
        if (!path.isEmpty() && QFileInfo(path).isDir()) {
            strResult = path.toStdString();
            result = kOk;
        }
    }
    // These objects die with the dialog on return; the null status_ makes a later SetStatusText do
    // nothing.
    hDialog = nullptr;
    model_ = nullptr;
    tree_ = nullptr;
    status_ = nullptr;
    return result;
}

void CFolderBrowser::OnInitialized() {
    const QString initial = QString::fromStdString(strInitialPath);
    if (!initial.isEmpty()) {
        const QModelIndex index = model_->index(initial);
        if (index.isValid()) {
            tree_->setCurrentIndex(index);
            tree_->scrollTo(index);
        }
    }
    // Selecting the folder has already set the status, but an empty or unknown initial path
    // selects nothing and needs this call.
    SetStatusText(initial);
}

void CFolderBrowser::OnSelChanged(const QString& path) {
    strResult = path.toStdString();
    SetStatusText(path);
}

}  // namespace app
