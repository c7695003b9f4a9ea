#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/PcmOutput.h"
#include "disc/AudioCdTracks.h"

class CDriveManager;
class CWaveOutPlayer;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {
class CIconButton;
class QtMessageSink;
}  // namespace app

namespace disc {
class CCdPlayback;
class CRipController;
}  // namespace disc

namespace discui {

// "Import Audio CD Tracks": the tracks of the audio CD in the chosen drive, ripped to WAV
// files in the project's temporary folder (each finished file goes to the notify target), or
// one played through the PCM player.
class CDlgImportAudioCD : public QDialog {
    Q_OBJECT
public:
    enum Mode { kIdle = 0, kRipping = 1, kPlaying = 2 };
    enum Column { kNumberColumn = 0, kTitleColumn, kLengthColumn, kStatusColumn };

    explicit CDlgImportAudioCD(QWidget* parent = nullptr,
                               audio::PcmOutputFactory output = audio::DefaultPcmOutputFactory());
    ~CDlgImportAudioCD() override;

    // Each ripped file's path is posted there: a heap block in wParam that the receiver frees
    // (disc::TakeRippedPath), lParam 0.
    void SetNotifyTarget(QObject* window, std::uint32_t message);
    // The drives to offer (the dialog keeps the manager); reads the first drive's TOC.
    void SetDriveManager(std::unique_ptr<CDriveManager> manager);
    // Where the "AudioCD" folder of ripped files goes.
    void SetTempFolder(const std::string& folder) { tempFolder_ = folder; }

    int GetMode() const { return mode_; }
    QTreeWidget* TrackList() const { return list_; }
    QComboBox* DeviceCombo() const { return devices_; }
    QLabel* StatusText() const { return status_; }
    QPushButton* ExtractButton() const { return extract_; }
    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* CloseButton() const { return close_; }
    QPushButton* PlayButton() const;
    QPushButton* StopButton() const;
    QPushButton* EjectButton() const;
    QString TrackStatus(int row) const;

    void RefreshToc();
    void UpdateSummary();
    void OnExtract();
    void OnPlay();
    void OnStop();
    void OnEject();

protected:
    bool event(QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnWindowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    void SetStatus(int row, const QString& text);
    void ClearStatusColumn();
    void EnableControls(bool enable);
    // Stops a rip or a play and dispatches messages until its threads have ended.
    void StopAndWait();
    QTreeWidgetItem* SelectedTrack() const;
    void PlayRow(int row);
    void OnPlayTimer();
    const disc::AudioCdTrack* TrackAt(int row) const;

    std::unique_ptr<CDriveManager> manager_;
    std::unique_ptr<CWaveOutPlayer> player_;
    std::unique_ptr<disc::CRipController> ripper_;
    std::unique_ptr<disc::CCdPlayback> playback_;
    std::unique_ptr<app::QtMessageSink> self_;
    std::unique_ptr<app::QtMessageSink> notify_;
    std::uint32_t notifyMessage_ = 0;
    std::string tempFolder_;
    std::vector<disc::AudioCdTrack> tracks_;
    std::uint32_t discId_ = 0;
    int mode_ = kIdle;
    int playingRow_ = -1;
    int ripTotal_ = 0;
    bool filling_ = false;

    app::CIconButton* play_ = nullptr;
    app::CIconButton* stop_ = nullptr;
    app::CIconButton* eject_ = nullptr;
    QLabel* status_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QComboBox* devices_ = nullptr;
    QPushButton* extract_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer playTimer_;
};

}  // namespace discui
