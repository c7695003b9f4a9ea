/*
 * Keeps a list of music files in step with the project's music list, fed from three sources: the
 * project itself, the file dialog and tracks ripped from an audio CD. Every path goes through
 * AddFileToList, which asks CheckMusicFile for a verdict and then either appends a row or refuses
 * the file. The project is marked modified by the user's commands and by ripped tracks, never by
 * filling the list from the project. LoadFromProject remembers the rows it ended up with, and
 * SaveToProject compares against them to decide whether there is anything to store.
 */
#include "steps/music/CMusicListPage.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeWidget>

#include "disc/ui/AudioCdImport.h"
#include "disc/ui/CDlgImportAudioCD.h"
#include "document/AlbumProject.h"
#include "platform/Launcher.h"
#include "steps/music/MusicListRules.h"
#include "steps/music/MusicMessages.h"
#include "web/WebSettings.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/WindowMessage.h"

namespace steps {

namespace {
// The full path sits on column 0 under this role because the "Path" column shows the folder alone;
// Paths() reads it back from here.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kSelectFirstText = 180;
}  // namespace

CMusicListPage::CMusicListPage(CAlbumProject& project, std::uint32_t rippedMessage, QWidget* parent)
    : QWidget(parent),
      openLink([](const std::string& address) { return platform::OpenWithDesktop(address); }),
      project_(project),
      rippedMessage_(rippedMessage) {
    // Registered here so that OnDelete can load the text by its id.
    app::AddResStrings({{kSelectFirstText, "Please select a music file at first!"}});
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("musicList"));
    list_->setAccessibleName(tr("Background music"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({tr("Name"), tr("Length"), tr("Path")});
    list_->setColumnWidth(0, 150);
    list_->setColumnWidth(1, 100);
    // "Path" takes the rest of the width.
    list_->header()->setStretchLastSection(true);
}

CMusicListPage::~CMusicListPage() = default;

std::vector<std::string> CMusicListPage::Paths() const {
    std::vector<std::string> paths;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        paths.push_back(list_->topLevelItem(row)->data(0, kPathRole).toString().toStdString());
    }
    return paths;
}

// Takes the smallest index whatever order selectedItems() returns: rows 4 and 2 give 2.
int CMusicListPage::SelectedRow() const {
    int first = -1;
    for (QTreeWidgetItem* item : list_->selectedItems()) {
        const int row = list_->indexOfTopLevelItem(item);
        if (first < 0 || row < first) first = row;
    }
    return first;
}

// An index outside the list gives a null item, so the call then just clears the selection.
void CMusicListPage::SelectRow(int row) {
    list_->clearSelection();
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
        list_->setCurrentItem(item);
        item->setSelected(true);
    }
}

// The result 0 is ambiguous, since it is also the index of the first row. Callers that must know
// whether a file was added compare the row count before and after, as OnAdd and event() do. The
// message boxes run their own event loop, so other events can be handled before this returns.
int CMusicListPage::AddFileToList(const QString& path) {
    const std::string file = path.toStdString();
    const MusicFileCheck check = CheckMusicFile(file);
    if (check.verdict == MusicFileVerdict::NoWmaDecoder) {
        // Asked on every WMA file while the module is missing: each is refused for it.
        QMessageBox box(QMessageBox::Critical, tr("Error"),
                        QString::fromStdString(WmaUnsupportedQuestion()),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::Yes);
        // The opener is a public member that can be set empty, and calling an empty std::function
        // would throw.
        if (box.exec() == QMessageBox::Yes && openLink) {
            const std::string address =
                WmaHelpAddress(web::CWebSettings::LoadUser().strUpdateAddress);
            if (!openLink(address)) {
                QMessageBox failed(
                    QMessageBox::Warning, QApplication::applicationName(),
                    tr("%1 could not be opened.").arg(QString::fromStdString(address)),
                    QMessageBox::Ok, this);
                failed.exec();
            }
        }
        return 0;
    }
    if (check.verdict != MusicFileVerdict::Ok) {
        if (check.verdict != MusicFileVerdict::Missing) {
            QMessageBox box(QMessageBox::Warning, tr("Invalid File"),
                            QString::fromStdString(DescribeMusicRefusal(file, check.verdict)),
                            QMessageBox::Ok, this);
            box.exec();
        }
        return 0;
    }
    // Constructing the item with the list as parent appends it at the end and gives the list
    // ownership.
    auto* item = new QTreeWidgetItem(list_);
    const QString name = QString::fromStdString(MusicFileName(file));
    const QString length = QString::fromStdString(MusicLengthText(check.seconds));
    item->setText(0, name);
    item->setText(1, length);
    item->setText(2, QString::fromStdString(MusicFolder(file)));
    item->setData(0, kPathRole, path);
    // Both values go into one arg() call: chained calls would also replace a "%2" that happens to
    // be part of the file name.
    const QString accessible = tr("%1, %2").arg(name, length);
    // Every column carries the same name and length, so a screen reader says both wherever the
    // focus is in the row.
    for (int c = 0; c < 3; ++c) item->setData(c, Qt::AccessibleTextRole, accessible);
    return list_->indexOfTopLevelItem(item);
}

void CMusicListPage::ClearList() {
    list_->clear();
}

void CMusicListPage::LoadFromProject() {
    ClearList();
    // A copy: a refusal box lets events run while the list is being filled.
    const std::vector<std::string> paths = project_.GetMusicList();
    for (const std::string& path : paths) AddFileToList(QString::fromStdString(path));
    // Remembers the accepted rows, not the project's list. If one of three files is missing, two
    // rows are the starting point, so the refusal does not count as a change by the user and the
    // project keeps all three paths.
    shown_.Show(Paths());
}

app::PageStore CMusicListPage::SaveToProject() {
    // A list the user left alone keeps the project's, which may have changed meanwhile.
    if (const std::vector<std::string> paths = Paths(); shown_.Changed(paths)) {
        project_.GetMusicList() = paths;
        // The stored list becomes the new starting point; a second save without further edits then
        // leaves the project alone.
        shown_.Show(paths);
    }
    return app::PageStore::Stored();
}

void CMusicListPage::OnAdd() {
    // Comes before anything else so that a derived page can end an open edit while the list is
    // still unchanged.
    BeforeCommand();
    QFileDialog dialog(nullptr, tr("Open"));
    dialog.setObjectName(QStringLiteral("musicFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(
        {QStringLiteral("Music Files(*.mp3 *.wma *.wav)"), QStringLiteral("MP3 (*.mp3)"),
         QStringLiteral("Windows Media Audio(*.wma)"), QStringLiteral("Wave(*.wav)")});
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return;
    int last = 0;
    const int before = list_->topLevelItemCount();
    for (const QString& file : files) last = AddFileToList(file);
    SelectRow(last);
    // The row count tells whether at least one file was accepted; a selection that was refused as
    // a whole leaves the project unmodified.
    if (list_->topLevelItemCount() != before) project_.SetModified(1);
}

void CMusicListPage::OnDelete() {
    BeforeCommand();
    const int row = SelectedRow();
    if (row < 0) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                        app::LoadResString(kSelectFirstText), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // takeTopLevelItem() detaches the item and hands over ownership, so it has to be deleted here.
    delete list_->takeTopLevelItem(row);
    const int count = list_->topLevelItemCount();
    if (count == 0) {
        list_->clearSelection();
        list_->setCurrentItem(nullptr);
    } else {
        // The row that moved up into the gap is selected, or the new last row when the end was
        // deleted: removing row 2 of three leaves a count of 2 and selects row 1.
        SelectRow(row < count ? row : count - 1);
    }
    project_.SetModified(1);
}

// The tracks do not come back from this call as a result: each arrives as a rippedMessage_ event
// and joins the list in event().
void CMusicListPage::OnGetMusicFromCD() {
    BeforeCommand();
    discui::RunAudioCdImport(this, this, rippedMessage_, project_.GetTempFolder());
}

bool CMusicListPage::event(QEvent* event) {
    if (event->type() == app::WindowMessageEvent::EventType()) {
        auto* message = static_cast<app::WindowMessageEvent*>(event);
        if (message->Msg() == rippedMessage_) {
            // The message number alone does not prove the event's type, so the cast is checked; an
            // event of another type yields an empty path and is consumed without adding a row.
            const auto* ripped = dynamic_cast<const discui::RippedPathEvent*>(message);
            const std::string path = ripped ? ripped->Path() : std::string();
            const int before = list_->topLevelItemCount();
            if (!path.empty()) AddFileToList(QString::fromStdString(path));
            if (list_->topLevelItemCount() != before) project_.SetModified(1);
            return true;
        }
        // Consumed without action, so it does not reach QWidget::event().
        if (message->Msg() == WM_STEP_SHOWWINDOW) return true;
    }
    return QWidget::event(event);
}

}  // namespace steps
