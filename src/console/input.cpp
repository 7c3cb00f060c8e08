#include "console/input.hpp"

#include <cstring>

#include "platform/dos_scan_codes.hpp"

namespace orbiconf::console {
namespace {

// BS, blank, BS: the character before the cursor disappears from the screen.
void erase_last_character(Console& console) {
    console.put_char(0x08);
    console.put_char(' ');
    console.put_char(0x08);
}

}  // namespace

namespace {

// read_key, telling also whether the key came as 0 plus a scan code.
int read_key_kind(Console& console, bool& extended) {
    std::uint8_t byte = console.read_keyboard_byte();
    extended = byte == 0;
    if (!extended) {
        if (byte >= 0x61 && byte <= 0x7F) byte = static_cast<std::uint8_t>(byte - 0x20);
        return static_cast<std::int8_t>(byte);
    }
    std::uint8_t scan = console.read_keyboard_byte();
    switch (scan) {
        case platform::scan_code::up:
            return key_up;
        case platform::scan_code::down:
            return key_down;
        case platform::scan_code::right:
            return key_right;
        case platform::scan_code::left:
            return key_left;
        default:
            return static_cast<std::int8_t>(scan);
    }
}

}  // namespace

int read_key(Console& console) {
    bool extended = false;
    return read_key_kind(console, extended);
}

bool ask_yes_no(Console& console) {
    for (;;) {
        int key = read_key(console);
        if (key == 'O' || key == 'N') {
            console.put_char(static_cast<std::uint8_t>(key));
            return key == 'O';
        }
        console.beep();
    }
}

void input_text_field(Console& console, int max, char* buffer) {
    int stored = 0;
    for (;;) {
        bool extended = false;
        int key = read_key_kind(console, extended);
        if (key == key_enter || stored == max) break;
        if (extended && key != key_left) {
            // Arrows, Home, End, Del, function keys: their codes would land in the text as
            // letters ("G" for Home) or control bytes that garble the name.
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
        buffer[stored++] = static_cast<char>(key);
        console.put_char(static_cast<std::uint8_t>(key));
    }
    buffer[stored] = '\0';
}

void blank_ahead(Console& console, int count) {
    for (int i = 0; i < count; ++i) console.put_char(' ');
    for (int i = 0; i < count; ++i) console.put_char(0x08);
}

bool is_hex_digit(int key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F');
}

int hex_digit_value(int key) {
    return key <= '9' ? key - '0' : key - 'A' + 10;
}

int input_hex_digit(Console& console, const HexGrid& grid, int& cell) {
    for (;;) {
        int key = read_key(console);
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

void copy_bytes(void* destination, const void* source, int count) {
    auto* to = static_cast<std::uint8_t*>(destination);
    const auto* from = static_cast<const std::uint8_t*>(source);
    for (int i = 0; i < count; ++i) to[i] = from[i];
}

void zero_bytes(void* buffer, int count) {
    if (count > 0) std::memset(buffer, 0, static_cast<std::size_t>(count));
}

std::string read_line(Console& console, std::size_t max_length) {
    std::string line;
    for (;;) {
        std::uint8_t byte = console.read_keyboard_byte();
        if (byte == 0) {
            console.read_keyboard_byte();  // extended keys take no part in a typed line
            continue;
        }
        if (byte == key_enter) {
            console.put_char('\n');
            return line;
        }
        if (byte == 0x08) {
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
