/*
 * Makes sound files from generated tones and works modal windows from a timer, so that tests of
 * blocking dialogs can run unattended. Both tone writers take their samples from one generator and
 * hand the finished bytes to one file writer. The modal hand polls from the event loop, which
 * keeps running inside a dialog's own loop; it notes each window it has dealt with and posts the
 * click or typing for later. A test therefore has to fill in the answers and file names before it
 * opens the window.
 */
#include "MusicTestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <lame/lame.h>

namespace musictest {

// The condition is tested before the clock, so one that already holds succeeds even with a limit
// of 0.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from spinning while worker threads do their part.
        QTest::qWait(5);
    }
    return true;
}

namespace {

std::vector<std::int16_t> Tone(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<std::int16_t> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        s[2 * i] = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 440 * t));
        s[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 660 * t));
    }
    return s;
}

}  // namespace

// The stream is a temporary, so the file is flushed and closed by the time this returns.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteToneWav(const std::string& path, double seconds) {
    const auto samples = Tone(seconds);
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string wav(44, '\0');
    // Numbers in a WAV header are little-endian: 44100, or 0xAC44, is stored as 44 AC 00 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        wav[at] = static_cast<char>(v);
        wav[at + 1] = static_cast<char>(v >> 8);
    };
    std::memcpy(wav.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the sound data.
    put32(4, 36 + bytes);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    // Bytes per second: 44100 frames of 2 channels with 2 bytes each. The 4 below is the size of
    // one such frame.
    put32(28, 176400);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, bytes);
    wav.append(reinterpret_cast<const char*>(samples.data()), bytes);
    WriteBytes(path, wav);
}

void WriteToneMp3(const std::string& path, double seconds) {
    auto samples = Tone(seconds);
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, 44100);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 128);
    lame_set_write_id3tag_automatic(lame, 0);
    // The settings above take effect here, so they have to come first.
    lame_init_params(lame);
    const int frames = static_cast<int>(samples.size() / 2);
    // LAME's worst case for one encode call is 1.25 bytes per frame plus 7200; the extra 16384
    // leaves room for the flush.
    std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * frames + 7200) + 16384);
    int n = lame_encode_buffer_interleaved(lame, samples.data(), frames, out.data(),
                                           static_cast<int>(out.size()));
    // The encoder holds back its last samples; without the flush the end of the tone would be
    // missing.
    n += lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    WriteBytes(path,
               std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n)));
}

// The image format follows from the ending of the name, so the name needs one.
void SaveScreenshot(QWidget& widget, const QString& name) {
    const QByteArray dir = qgetenv("PICTAVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    std::filesystem::create_directories(dir.toStdString());
    widget.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
}

class ModalHand::Timer : public QTimer {};

ModalHand::ModalHand() : timer_(new Timer) {
    timer_->setInterval(20);
    QObject::connect(timer_, &QTimer::timeout, [this] { Poll(); });
    timer_->start();
}

ModalHand::~ModalHand() {
    timer_->stop();
    delete timer_;
}

void ModalHand::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A window stays active for some ticks after it was handled, and must not be answered twice.
    if (!modal || !modal->isVisible() || handled_.contains(QPointer<QWidget>(modal))) return;
    // A QPointer turns null when its window is destroyed, so a new window at the same address
    // counts as new.
    handled_.removeAll(QPointer<QWidget>());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        handled_ << box;
        boxes << box->text();
        boxCaptions << box->windowTitle();
        QAbstractButton* button = box->defaultButton();
        // A box without the wanted button gets its default, and the answer stays unused.
        if (!answers.isEmpty()) {
            if (QAbstractButton* wanted =
                    box->button(static_cast<QMessageBox::StandardButton>(answers.first()))) {
                button = wanted;
                answers.removeFirst();
            }
        }
        if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
        // The click is posted so that Poll returns before the box closes; with the button as
        // context it is dropped if the button goes first.
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        handled_ << dialog;
        ++fileDialogs;
        // The names serve one dialog; the next is cancelled unless the test sets them again.
        const QStringList chosen = files;
        files.clear();
        QTimer::singleShot(0, dialog, [dialog, chosen] {
            if (chosen.isEmpty()) {
                dialog->reject();
                return;
            }
            // The names are typed as a user does: the folder first, then the quoted names.
            dialog->setDirectory(QFileInfo(chosen.first()).absolutePath());
            // This is the name field of Qt's own dialog, found by its object name; a native dialog
            // has no such child.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QStringList quoted;
            for (const QString& f : chosen) {
                // Only the file names are typed, so all chosen files must lie in the folder of the
                // first.
                quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
            }
            name->setFocus();
            name->clear();
            QTest::keyClicks(name, chosen.size() == 1 ? QFileInfo(chosen.first()).fileName()
                                                      : quoted.join(QLatin1Char(' ')));
            QTest::keyClick(name, Qt::Key_Return);
        });
        return;
    }
    // Without a handler the window is not marked, so one set later still gets it on the next tick.
    if (other) {
        handled_ << modal;
        other(modal);
    }
}

}  // namespace musictest
