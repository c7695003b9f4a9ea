/*
 * Small helpers for folders, text encoding and size display.
 */
#include "document/CommonHelpers.h"

#include "platform/SpecialFolders.h"
#include "platform/Utf8.h"

void EnsureFolderExists(std::string& folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    platform::CreateDirectories(folder);
}

void AnsiToUtf8(const std::string& text, std::string& result) {
    result = platform::AnsiToUtf8(text);
}

std::string FormatSizeKB(std::int64_t bytes) {
    if (bytes < 0) bytes = 0;
    // Adding the remainder's 1 after the division cannot overflow, as adding 1023 before it could.
    const std::string digits = std::to_string(bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // In "1233" the comma comes before i = 1, where three digits are left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + " KB";
}
