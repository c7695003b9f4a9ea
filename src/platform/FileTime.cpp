/*
 * Fills a calendar date and time from a regular file's modification stamp, leaving the output
 * untouched on failure.
 */
#include "platform/FileTime.h"

#include <sys/stat.h>
#include <ctime>

namespace platform {

bool GetFileModificationTime(const std::string& path, LocalDateTime& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    if (!::localtime_r(&t, &tm)) return false;
    // tm counts years from 1900 and months from 0: 107 and 0 give 2007 and 1.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return true;
}

}  // namespace platform
