#pragma once

#include <string>
#include <vector>

// The WMA decoder lives in a module of its own, the only part of the program that needs
// libavformat and libavcodec (and the hundred-odd libraries they bring): it is loaded when the
// first WMA file is opened, so a program that never meets WMA music does not pay for it at start.
namespace audio {

inline constexpr const char* kWmaModuleName = "pictavo-wma.so";

// The environment variable that names the module's file; when set, no other place is tried
// (a package that keeps the module elsewhere, or a test of a missing module).
inline constexpr const char* kWmaModuleVariable = "PICTAVO_WMA_MODULE";

// Where the module is looked for, in order.
std::vector<std::string> WmaModuleCandidates();

// Whether the module is in the process: false until a WMA codec first opens a file.
bool IsWmaModuleLoaded();

// Loads the module if that was not tried yet; empty when it is loaded, else why it is not
// (the file that is missing, or the library the module could not bring in).
std::string WmaModuleError();

}  // namespace audio
