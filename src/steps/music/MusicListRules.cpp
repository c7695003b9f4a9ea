/*
 * Decides whether a file may join a music list and produces the texts the music pages show about
 * it. CheckMusicFile runs from cheap checks to costly ones, and the first that fails settles the
 * verdict; DescribeMusicRefusal turns that verdict into a sentence. The other functions format
 * times and split paths. No state is kept here between calls.
 */
#include "steps/music/MusicListRules.h"

#include "audio/AudioItem.h"
#include "audio/WmaModule.h"
#include "platform/AtomicFile.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace steps {

namespace {

// Compares without regard to ASCII case; `wanted` must be lower case with its dot. The size test
// admits three-letter extensions only: "Song.WAV" gives ".WAV", then ".wav", and matches, while
// "song.wave" stops at the length.
bool HasExtension(const std::string& path, const char* wanted) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext.size() != 4) return false;
    std::string lower;
    for (char c : ext) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == wanted;
}

bool IsWaveFile(const std::string& path) {
    return HasExtension(path, ".wav");
}

// The pattern must hold exactly one %s. The path is passed as an argument, so a percent sign in it
// is printed as it stands.
std::string Fill(const char* pattern, const std::string& path) {
    // The first pass only measures. The buffer gets one extra byte because snprintf also writes a
    // terminating zero, which pop_back() then removes from the string.
    const int n = std::snprintf(nullptr, 0, pattern, path.c_str());
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, path.c_str());
    text.pop_back();
    return text;
}

}  // namespace

MusicFileCheck CheckMusicFile(const std::string& path) {
    // The verdict starts as Missing, so each early return that sets nothing reports the file as
    // missing, including one whose status or size cannot be read.
    MusicFileCheck check;
    std::error_code ec;
    // status() follows symbolic links: a link to a regular file passes, and one whose target is
    // gone counts as missing.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return check;
    if (!std::filesystem::is_regular_file(status)) {
        check.verdict = MusicFileVerdict::NotRegular;
        return check;
    }
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return check;
    if (size > platform::kMusicFileLimit) {
        check.verdict = MusicFileVerdict::TooLarge;
        return check;
    }
    // The limits themselves are refused: a wave file of 307200 bytes is too small and one of
    // 307201 goes on; for other files the border is 30720.
    if (size <= (IsWaveFile(path) ? kMinWaveBytes : kMinMusicBytes)) {
        check.verdict = MusicFileVerdict::TooSmall;
        return check;
    }
    // Without its decoder a WMA file cannot be read, whatever it holds: that is no fault of
    // the file.
    if (HasExtension(path, ".wma") && !audio::WmaModuleError().empty()) {
        check.verdict = MusicFileVerdict::NoWmaDecoder;
        return check;
    }
    check.seconds = GetAudioFileDuration(path);
    // Zero or less means no playing time was found, 1 to 5 seconds is too short, and 6 is the
    // first accepted length.
    if (check.seconds <= 0) {
        check.verdict = MusicFileVerdict::Unreadable;
    } else if (check.seconds <= kMinMusicSeconds) {
        check.verdict = MusicFileVerdict::TooShort;
    } else {
        check.verdict = MusicFileVerdict::Ok;
    }
    return check;
}

std::string DescribeMusicRefusal(const std::string& path, MusicFileVerdict verdict) {
    switch (verdict) {
        case MusicFileVerdict::Ok:
        case MusicFileVerdict::Missing:
            return {};
        case MusicFileVerdict::NotRegular:
            return Fill("The file %s is not a music file: it is a folder, a pipe or a device.",
                        path);
        // The size is written out in the sentence, so a change of platform::kMusicFileLimit needs
        // a change here too.
        case MusicFileVerdict::TooLarge:
            return Fill("The file %s is larger than 1 GB, too large to be used as music.", path);
        case MusicFileVerdict::TooSmall:
            return Fill("The file %s is corrupt or the size is too small.", path);
        case MusicFileVerdict::Unreadable:
            return Fill("The file %s is corrupt or is not an MP3, WMA or WAV music file.", path);
        case MusicFileVerdict::TooShort:
            return Fill("The music file %s is too small.", path);
        case MusicFileVerdict::NoWmaDecoder:
            return WmaUnsupportedQuestion();
    }
    return {};
}

std::string WmaUnsupportedQuestion() {
    // The text ends with a blank, as the question always did.
    return "WMA is not supported yet!\n\n" + audio::WmaModuleError() +
           "\n\nThe module comes with Pictavo Professional and needs the libavformat and "
           "libavcodec libraries: install the program again, together with those libraries, to "
           "add WMA support.\n\nWould you like to read more information about how to add WMA "
           "support now? ";
}

// Strips all trailing slashes so that exactly one separates the two parts: "site//" becomes
// "site/wma_help.html".
std::string WmaHelpAddress(const std::string& siteAddress) {
    std::string base = siteAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/wma_help.html";
}

// Negative times count as zero. 3599 seconds give "59:59", and 3725 give "01:02:05".
std::string MusicLengthText(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60,
                      seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    }
    return text;
}

std::string MusicFileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Keeps the slash, so folder plus file name gives the path again: "a/b.mp3" yields "a/". A path
// without a slash yields an empty text.
std::string MusicFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Elapsed time is cut to whole seconds, so 75999 ms shows as 01:15. Minutes run on past 59 instead
// of turning into hours: a length of 3725 seconds shows as 62:05.
std::string PreviewButtonText(std::int64_t elapsedMs, int seconds) {
    if (elapsedMs < 0) elapsedMs = 0;
    char text[64];
    std::snprintf(text, sizeof text, "Stop[%02d:%02d/%02d:%02d]",
                  static_cast<int>(elapsedMs / 60000), static_cast<int>((elapsedMs / 1000) % 60),
                  seconds / 60, seconds % 60);
    return text;
}

}  // namespace steps
