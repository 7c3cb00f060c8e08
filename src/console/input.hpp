#pragma once

#include <cstddef>
#include <string>

#include "console/console.hpp"
#include "console/key.hpp"

namespace orbiconf::console {

// One keystroke: letters folded to upper case, arrows as key_left..key_up, PgDn and PgUp
// as "+" and "-", other extended keys inert. F1 shows the help of the screen over it and
// reads on: it is never delivered.
Key read_key(Console& console);

// read_key with help as the help of F1.
Key read_key(Console& console, const HelpText& help);

// Blanks count columns from the cursor, in the current video mode, and comes back.
void blank_ahead(Console& console, int count);

// Edits at most max characters into buffer (max + 1 bytes at least), from the cursor, with
// help as the help of F1. Esc puts the buffer back as it was and throws DialogueLeft.
void input_text_field(Console& console, int max, char* buffer, const HelpText& help);

// A grid of two-digit hexadecimal cells, three columns apart: cells 0..15 on row, cells
// from 16 on row + row_step.
struct HexGrid {
    int row = 1;
    int first_column = 1;  // the first digit of cell 0
    int last_cell = 0;     // the right arrow on it ends the input (as key_down)
    int row_step = 1;
    bool arrows_locked = false;  // the arrows then do nothing
};

// Waits for a hexadecimal digit (returned as '0'..'9', 'A'..'F', written in reverse video),
// key_down or key_ctrl_y; the arrows move cell along the grid unless it is locked. Esc
// throws DialogueLeft.
int input_hex_digit(Console& console, const HexGrid& grid, int& cell);

// True for the digits that input_hex_digit takes: '0'..'9' and 'A'..'F'.
bool is_hex_digit(int key);

// The value, 0 to 15, of a digit that is_hex_digit takes.
int hex_digit_value(int key);

// Puts the cursor on the first digit column of a grid cell.
void place_hex_cursor(Console& console, const HexGrid& grid, int cell);

// The console's line input: characters echoed as typed, Backspace erases (a beep on an
// empty line or a full one), Enter ends the line and moves to the next row; Esc throws
// DialogueLeft. help is the help of F1.
std::string read_line(Console& console, const HelpText& help, std::size_t max_length = 127);

}  // namespace orbiconf::console
