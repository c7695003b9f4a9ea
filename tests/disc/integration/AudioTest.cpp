/*
 * Checks CD audio reading from end to end: the table of contents, single tracks sent through a
 * pipe, the choice of read command, and the ways a read ends early. MakeAudioCd writes a BIN/CUE
 * image from generated tones, ManagerFor lists it as the one drive, and a _RIP_JOB carries the
 * sector range, message sink, pipe and events to the reader. Where samples are expected, a
 * PipeDrain has to run before the reader does, because the reader fills the pipe while the test
 * thread waits for it. PickyDrive takes the image's place where a test must see each read command.
 */
#include "DiscTestSupport.h"
#include "disc/CddaReader.h"
#include "disc/DiscMessages.h"
#include "disc/DriveManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using namespace disc;

namespace {

// A 16-bit stereo 44.1 kHz WAV of a tone with a different pitch on each channel.
std::vector<std::uint8_t> ToneWav(int sectors, double hz) {
    const std::uint32_t bytes = static_cast<std::uint32_t>(sectors) * kCddaSectorSize;
    std::vector<std::uint8_t> wav(44 + bytes);
    // Stores the low byte first, as WAV requires, whatever the host's byte order: 44100 is 0xAC44
    // and becomes 44 AC 00 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        wav[at] = static_cast<std::uint8_t>(v);
        wav[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    std::memcpy(wav.data(), "RIFF", 4);
    // The RIFF size leaves out its own first eight bytes, so the 44-byte header counts as 36.
    put32(4, 36 + bytes);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    // Bytes per second: two channels of two bytes make a 4-byte frame, so 176400.
    put32(28, 44100 * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, bytes);
    // Each frame is the left sample followed by the right. Peaks of 12000 and 9000 stay inside the
    // 16-bit range, and the differing pitch and level make swapped channels show up in a byte
    // comparison.
    for (std::uint32_t frame = 0; frame < bytes / 4; ++frame) {
        const double t = frame / 44100.0;
        const auto left = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hz * t));
        const auto right = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * hz * 1.5 * t));
        put16(44 + frame * 4, static_cast<std::uint16_t>(left));
        put16(44 + frame * 4 + 2, static_cast<std::uint16_t>(right));
    }
    return wav;
}

// An audio CD image: a BIN of the WAVs' samples and a CUE sheet with one track per WAV.
struct AudioCd {
    std::string cue;
    std::vector<std::vector<std::uint8_t>> pcm;  // each track's samples
};

// Writes the tracks back to back, so each one starts where the one before it ends. Track t,
// counted from 0, gets 330 + 110 * t Hz: 330, 440, 550. Samples taken from the wrong track
// therefore cannot compare equal by accident.
AudioCd MakeAudioCd(const std::string& folder, const std::vector<int>& trackSectors) {
    AudioCd cd;
    std::string bin;
    std::string sheet = "FILE \"disc.bin\" BINARY\n";
    int start = 0;
    for (std::size_t t = 0; t < trackSectors.size(); ++t) {
        const auto wav = ToneWav(trackSectors[t], 330.0 + 110.0 * static_cast<double>(t));
        const std::string wavPath = folder + "/track" + std::to_string(t + 1) + ".wav";
        disctest::WriteText(wavPath, std::string(wav.begin(), wav.end()));
        // The BIN takes the WAV's data chunk as it is on disk.
        const std::string onDisk = disctest::ReadText(wavPath);
        // Skips the 44 header bytes; pcm keeps the same bytes that go into the BIN, so tests can
        // compare a track with what was read.
        cd.pcm.emplace_back(onDisk.begin() + 44, onDisk.end());
        bin.append(onDisk.begin() + 44, onDisk.end());
        char index[64];
        // An INDEX is minutes:seconds:frames with 75 sectors to a second. For lengths 300, 1234
        // and 75 the third track starts at sector 1534, which gives 00:20:34.
        std::snprintf(index, sizeof index, "    INDEX 01 %02d:%02d:%02d\n", start / (75 * 60),
                      (start / 75) % 60, start % 75);
        char track[64];
        std::snprintf(track, sizeof track, "  TRACK %02zu AUDIO\n", t + 1);
        // The TRACK line has to come before its INDEX line, although the index text was formatted
        // first.
        sheet += track;
        sheet += index;
        start += trackSectors[t];
    }
    disctest::WriteText(folder + "/disc.bin", bin);
    cd.cue = folder + "/disc.cue";
    disctest::WriteText(cd.cue, sheet);
    return cd;
}

// Reads a whole pipe on its own thread, as the WAV writer or the player does.
class PipeDrain {
public:
    // The thread starts in the initializer list and appends to data_ at once, so data_ must stay
    // declared before thread_. The pipe is held by reference and must outlive this object.
    explicit PipeDrain(platform::Pipe& pipe)
        : thread_([this, &pipe] {
              std::vector<std::uint8_t> buffer(65536);
              for (;;) {
                  const auto n = pipe.Read(buffer.data(), buffer.size());
                  // Zero is the end of the pipe and a negative count a failure; both end the
                  // thread, and what was read so far is kept.
                  if (n <= 0) break;
                  data_.insert(data_.end(), buffer.begin(), buffer.begin() + n);
              }
          }) {}
    ~PipeDrain() {
        if (thread_.joinable()) thread_.join();
    }
    // Blocks until the thread has seen the end of the pipe, so the write end must be closed by
    // then. data_ is touched by one thread at a time only because of this join.
    const std::vector<std::uint8_t>& Finish() {
        if (thread_.joinable()) thread_.join();
        return data_;
    }

private:
    std::vector<std::uint8_t> data_;
    std::thread thread_;
};

// Returns null unless exactly one drive was listed. The system scan is off so that index 0 is the
// image on every machine, with or without a real drive.
std::unique_ptr<CDriveManager> ManagerFor(const std::string& cue) {
    auto manager = std::make_unique<CDriveManager>();
    manager->SetScanSystemDrives(false);
    manager->AddDriveAddress(cue);
    if (manager->EnumerateDevices() != 1) return nullptr;
    manager->SetSelection(0);
    return manager;
}

// A drive that refuses some read commands and counts what was sent; its sectors hold their
// own address so that a read can be checked.
class PickyDrive : public AudioDevice {
public:
    // The log and start lists belong to the test and are written through raw pointers, so they
    // must outlive the device the manager holds.
    explicit PickyDrive(std::vector<ReadCommand> accepted, std::vector<ReadCommand>* log,
                        std::vector<std::int32_t>* starts = nullptr)
        : accepted_(std::move(accepted)), log_(log), starts_(starts) {}
    bool Read(ReadCommand command, _CDDA_READ_REQUEST& request) override {
        // Logged before the check, so refused commands are counted as well.
        log_->push_back(command);
        if (starts_) starts_->push_back(request.start);
        if (std::find(accepted_.begin(), accepted_.end(), command) == accepted_.end()) return false;
        for (std::uint32_t s = 0; s < request.count; ++s) {
            const std::int32_t lba = request.start + static_cast<std::int32_t>(s);
            // Only the first four bytes of a sector are stamped; memcpy avoids assuming that the
            // buffer is aligned for an int.
            std::memcpy(request.buffer + s * kCddaSectorSize, &lba, sizeof lba);
        }
        return true;
    }
    bool ReadToc(CdToc&) override { return false; }
    bool Eject() override { return true; }

private:
    std::vector<ReadCommand> accepted_;
    std::vector<ReadCommand>* log_;
    std::vector<std::int32_t>* starts_;
};

}  // namespace

TEST(AudioCd, TocOfACueBinImage) {
    testsupport::ScopedTempFolder temp("disc-audio");
    const AudioCd cd = MakeAudioCd(temp.Path(), {300, 1234, 75});
    auto manager = ManagerFor(cd.cue);
    ASSERT_NE(manager, nullptr);
    // Each end is exclusive and equals the next start: 0 + 300 = 300, 300 + 1234 = 1534, 1534 + 75
    // = 1609, which is also the lead-out.
    CdToc toc;
    ASSERT_EQ(manager->ReadToc(toc), 1);
    ASSERT_EQ(toc.tracks.size(), 3u);
    EXPECT_EQ(toc.tracks[0].number, 1);
    EXPECT_EQ(toc.tracks[0].start, 0);
    EXPECT_EQ(toc.tracks[0].end, 300);
    EXPECT_EQ(toc.tracks[1].start, 300);
    EXPECT_EQ(toc.tracks[1].end, 1534);
    EXPECT_EQ(toc.tracks[2].end, 1609);
    EXPECT_EQ(toc.leadOut, 1609);
    for (const auto& track : toc.tracks) EXPECT_TRUE(track.audio);
}

TEST(AudioCd, ATrackReadThroughThePipeIsBitExact) {
    testsupport::ScopedTempFolder temp("disc-audio");
    const AudioCd cd = MakeAudioCd(temp.Path(), {300, 1234});
    auto manager = ManagerFor(cd.cue);
    ASSERT_NE(manager, nullptr);
    auto pipe = platform::Pipe::Create();
    ASSERT_TRUE(pipe);
    platform::RecordingMessageSink dialog;
    platform::ManualResetEvent cancel, readerDone;
    _RIP_JOB job;
    job.trackIndex = 1;
    job.startSector = 300;
    job.endSector = 1534;
    job.dialog = &dialog;
    job.pipe = &*pipe;
    job.cancel = &cancel;
    job.readerDone = &readerDone;
    // Draining starts before the reader: 1234 sectors are far more than a system pipe usually
    // buffers, and Join would wait for a reader stuck on a full pipe.
    PipeDrain drain(*pipe);
    CddaReader reader;
    reader.Start(job, manager.get());
    EXPECT_EQ(reader.Join(), 0);
    const auto& data = drain.Finish();
    EXPECT_TRUE(readerDone.IsSet());
    ASSERT_EQ(data.size(), cd.pcm[1].size());
    EXPECT_TRUE(data == cd.pcm[1]);
    EXPECT_EQ(manager->GetReadCommand(), ReadCommand::ReadCd);

    // Progress at every 150 sectors: 150, 300, ..., 1200 of 1234.
    std::vector<platform::PostedMessage> expected;
    // The value is in thousandths of the track, rounded down: 150 of 1234 gives 121 and 1200 gives
    // 972. The last 34 sectors do not fill a step and post nothing.
    for (int done = 150; done <= 1200; done += 150) {
        expected.push_back({WM_RIP_PROGRESS, 1, static_cast<std::intptr_t>(done * 1000 / 1234)});
    }
    EXPECT_EQ(dialog.Messages(), expected);
}

TEST(AudioCd, PlayModeReportsPositions) {
    testsupport::ScopedTempFolder temp("disc-audio");
    const AudioCd cd = MakeAudioCd(temp.Path(), {160, 100});
    auto manager = ManagerFor(cd.cue);
    ASSERT_NE(manager, nullptr);
    auto pipe = platform::Pipe::Create();
    platform::RecordingMessageSink dialog;
    _RIP_JOB job;
    job.mode = _RIP_JOB::kPlay;
    job.startSector = 0;
    job.endSector = 160;
    job.dialog = &dialog;
    job.pipe = &*pipe;
    PipeDrain drain(*pipe);
    EXPECT_EQ(CddaReaderThread(job, manager.get()), 0);
    EXPECT_TRUE(drain.Finish() == cd.pcm[0]);
    // Play mode posts the plain sector number 150, not thousandths. Of 160 sectors only one full
    // step of 150 fits, so there is one message.
    EXPECT_EQ(dialog.Messages(),
              (std::vector<platform::PostedMessage>{{WM_CDPLAY_POSITION, 0, 150}}));
}

TEST(AudioCd, TheProbeKeepsTheFirstCommandThatWorks) {
    std::vector<ReadCommand> log;
    std::vector<std::int32_t> starts;
    CDriveManager manager;
    manager.SetScanSystemDrives(false);
    // Any name: the opener below stands in for the drive.
    testsupport::ScopedTempFolder temp("disc-audio");
    const AudioCd cd = MakeAudioCd(temp.Path(), {40});
    manager.AddDriveAddress(cd.cue);
    ASSERT_EQ(manager.EnumerateDevices(), 1);
    manager.SetSelection(0);
    // The CUE only gets a drive listed and selected; opening it for audio yields this drive, which
    // takes the two vendor commands and refuses the rest.
    manager.SetAudioOpener([&](const std::string&) -> std::unique_ptr<AudioDevice> {
        return std::make_unique<PickyDrive>(
            std::vector<ReadCommand>{ReadCommand::VendorD4, ReadCommand::VendorD8}, &log, &starts);
    });
    auto pipe = platform::Pipe::Create();
    _RIP_JOB job;
    job.startSector = 100;
    job.endSector = 125;
    job.pipe = &*pipe;
    PipeDrain drain(*pipe);
    EXPECT_EQ(CddaReaderThread(job, &manager), 0);
    const auto& data = drain.Finish();
    // Only the 25 requested sectors reach the pipe; what the probe and the settling read fetched
    // is dropped.
    ASSERT_EQ(data.size(), 25u * kCddaSectorSize);
    for (int s = 0; s < 25; ++s) {
        std::int32_t lba = 0;
        std::memcpy(&lba, data.data() + s * kCddaSectorSize, sizeof lba);
        EXPECT_EQ(lba, 100 + s);
    }
    // Probe: READ CD and READ(10) refused, 0xD4 taken; then the settling read and three
    // blocks (10, 10, 5 sectors) all with 0xD4.
    EXPECT_EQ(log, (std::vector<ReadCommand>{ReadCommand::ReadCd, ReadCommand::Read10,
                                             ReadCommand::VendorD4, ReadCommand::VendorD4,
                                             ReadCommand::VendorD4, ReadCommand::VendorD4,
                                             ReadCommand::VendorD4}));
    EXPECT_EQ(manager.GetReadCommand(), ReadCommand::VendorD4);
    // The three probes and the settling read start 10 sectors before the track, at 90; the blocks
    // then follow at 100, 110 and 120.
    EXPECT_EQ(starts, (std::vector<std::int32_t>{90, 90, 90, 90, 100, 110, 120}));

    // Opening the drive again forgets the command: the next track probes again.
    log.clear();
    auto device = manager.OpenSelectedDevice();
    EXPECT_EQ(manager.GetReadCommand(), ReadCommand::None);
}

TEST(AudioCd, ADriveThatRefusesEveryCommandReportsAReadError) {
    std::vector<ReadCommand> log;
    std::vector<std::int32_t> starts;
    testsupport::ScopedTempFolder temp("disc-audio");
    const AudioCd cd = MakeAudioCd(temp.Path(), {40});
    auto manager = ManagerFor(cd.cue);
    ASSERT_NE(manager, nullptr);
    manager->SetAudioOpener([&](const std::string&) -> std::unique_ptr<AudioDevice> {
        return std::make_unique<PickyDrive>(std::vector<ReadCommand>{}, &log, &starts);
    });
    auto pipe = platform::Pipe::Create();
    platform::RecordingMessageSink dialog;
    platform::ManualResetEvent readerDone;
    _RIP_JOB job;
    job.trackIndex = 3;
    job.startSector = 5;  // the settling read starts at sector 0, not before
    job.endSector = 40;
    job.dialog = &dialog;
    job.pipe = &*pipe;
    job.readerDone = &readerDone;
    PipeDrain drain(*pipe);
    EXPECT_EQ(CddaReaderThread(job, manager.get()), -1);
    EXPECT_TRUE(drain.Finish().empty());  // the pipe was closed
    EXPECT_TRUE(readerDone.IsSet());
    // The message carries the job's track index, 3, and no progress message comes before it.
    EXPECT_EQ(dialog.Messages(), (std::vector<platform::PostedMessage>{{WM_RIP_READ_ERROR, 3, 0}}));
    // Four probes, then READ CD as the fallback.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(log.back(), ReadCommand::ReadCd);
    // Ten sectors before 5 would be negative, so the start is held at 0. No read starts at 5: the
    // failed settling read already ends the track.
    EXPECT_EQ(starts, (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
}

TEST(AudioCd, CancelEndsTheTrackAndClosesThePipe) {
    testsupport::ScopedTempFolder temp("disc-audio");
    const AudioCd cd = MakeAudioCd(temp.Path(), {400});
    auto manager = ManagerFor(cd.cue);
    ASSERT_NE(manager, nullptr);
    auto pipe = platform::Pipe::Create();
    platform::RecordingMessageSink dialog;
    // The event is set before the reader starts, so the outcome does not depend on timing and not
    // one sample may reach the pipe.
    platform::ManualResetEvent cancel(true), readerDone;
    _RIP_JOB job;
    job.endSector = 400;
    job.dialog = &dialog;
    job.pipe = &*pipe;
    job.cancel = &cancel;
    job.readerDone = &readerDone;
    PipeDrain drain(*pipe);
    EXPECT_EQ(CddaReaderThread(job, manager.get()), -1);
    EXPECT_TRUE(drain.Finish().empty());
    EXPECT_TRUE(readerDone.IsSet());
    EXPECT_EQ(dialog.Messages(), (std::vector<platform::PostedMessage>{{WM_RIP_CANCELLED, 0, 0}}));
}

TEST(AudioCd, NoPublishedManagerEndsAtOnce) {
    // A precondition: the call below passes no manager, so one left in the global by another test
    // would spoil the case.
    ASSERT_EQ(g_pDriveManager.load(), nullptr);
    auto pipe = platform::Pipe::Create();
    platform::ManualResetEvent readerDone;
    _RIP_JOB job;
    job.endSector = 10;
    job.pipe = &*pipe;
    job.readerDone = &readerDone;
    EXPECT_EQ(CddaReaderThread(job), -1);
    // Even this early exit has to close the write end and set readerDone, or whoever waits on them
    // would hang.
    EXPECT_FALSE(pipe->WriteOpen());
    EXPECT_TRUE(readerDone.IsSet());
}
