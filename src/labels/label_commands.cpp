#include "labels/label_commands.hpp"

#include <optional>

#include "lists/entry_number.hpp"

namespace orbiconf::labels {

void remove_by_number(console::Console& console, LabelTable& table, lists::Pager& pager) {
    const std::optional<int> number = lists::read_entry_number(console);
    if (!number) return;
    if (!remove_entry(table, *number)) {
        console.beep();
        return;
    }
    pager.after_removal(table.count);
}

void ask_and_remove_entry(console::Console& console, LabelTable& table, lists::Pager& pager,
                          std::string_view prompt) {
    lists::show_removal_prompt(console, prompt);
    remove_by_number(console, table, pager);
}

void add_entry(console::Console& console, LabelTable& table, const std::function<void(int)>& form) {
    if (append_entry(table, table.count + 1)) {
        form(table.count);
        return;
    }
    lists::report_no_room(console);
}

}  // namespace orbiconf::labels
