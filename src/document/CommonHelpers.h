#pragma once

#include <cstdint>
#include <string>

// Appends a missing '/' to `folder`, then creates every missing folder of the path. A folder
// that cannot be created is left to the caller's next file operation to report.
void EnsureFolderExists(std::string& folder);

// Text to UTF-8. Text is UTF-8 throughout, so valid UTF-8 comes back unchanged; bytes that are
// not UTF-8 (text from the older single-byte code page) are converted as Windows-1252.
void AnsiToUtf8(const std::string& text, std::string& result);

// Kilobytes rounded up, with a comma between groups of three digits and " KB" after them:
// 1263403008 bytes give "1,233,792 KB".
std::string FormatSizeKB(std::int64_t bytes);
