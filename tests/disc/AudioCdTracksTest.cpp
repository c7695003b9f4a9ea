/*
 * Checks the rules that turn a disc's table of contents into a rip: the disc number and its
 * folder, the track rows, the length texts, the file names and the WAV header. Tables of contents
 * are built in memory by TocOf, so no drive is needed. Only the last test touches the disk, with a
 * CUE sheet in a temporary folder that it completes step by step.
 */
#include "disc/AudioCdTracks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/ScopedTemp.h"

using namespace disc;

namespace {

// Takes a start sector and an audio flag per track and numbers the tracks from 1. Each track ends
// where the next one starts, and the last ends at the lead-out, so end is exclusive.
CdToc TocOf(std::vector<std::pair<std::int32_t, bool>> starts, std::int32_t leadOut) {
    CdToc toc;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        TocTrack t;
        t.number = static_cast<int>(i + 1);
        t.start = starts[i].first;
        t.end = i + 1 < starts.size() ? starts[i + 1].first : leadOut;
        t.audio = starts[i].second;
        toc.tracks.push_back(t);
    }
    toc.leadOut = leadOut;
    return toc;
}

}  // namespace

// The lead-out stays out of the sum: 0 + 15000 + 30000 = 45000, which is AFC8 in upper-case hex.
// The second folder shows that doubled trailing slashes collapse into one.
TEST(AudioCdTracks, DiscIdIsTheSumOfTheStartsAndNamesTheFolder) {
    const CdToc toc = TocOf({{0, true}, {15000, true}, {30000, true}}, 43500);
    EXPECT_EQ(DiscId(toc), 45000u);
    EXPECT_EQ(RipFolder("/tmp/p/temp/", DiscId(toc)), "/tmp/p/temp/AudioCD/DISC#AFC8/");
    EXPECT_EQ(RipFolder("/tmp/p/temp//", 0xABCu), "/tmp/p/temp/AudioCD/DISC#ABC/");
}

// Rows keep the track number of the disc, so the first row here is track 2. Its length is 13800 -
// 300 = 13500 sectors, and at 75 sectors a second that is 180 seconds.
TEST(AudioCdTracks, RowsNameAndTimeEachAudioTrack) {
    const CdToc toc = TocOf({{0, false}, {300, true}, {13800, true}}, 13875);
    const auto rows = AudioTracksOf(toc);
    ASSERT_EQ(rows.size(), 2u);  // the data track is not offered
    EXPECT_EQ(rows[0].number, 2);
    EXPECT_EQ(rows[0].numberText, "02");
    EXPECT_EQ(rows[0].title, "Track 02");
    EXPECT_EQ(rows[0].Sectors(), 13500);
    EXPECT_EQ(rows[0].lengthText, "03:00");
    EXPECT_EQ(rows[1].title, "Track 03");
    EXPECT_EQ(rows[1].lengthText, "00:01");
    EXPECT_TRUE(AudioTracksOf(TocOf({{0, false}}, 900)).empty());
}

TEST(AudioCdTracks, LengthAndSummaryTexts) {
    struct Case {
        std::int32_t sectors;
        const char* text;
    };
    // Part seconds are cut off, not rounded: 4499 sectors are 59 full seconds and 74 sectors over.
    // A negative length counts as zero.
    for (const Case& c :
         {Case{0, "00:00"}, Case{74, "00:00"}, Case{75, "00:01"}, Case{4499, "00:59"},
          Case{4500, "01:00"}, Case{13500, "03:00"}, Case{-5, "00:00"}}) {
        EXPECT_EQ(TrackLengthText(c.sectors), c.text) << c.sectors;
    }
    EXPECT_EQ(RipSummaryText(0, 0, 0), "Please insert an Audio CD");
    EXPECT_EQ(RipSummaryText(4, 0, 0), "No tracks selected.");
    // 4882 sectors are 65 seconds and 7 sectors, and the summary shows that remainder as a third,
    // space-padded field.
    EXPECT_EQ(RipSummaryText(4, 2, 4500 + 75 * 5 + 7),
              "Total 2 tracks selected, Length : 01:05: 7");
}

// Each forbidden character becomes one underscore while dots stay, so "../x" loses its separator
// and remains a single path component.
TEST(AudioCdTracks, TitlesBecomeSafeFileNames) {
    EXPECT_EQ(SanitizeTrackTitle("Track 03"), "Track 03");
    EXPECT_EQ(SanitizeTrackTitle("a*b:c?d|e/f\\g<h>i\"j"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(SanitizeTrackTitle("../x"), ".._x");
}

TEST(AudioCdTracks, WavHeaderFields) {
    const auto h = WavHeader(1000);
    ASSERT_EQ(h.size(), 44u);
    auto u32 = [&](int at) {
        // The top byte is widened to unsigned before the shift, because shifting it as an int
        // could reach the sign bit.
        return static_cast<std::uint32_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16 |
                                          static_cast<std::uint32_t>(h[at + 3]) << 24);
    };
    auto u16 = [&](int at) { return h[at] | h[at + 1] << 8; };
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 + 1000 = 1036.
    EXPECT_EQ(u32(4), 1036u);
    EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 176400u);
    EXPECT_EQ(u16(32), 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
    EXPECT_EQ(u32(40), 1000u);
}

TEST(AudioCdTracks, AnImageThatCannotBeReadSaysWhy) {
    testsupport::ScopedTempFolder temp("cdimage");
    const std::string cue = temp / "disc.cue";
    std::ofstream(cue) << "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    EXPECT_EQ(ExplainUnreadableImage(cue),
              "The CUE sheet " + cue + " names the file gone.bin, which is missing.");
    // With the BIN file now beside the sheet the same call finds nothing to explain, which shows
    // that the name is resolved against the sheet's folder.
    std::ofstream(temp / "gone.bin") << std::string(2352, '\0');
    EXPECT_EQ(ExplainUnreadableImage(cue), "");
    EXPECT_EQ(ExplainUnreadableImage(temp / "nothing.cue"),
              "The disc image " + (temp / "nothing.cue") + " is missing.");
    EXPECT_EQ(ExplainUnreadableImage("/dev/sr0"), "");
}
