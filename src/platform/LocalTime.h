#pragma once

namespace platform {

struct LocalTime {
    int year;   // e.g. 2007
    int month;  // 1..12
    int day;    // 1..31
    int hour;
    int minute;
    int second;
};

// The current wall-clock time in the user's time zone.
LocalTime GetLocalTime();

}  // namespace platform
