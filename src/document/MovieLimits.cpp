/*
 * Checks movie values against the inclusive limits and returns either an empty string or a
 * sentence naming the first value out of range.
 */
#include "document/MovieLimits.h"

namespace movielimits {

namespace {
// The unit brings its own leading space, since it is joined directly to the upper limit.
std::string Range(const char* what, int low, int high, const char* unit) {
    return std::string(what) + " must be between " + std::to_string(low) + " and " +
           std::to_string(high) + unit + ".";
}
}  // namespace

std::string CheckMovieSize(int width, int height) {
    if (width < kMinSide || width > kMaxSide) return Range("Width", kMinSide, kMaxSide, " pixels");
    if (height < kMinSide || height > kMaxSide)
        return Range("Height", kMinSide, kMaxSide, " pixels");
    return {};
}

std::string CheckFrameRate(int rate) {
    if (rate < kMinFrameRate || rate > kMaxFrameRate)
        return Range("Frame rate", kMinFrameRate, kMaxFrameRate, " frames per second");
    return {};
}

}  // namespace movielimits
