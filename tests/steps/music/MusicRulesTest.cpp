// The one rule for accepting a music file, and the texts of the music list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "../../support/ScopedTemp.h"
#include "MusicTestSupport.h"
#include "steps/music/MusicListRules.h"

using namespace steps;
using namespace musictest;

// Each row makes its file in a fresh temp folder, CheckMusicFile judges it, and the same verdict
// then goes to DescribeMusicRefusal, so the rule and its wording are tested together.
TEST(MusicRules, SizeAndPlayingTimeDecide) {
    testsupport::ScopedTempFolder temp("musicrule");
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        MusicFileVerdict verdict;
        int seconds;
    };
    // The rows sit on either side of the limits. An MP3 of 30720 bytes is still too small and
    // 30721 passes the size test; a WAV of 307200 bytes, ten times as much, is also refused. Five
    // seconds is too short and six is enough, and the upper-case WAV ending makes no difference. A
    // playing time of 8.5 s is reported as 8.
    const std::vector<Case> cases = {
        {"exact.mp3", [](auto& p) { WriteBytes(p, std::string(30720, '\x55')); },
         MusicFileVerdict::TooSmall, 0},
        // One byte more passes the size test; what is not audio has no playing time.
        {"one-more.mp3", [](auto& p) { WriteBytes(p, std::string(30721, '\x55')); },
         MusicFileVerdict::Unreadable, 0},
        {"exact.wav", [](auto& p) { WriteBytes(p, std::string(307200, '\0')); },
         MusicFileVerdict::TooSmall, 0},
        {"text.wav", [](auto& p) { WriteBytes(p, std::string(400000, 'a')); },
         MusicFileVerdict::Unreadable, 0},
        {"five.wav", [](auto& p) { WriteToneWav(p, 5.0); }, MusicFileVerdict::TooShort, 5},
        {"six.WAV", [](auto& p) { WriteToneWav(p, 6.0); }, MusicFileVerdict::Ok, 6},
        {"song.mp3", [](auto& p) { WriteToneMp3(p, 8.5); }, MusicFileVerdict::Ok, 8},
        // A WAV whose header promises 20 s but whose file was cut after 3 s.
        {"cut.wav",
         [](auto& p) {
             // The cut leaves the 44-byte header and 3 * 176400 bytes of sound, 529244 in all.
             // That is above the WAV size limit, so the refusal has to come from the playing time,
             // counted from the data present and not from the header.
             WriteToneWav(p, 20.0);
             std::filesystem::resize_file(p, 44 + 3 * 176400);
         },
         MusicFileVerdict::TooShort, 3},
        {"missing.mp3", [](auto&) {}, MusicFileVerdict::Missing, 0},
        {"folder.mp3", [](auto& p) { std::filesystem::create_directories(p); },
         MusicFileVerdict::NotRegular, 0},
        {"fifo.mp3", [](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         MusicFileVerdict::NotRegular, 0},
        // Sparse: nothing is written, the size alone refuses it.
        {"huge.wav",
         [](auto& p) {
             // The file must exist before resize_file can stretch it, here to one byte over 1 GiB.
             WriteBytes(p, "");
             std::filesystem::resize_file(p, (1ull << 30) + 1);
         },
         MusicFileVerdict::TooLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp / c.name;
        c.make(path);
        const MusicFileCheck check = CheckMusicFile(path);
        EXPECT_EQ(check.verdict, c.verdict);
        // The seconds are compared only for these two verdicts; the zeros in the other rows are
        // placeholders.
        if (c.verdict == MusicFileVerdict::Ok || c.verdict == MusicFileVerdict::TooShort) {
            EXPECT_EQ(check.seconds, c.seconds);
        }
        // A missing file is refused without a text; every other refusal in the table must name the
        // full path.
        const std::string why = DescribeMusicRefusal(path, check.verdict);
        if (c.verdict == MusicFileVerdict::Ok || c.verdict == MusicFileVerdict::Missing) {
            EXPECT_TRUE(why.empty());
        } else {
            EXPECT_NE(why.find(path), std::string::npos) << why;
        }
    }
}

TEST(MusicRules, RefusalTexts) {
    EXPECT_EQ(DescribeMusicRefusal("/m/a.mp3", MusicFileVerdict::TooSmall),
              "The file /m/a.mp3 is corrupt or the size is too small.");
    EXPECT_EQ(DescribeMusicRefusal("/m/a.mp3", MusicFileVerdict::TooShort),
              "The music file /m/a.mp3 is too small.");
}

TEST(MusicRules, LengthNameFolderAndPreviewTexts) {
    struct Case {
        int seconds;
        const char* text;
    };
    // The hours field appears only from 3600 seconds on, and a negative length reads as zero.
    for (const Case& c : {Case{0, "00:00"}, Case{59, "00:59"}, Case{3599, "59:59"},
                          Case{3600, "01:00:00"}, Case{3661, "01:01:01"}, Case{-1, "00:00"}}) {
        EXPECT_EQ(MusicLengthText(c.seconds), c.text) << c.seconds;
    }
    EXPECT_EQ(MusicFileName("/home/u/Music/My Song.mp3"), "My Song.mp3");
    EXPECT_EQ(MusicFolder("/home/u/Music/My Song.mp3"), "/home/u/Music/");
    // The position is in milliseconds and the length in seconds: 65000 ms is 01:05 and 180 s is
    // 03:00.
    EXPECT_EQ(PreviewButtonText(65000, 180), "Stop[01:05/03:00]");
    EXPECT_EQ(PreviewButtonText(0, 8), "Stop[00:00/00:08]");
}
