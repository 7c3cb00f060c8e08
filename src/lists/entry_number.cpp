#include "lists/entry_number.hpp"

#include <algorithm>

#include "console/dialogue_left.hpp"
#include "console/help.hpp"
#include "console/input.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::lists {
namespace {

constexpr std::string_view kNoRoomLines[] = {
    "Plus de place : la liste est pleine",
    "Toute touche : revient à la liste"_cp437,
};
constexpr console::HelpText kNoRoomHelp{"Liste pleine", kNoRoomLines};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<int> parse_entry_number(const std::string& line) {
    std::size_t at = 0;
    while (at < line.size() && is_blank(line[at])) ++at;
    // Two characters at most, the sign included, as a scanf width of 2 takes them.
    const std::string field = line.substr(at, 2);
    std::size_t digits_from = 0;
    bool negative = false;
    if (!field.empty() && (field[0] == '-' || field[0] == '+')) {
        negative = field[0] == '-';
        digits_from = 1;
    }
    if (digits_from >= field.size() || !is_digit(field[digits_from])) return std::nullopt;
    int value = 0;
    for (std::size_t i = digits_from; i < field.size() && is_digit(field[i]); ++i) {
        value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<int> read_entry_number(console::Console& console, const console::HelpText& help) {
    // The line stays on the prompt's row: it takes no more than the row can show, and a
    // blank line is typed again in the same place, so the screen never scrolls.
    const int row = console.mirror().row();
    const int column = console.mirror().column();
    const std::size_t room = column < 80 ? static_cast<std::size_t>(80 - column) : 1;
    std::string line;
    for (;;) {
        try {
            line = console::read_line(console, help, room);
        } catch (const console::DialogueLeft&) {
            return std::nullopt;  // Esc: no number, as a line that names none
        }
        if (!std::all_of(line.begin(), line.end(), is_blank)) break;
        console.set_cursor(row, column);
        console.clear_to_end_of_line();
    }
    return parse_entry_number(line);
}

void show_removal_prompt(console::Console& console, std::string_view prompt) {
    console.set_cursor(24, 1);
    console.clear_to_end_of_line();
    console.set_cursor(23, 1);
    console.clear_to_end_of_line();
    console.put_text(prompt);
}

void report_no_room(console::Console& console) {
    console.beep();
    console.set_cursor(20, 15);
    console.put_text("Plus de place");
    (void)console::read_key(console, kNoRoomHelp);
}

}  // namespace orbiconf::lists
