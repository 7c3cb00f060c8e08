#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/help.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::lists {

// What the number line of a removal does with a line, in the help of each list's R.
inline constexpr std::string_view kRemovalNumberLines[] = {
    "Entrée seule : le numéro est redemandé"_cp437,
    "Une ligne qui ne commence pas par un numéro (x puis Entrée) :"_cp437,
    "  rien n'est retiré ; un numéro hors de la liste : un bip"_cp437,
    "Échap : revient à la liste sans rien retirer"_cp437,
};

// The number at the start of a typed line, after blanks: an optional sign and digits, two
// characters at most; nothing when the line does not start with one.
[[nodiscard]] std::optional<int> parse_entry_number(const std::string& line);

// Reads an entry number on one typed line at the cursor (the caller has drawn the prompt).
// Blank lines are typed again in the same place; a line that does not start with a number
// gives nothing, and so does Esc. help is the help of F1.
[[nodiscard]] std::optional<int> read_entry_number(console::Console& console,
                                                   const console::HelpText& help);

// The R command's prompt: clears rows 24 and 23 and shows the prompt at (23, 1).
void show_removal_prompt(console::Console& console, std::string_view prompt);

// A full list's answer to A: a beep, "Plus de place" at (20, 15), then one key, read and
// ignored.
void report_no_room(console::Console& console);

}  // namespace orbiconf::lists
