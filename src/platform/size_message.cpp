/*
 * Turns the window's size into a French notice that fits inside that window. The text is formatted
 * once, split at plain spaces into lines measured in characters rather than bytes, then joined
 * again up to the number of rows; lines beyond that are dropped.
 */
#include "platform/size_message.hpp"

#include <cstdio>
#include <string_view>
#include <vector>

namespace orbiconf::platform {
namespace {

// U+00A0: kept with its neighbours, so that no line starts with ":" or "x".
constexpr const char* kGlue = "\u00A0";

bool is_continuation(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if (!is_continuation(c)) ++count;
    }
    return count;
}

// The byte length of the first count characters of text.
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        // Stops at the first byte of the character after the last one wanted, so a multi-byte
        // character is never split: for "né:" and a count of 2 the result is 3.
        if (!is_continuation(text[i]) && seen++ == count) break;
    }
    return i;
}

// Requires a width of at least 1: with 0 the cut below would remove nothing and the loop would not
// end.
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(start, end - start);
        start = end + 1;
        while (characters(word) > width) {
            // Wider than the window: cut it where the window ends.
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            const std::size_t cut = prefix_bytes(word, width);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        // Consecutive spaces give empty words, which add nothing to the line.
        if (word.empty()) continue;
        if (line.empty()) {
            line = word;
        } else if (characters(line) + 1 + characters(word) <= width) {
            line += ' ';
            line += word;
        } else {
            lines.push_back(std::move(line));
            line = word;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

std::string size_message(int columns, int rows, int needed_columns, int needed_rows,
                         bool esc_leaves) {
    char text[256];
    // The glue is not a plain space, so "60 x 20 :" reaches wrap as one word of 9 characters.
    std::snprintf(text, sizeof text,
                  "Fenêtre de %d%sx%s%d%s: orbiconf a besoin d'au moins %d colonnes et %d "
                  "lignes. Agrandissez la fenêtre%s.",
                  columns, kGlue, kGlue, rows, kGlue, needed_columns, needed_rows,
                  esc_leaves ? " (Échap pour quitter)" : "");
    const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 1;
    const std::vector<std::string> lines = wrap(text, width);
    std::string out;
    const std::size_t shown = rows > 0 ? static_cast<std::size_t>(rows) : 1;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) {
        // No CR LF follows the last line, since it would scroll a message that fills the window.
        if (i > 0) out += "\r\n";
        out += lines[i];
    }
    return out;
}

}  // namespace orbiconf::platform
