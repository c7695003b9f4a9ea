/*
 * Lets the user pick a recorder or an image file, checks the medium and then asks the main window
 * to burn. The first show starts a drive scan on a worker, whose message fills the recorder list.
 * Start Burn stores the settings in the project, then AskDrive queries the medium on a second
 * worker and OnMediumChecked turns the answer into burn, ask again or refuse. While checking_ is
 * set the controls are disabled and the selection stays put, because the worker uses the same
 * manager. Managers are shared between page and worker, so a page that closes early leaves the
 * worker's manager alive.
 */
#include "disc/ui/CDlgBurnDisc.h"

#include "disc/DiscBurner.h"
#include "disc/DiscMessages.h"
#include "disc/DriveManager.h"
#include "document/AlbumProject.h"
#include "platform/SpecialFolders.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>

namespace discui {

namespace {

const QColor kPageGrey(0xEE, 0xEE, 0xEE);
const QString kAppName = QStringLiteral("Pictavo Professional");
// Marks the image entry through its item data. Drive entries carry no data, and the visible text
// is translated, so neither the text nor the position can identify it.
constexpr const char* kImageEntry = "image-file";

QMessageBox::StandardButton Box(QWidget* owner, QMessageBox::Icon icon, const std::string& text,
                                QMessageBox::StandardButtons buttons) {
    return app::ShowMessageBox(owner, icon, kAppName, QString::fromStdString(text), buttons);
}

}  // namespace

CDlgBurnDisc::CDlgBurnDisc(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project), sink_(std::make_unique<app::QtMessageSink>(this)) {
    setObjectName(QStringLiteral("CDlgBurnDisc"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDlgBurnDisc"), this);
    // These three are called through the members at scan or burn time, so a replacement takes
    // effect when it is set before that step.
    makeManager = [] { return std::make_unique<CDriveManager>(); };
    queryMedium = [](CDriveManager& manager) { return disc::QueryMedium(manager); };
    chooseImagePath = [this](const std::string& start) -> std::optional<std::string> {
        const QString path =
            QFileDialog::getSaveFileName(this, tr("Save the disc image as"),
                                         QString::fromStdString(start), tr("Disc images (*.iso)"));
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };

    recorder_ = new QComboBox(this);
    recorder_->setObjectName(QStringLiteral("Recorder"));
    recorder_->setAccessibleName(tr("CD/DVD Recorder:"));
    speed_ = new QComboBox(this);
    speed_->setObjectName(QStringLiteral("Speed"));
    speed_->setAccessibleName(tr("Speed:"));
    for (const char* entry : {"1x        speed", "2(2.4x) speed", "4x        speed",
                              "8x        speed", "Max.    speed"}) {
        speed_->addItem(QString::fromLatin1(entry));
    }
    test_ = new QCheckBox(tr("Test burning"), this);
    test_->setObjectName(QStringLiteral("TestBurning"));
    savePhotos_ = new QCheckBox(tr("Save the original photos on the disc"), this);
    savePhotos_->setObjectName(QStringLiteral("SaveOriginalPhotos"));
    label_ = new QLineEdit(this);
    label_->setObjectName(QStringLiteral("VolumeLabel"));
    label_->setAccessibleName(tr("Label:"));
    start_ = new QPushButton(tr("Start Burn"), this);
    start_->setObjectName(QStringLiteral("StartBurn"));
    start_->setToolTip(tr("Click this button to burn the slide show disc"));
    start_->setAccessibleName(tr("Start Burn"));
    start_->setMinimumSize(282, 43);
    QFont big = start_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    start_->setFont(big);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("BurnNote"));
    note_->setWordWrap(true);
    note_->hide();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("BurnStatus"));
    status_->setWordWrap(true);
    status_->hide();

    auto* grid = new QGridLayout;
    // Each field is named by its label for screen readers.
    auto addRow = [&](int row, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(0, tr("CD/DVD Recorder:"), recorder_);
    addRow(1, tr("Speed:"), speed_);
    addRow(2, tr("Label:"), label_);
    grid->addWidget(test_, 3, 1);
    grid->addWidget(savePhotos_, 4, 1);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addLayout(grid);
    layout->addWidget(note_);
    layout->addSpacing(16);
    layout->addWidget(start_, 0, Qt::AlignHCenter);
    layout->addWidget(status_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(recorder_, &QComboBox::currentIndexChanged, this, &CDlgBurnDisc::OnRecorderChanged);
    connect(start_, &QPushButton::clicked, this, &CDlgBurnDisc::OnStartBurn);
}

CDlgBurnDisc::~CDlgBurnDisc() {
    // Clears the published pointer only while it still names this page's manager, which may be
    // destroyed with the page; a manager published by someone else since then stays.
    if (g_pDriveManager.load() == scannedManager_.get()) g_pDriveManager = nullptr;
    // The override cursor belongs to the whole application, so a page destroyed during its scan
    // must take back its own, or the wait cursor would remain.
    if (waitCursor_) QApplication::restoreOverrideCursor();
}

QString CDlgBurnDisc::ImageFileEntryText() {
    return tr("Disc image file (.iso)");
}

void CDlgBurnDisc::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ScanDevices();
}

void CDlgBurnDisc::ScanDevices() {
    // Every show event comes here; the two flags limit the page to one scan, so showing it again
    // does not overwrite what the user has entered.
    if (scanned_ || scanning_) return;
    const _DISC_SETTINGS& stored = *project_.GetDiscSettings();
    // Brings any stored number into 0 to 4, the five entries of the list: 7 gives 2, and -1 gives
    // 4, because % keeps the sign and the added 5 lifts it above zero.
    speed_->setCurrentIndex(((stored.nSpeedIndex % 5) + 5) % 5);
    test_->setChecked(stored.bTestBurn != 0);
    savePhotos_->setChecked(stored.bSaveOriginalPhotos != 0);
    label_->setText(QString::fromUtf8(stored.szLabel));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    scanning_ = true;
    // Passing a factory means that the setup from SetDriveSetup is not applied to this scan.
    scan_.Start(makeManager, sink_.get(), WM_DEVICE_SCAN_DONE);
}

bool CDlgBurnDisc::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        switch (static_cast<app::WindowMessageEvent*>(e)->Msg()) {
            case WM_DEVICE_SCAN_DONE:
                OnScanDone();
                return true;
            case WM_MEDIUM_CHECKED:
                OnMediumChecked();
                return true;
            default:
                break;
        }
    }
    return QWidget::event(e);
}

void CDlgBurnDisc::OnScanDone() {
    scannedManager_ = scan_.Take();
    scanning_ = false;
    scanned_ = true;
    if (waitCursor_) QApplication::restoreOverrideCursor();
    waitCursor_ = false;
    // The first item added to an empty combo box becomes current and would signal
    // OnRecorderChanged while the list is still being filled.
    recorder_->blockSignals(true);
    recorder_->clear();
    const int drives = scannedManager_ ? scannedManager_->GetDriveCount() : 0;
    for (int i = 0; i < drives; ++i) {
        // Drives are added in the manager's order and the image entry after them, so a drive's row
        // is also its index in the manager.
        recorder_->addItem(
            QString::fromStdString(CDriveManager::DisplayText(*scannedManager_->GetDrive(i))));
    }
    if (offerImageFile) recorder_->addItem(ImageFileEntryText(), QString::fromLatin1(kImageEntry));
    recorder_->blockSignals(false);
    if (drives > 0) {
        // Selected explicitly, since row 0 is already current by now and setCurrentIndex(0) then
        // emits no signal.
        scannedManager_->SetSelection(0);
        g_pDriveManager = scannedManager_.get();
    }
    if (recorder_->count() > 0) recorder_->setCurrentIndex(0);
    if (drives == 0) {
        if (offerImageFile) {
            note_->setText(
                tr("No device found. The slide show can still be written into a disc "
                   "image file, to burn later or to keep."));
            note_->show();
        } else {
            Box(this, QMessageBox::Warning, "No device found", QMessageBox::Ok);
        }
    }
    emit scanFinished();
}

void CDlgBurnDisc::OnRecorderChanged(int index) {
    // The worker of a medium check reads the selection.
    if (index < 0 || !scannedManager_ || ImageFileChosen() || checking_) return;
    if (index < scannedManager_->GetDriveCount()) scannedManager_->SetSelection(index);
}

bool CDlgBurnDisc::ImageFileChosen() const {
    return recorder_->currentData().toString() == QLatin1String(kImageEntry);
}

// Returns nothing when the user cancels and also after a box has explained why the path cannot be
// used, so the caller simply stops.
std::optional<std::string> CDlgBurnDisc::ChooseImageFile() {
    std::string start = platform::GetDocumentsFolder();
    if (!start.empty() && start.back() != '/') start += '/';
    start += "Pictavo.iso";
    const std::optional<std::string> chosen = chooseImagePath(start);
    if (!chosen || chosen->empty()) return std::nullopt;
    namespace fs = std::filesystem;
    // With an error code the file system checks return false on failure instead of throwing, so a
    // folder that cannot be examined is reported as missing.
    std::error_code ec;
    const fs::path path(*chosen);
    const fs::path folder = path.parent_path();
    // A bare name such as "disc.iso" has an empty parent path and is refused too.
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        Box(this, QMessageBox::Warning,
            "The disc image cannot be written to " + *chosen + ": its folder " + folder.string() +
                " does not exist.",
            QMessageBox::Ok);
        return std::nullopt;
    }
    if (fs::is_directory(path, ec)) {
        Box(this, QMessageBox::Warning,
            "The disc image cannot be written to " + *chosen + ": it is a folder.",
            QMessageBox::Ok);
        return std::nullopt;
    }
    return path.string();
}

void CDlgBurnDisc::OnStartBurn() {
    if (checking_) return;
    // Forgets the manager of an earlier burn, so the pointer stays null unless this attempt passes
    // its check.
    burnManager_ = nullptr;
    const QString label = label_->text();
    if (label.size() > kMaxLabelLength) {
        Box(this, QMessageBox::Warning,
            "The volume label \"" + label.toStdString() +
                "\" is too long: a disc label holds at "
                "most " +
                std::to_string(kMaxLabelLength) + " characters.",
            QMessageBox::Ok);
        label_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Stored before any drive is asked: the settings stay in the project even when the user
    // cancels or the medium is refused.
    _DISC_SETTINGS& stored = *project_.GetDiscSettings();
    // Without a current entry the speed falls back to 4, the "Max." row.
    stored.nSpeedIndex = speed_->currentIndex() < 0 ? 4 : speed_->currentIndex();
    stored.bTestBurn = test_->isChecked() ? 1 : 0;
    stored.bSaveOriginalPhotos = savePhotos_->isChecked() ? 1 : 0;
    const QByteArray utf8 = label.toUtf8();
    // Clearing the whole field removes the rest of a longer earlier label, and copying at most one
    // byte less than its size leaves a terminating zero.
    std::memset(stored.szLabel, 0, sizeof(stored.szLabel));
    std::memcpy(
        stored.szLabel, utf8.constData(),
        std::min<std::size_t>(static_cast<std::size_t>(utf8.size()), sizeof(stored.szLabel) - 1));
    if (recorder_->count() == 0 || recorder_->currentIndex() < 0) return;

    if (ImageFileChosen()) {
        const std::optional<std::string> path = ChooseImageFile();
        if (!path) return;
        // The file becomes a drive on the worker: the burning library opens it there.
        std::shared_ptr<CDriveManager> manager = makeManager();
        // With the system's drives left out the image is the only possible entry, which is why
        // AskDrive expects exactly one drive.
        manager->SetScanSystemDrives(false);
        manager->AddDriveAddress("stdio:" + *path);
        // checkManager_ is given up when the check ends and the burn receives a plain pointer, so
        // the page holds on to the manager here as well.
        imageManager_ = manager;
        imagePath_ = *path;
        checkManager_ = std::move(manager);
        AskDrive(true);
        return;
    }
    if (!scanned_ || !scannedManager_) return;
    const int index = recorder_->currentIndex();
    if (index >= scannedManager_->GetDriveCount()) return;
    // Selected again because OnRecorderChanged ignores changes made during a check.
    scannedManager_->SetSelection(index);
    checkManager_ = scannedManager_;
    AskDrive(false);
}

// Starts one medium query on the worker. With `image` set it first lists the manager's single
// "stdio:" address, which opens the file. The lambda copies the manager pointer and the query and
// does not capture the page, so it can outlive it.
void CDlgBurnDisc::AskDrive(bool image) {
    checking_ = true;
    ShowChecking(true);
    check_.Start(
        [manager = checkManager_, image, query = queryMedium] {
            MediumAnswer answer;
            if (image) {
                answer.prepared = manager->EnumerateDevices() == 1;
                if (!answer.prepared) return answer;
                manager->SetSelection(0);
            }
            // Without a selected drive or a query the state keeps its default values, and
            // CheckMedium judges those.
            if (manager->GetSelectedDrive() != nullptr && query) answer.state = query(*manager);
            return answer;
        },
        sink_.get(), WM_MEDIUM_CHECKED);
}

void CDlgBurnDisc::OnMediumChecked() {
    std::optional<MediumAnswer> answer = check_.Take();
    // Drops a message that has no result to take or that arrives when no check is open. checking_
    // stays set while the boxes below are shown, because they keep processing events and a second
    // start must not get in.
    if (!checking_ || !answer) return;
    if (!answer->prepared) {
        Box(this, QMessageBox::Warning, "The disc image file " + imagePath_ + " cannot be written.",
            QMessageBox::Ok);
        EndMediumCheck(false);
        return;
    }
    switch (CheckMedium(answer->state)) {
        case kBurn:
            EndMediumCheck(true);
            break;
        case kAskAgain:
            // False for an image too: its manager was listed and selected in the first round, so
            // only the query is repeated.
            AskDrive(false);
            break;
        case kRefuse:
            EndMediumCheck(false);
            break;
    }
}

// Ends the check on every path. The controls come back first, then a burn is announced only if the
// medium was accepted.
void CDlgBurnDisc::EndMediumCheck(bool burn) {
    checking_ = false;
    ShowChecking(false);
    std::shared_ptr<CDriveManager> manager = std::move(checkManager_);
    if (!burn || !manager) return;
    // The test flag may have been cleared by the medium check.
    test_->setChecked(project_.GetDiscSettings()->bTestBurn != 0);
    // A plain pointer: the local owner ends with this method, and for a recorder it is
    // scannedManager_ that keeps the drives alive during the burn.
    burnManager_ = manager.get();
    if (QWidget* main = app::GetUIDataManager().LookupWindow(QStringLiteral("COrbaliaDialog"))) {
        // The manager's address travels as an integer in wParam, so the receiver must be in this
        // process and cast it back to CDriveManager*. If no main window is registered, nothing is
        // posted.
        app::QtMessageSink(main).Post(disc::WM_BURN_START,
                                      reinterpret_cast<std::uintptr_t>(burnManager_), 0);
    }
}

void CDlgBurnDisc::ShowChecking(bool checking) {
    // What the user set is stored already: nothing is changed until the check has ended.
    for (QWidget* w :
         std::initializer_list<QWidget*>{recorder_, speed_, test_, savePhotos_, label_, start_}) {
        w->setEnabled(!checking);
    }
    if (checking) {
        // The recorder list is disabled during a check, so its current entry still tells which
        // kind of target is being checked.
        status_->setText(ImageFileChosen() ? tr("Preparing the disc image file...")
                                           : tr("Checking the disc in the recorder..."));
        status_->show();
        // This cursor belongs to the page alone, unlike the scan's override cursor, so the
        // destructor has nothing to undo for a check in progress.
        setCursor(Qt::BusyCursor);
    } else {
        status_->clear();
        status_->hide();
        unsetCursor();
    }
}

// Turns a medium state into the next step, asking the user where there is a choice. It runs on the
// window's thread after the worker has finished, so it may show boxes and change the project's
// settings.
CDlgBurnDisc::MediumDecision CDlgBurnDisc::CheckMedium(const disc::MediumState& state) {
    _DISC_SETTINGS& stored = *project_.GetDiscSettings();
    const disc::MediumVerdict verdict = disc::CheckMediumState(state, stored.bTestBurn != 0);
    const std::string text = disc::MediumVerdictText(verdict);
    switch (verdict) {
        case disc::MediumVerdict::Ok:
            return kBurn;
        case disc::MediumVerdict::NotReady:
        case disc::MediumVerdict::WrongType:
        case disc::MediumVerdict::NotEmptyWriteOnce:
            // Retry leads to a new query rather than a second look at the old state, since the
            // user may have changed the disc meanwhile.
            return Box(this, QMessageBox::Critical, text,
                       QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry
                       ? kAskAgain
                       : kRefuse;
        case disc::MediumVerdict::UnknownType:
            Box(this, QMessageBox::Warning, text, QMessageBox::Ok);
            return kRefuse;
        case disc::MediumVerdict::SimulateUnsupported:
            if (Box(this, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) !=
                QMessageBox::Yes) {
                return kRefuse;
            }
            // The next round reads this flag, so it is judged as a real burn: with bTestBurn 1 the
            // verdict was SimulateUnsupported, with 0 the medium is checked without simulation.
            // The change stays in the project, and EndMediumCheck copies it to the check box.
            stored.bTestBurn = 0;
            return kAskAgain;
        case disc::MediumVerdict::NotEmptyRewritable:
            // Yes goes straight to the burn; the medium is not queried again.
            return Box(this, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
                           QMessageBox::Yes
                       ? kBurn
                       : kRefuse;
    }
    // Reached only by a value that no case names; it refuses rather than burns.
    return kRefuse;
}

void CDlgBurnDisc::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPageGrey);
}

}  // namespace discui
