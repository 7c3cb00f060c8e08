#pragma once

#include <cstddef>
#include <cstdint>

#include "labels/label_table.hpp"

namespace orbiconf::testing {

// A record whose every byte tells which entry it was made for.
inline labels::LabelEntry marked(int mark) {
    labels::LabelEntry label;
    for (std::size_t i = 0; i < label.bytes.size(); ++i) {
        label.bytes[i] = static_cast<std::uint8_t>(mark * 7 + static_cast<int>(i));
    }
    return label;
}

// A label table holding `count` marked entries and marked leftovers in the other records.
inline labels::LabelTable label_table(int count) {
    labels::LabelTable table;
    table.count = count;
    for (int k = 1; k <= labels::kLabelSlots; ++k)
        table.entries[static_cast<std::size_t>(k - 1)] = marked(k);
    return table;
}

}  // namespace orbiconf::testing
