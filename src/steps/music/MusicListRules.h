#pragma once

#include <cstdint>
#include <string>

namespace steps {

// What the music pages decide about a file before it joins the list.
enum class MusicFileVerdict {
    Ok,
    Missing,       // left out without a word
    NotRegular,    // a folder, a FIFO, a device: never opened
    TooLarge,      // beyond the music read limit
    TooSmall,      // at most 30720 bytes (307200 for a wave file)
    Unreadable,    // no playing time could be read: not audio, or cut short
    TooShort,      // 5 seconds or less
    NoWmaDecoder,  // a WMA file, but the WMA decoder module cannot be loaded
};

struct MusicFileCheck {
    MusicFileVerdict verdict = MusicFileVerdict::Missing;
    int seconds = 0;  // the playing time when it was read
};

inline constexpr std::uint64_t kMinMusicBytes = 30720;
inline constexpr std::uint64_t kMinWaveBytes = 307200;
inline constexpr int kMinMusicSeconds = 5;

// Looks at the file's status first, so a FIFO or a device never blocks the caller, then reads
// its playing time.
MusicFileCheck CheckMusicFile(const std::string& path);
// The sentence the page shows under the caption "Invalid File"; empty for Ok and Missing.
std::string DescribeMusicRefusal(const std::string& path, MusicFileVerdict verdict);

// The question the page asks (caption "Error", Yes and No) for NoWmaDecoder: what is missing,
// what to install, and whether to read the help page on WMA support.
std::string WmaUnsupportedQuestion();
// The help page on WMA support, on the maker's site whose address is the update-server setting.
std::string WmaHelpAddress(const std::string& siteAddress);

// "mm:ss", or "hh:mm:ss" from one hour on.
std::string MusicLengthText(int seconds);
// The file name with its extension, and the folder with its trailing separator.
std::string MusicFileName(const std::string& path);
std::string MusicFolder(const std::string& path);
// The preview button while playing: "Stop[mm:ss/mm:ss]" of the elapsed and the whole time.
std::string PreviewButtonText(std::int64_t elapsedMs, int seconds);

}  // namespace steps
