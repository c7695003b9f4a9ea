#pragma once

#include "disc/DriveManager.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace disc {

inline constexpr std::int32_t kSectorsPerSecond = 75;
inline constexpr std::uint32_t kCdBytesPerSecond = 176400;

// One row of the import dialog's track list.
struct AudioCdTrack {
    int number = 0;  // the track's number on the disc
    std::int32_t start = 0;
    std::int32_t end = 0;    // one past the last sector
    std::string numberText;  // "%02d"
    std::string title;       // "Track %02d"
    std::string lengthText;  // "mm:ss"
    std::int32_t Sectors() const { return end > start ? end - start : 0; }
};

// The audio tracks of a TOC in disc order; data tracks are left out.
std::vector<AudioCdTrack> AudioTracksOf(const CdToc& toc);
// The sum of the start sectors of every track (32-bit, wrapping).
std::uint32_t DiscId(const CdToc& toc);
// "mm:ss" of a length in sectors.
std::string TrackLengthText(std::int32_t sectors);
// The summary under the list: no rows, none checked, or the count and length of the checked.
std::string RipSummaryText(int rows, int checked, std::int64_t checkedSectors);

// The title with each of * : ? | / \ < > and the double quote replaced by an underscore.
std::string SanitizeTrackTitle(const std::string& title);
// temporary folder + "AudioCD/DISC#<id in upper-case hex>/".
std::string RipFolder(const std::string& tempFolder, std::uint32_t discId);
// The 44-byte header of a 16-bit stereo 44.1 kHz PCM WAV file with `dataBytes` of samples.
std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes);

// Why an image drive gives no TOC, when that can be told from its files: a CUE sheet that
// names a missing BIN, or an image file that is gone. Empty when nothing is known.
std::string ExplainUnreadableImage(const std::string& driveName);

}  // namespace disc
