/*
 * Runs a program's output through libvterm and reads back cells and cursor, converting between the
 * 1-based positions of callers and libvterm's 0-based ones. The constructor sets up and resets the
 * screen before it feeds the first bytes; later feed() calls continue from the state reached.
 */
#include "support/vterm_screen.hpp"

extern "C" {
#include <vterm.h>
}

#include "platform/cp437.hpp"

namespace orbiconf::testing {

constexpr int kRows = 25;
constexpr int kColumns = 80;

VtermScreen::VtermScreen(const std::string& bytes) {
    vt_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    feed(bytes);
}

VtermScreen::~VtermScreen() {
    // Frees the screen too, which belongs to the VTerm.
    vterm_free(vt_);
}

void VtermScreen::feed(const std::string& bytes) {
    if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string VtermScreen::text(int row, int column, int length) const {
    std::string out;
    // Stops at the right edge: 5 characters from column 78 give only 3 cells.
    for (int c = column; c < column + length && c <= kColumns; ++c) {
        VTermScreenCell cell;
        VTermPos pos{row - 1, c - 1};
        vterm_screen_get_cell(screen_, pos, &cell);
        // A cell with no character reads as a blank, so columns keep their places.
        if (cell.chars[0] == 0) {
            out.push_back(' ');
        } else {
            // A base character may be followed by combining ones; a full array has no terminating
            // zero.
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
                platform::append_utf8(out, cell.chars[i]);
            }
        }
    }
    return out;
}

bool VtermScreen::reverse(int row, int column) const {
    VTermScreenCell cell;
    VTermPos pos{row - 1, column - 1};
    vterm_screen_get_cell(screen_, pos, &cell);
    return cell.attrs.reverse != 0;
}

int VtermScreen::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int VtermScreen::cursor_column() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

}  // namespace orbiconf::testing
