#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/PcmOutput.h"
#include "disc/AudioCdTracks.h"
#include "disc/MediaWatcher.h"
#include "widgets/core/WindowMessage.h"

class CDriveManager;
class CWaveOutPlayer;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {
class CIconButton;
}  // namespace app

namespace platform {
class MessageSink;
}  // namespace platform

namespace disc {
class CCdPlayback;
class CRipController;
class CTocReader;
}  // namespace disc

namespace discui {

// A ripped file's path on its way to a window. The event is the path's one owner: an event
// that was dropped (its window has gone) takes the path with it.
class RippedPathEvent : public app::WindowMessageEvent {
public:
    RippedPathEvent(std::uint32_t msg, std::string path)
        : WindowMessageEvent(msg, 0, 0), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// "Import Audio CD Tracks": the tracks of the audio CD in the chosen drive, ripped to WAV
// files in the project's temporary folder (each finished file goes to the notify target), or
// one played through the PCM player. The window thread never waits on the drive: the TOC is
// read and the disc ejected on a worker, a drive watcher notices discs that arrive or leave,
// and Stop, Cancel and Close only ask the threads to end, whose end messages bring the
// controls back (or end the dialog).
class CDlgImportAudioCD : public QDialog {
    Q_OBJECT
public:
    enum Mode { kIdle = 0, kRipping = 1, kPlaying = 2 };
    enum Column { kNumberColumn = 0, kTitleColumn, kLengthColumn, kStatusColumn };

    explicit CDlgImportAudioCD(QWidget* parent = nullptr,
                               audio::PcmOutputFactory output = audio::DefaultPcmOutputFactory(),
                               disc::MediumLooker looker = disc::LookAtMediumWithCdio);
    ~CDlgImportAudioCD() override;

    // Each ripped file's path is posted there as a RippedPathEvent of `message`.
    void SetNotifyTarget(QObject* window, std::uint32_t message);
    // The drives to offer (the dialog keeps the manager); reads the first drive's TOC and
    // watches it for discs that arrive or leave. Only while no track is ripped or played.
    void SetDriveManager(std::unique_ptr<CDriveManager> manager);
    // Where the "AudioCD" folder of ripped files goes.
    void SetTempFolder(const std::string& folder) { tempFolder_ = folder; }

    int GetMode() const { return mode_; }
    // A TOC read or an eject is running on the worker.
    bool IsDriveBusy() const { return driveBusy_; }
    QTreeWidget* TrackList() const { return list_; }
    QComboBox* DeviceCombo() const { return devices_; }
    QLabel* StatusText() const { return status_; }
    QPushButton* ExtractButton() const { return extract_; }
    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* CloseButton() const { return close_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* VolumeButton() const { return volume_; }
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
    void OnVolume();

public slots:
    // Stops what runs; the dialog ends once every thread of it has ended.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnWindowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    void SetStatus(int row, const QString& text);
    void ClearStatusColumn();
    void UpdateControls();
    void StartDriveWork(bool eject);
    void OnTocDone();
    void OnRipDone(int extracted);
    void OnPlayEnd();
    // After a rip or a play has ended: the close, play or TOC read that waited for it.
    void AfterRun();
    void FinishCloseWhenDone();
    QTreeWidgetItem* SelectedTrack() const;
    void PlayRow(int row);
    void OnPlayTimer();
    void WatchSelectedDrive();
    const disc::AudioCdTrack* TrackAt(int row) const;

    std::shared_ptr<CDriveManager> manager_;
    std::unique_ptr<CWaveOutPlayer> player_;
    std::unique_ptr<platform::MessageSink> self_;
    std::unique_ptr<disc::CRipController> ripper_;
    std::unique_ptr<disc::CCdPlayback> playback_;
    std::unique_ptr<disc::CTocReader> tocReader_;
    std::unique_ptr<disc::CMediaWatcher> watcher_;
    QPointer<QObject> notifyTarget_;
    std::uint32_t notifyMessage_ = 0;
    std::string tempFolder_;
    std::vector<disc::AudioCdTrack> tracks_;
    std::uint32_t discId_ = 0;
    int mode_ = kIdle;
    bool driveBusy_ = false;
    bool watching_ = false;
    bool stopping_ = false;  // the run was asked to end; its end message is on the way
    bool closing_ = false;   // the dialog ends once every thread has ended
    bool rescanPending_ = false;
    int pendingPlayRow_ = -1;  // double-clicked while another track played
    int playingRow_ = -1;
    int ripTotal_ = 0;
    std::set<int> failedRows_;
    bool filling_ = false;

    app::CIconButton* play_ = nullptr;
    app::CIconButton* stop_ = nullptr;
    app::CIconButton* eject_ = nullptr;
    QLabel* status_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QComboBox* devices_ = nullptr;
    QPushButton* extract_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* volume_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPointer<QWidget> mainWindow_;
    QTimer playTimer_;
};

}  // namespace discui
