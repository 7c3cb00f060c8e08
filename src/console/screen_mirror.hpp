#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbiconf::console {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// What the console has drawn: characters (code page 437), reverse attribute and cursor,
// tracked as a terminal would (deferred wrap at the last column, scroll at the last row).
// It lets the console repaint the screen after Ctrl+L or a resume.
class ScreenMirror {
public:
    struct Cell {
        std::uint8_t byte = ' ';
        bool reverse = false;
    };

    ScreenMirror();

    void put_glyph(std::uint8_t byte, bool reverse);
    // Each byte of glyphs drawn in turn, a row's stretch at a time.
    void put_glyphs(std::string_view glyphs, bool reverse);
    void backspace();
    void tab();
    void line_feed();
    void carriage_return();
    void move_to(int row, int column);  // 1-based; 0 and values past the edge are clamped
    void clear();
    void clear_to_end_of_line();

    int row() const { return row_; }
    int column() const { return column_; }
    const Cell& cell(int row, int column) const { return line(row)[index(column)]; }

    // The row's characters as code page 437 bytes.
    std::string row_text(int row) const;

private:
    using Line = std::array<Cell, kScreenColumns>;
    using Screen = std::array<Line, kScreenRows>;

    // A blank screen, copied in whole: one block copy instead of a loop over 2000 cells.
    static const Screen& blank_screen();

    // 1-based rows and columns to array indexes.
    static std::size_t index(int position) { return static_cast<std::size_t>(position - 1); }
    Line& line(int row) { return cells_[index(row)]; }
    const Line& line(int row) const { return cells_[index(row)]; }
    void scroll_up();

    Screen cells_;
    int row_ = 1;
    int column_ = 1;
    bool wrap_pending_ = false;
};

}  // namespace orbiconf::console
