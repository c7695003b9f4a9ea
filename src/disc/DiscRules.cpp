/*
 * Turns what a drive reports into disc-type codes, a verdict on the medium and a write speed, and
 * builds the names files get on a disc. Nothing is stored between calls. A profile number becomes
 * a type code first, and the acceptance test, the medium check and the speed choice all work on
 * that code. The naming half splits a name into stem and extension, measures it in UTF-16 units
 * and cuts or extends the stem, so that the extension survives.
 */
#include "disc/DiscRules.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace disc {

int DiscTypeFromProfile(int profile) {
    switch (profile) {
        case 0x09:
            return kDiscCdR;
        case 0x0A:
            return kDiscCdRw;
        case 0x11:
            return kDiscDvdR;
        case 0x13:
            return kDiscDvdRwRestricted;
        case 0x14:
            return kDiscDvdRwSequential;
        case 0x1A:
            return kDiscDvdPlusRw;
        case 0x1B:
            return kDiscDvdPlusR;
        case 0x00:
        case 0xFFFF:
            return kDiscUnknown;
        default:
            // No enumerator has this value, so IsAcceptedDiscType refuses it and CheckMediumState
            // answers WrongType, while kDiscUnknown leads to UnknownType. A DVD-ROM, profile 0x10,
            // ends here.
            return 1;
    }
}

bool IsAcceptedDiscType(int type) {
    switch (type) {
        case kDiscCdR:
        case kDiscCdRw:
        case kDiscDvdR:
        case kDiscDvdRwRestricted:
        case kDiscDvdRwSequential:
        case kDiscDvdPlusRw:
        case kDiscDvdPlusR:
            return true;
        default:
            return false;
    }
}

// The first test that matches wins. A written DVD+RW with testBurn set gives SimulateUnsupported;
// only a second call with testBurn false gets as far as NotEmptyRewritable.
MediumVerdict CheckMediumState(const MediumState& state, bool testBurn) {
    if (!state.opened || !state.ready) return MediumVerdict::NotReady;
    if (state.discType == kDiscUnknown) return MediumVerdict::UnknownType;
    if (!IsAcceptedDiscType(state.discType)) return MediumVerdict::WrongType;
    if (testBurn && (state.discType == kDiscDvdPlusRw || state.discType == kDiscDvdPlusR))
        return MediumVerdict::SimulateUnsupported;
    if (!state.notEmpty) return MediumVerdict::Ok;
    // Only accepted types get this far, so the default stands for the four rewritable ones: CD-RW,
    // both DVD-RW modes and DVD+RW.
    switch (state.discType) {
        case kDiscCdR:
        case kDiscDvdR:
        case kDiscDvdPlusR:
            return MediumVerdict::NotEmptyWriteOnce;
        default:
            return MediumVerdict::NotEmptyRewritable;
    }
}

std::string MediumVerdictText(MediumVerdict verdict) {
    switch (verdict) {
        case MediumVerdict::Ok:
            return {};
        case MediumVerdict::NotReady:
            return "DVD/CD Recorder is not ready, please insert a disc and retry.";
        case MediumVerdict::UnknownType:
            return "Unknown disc type inserted. Please take another disc to have a try.";
        case MediumVerdict::WrongType:
            return "A CD-R/RW, DVD-R/RW or DVD+R/RW disc is required. Please insert a "
                   "CD-R/RW,DVD-R/RW "
                   "or DVD+RW disc and retry.";
        case MediumVerdict::SimulateUnsupported:
            return "Simulate is not supported by current medium (DVD+R/RW).\n\nData WILL actually "
                   "be "
                   "written to disc.\n\nWould you like to continue anyway?";
        case MediumVerdict::NotEmptyWriteOnce:
            return "A not empty CD-R or DVD-R/+R disc was inserted. \n\nPlease use an empty disc "
                   "and "
                   "retry";
        case MediumVerdict::NotEmptyRewritable:
            return "A not empty CD-RW or DVD-RW/+RW disc was inserted. \n\nAll data on the disc "
                   "WILL be "
                   "overwritten!\n\nDo you want to continue?";
    }
    return {};
}

int WriteSpeedFor(int discType, int speedIndex, int maxWriteSpeed) {
    static constexpr int kCd[5] = {176, 353, 706, 1400, kMaxSpeed};
    static constexpr int kDvdMinus[5] = {1385, 2770, 5540, 11080, kMaxSpeed};
    static constexpr int kDvdPlus[5] = {3324, 3324, 5540, 11080, kMaxSpeed};
    // Without a known maximum there is nothing to cap against, so every disc type, CD included,
    // gets this one fixed speed.
    if (maxWriteSpeed <= 0) return 1385;
    // In C++ the remainder keeps the sign of the dividend: -1 gives -1, and adding 5 makes it 4,
    // the entry for the drive's maximum.
    int index = speedIndex % 5;
    if (index < 0) index += 5;
    const int* table = nullptr;
    switch (discType) {
        case kDiscCdR:
        case kDiscCdRw:
            table = kCd;
            break;
        case kDiscDvdR:
        case kDiscDvdRwRestricted:
        case kDiscDvdRwSequential:
            table = kDvdMinus;
            break;
        case kDiscDvdPlusRw:
        case kDiscDvdPlusR:
            table = kDvdPlus;
            break;
        default:
            return kMaxSpeed;  // a medium without a table: let the drive choose
    }
    const int speed = table[index];
    // kMaxSpeed is a marker and must pass uncapped. Real speeds are capped: index 3 on a DVD-R
    // with a maximum of 8000 gives 8000, not 11080.
    if (speed != kMaxSpeed && speed > maxWriteSpeed) return maxWriteSpeed;
    return speed;
}

// Position 7 and "/a/b.jpg" give "0007_b.jpg". The number keeps photos of the same name from
// different folders apart; above 9999 it simply grows wider, and the buffer has room for any int.
std::string PhotoDiscName(int position, std::string_view photoPath) {
    const std::filesystem::path path{std::string(photoPath)};
    char number[16];
    std::snprintf(number, sizeof number, "%04d_", position);
    return number + path.stem().string() + path.extension().string();
}

namespace {

// Where the stem of a name ends: before a ";N" version suffix, then at a dot among the last
// five positions before that.
std::size_t StemEnd(const std::string& name) {
    std::size_t end = name.size();
    // Only a one-character version is recognised. In "SHOW.JPG;1" the end moves from 10 to 8, the
    // dot is found at 4, and the extension becomes ".JPG;1".
    if (name.size() >= 2 && name[name.size() - 2] == ';') end = name.size() - 2;
    // The search runs backwards, so the last dot wins. "photo.jpeg" splits at its dot, but in
    // "a.torrent" the dot is too far back and the whole name is stem.
    for (std::size_t back = 1; back <= 5 && back <= end; ++back) {
        if (name[end - back] == '.') return end - back;
    }
    return end;
}

}  // namespace

std::pair<std::string, std::string> SplitDiscName(std::string_view original) {
    const std::string name(original);
    const std::size_t end = StemEnd(name);
    return {name.substr(0, end), name.substr(end)};
}

std::string JolietTimeTail(std::int64_t when) {
    const std::time_t time = static_cast<std::time_t>(when);
    std::tm local{};
    localtime_r(&time, &local);
    char stamp[64];
    // %e pads a one-digit day with a blank, which later becomes a second underscore, as in
    // "_Mon_Jan__5_09_07_03_2026".
    std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &local);
    std::string tail = std::string("_") + stamp;
    while (!tail.empty() && static_cast<unsigned char>(tail.back()) <= 32) tail.pop_back();
    for (char& c : tail) {
        if (static_cast<unsigned char>(c) <= 32 || c == ':') c = '_';
    }
    return tail;
}

// Counts lead bytes without validating the text: a two-byte "é" is one unit, a four-byte emoji
// two.
std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;        // beyond the basic plane: a surrogate pair
    }
    return units;
}

std::string FitName(std::string_view stem, std::string_view tail, std::size_t limit) {
    std::string fitted(stem);
    const std::size_t tailUnits = Utf16Length(tail);
    // Only the stem shrinks: 70 letters with ".jpg" are cut to 60. A tail longer than the limit by
    // itself is returned whole, with an empty stem.
    while (!fitted.empty() && Utf16Length(fitted) + tailUnits > limit) {
        // Drop the last character with all its bytes.
        std::size_t cut = fitted.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(fitted[cut]) & 0xC0) == 0x80) --cut;
        fitted.erase(cut);
    }
    return fitted + std::string(tail);
}

// Padding comes before the split, so an empty name starts as "00" and "x" as "x0".
std::string MakeUniqueJolietName(std::string_view original, std::int64_t when) {
    std::string name(original);
    while (name.size() < 2) name += '0';
    const auto [stem, extension] = SplitDiscName(name);
    return stem + JolietTimeTail(when) + extension;
}

}  // namespace disc
