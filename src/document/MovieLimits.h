#pragma once

#include <string>

// The movie values a classic slide show can be built with. The options page refuses anything
// outside them, and a publish run refuses a project that holds such values (from an old or
// edited project file) instead of writing a movie no player shows.
namespace movielimits {

inline constexpr int kMinSide = 18;    // pixels, width and height
inline constexpr int kMaxSide = 2880;  // the largest stage a version 6 player shows
inline constexpr int kMinFrameRate = 1;
inline constexpr int kMaxFrameRate = 120;

// Empty when the values can be built; else one sentence naming the value and its range.
std::string CheckMovieSize(int width, int height);
std::string CheckFrameRate(int rate);

}  // namespace movielimits
