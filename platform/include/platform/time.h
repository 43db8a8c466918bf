#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Milliseconds since an arbitrary start, in 32 bits: wraps after about 49.7 days,
// so callers compare with unsigned subtraction (now - then).
uint32_t tick_count();

// The current UTC time broken down into fields.
struct SystemTime {
    int year = 0;
    int month = 0;         // 1..12
    int day_of_week = 0;   // 0 = Sunday
    int day = 0;           // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};
SystemTime system_time();

// Whole seconds since the epoch.
std::time_t seconds_now();

} // namespace platform
