#pragma once

#include "disc/DiscRules.h"
#include "disc/DriveScan.h"
#include "disc/DriveTask.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CAlbumProject;
class CDriveManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class QtMessageSink;
}  // namespace app

namespace discui {

// The burn page of the publish step: recorder (the drives found on a scan thread, and a disc
// image file), speed, test burning, the original photos on the disc and the volume label.
// "Start Burn" stores these in the project, checks the medium with the user and asks the main
// window to publish for the chosen drive. The drive is asked about its medium on a worker (a
// drive spinning up takes seconds); the page says it is checking meanwhile and shows the
// medium boxes when the answer is in.
class CDlgBurnDisc : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 229;
    // The scan thread's end (the manager waits in the page).
    static constexpr std::uint32_t WM_DEVICE_SCAN_DONE = 0xBE0;
    // The drive has answered the medium check (the answer waits in the page).
    static constexpr std::uint32_t WM_MEDIUM_CHECKED = 0xBE1;
    // ISO 9660 volume identifiers hold at most 32 characters.
    static constexpr int kMaxLabelLength = 32;

    using ManagerFactory = std::function<std::unique_ptr<CDriveManager>()>;
    // Runs on the medium check's worker.
    using MediumQuery = std::function<disc::MediumState(CDriveManager&)>;
    // Asks where the image file goes; nothing when the user cancelled.
    using ImagePathChooser = std::function<std::optional<std::string>(const std::string& start)>;

    explicit CDlgBurnDisc(CAlbumProject& project, QWidget* parent = nullptr);
    // Never waits for a drive scan that still runs: it ends on its own.
    ~CDlgBurnDisc() override;

    // How the scan makes its manager (tests leave out the system's drives), how the medium is
    // asked for, where the image file goes, and whether the image file is offered.
    ManagerFactory makeManager;
    MediumQuery queryMedium;
    ImagePathChooser chooseImagePath;
    bool offerImageFile = true;

    // The recorder entry of the disc image file.
    static QString ImageFileEntryText();

    bool IsScanned() const { return scanned_; }
    // From the start of the scan until the page has taken its drives.
    bool IsScanning() const { return scanning_; }
    // From Start Burn until the medium check has ended (the drive's answer and the boxes).
    bool IsCheckingMedium() const { return checking_; }
    // The manager of the last Start Burn that passed the checks (the scan's or the image's).
    CDriveManager* BurnManager() const { return burnManager_; }
    CDriveManager* ScannedManager() const { return scanned_ ? scannedManager_.get() : nullptr; }

    QComboBox* RecorderCombo() const { return recorder_; }
    QComboBox* SpeedCombo() const { return speed_; }
    QCheckBox* TestCheck() const { return test_; }
    QCheckBox* SavePhotosCheck() const { return savePhotos_; }
    QLineEdit* LabelEdit() const { return label_; }
    QPushButton* StartButton() const { return start_; }
    QLabel* Note() const { return note_; }
    QLabel* Status() const { return status_; }

    // What the medium check makes of one answer of the drive, after the user answered its box.
    enum MediumDecision { kRefuse = 0, kBurn = 1, kAskAgain = 2 };
    MediumDecision CheckMedium(const disc::MediumState& state);

public slots:
    void ScanDevices();
    void OnStartBurn();

signals:
    void scanFinished();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the worker of the medium check found.
    struct MediumAnswer {
        bool prepared = true;  // the image file could be taken as a drive
        disc::MediumState state;
    };

    void OnScanDone();
    void OnRecorderChanged(int index);
    bool ImageFileChosen() const;
    // Asks where the image file goes; nothing when the user cancelled or the place is refused.
    std::optional<std::string> ChooseImageFile();
    // Asks the drive about its medium on the worker; `image` first takes the file as a drive.
    void AskDrive(bool image);
    void OnMediumChecked();
    void EndMediumCheck(bool burn);
    void ShowChecking(bool checking);

    CAlbumProject& project_;
    QComboBox* recorder_ = nullptr;
    QComboBox* speed_ = nullptr;
    QCheckBox* test_ = nullptr;
    QCheckBox* savePhotos_ = nullptr;
    QLineEdit* label_ = nullptr;
    QPushButton* start_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* status_ = nullptr;
    bool scanned_ = false;
    bool scanning_ = false;
    bool waitCursor_ = false;
    bool checking_ = false;
    std::string imagePath_;  // the image file of the medium check under way
    // The scan and the medium check tell the page through this sink; a page closed while
    // they still run does not wait for them (they let go of the sink first).
    std::unique_ptr<app::QtMessageSink> sink_;
    disc::CDriveScan scan_;
    disc::CDriveTask<MediumAnswer> check_;
    // Shared with the medium check's worker, which may outlive the page.
    std::shared_ptr<CDriveManager> scannedManager_;
    std::shared_ptr<CDriveManager> imageManager_;
    std::shared_ptr<CDriveManager> checkManager_;  // the drives of the check under way
    CDriveManager* burnManager_ = nullptr;
};

}  // namespace discui
