#pragma once

// Music files, audio-CD images and a hand on modal windows for the music windows' tests.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace musictest {

// Waits (dispatching events) until `done` holds or `ms` pass.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000);

// A 16-bit stereo 44.1 kHz WAV of a tone lasting `seconds`.
void WriteToneWav(const std::string& path, double seconds);
// An MP3 of a tone lasting `seconds` (libmp3lame, 128 kbit/s).
void WriteToneMp3(const std::string& path, double seconds);
void WriteBytes(const std::string& path, const std::string& bytes);

// Screenshots go to $PICTAVO_SCREENSHOT_DIR when it is set.
void SaveScreenshot(QWidget& widget, const QString& name);

// Answers the modal windows that open while it lives, the way a user would: message boxes
// get their text recorded and their default button (or the next of `answers`) pressed; a file
// dialog gets `files` typed into its name field, or is cancelled when there are none; other dialogs
// go to `other` (which may leave them open).
class ModalHand {
public:
    ModalHand();
    ~ModalHand();
    ModalHand(const ModalHand&) = delete;
    ModalHand& operator=(const ModalHand&) = delete;

    QStringList boxes;        // texts of the message boxes seen, in order
    QStringList boxCaptions;  // their captions
    // The buttons to press on the next boxes, in order; a box beyond them gets its default.
    QList<int> answers;
    QStringList files;  // for the next file dialog
    int fileDialogs = 0;
    std::function<void(QWidget*)> other;

private:
    void Poll();
    class Timer;
    Timer* timer_;
    QList<QPointer<QWidget>> handled_;
};

}  // namespace musictest
