#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orbiconf::entries {

inline constexpr std::size_t kEntryRecordSize = 108;
inline constexpr int kEntrySlots = 20;

// The numbered list of 108-byte records shared by the label and signature editors.
struct EntryTable {
    std::array<std::array<std::uint8_t, kEntryRecordSize>, kEntrySlots> slots{};
    std::array<std::uint8_t, kEntryRecordSize> spare_slot{};
    std::int16_t count = 0;
    std::int16_t capacity = 0;
    std::int16_t per_page = 0;
    std::int16_t record_size = 0;
    std::int16_t page = 0;
};

}  // namespace orbiconf::entries
