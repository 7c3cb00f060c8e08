#pragma once

#include <cstdint>
#include <ctime>

namespace orbiconf::files::fat {

// A date and a time as a directory entry holds them (local time, two-second steps).
struct DosTimestamp {
    std::uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
    std::uint16_t time = 0;  // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
};

DosTimestamp to_dos_timestamp(std::time_t when);
// The moment a DOS date and time stand for, in local time; 0 for a date that is none.
std::time_t from_dos_timestamp(DosTimestamp stamp);

// Now, as DOS stamps a file it writes.
DosTimestamp dos_now();

}  // namespace orbiconf::files::fat
