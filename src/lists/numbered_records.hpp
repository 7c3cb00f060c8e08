#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace orbiconf::lists {

// The two changes a numbered list of fixed records allows. Entry k (from 1) lives in
// records[k - 1]; the caller keeps the count and applies the change to it on success.

// Removes entry n of the first `count` records and closes the gap; the former last record
// keeps a copy of its entry. Returns false, changing nothing, when n is not 1 to count. A
// count past the records (read from a file) never reaches past them.
template <typename Record, std::size_t N>
[[nodiscard]] bool remove_record(std::array<Record, N>& records, int count, int n) {
    const int in_use = std::clamp(count, 0, static_cast<int>(N));
    if (n < 1 || n > in_use) return false;
    std::copy(records.begin() + n, records.begin() + in_use, records.begin() + (n - 1));
    return true;
}

// Clears record n for a new entry, n being count + 1. Returns false, changing nothing, when
// every record is in use or n is out of place.
template <typename Record, std::size_t N>
[[nodiscard]] bool append_record(std::array<Record, N>& records, int count, int n) {
    const int capacity = static_cast<int>(N);
    if (count >= capacity || n < 1 || n > capacity || n > count + 1) return false;
    records[static_cast<std::size_t>(n - 1)] = Record{};
    return true;
}

}  // namespace orbiconf::lists
