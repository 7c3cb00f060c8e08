#include "console/input.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

#include "console/dialogue_left.hpp"
#include "console/help.hpp"
#include "console/key_mapping.hpp"
#include "platform/control_bytes.hpp"

namespace orbiconf::console {
namespace {

// BS, blank, BS: the character before the cursor disappears from the screen.
void erase_last_character(Console& console) {
    console.put_char(platform::kBackspace);
    console.put_char(' ');
    console.put_char(platform::kBackspace);
}

// The next key as the keyboard gives it, past any F1: F1 shows the help and reads on.
platform::DosKey read_past_help(Console& console) {
    for (;;) {
        const platform::DosKey pressed = console.read_dos_key();
        if (key_of(pressed).kind != KeyKind::help) return pressed;
        show_help(console);
    }
}

}  // namespace

Key read_key(Console& console) {
    return key_of(read_past_help(console));
}

Key read_key(Console& console, const HelpText& help) {
    HelpScope scope(console, help);
    return read_key(console);
}

void input_text_field(Console& console, int max, char* buffer, const HelpText& help) {
    HelpScope scope(console, help);
    // What the buffer held, put back when Esc abandons the entry.
    const std::vector<char> before(buffer, buffer + max + 1);
    int stored = 0;
    for (;;) {
        const Key key = read_key(console);
        if (key == key_escape) {
            std::memcpy(buffer, before.data(), before.size());
            throw DialogueLeft{};
        }
        if (key == key_enter || stored == max) break;
        if (!key.typed() && !(key == key_left)) {
            // Arrows, Home, End, Del, function keys and PgUp/PgDn would land in the text as
            // letters or control bytes.
            console.beep();
            continue;
        }
        if (key == key_left) {
            if (stored == 0) {
                console.beep();
            } else {
                --stored;
                erase_last_character(console);
            }
            continue;
        }
        if (stored == 0) {
            // The first character blanks the whole field before it is shown.
            blank_ahead(console, max);
        }
        buffer[stored++] = static_cast<char>(key.code);
        console.put_char(key.code);
    }
    buffer[stored] = '\0';
}

void blank_ahead(Console& console, int count) {
    for (int i = 0; i < count; ++i) console.put_char(' ');
    for (int i = 0; i < count; ++i) console.put_char(platform::kBackspace);
}

bool is_hex_digit(int key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F');
}

int hex_digit_value(int key) {
    return key <= '9' ? key - '0' : key - 'A' + 10;
}

int input_hex_digit(Console& console, const HexGrid& grid, int& cell) {
    for (;;) {
        const int key = read_key(console).command();
        if (key == key_escape) throw DialogueLeft{};
        if (key == key_ctrl_y || key == key_down) return key;
        if (key == key_left) {
            if (grid.arrows_locked || cell == 0) continue;
            --cell;
            place_hex_cursor(console, grid, cell);
        } else if (key == key_right) {
            if (grid.arrows_locked) continue;
            if (cell >= grid.last_cell) return key_down;
            ++cell;
            place_hex_cursor(console, grid, cell);
        } else if (is_hex_digit(key)) {
            console.reverse_on();
            console.put_char(static_cast<std::uint8_t>(key));
            console.reverse_off();
            return key;
        }
    }
}

void place_hex_cursor(Console& console, const HexGrid& grid, int cell) {
    if (cell < 16) {
        console.set_cursor(grid.row, grid.first_column + 3 * cell);
    } else {
        console.set_cursor(grid.row + grid.row_step, grid.first_column + 3 * (cell - 16));
    }
}

std::string read_line(Console& console, const HelpText& help, std::size_t max_length) {
    HelpScope scope(console, help);
    std::string line;
    for (;;) {
        const platform::DosKey pressed = read_past_help(console);
        if (pressed.extended()) {
            console.beep();  // extended keys take no part in a typed line
            continue;
        }
        // The line keeps what was typed, unfolded.
        const std::uint8_t byte = pressed.code;
        if (byte == key_enter) {
            console.put_char('\n');
            return line;
        }
        if (byte == key_escape) throw DialogueLeft{};
        if (byte == platform::kBackspace) {
            if (line.empty()) {
                console.beep();
            } else {
                line.pop_back();
                erase_last_character(console);
            }
            continue;
        }
        if (byte < 0x20 || line.size() >= max_length) {
            console.beep();
            continue;
        }
        line.push_back(static_cast<char>(byte));
        console.put_char(byte);
    }
}

}  // namespace orbiconf::console
