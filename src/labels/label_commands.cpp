/*
 * Carries out the add and remove commands on a label table and keeps count, records and page
 * consistent. A removal moves the pager itself, while add_entry leaves paging to its caller and
 * undoes the append when the form throws DialogueLeft.
 */
#include "labels/label_commands.hpp"

#include <algorithm>
#include <optional>

#include "console/dialogue_left.hpp"
#include "lists/entry_number.hpp"

namespace orbiconf::labels {

void remove_by_number(console::Console& console, LabelTable& table, lists::Pager& pager,
                      const console::HelpText& help) {
    const std::optional<int> number = lists::read_entry_number(console, help);
    if (!number) return;
    if (!remove_entry(table, *number)) {
        console.beep();
        return;
    }
    // remove_entry has already lowered the count, so the pager sees the new one.
    pager.after_removal(table.count);
}

void ask_and_remove_entry(console::Console& console, LabelTable& table, lists::Pager& pager,
                          std::string_view prompt, const console::HelpText& help) {
    lists::show_removal_prompt(console, prompt);
    remove_by_number(console, table, pager, help);
}

bool add_entry(console::Console& console, LabelTable& table, const std::function<void(int)>& form) {
    const int count = table.count;
    // The record the new entry takes, put back when the form is left.
    const LabelEntry before = table.entries[static_cast<std::size_t>(
        std::clamp(count, 0, static_cast<int>(table.entries.size()) - 1))];
    if (!append_entry(table, count + 1)) {
        lists::report_no_room(console);
        // True as well when the table is full: false is kept for a form given up.
        return true;
    }
    try {
        form(table.count);
    } catch (const console::DialogueLeft&) {
        // With 3 entries the form ran on entry 4, so the record to restore is at index 3, the old
        // count.
        table.entries[static_cast<std::size_t>(count)] = before;
        table.count = count;
        return false;
    }
    return true;
}

}  // namespace orbiconf::labels
