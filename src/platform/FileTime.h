#pragma once

#include <string>

namespace platform {

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

// The file's last modification time in the local time zone. False when the file cannot be
// found or is not a regular file.
bool GetFileModificationTime(const std::string& path, LocalDateTime& out);

}  // namespace platform
