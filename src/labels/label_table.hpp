#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lists/file_reference.hpp"

namespace orbiconf::labels {

// One label of a program menu, 108 bytes: the label, the file reference it loads, and the
// directory of that file.
struct LabelEntry {
    std::array<std::uint8_t, 108> bytes{};

    static constexpr std::size_t kLabelOffset = 0;  // zero-ended when shorter than 32
    static constexpr std::size_t kLabelSize = 32;
    static constexpr std::size_t kDirectoryOffset = 44;  // zero-ended when shorter than 64
    static constexpr std::size_t kDirectorySize = 64;
    static constexpr std::size_t kSize = kDirectoryOffset + kDirectorySize;

    bool operator==(const LabelEntry&) const = default;
};
static_assert(sizeof(LabelEntry) == LabelEntry::kSize);
static_assert(LabelEntry::kLabelOffset + LabelEntry::kLabelSize ==
              lists::FileReference::kDriveOffset);
static_assert(lists::FileReference::kEnd == LabelEntry::kDirectoryOffset);

inline constexpr int kLabelSlots = 20;
inline constexpr int kLabelsPerPage = 4;

// The label table of a program menu. Records past the count keep whatever was last loaded
// or left there, and go back to the file with the rest.
struct LabelTable {
    std::array<LabelEntry, kLabelSlots> entries{};
    int count = 0;
};

// Entry n (from 1) of the table; n must be 1 to kLabelSlots.
LabelEntry& entry(LabelTable& table, int n);
const LabelEntry& entry(const LabelTable& table, int n);

// The count as an index bound: never below 0 nor past the records, whatever it holds.
int entries_in_use(const LabelTable& table);

// Removes entry n and closes the gap; the former last record keeps a copy of its entry.
// Returns false, changing nothing, when n is not 1 to count.
[[nodiscard]] bool remove_entry(LabelTable& table, int n);

// Adds a cleared entry n, which must be count + 1. Returns false, changing nothing, when the
// table is full or n is out of place.
[[nodiscard]] bool append_entry(LabelTable& table, int n);

}  // namespace orbiconf::labels
