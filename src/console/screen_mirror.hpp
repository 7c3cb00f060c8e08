#pragma once

#include <array>
#include <cstdint>
#include <string>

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

    ScreenMirror() { clear(); }

    void put_glyph(std::uint8_t byte, bool reverse);
    void backspace();
    void tab();
    void line_feed();
    void carriage_return();
    void move_to(int row, int column);  // 1-based; 0 and values past the edge are clamped
    void clear();
    void clear_to_end_of_line();

    int row() const { return row_; }
    int column() const { return column_; }
    const Cell& cell(int row, int column) const {
        return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }

    // The row's characters as code page 437 bytes.
    std::string row_text(int row) const;

private:
    void scroll_up();

    std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
    int row_ = 1;
    int column_ = 1;
    bool wrap_pending_ = false;
};

}  // namespace orbiconf::console
