#pragma once

#include <QString>
#include <QWidget>

class CAlbumProject;
class QComboBox;
class QLabel;
class QSlider;

namespace app {

// The Background Music page of the Options dialog: the music's bit rate on a five-step
// slider, its sample rate and its channels.
class CDlgOptBackgroundMusic : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBitrates[5] = {64, 96, 112, 128, 160};
    static constexpr int kSampleRates[3] = {22050, 44100, 48000};
    static constexpr int kDefaultPosition = 2;

    CDlgOptBackgroundMusic(CAlbumProject& project, QWidget* parent = nullptr);

    // The description of a slider position, with the bit rate it names.
    static QString Description(int position, int bitrate);

    // Stores bit rate, sample rate and channels into the project (the dialog's OK).
    void Apply();
    // The slider moved: the new bit rate is stored at once.
    void OnHScroll(int position);

private:
    CAlbumProject& project;
    QSlider* sliderBitrate;
    QLabel* labelDescription;
    QComboBox* comboSampleRate;
    QComboBox* comboChannel;
};

}  // namespace app
