#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

#include "audio/PcmOutput.h"
#include "platform/Event.h"
#include "steps/music/CMusicListPage.h"

class CPlaylistPlayer;
class QGroupBox;
class QPushButton;

namespace app {
class QtMessageSink;
}

namespace steps {

// The classic theme step's bottom pane "Background Music for Slide Show": the music list with
// Add, Del, Get Music From CD, and Play, which previews the selected file with its running
// time on the button.
class CDialogThemeMusic : public CMusicListPage {
    Q_OBJECT
public:
    static constexpr int kPreviewTimerMs = 500;

    explicit CDialogThemeMusic(CAlbumProject& project, QWidget* parent = nullptr,
                               audio::PcmOutputFactory output = audio::DefaultPcmOutputFactory());
    ~CDialogThemeMusic() override;

    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* FromCdButton() const { return fromCd_; }
    QPushButton* PlayButton() const { return play_; }
    bool IsPlaying() const { return playing_; }

    Q_INVOKABLE void OnPlay();
    Q_INVOKABLE int StartPreview();
    Q_INVOKABLE void StopPreview();

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnPreviewTimer();

    audio::PcmOutputFactory output_;
    std::unique_ptr<CPlaylistPlayer> player_;
    std::unique_ptr<app::QtMessageSink> sink_;
    platform::ManualResetEvent stop_;
    platform::ManualResetEvent done_{true};
    bool playing_ = false;
    bool stopping_ = false;
    int seconds_ = 0;
    QElapsedTimer started_;
    QTimer previewTimer_;
    QGroupBox* group_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* fromCd_ = nullptr;
    QPushButton* play_ = nullptr;
};

}  // namespace steps
