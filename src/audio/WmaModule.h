#pragma once

#include <string>
#include <vector>

// The WMA decoder lives in a module of its own, the only part of the program that needs
// libavformat and libavcodec (and the hundred-odd libraries they bring): it is loaded when the
// first WMA file is opened, so a program that never meets WMA music does not pay for it at start.
namespace audio {

inline constexpr const char* kWmaModuleName = "pictavo-wma.so";

// Where the module is looked for, in order.
std::vector<std::string> WmaModuleCandidates();

// Whether the module is in the process: false until a WMA codec first opens a file.
bool IsWmaModuleLoaded();

// Loads the module if that was not tried yet; empty when it is loaded, else why it is not.
std::string WmaModuleError();

}  // namespace audio
