#include "labels/label_table.hpp"

#include <algorithm>

#include "lists/entry_number.hpp"
#include "lists/numbered_records.hpp"

namespace orbiconf::labels {

LabelEntry& entry(LabelTable& table, int n) {
    return table.entries.at(static_cast<std::size_t>(n - 1));
}

const LabelEntry& entry(const LabelTable& table, int n) {
    return table.entries.at(static_cast<std::size_t>(n - 1));
}

int entries_in_use(const LabelTable& table) {
    return std::clamp(table.count, 0, kLabelSlots);
}

bool remove_entry(console::Console& console, LabelTable& table, int n) {
    if (!lists::remove_record(console, table.entries, table.count, n)) return false;
    --table.count;
    return true;
}

bool append_entry(console::Console& console, LabelTable& table, int n) {
    if (!lists::append_record(console, table.entries, table.count, n)) return false;
    ++table.count;
    return true;
}

void remove_by_number(console::Console& console, LabelTable& table, lists::Pager& pager) {
    const std::optional<int> number = lists::read_entry_number(console);
    if (!number || !remove_entry(console, table, *number)) return;
    pager.after_removal(table.count);
}

void ask_and_remove_entry(console::Console& console, LabelTable& table, lists::Pager& pager,
                          std::string_view prompt) {
    lists::show_removal_prompt(console, prompt);
    remove_by_number(console, table, pager);
}

void add_entry(console::Console& console, LabelTable& table, const std::function<void(int)>& form) {
    if (append_entry(console, table, table.count + 1)) {
        form(table.count);
        return;
    }
    lists::report_no_room(console);
}

}  // namespace orbiconf::labels
