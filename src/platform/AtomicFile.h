#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to `path` through a temporary file in the same folder, flushed and then
// renamed over the target, so readers see either the old file or the whole new one. On
// failure the old file is untouched, the temporary is removed, and `error` says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole file; false (with `error`) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

}  // namespace platform
