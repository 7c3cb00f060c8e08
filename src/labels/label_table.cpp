/*
 * Keeps the label count in step with the records: it moves only after the shared record functions
 * have accepted the change.
 */
#include "labels/label_table.hpp"

#include <algorithm>

#include "lists/numbered_records.hpp"

namespace orbiconf::labels {

LabelEntry& entry(LabelTable& table, int n) {
    // Entry 1 is at index 0; n = 0 wraps to a huge index, which at() rejects with
    // std::out_of_range.
    return table.entries.at(static_cast<std::size_t>(n - 1));
}

const LabelEntry& entry(const LabelTable& table, int n) {
    return table.entries.at(static_cast<std::size_t>(n - 1));
}

int entries_in_use(const LabelTable& table) {
    return std::clamp(table.count, 0, kLabelSlots);
}

bool remove_entry(LabelTable& table, int n) {
    if (!lists::remove_record(table.entries, table.count, n)) return false;
    --table.count;
    return true;
}

bool append_entry(LabelTable& table, int n) {
    if (!lists::append_record(table.entries, table.count, n)) return false;
    ++table.count;
    return true;
}

}  // namespace orbiconf::labels
