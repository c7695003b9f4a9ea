/*
 * Shows the project's music format and writes the user's choices back. The constructor fills the
 * controls from the project and connects the slider last, so opening the page changes nothing in
 * the project. After that a slider move stores the bit rate at once, while the sample rate and
 * channels wait for Apply. Slider positions and combo indexes are used directly as indexes into
 * the constant tables, so their order must match.
 */
#include "widgets/options/DlgOptBackgroundMusic.h"

#include "document/AlbumProject.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <iterator>

namespace app {

QString CDlgOptBackgroundMusic::Description(int position, int bitrate) {
    static const char* const kTexts[5] = {
        "Lowest quality, Smallest Size (%1kbps)", "Lower quality, Smaller Size (%1kbps)",
        "Normal quality, Normal Size (%1kbps)", "Higher quality, higher Size (%1kbps)",
        "Highest quality, highest Size (%1kbps)"};
    // A position outside the five texts gives an empty string. Position 2 with 112 reads "Normal
    // quality, Normal Size (112kbps)".
    if (position < 0 || position >= static_cast<int>(std::size(kTexts))) return {};
    return QString::fromUtf8(kTexts[position]).arg(bitrate);
}

CDlgOptBackgroundMusic::CDlgOptBackgroundMusic(CAlbumProject& project_, QWidget* parent)
    : QWidget(parent), project(project_) {
    comboSampleRate = new QComboBox(this);
    comboSampleRate->setObjectName(QStringLiteral("sampleRate"));
    // Same order as kSampleRates, since Apply uses the chosen index to look up the rate: index 1
    // stores 44100.
    comboSampleRate->addItems(
        {QStringLiteral("22.050 kHz"), QStringLiteral("44.100 kHz"), QStringLiteral("48.000 kHz")});
    comboChannel = new QComboBox(this);
    comboChannel->setObjectName(QStringLiteral("channel"));
    comboChannel->addItems({QStringLiteral("Mono"), QStringLiteral("Stereo")});
    sliderBitrate = new QSlider(Qt::Horizontal, this);
    sliderBitrate->setObjectName(QStringLiteral("bitrate"));
    // One stop for each entry of kBitrates and each description; a longer table needs a wider
    // range and another text.
    sliderBitrate->setRange(0, 4);
    // Qt's default page step of 10 would jump from one end of this short range to the other.
    sliderBitrate->setPageStep(1);
    sliderBitrate->setTickPosition(QSlider::TicksBelow);
    sliderBitrate->setTickInterval(1);
    labelDescription = new QLabel(this);
    labelDescription->setObjectName(QStringLiteral("description"));
    labelDescription->setAlignment(Qt::AlignCenter);

    auto* format = new QGroupBox(QStringLiteral("Format"), this);
    auto* grid = new QGridLayout(format);
    grid->addWidget(new QLabel(QStringLiteral("Background Music Sample Rate:"), format), 0, 0);
    // The combo was created as a child of the page; adding it to the group's layout moves it under
    // the group box.
    grid->addWidget(comboSampleRate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Channel:"), format), 1, 0);
    grid->addWidget(comboChannel, 1, 1);
    grid->setColumnStretch(2, 1);

    auto* quality = new QGroupBox(QStringLiteral("Bit rate"), this);
    auto* qualityLayout = new QVBoxLayout(quality);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("Smaller"), quality));
    ends->addWidget(sliderBitrate, 1);
    ends->addWidget(new QLabel(QStringLiteral("Better"), quality));
    qualityLayout->addLayout(ends);
    qualityLayout->addWidget(labelDescription);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(format);
    layout->addWidget(quality);
    layout->addStretch(1);

    // Initial values: a bit rate or sample rate outside the tables selects nothing of its own.
    int position = kDefaultPosition;
    for (int i = 0; i < static_cast<int>(std::size(kBitrates)); ++i) {
        // A match replaces the default position: 128 gives 3, and a rate missing from the table
        // leaves 2.
        if (kBitrates[i] == project.GetBitrate()) position = i;
    }
    // Stays -1 for a rate that is not in the table, which leaves the combo box blank.
    int rateIndex = -1;
    for (int i = 0; i < static_cast<int>(std::size(kSampleRates)); ++i) {
        if (kSampleRates[i] == project.GetSampleRate()) rateIndex = i;
    }
    {
        const QSignalBlocker quiet(sliderBitrate);
        sliderBitrate->setValue(position);
    }
    comboSampleRate->setCurrentIndex(rateIndex);
    comboChannel->setCurrentIndex(project.GetStereo() ? 1 : 0);
    // Shows the project's own bit rate, which can differ from the table entry at this position
    // when the rate was not found.
    labelDescription->setText(Description(position, project.GetBitrate()));

    connect(sliderBitrate, &QSlider::valueChanged, this, &CDlgOptBackgroundMusic::OnHScroll);
}

void CDlgOptBackgroundMusic::OnHScroll(int position) {
    // Guards the table lookup, as this public method can also be called with a position the slider
    // would not produce.
    if (position < 0 || position >= static_cast<int>(std::size(kBitrates))) return;
    project.SetBitrate(kBitrates[position]);
    // The rate is read back from the project, so the label names what the project now holds.
    labelDescription->setText(Description(position, project.GetBitrate()));
}

void CDlgOptBackgroundMusic::Apply() {
    const int position = sliderBitrate->value();
    if (position >= 0 && position < static_cast<int>(std::size(kBitrates))) {
        project.SetBitrate(kBitrates[position]);
    }
    const int rateIndex = comboSampleRate->currentIndex();
    // A blank combo box has index -1, so an unlisted sample rate in the project is kept unless the
    // user picks another.
    if (rateIndex >= 0 && rateIndex < static_cast<int>(std::size(kSampleRates))) {
        project.SetSampleRate(kSampleRates[rateIndex]);
    }
    // Index 1 is "Stereo"; any other index, including no selection, stores 0.
    project.SetStereo(comboChannel->currentIndex() == 1 ? 1 : 0);
}

}  // namespace app
