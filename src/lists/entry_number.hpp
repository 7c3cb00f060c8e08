#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace orbiconf::lists {

// The number at the start of a typed line, after blanks: an optional sign and digits, two
// characters at most; nothing when the line does not start with one.
[[nodiscard]] std::optional<int> parse_entry_number(const std::string& line);

// Reads an entry number on one typed line at the cursor (the caller has drawn the prompt).
// Blank lines are typed again in the same place; a line that does not start with a number
// gives nothing.
[[nodiscard]] std::optional<int> read_entry_number(console::Console& console);

// The R command's prompt: clears rows 24 and 23 and shows the prompt at (23, 1).
void show_removal_prompt(console::Console& console, std::string_view prompt);

// A full list's answer to A: a beep, "Plus de place" at (20, 15), then one key, read and
// ignored.
void report_no_room(console::Console& console);

}  // namespace orbiconf::lists
