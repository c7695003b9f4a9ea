#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// The rules of the disc subsystem that need no drive: disc-type codes, the medium check,
// write speeds and the names given to files on a disc.
namespace disc {

// Disc-type codes the burn page accepts.
enum DiscType : int {
    kDiscUnknown = 0,
    kDiscCdR = 2,
    kDiscCdRw = 3,
    kDiscDvdR = 5,
    kDiscDvdRwRestricted = 7,
    kDiscDvdRwSequential = 8,
    kDiscDvdPlusRw = 9,
    kDiscDvdPlusR = 13,
};

// The code for an MMC profile number as the burning library reports it; 1 for media that are
// known but cannot be written here (pressed discs, BD, DVD-RAM), 0 for none or unknown.
int DiscTypeFromProfile(int profile);
bool IsAcceptedDiscType(int type);

// What a drive said about its medium.
struct MediumState {
    bool opened = false;  // the drive could be opened at all
    bool ready = false;   // a medium is loaded
    int discType = kDiscUnknown;
    bool notEmpty = false;  // something is written on it
};

// The boxes of the medium check, in the order the check meets them.
enum class MediumVerdict {
    Ok,                   // burning may start
    NotReady,             // box 160, Retry/Cancel
    UnknownType,          // "Unknown disc type inserted..." OK, then refuse
    WrongType,            // box 161, Retry/Cancel
    SimulateUnsupported,  // box 162, Yes clears the test flag and goes on
    NotEmptyWriteOnce,    // box 163, Retry/Cancel
    NotEmptyRewritable,   // box 164, Yes burns (the disc is blanked first)
};

// The first box the page must show for this medium, or Ok. `testBurn` is the project's test
// flag; after the user accepted box 162 the page asks again with it cleared.
MediumVerdict CheckMediumState(const MediumState& state, bool testBurn);
// The text of a verdict's box (empty for Ok).
std::string MediumVerdictText(MediumVerdict verdict);

// Write speed in kB/s for a disc type and the stored speed index (taken modulo 5); 0xFFFF is
// the drive's maximum. `maxWriteSpeed` <= 0 means the speed query failed.
inline constexpr int kMaxSpeed = 0xFFFF;
int WriteSpeedFor(int discType, int speedIndex, int maxWriteSpeed);

// "%04d_%s%s" of the 1-based position, the file name and the extension of a photo's path.
std::string PhotoDiscName(int position, std::string_view photoPath);

// A name's stem and its extension (dot, up to four characters and any ";N" version suffix).
std::pair<std::string, std::string> SplitDiscName(std::string_view name);
// "_" and the local time as ctime gives it, blanks and colons turned into '_'.
std::string JolietTimeTail(std::int64_t when);
// Joliet names hold at most 64 UTF-16 characters.
inline constexpr std::size_t kJolietNameLimit = 64;
std::size_t Utf16Length(std::string_view utf8);
// `stem` cut (at a character boundary) so that stem + tail fits in `limit` UTF-16 characters.
std::string FitName(std::string_view stem, std::string_view tail,
                    std::size_t limit = kJolietNameLimit);

// A new name for a Joliet clash: stem, '_', the local time as ctime gives it with blanks and
// colons turned into '_', and the extension (`when` is seconds since the epoch).
std::string MakeUniqueJolietName(std::string_view name, std::int64_t when);
}  // namespace disc
