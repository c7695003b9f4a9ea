/*
 * Turns a disc's table of contents into list rows, texts, file names and WAV headers for the
 * import dialog and the ripper. The functions keep no state: each works from its arguments, and
 * only ExplainUnreadableImage touches the file system. Lengths are counted in sectors, 75 to the
 * second.
 */
#include "disc/AudioCdTracks.h"

#include "platform/AtomicFile.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace disc {

std::vector<AudioCdTrack> AudioTracksOf(const CdToc& toc) {
    std::vector<AudioCdTrack> rows;
    for (const TocTrack& t : toc.tracks) {
        // Rows keep the disc's numbering: if track 1 is data, the first row reads "02".
        if (!t.audio) continue;
        AudioCdTrack row;
        row.number = t.number;
        row.start = t.start;
        row.end = t.end;
        char text[32];
        std::snprintf(text, sizeof text, "%02d", t.number);
        row.numberText = text;
        std::snprintf(text, sizeof text, "Track %02d", t.number);
        row.title = text;
        // Needs start and end filled in, as Sectors works from them.
        row.lengthText = TrackLengthText(row.Sectors());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::uint32_t DiscId(const CdToc& toc) {
    std::uint32_t id = 0;
    // Data tracks count too. Starts of 0, 15000 and 32000 give 47000, which RipFolder prints as
    // DISC#B798.
    for (const TocTrack& t : toc.tracks) id += static_cast<std::uint32_t>(t.start);
    return id;
}

std::string TrackLengthText(std::int32_t sectors) {
    if (sectors < 0) sectors = 0;
    char text[32];
    // Left-over sectors are dropped and minutes do not roll into hours: 16280 sectors are 217
    // whole seconds, so "03:37".
    std::snprintf(text, sizeof text, "%02d:%02d", sectors / (kSectorsPerSecond * 60),
                  (sectors / kSectorsPerSecond) % 60);
    return text;
}

std::string RipSummaryText(int rows, int checked, std::int64_t checkedSectors) {
    if (rows <= 0) return "Please insert an Audio CD";
    if (checked <= 0) return "No tracks selected.";
    char text[128];
    // The last field is the sectors left over, 0 to 74 and padded with a blank: 16280 sectors read
    // "03:37: 5".
    std::snprintf(text, sizeof text, "Total %d tracks selected, Length : %02d:%02d:%2d", checked,
                  static_cast<int>(checkedSectors / (kSectorsPerSecond * 60)),
                  static_cast<int>((checkedSectors / kSectorsPerSecond) % 60),
                  static_cast<int>(checkedSectors % kSectorsPerSecond));
    return text;
}

std::string SanitizeTrackTitle(const std::string& title) {
    std::string name = title;
    for (char& c : name) {
        // strchr also matches the string's terminator, so a null character has to be excluded by
        // itself. "Side A/B?" becomes "Side A_B_".
        if (std::strchr("*:?|/\\<>\"", c) != nullptr && c != '\0') c = '_';
    }
    return name;
}

std::string RipFolder(const std::string& tempFolder, std::uint32_t discId) {
    std::string folder = tempFolder;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    char disc[32];
    std::snprintf(disc, sizeof disc, "DISC#%X/", discId);
    // The ending slash matters, since CreateFresh appends the file name directly. "/tmp/p//" with
    // id 47000 gives "/tmp/p/AudioCD/DISC#B798/".
    return folder + "/AudioCD/" + disc;
}

std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes) {
    std::vector<std::uint8_t> h(44);
    // Stores the low byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00
    // 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        h[at] = static_cast<std::uint8_t>(v);
        h[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so 44 - 8 = 36 is added: 705600 bytes of
    // samples give 705636.
    put32(4, dataBytes + 36);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    put32(28, kCdBytesPerSecond);
    // One stereo sample takes 2 * 2 = 4 bytes, and 44100 * 4 is the byte rate above.
    put16(32, 4);
    put16(34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(40, dataBytes);
    return h;
}

std::string ExplainUnreadableImage(const std::string& driveName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path image(driveName);
    std::string ext = image.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Other names, such as that of a device, get no explanation.
    if (ext != ".cue" && ext != ".bin" && ext != ".toc") return {};
    if (!fs::is_regular_file(image, ec)) return "The disc image " + driveName + " is missing.";
    // Only CUE sheets are searched for the names of further files.
    if (ext != ".cue") return {};
    std::string sheet;
    if (!platform::ReadWholeFile(driveName, sheet, nullptr, 1 << 20)) {
        return "The CUE sheet " + driveName + " cannot be read.";
    }
    std::istringstream lines(sheet);
    for (std::string line; std::getline(lines, line);) {
        std::size_t p = line.find_first_not_of(" \t");
        // Blanks before the keyword are allowed, but it must be in upper case.
        if (p == std::string::npos || line.compare(p, 5, "FILE ") != 0) continue;
        p += 5;
        std::string name;
        if (p < line.size() && line[p] == '"') {
            const std::size_t close = line.find('"', p + 1);
            // A name without its closing quote cannot be told, so the line is passed over.
            if (close == std::string::npos) continue;
            name = line.substr(p + 1, close - p - 1);
        } else {
            const std::size_t space = line.find(' ', p);
            // An unquoted name ends at the first space: FILE disc.bin BINARY gives disc.bin.
            name = line.substr(p, space == std::string::npos ? std::string::npos : space - p);
        }
        fs::path data(name);
        // Relative names are meant from the sheet's folder, not the current one.
        if (data.is_relative()) data = image.parent_path() / data;
        // The first missing file ends the search.
        if (!fs::is_regular_file(data, ec)) {
            return "The CUE sheet " + driveName + " names the file " + name + ", which is missing.";
        }
    }
    return {};
}

}  // namespace disc
