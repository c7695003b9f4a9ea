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
constexpr const char* kImageEntry = "image-file";

QMessageBox::StandardButton Box(QWidget* owner, QMessageBox::Icon icon, const std::string& text,
                                QMessageBox::StandardButtons buttons) {
    return app::ShowMessageBox(owner, icon, kAppName, QString::fromStdString(text), buttons);
}

}  // namespace

CDlgBurnDisc::CDlgBurnDisc(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project), scanSink_(std::make_unique<app::QtMessageSink>(this)) {
    setObjectName(QStringLiteral("CDlgBurnDisc"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDlgBurnDisc"), this);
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
    layout->addStretch(1);

    connect(recorder_, &QComboBox::currentIndexChanged, this, &CDlgBurnDisc::OnRecorderChanged);
    connect(start_, &QPushButton::clicked, this, &CDlgBurnDisc::OnStartBurn);
}

CDlgBurnDisc::~CDlgBurnDisc() {
    if (g_pDriveManager.load() == scannedManager_.get()) g_pDriveManager = nullptr;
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
    if (scanned_ || scanning_) return;
    const _DISC_SETTINGS& stored = *project_.GetDiscSettings();
    speed_->setCurrentIndex(((stored.nSpeedIndex % 5) + 5) % 5);
    test_->setChecked(stored.bTestBurn != 0);
    savePhotos_->setChecked(stored.bSaveOriginalPhotos != 0);
    label_->setText(QString::fromUtf8(stored.szLabel));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    scanning_ = true;
    scan_.Start(makeManager, scanSink_.get(), WM_DEVICE_SCAN_DONE);
}

bool CDlgBurnDisc::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType() &&
        static_cast<app::WindowMessageEvent*>(e)->Msg() == WM_DEVICE_SCAN_DONE) {
        OnScanDone();
        return true;
    }
    return QWidget::event(e);
}

void CDlgBurnDisc::OnScanDone() {
    scannedManager_ = scan_.Take();
    scanning_ = false;
    scanned_ = true;
    if (waitCursor_) QApplication::restoreOverrideCursor();
    waitCursor_ = false;
    recorder_->blockSignals(true);
    recorder_->clear();
    const int drives = scannedManager_ ? scannedManager_->GetDriveCount() : 0;
    for (int i = 0; i < drives; ++i) {
        recorder_->addItem(
            QString::fromStdString(CDriveManager::DisplayText(*scannedManager_->GetDrive(i))));
    }
    if (offerImageFile) recorder_->addItem(ImageFileEntryText(), QString::fromLatin1(kImageEntry));
    recorder_->blockSignals(false);
    if (drives > 0) {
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
    if (index < 0 || !scannedManager_ || ImageFileChosen()) return;
    if (index < scannedManager_->GetDriveCount()) scannedManager_->SetSelection(index);
}

bool CDlgBurnDisc::ImageFileChosen() const {
    return recorder_->currentData().toString() == QLatin1String(kImageEntry);
}

CDriveManager* CDlgBurnDisc::PrepareImageManager() {
    std::string start = platform::GetDocumentsFolder();
    if (!start.empty() && start.back() != '/') start += '/';
    start += "Pictavo.iso";
    const std::optional<std::string> chosen = chooseImagePath(start);
    if (!chosen || chosen->empty()) return nullptr;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(*chosen);
    const fs::path folder = path.parent_path();
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        Box(this, QMessageBox::Warning,
            "The disc image cannot be written to " + *chosen + ": its folder " + folder.string() +
                " does not exist.",
            QMessageBox::Ok);
        return nullptr;
    }
    if (fs::is_directory(path, ec)) {
        Box(this, QMessageBox::Warning,
            "The disc image cannot be written to " + *chosen + ": it is a folder.",
            QMessageBox::Ok);
        return nullptr;
    }
    auto manager = makeManager();
    manager->SetScanSystemDrives(false);
    manager->AddDriveAddress("stdio:" + path.string());
    if (manager->EnumerateDevices() != 1) {
        Box(this, QMessageBox::Warning, "The disc image file " + *chosen + " cannot be written.",
            QMessageBox::Ok);
        return nullptr;
    }
    manager->SetSelection(0);
    imageManager_ = std::move(manager);
    return imageManager_.get();
}

void CDlgBurnDisc::OnStartBurn() {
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
    _DISC_SETTINGS& stored = *project_.GetDiscSettings();
    stored.nSpeedIndex = speed_->currentIndex() < 0 ? 4 : speed_->currentIndex();
    stored.bTestBurn = test_->isChecked() ? 1 : 0;
    stored.bSaveOriginalPhotos = savePhotos_->isChecked() ? 1 : 0;
    const QByteArray utf8 = label.toUtf8();
    std::memset(stored.szLabel, 0, sizeof(stored.szLabel));
    std::memcpy(
        stored.szLabel, utf8.constData(),
        std::min<std::size_t>(static_cast<std::size_t>(utf8.size()), sizeof(stored.szLabel) - 1));
    if (recorder_->count() == 0 || recorder_->currentIndex() < 0) return;

    CDriveManager* manager =
        ImageFileChosen() ? PrepareImageManager() : (scanned_ ? scannedManager_.get() : nullptr);
    if (manager == nullptr || CheckMedium(manager) != 1) return;
    // The test flag may have been cleared by the medium check.
    test_->setChecked(stored.bTestBurn != 0);
    burnManager_ = manager;
    if (QWidget* main = app::GetUIDataManager().LookupWindow(QStringLiteral("COrbaliaDialog"))) {
        app::QtMessageSink(main).Post(disc::WM_BURN_START,
                                      reinterpret_cast<std::uintptr_t>(manager), 0);
    }
}

int CDlgBurnDisc::CheckMedium(CDriveManager* manager) {
    if (manager == nullptr || manager->GetSelectedDrive() == nullptr) return 0;
    _DISC_SETTINGS& stored = *project_.GetDiscSettings();
    for (;;) {
        const disc::MediumState state = queryMedium(*manager);
        const disc::MediumVerdict verdict = disc::CheckMediumState(state, stored.bTestBurn != 0);
        const std::string text = disc::MediumVerdictText(verdict);
        switch (verdict) {
            case disc::MediumVerdict::Ok:
                return 1;
            case disc::MediumVerdict::NotReady:
            case disc::MediumVerdict::WrongType:
            case disc::MediumVerdict::NotEmptyWriteOnce:
                if (Box(this, QMessageBox::Critical, text,
                        QMessageBox::Retry | QMessageBox::Cancel) != QMessageBox::Retry) {
                    return 0;
                }
                break;
            case disc::MediumVerdict::UnknownType:
                Box(this, QMessageBox::Warning, text, QMessageBox::Ok);
                return 0;
            case disc::MediumVerdict::SimulateUnsupported:
                if (Box(this, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) !=
                    QMessageBox::Yes) {
                    return 0;
                }
                stored.bTestBurn = 0;
                break;
            case disc::MediumVerdict::NotEmptyRewritable:
                return Box(this, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
                               QMessageBox::Yes
                           ? 1
                           : 0;
        }
    }
}

void CDlgBurnDisc::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPageGrey);
}

}  // namespace discui
