/*
 * Converts between time_t and the packed 16-bit date and time of a directory entry, in local time
 * both ways; a conversion that fails gives zero.
 */
#include "files/fat_image/dos_clock.hpp"

namespace orbiconf::files::fat {
namespace {

bool local_time(std::time_t when, std::tm& out) {
#ifdef _WIN32
    return localtime_s(&out, &when) == 0;
#else
    return localtime_r(&when, &out) != nullptr;
#endif
}

}  // namespace

DosTimestamp to_dos_timestamp(std::time_t when) {
    std::tm local{};
    if (!local_time(when, local)) return {};
    const int year = local.tm_year + 1900;
    // DOS dates run from 1980 to 2107.
    const int clamped = year < 1980 ? 1980 : (year > 2107 ? 2107 : year);
    DosTimestamp stamp;
    // 5 March 2024 packs as (44 << 9) | (3 << 5) | 5 = 22629, or 0x5865.
    stamp.date = static_cast<std::uint16_t>(((clamped - 1980) << 9) | ((local.tm_mon + 1) << 5) |
                                            local.tm_mday);
    stamp.time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                            (local.tm_sec / 2));
    return stamp;
}

std::time_t from_dos_timestamp(DosTimestamp stamp) {
    std::tm local{};
    local.tm_year = ((stamp.date >> 9) & 0x7F) + 80;
    local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
    local.tm_mday = stamp.date & 0x1F;
    local.tm_hour = (stamp.time >> 11) & 0x1F;
    local.tm_min = (stamp.time >> 5) & 0x3F;
    local.tm_sec = (stamp.time & 0x1F) * 2;
    // The stamp does not say whether summer time applied; -1 leaves mktime to work it out.
    local.tm_isdst = -1;
    // mktime would turn day 0 or month 0 into a day of the month before, so both are refused here.
    if (local.tm_mday == 0 || local.tm_mon < 0) return 0;
    const std::time_t when = std::mktime(&local);
    return when == static_cast<std::time_t>(-1) ? 0 : when;
}

DosTimestamp dos_now() {
    return to_dos_timestamp(std::time(nullptr));
}

}  // namespace orbiconf::files::fat
