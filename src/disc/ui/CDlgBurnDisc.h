#pragma once

#include "disc/DiscRules.h"
#include "disc/DriveScan.h"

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
// window to publish for the chosen drive.
class CDlgBurnDisc : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 229;
    // The scan thread's end (the manager waits in the page).
    static constexpr std::uint32_t WM_DEVICE_SCAN_DONE = 0xBE0;
    // ISO 9660 volume identifiers hold at most 32 characters.
    static constexpr int kMaxLabelLength = 32;

    using ManagerFactory = std::function<std::unique_ptr<CDriveManager>()>;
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

    // 1 when burning may start on the manager's selected drive, after the user answered the
    // medium boxes; 0 otherwise.
    int CheckMedium(CDriveManager* manager);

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
    void OnScanDone();
    void OnRecorderChanged(int index);
    bool ImageFileChosen() const;
    CDriveManager* PrepareImageManager();

    CAlbumProject& project_;
    QComboBox* recorder_ = nullptr;
    QComboBox* speed_ = nullptr;
    QCheckBox* test_ = nullptr;
    QCheckBox* savePhotos_ = nullptr;
    QLineEdit* label_ = nullptr;
    QPushButton* start_ = nullptr;
    QLabel* note_ = nullptr;
    bool scanned_ = false;
    bool scanning_ = false;
    bool waitCursor_ = false;
    // The scan tells the page through this sink; a page closed while its scan still runs
    // does not wait for it (the scan lets go of the sink first).
    std::unique_ptr<app::QtMessageSink> scanSink_;
    disc::CDriveScan scan_;
    std::unique_ptr<CDriveManager> scannedManager_;
    std::unique_ptr<CDriveManager> imageManager_;
    CDriveManager* burnManager_ = nullptr;
};

}  // namespace discui
