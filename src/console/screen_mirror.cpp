/*
 * Models the screen as an array of cells with a 1-based cursor. Glyphs go through put_glyphs,
 * which fills the current row, defers the wrap when the last column is written, and calls
 * line_feed, and through it scroll_up, once another glyph arrives. Cursor moves other than
 * line_feed cancel a deferred wrap.
 */
#include "console/screen_mirror.hpp"

#include <algorithm>

namespace orbiconf::console {

const ScreenMirror::Screen& ScreenMirror::blank_screen() {
    static constexpr Screen kBlank = [] {
        Screen blank;
        for (Line& blank_line : blank) blank_line.fill(Cell{});
        return blank;
    }();
    return kBlank;
}

ScreenMirror::ScreenMirror() : cells_(blank_screen()) {}

void ScreenMirror::put_glyph(std::uint8_t byte, bool reverse) {
    const char glyph = static_cast<char>(byte);
    put_glyphs(std::string_view(&glyph, 1), reverse);
}

void ScreenMirror::put_glyphs(std::string_view glyphs, bool reverse) {
    while (!glyphs.empty()) {
        if (wrap_pending_) {
            wrap_pending_ = false;
            column_ = 1;
            line_feed();
        }
        // Taken after the wrap above, which may have changed row_.
        Line& current = line(row_);
        // At column 78, three columns are left: "abcde" puts abc in 78 to 80, then de on the next
        // row, leaving the cursor at column 3.
        const int columns_left = kScreenColumns - column_ + 1;
        const auto room = static_cast<std::size_t>(columns_left);
        const std::size_t stretch = std::min(glyphs.size(), room);
        std::transform(glyphs.begin(), glyphs.begin() + static_cast<std::ptrdiff_t>(stretch),
                       current.begin() + (column_ - 1), [reverse](char glyph) {
                           return Cell{static_cast<std::uint8_t>(glyph), reverse};
                       });
        glyphs.remove_prefix(stretch);
        // The last column keeps the cursor until the next glyph comes.
        if (stretch == room) {
            column_ = kScreenColumns;
            wrap_pending_ = true;
        } else {
            column_ += static_cast<int>(stretch);
        }
    }
}

void ScreenMirror::backspace() {
    wrap_pending_ = false;
    if (column_ > 1) --column_;
}

void ScreenMirror::tab() {
    wrap_pending_ = false;
    // Stops are at 1, 9, 17 and so on: column 8 goes to 9, column 9 to 17, and 75 would give 81,
    // so it stays at 80.
    column_ = std::min(kScreenColumns, ((column_ - 1) / 8 + 1) * 8 + 1);
}

void ScreenMirror::line_feed() {
    if (row_ == kScreenRows) {
        scroll_up();
    } else {
        ++row_;
    }
}

void ScreenMirror::carriage_return() {
    wrap_pending_ = false;
    column_ = 1;
}

void ScreenMirror::move_to(int row, int column) {
    wrap_pending_ = false;
    row_ = std::clamp(row, 1, kScreenRows);
    column_ = std::clamp(column, 1, kScreenColumns);
}

void ScreenMirror::clear() {
    // The cursor is left where it was; ScreenOutput::clear_screen homes it with move_to.
    cells_ = blank_screen();
}

void ScreenMirror::clear_to_end_of_line() {
    wrap_pending_ = false;
    Line& current = line(row_);
    std::fill(current.begin() + (column_ - 1), current.end(), Cell{});
}

std::string ScreenMirror::row_text(int row) const {
    std::string text;
    for (const Cell& c : line(row)) text.push_back(static_cast<char>(c.byte));
    return text;
}

void ScreenMirror::scroll_up() {
    // Moving rows forward from the first is sound because each target lies before its source.
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back().fill(Cell{});
}

}  // namespace orbiconf::console
