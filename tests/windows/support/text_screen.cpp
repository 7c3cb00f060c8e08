// The VtermScreen of the Windows test build: libvterm has no MinGW build, so a 25 x 80
// screen is kept here for the sequences the console writes (cursor position, erasing,
// reverse video, the alternate screen) and the control bytes, with the line wrap and the
// scroll of a VT100. The Linux build checks the same screens with libvterm itself.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/cp437.hpp"
#include "support/vterm_screen.hpp"

// The whole state of the terminal: the screen, the cursor and the parser. It outlives each call to
// feed, so a sequence may be cut anywhere between two calls. Rows and columns count from 0 here,
// and from 1 in the VtermScreen methods.
struct VTerm {
    struct Cell {
        // 0 marks a cell never written or since erased; text() gives it as a space.
        char32_t character = 0;
        bool reverse = false;
    };
    std::array<std::array<Cell, 80>, 25> cells{};
    int row = 0;
    int column = 0;
    // Set once the last column is written: the cursor stays there, and the wrap waits for the next
    // character.
    bool pending_wrap = false;
    bool reverse = false;
    int saved_row = 0;
    int saved_column = 0;
    // The escape sequence or UTF-8 character under way.
    enum class State { ground, escape, csi } state = State::ground;
    std::string parameters;
    char32_t code_point = 0;
    // How many UTF-8 continuation bytes are still to come before code_point is complete.
    int continuation = 0;
};

namespace orbiconf::testing {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

void scroll_up(VTerm& vt) {
    // From the top down, so that each row is copied before it is overwritten.
    for (int r = 0; r + 1 < kRows; ++r)
        vt.cells[static_cast<std::size_t>(r)] = vt.cells[static_cast<std::size_t>(r + 1)];
    vt.cells[kRows - 1] = {};
}

// Leaves the column as it is: a new line at the left edge needs '\r' too.
void line_feed(VTerm& vt) {
    if (vt.row == kRows - 1) {
        scroll_up(vt);
    } else {
        ++vt.row;
    }
}

// Writes at the cursor and wraps late. From column 0, the 80th character leaves the cursor on
// column 79 and the 81st goes to column 0 of the next row. This lets the bottom right cell be
// filled without scrolling the screen.
void put(VTerm& vt, char32_t character) {
    if (vt.pending_wrap) {
        vt.pending_wrap = false;
        vt.column = 0;
        line_feed(vt);
    }
    vt.cells[static_cast<std::size_t>(vt.row)][static_cast<std::size_t>(vt.column)] = {character,
                                                                                       vt.reverse};
    if (vt.column == kColumns - 1) {
        vt.pending_wrap = true;
    } else {
        ++vt.column;
    }
}

// Both ends are included. Erased cells lose their reverse video too, and the cursor does not move.
void erase(VTerm& vt, int row, int first, int last) {
    for (int c = first; c <= last; ++c) {
        vt.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = {};
    }
}

// Reads "12;40" as {12, 40} and "?1049" as {1049}, skipping what is neither digit nor semicolon.
// The list starts with a 0, so even empty text gives one value and values[0] can be read
// unchecked.
std::vector<int> numbers(const std::string& text) {
    std::vector<int> values{0};
    for (char c : text) {
        if (c == ';') {
            values.push_back(0);
        } else if (c >= '0' && c <= '9') {
            values.back() = values.back() * 10 + (c - '0');
        }
    }
    return values;
}

void control_sequence(VTerm& vt, char final_byte) {
    const bool private_mode = !vt.parameters.empty() && vt.parameters[0] == '?';
    const std::vector<int> values = numbers(vt.parameters);
    // For positions and moves, a missing or zero parameter means the fallback. The J, K and m
    // cases read the values directly, because 0 has a meaning of its own there.
    auto value = [&](std::size_t i, int fallback) {
        return i < values.size() && values[i] != 0 ? values[i] : fallback;
    };
    auto clamp = [](int v, int high) { return v < 0 ? 0 : v > high ? high : v; };
    // Sequences with '?' stop here, or their final letter would be taken for an ordinary command.
    // Entering the alternate screen only blanks the cells; leaving it restores nothing.
    if (private_mode) {
        if ((final_byte == 'h' || final_byte == 'l') && values[0] == 1049) {
            if (final_byte == 'h') {
                vt.cells = {};
            }
        }
        return;
    }
    switch (final_byte) {
        case 'H':
        case 'f':
            // Parameters count from 1: "12;40H" gives row 11, column 39, a bare "H" the top left,
            // and "99;99H" is held to row 24, column 79.
            vt.row = clamp(value(0, 1) - 1, kRows - 1);
            vt.column = clamp(value(1, 1) - 1, kColumns - 1);
            vt.pending_wrap = false;
            break;
        case 'A':
            vt.row = clamp(vt.row - value(0, 1), kRows - 1);
            vt.pending_wrap = false;
            break;
        case 'B':
            vt.row = clamp(vt.row + value(0, 1), kRows - 1);
            vt.pending_wrap = false;
            break;
        case 'C':
            vt.column = clamp(vt.column + value(0, 1), kColumns - 1);
            vt.pending_wrap = false;
            break;
        case 'D':
            vt.column = clamp(vt.column - value(0, 1), kColumns - 1);
            vt.pending_wrap = false;
            break;
        case 'J':
            if (values[0] == 2) {
                vt.cells = {};
            } else if (values[0] == 0) {
                erase(vt, vt.row, vt.column, kColumns - 1);
                for (int r = vt.row + 1; r < kRows; ++r) erase(vt, r, 0, kColumns - 1);
            } else if (values[0] == 1) {
                for (int r = 0; r < vt.row; ++r) erase(vt, r, 0, kColumns - 1);
                // The cursor's own cell is erased as well, as it is in mode 0.
                erase(vt, vt.row, 0, vt.column);
            }
            break;
        case 'K':
            if (values[0] == 0) erase(vt, vt.row, vt.column, kColumns - 1);
            if (values[0] == 1) erase(vt, vt.row, 0, vt.column);
            if (values[0] == 2) erase(vt, vt.row, 0, kColumns - 1);
            break;
        case 'm':
            // Applied in order, so "0;7" ends in reverse. A bare "m" reads as 0 and turns reverse
            // off; other values, colours among them, change nothing.
            for (int v : values) {
                if (v == 0 || v == 27) vt.reverse = false;
                if (v == 7) vt.reverse = true;
            }
            break;
        case 's':
            vt.saved_row = vt.row;
            vt.saved_column = vt.column;
            break;
        case 'u':
            // With nothing saved before, this goes to the top left, the initial saved position.
            vt.row = vt.saved_row;
            vt.column = vt.saved_column;
            vt.pending_wrap = false;
            break;
        default:
            break;
    }
}

void control_byte(VTerm& vt, std::uint8_t byte) {
    switch (byte) {
        case '\r':
            vt.column = 0;
            vt.pending_wrap = false;
            break;
        case '\n':
        case '\v':
        case '\f':
            line_feed(vt);
            break;
        case '\b':
            if (vt.column > 0) --vt.column;
            vt.pending_wrap = false;
            break;
        case '\t':
            // Moves to the next multiple of 8 without writing: column 3 goes to 8, and 8 to 16.
            // From 72 on the result would be 80, so it is held to 79.
            vt.column = vt.column / 8 * 8 + 8;
            if (vt.column > kColumns - 1) vt.column = kColumns - 1;
            break;
        case 0x1B:
            vt.state = VTerm::State::escape;
            break;
        default:
            break;  // BEL and the rest: nothing on screen
    }
}

// The state is looked at first: inside a sequence even a control byte belongs to it and does not
// act on the screen.
void feed_byte(VTerm& vt, std::uint8_t byte) {
    switch (vt.state) {
        case VTerm::State::escape:
            if (byte == '[') {
                vt.state = VTerm::State::csi;
                vt.parameters.clear();
            } else {
                vt.state = VTerm::State::ground;
            }
            return;
        case VTerm::State::csi:
            // Digits, ';' and '?' lie below 0x40, so they are gathered until a byte of this range
            // ends the sequence.
            if (byte >= 0x40 && byte <= 0x7E) {
                vt.state = VTerm::State::ground;
                control_sequence(vt, static_cast<char>(byte));
            } else {
                vt.parameters.push_back(static_cast<char>(byte));
            }
            return;
        case VTerm::State::ground:
            break;
    }
    if (vt.continuation > 0) {
        if ((byte & 0xC0) == 0x80) {
            // Each continuation byte adds six bits: C3 A9 starts with 3, then gives 3 * 64 + 0x29
            // = 0xE9, "é".
            vt.code_point = (vt.code_point << 6) | (byte & 0x3F);
            if (--vt.continuation == 0) put(vt, vt.code_point);
            return;
        }
        // The unfinished character is dropped, but the byte that broke it off is still handled
        // below.
        vt.continuation = 0;
    }
    if (byte < 0x20 || byte == 0x7F) {
        control_byte(vt, byte);
    } else if (byte < 0x80) {
        put(vt, byte);
    } else if ((byte & 0xE0) == 0xC0) {
        vt.code_point = byte & 0x1F;
        vt.continuation = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        vt.code_point = byte & 0x0F;
        vt.continuation = 2;
    } else if ((byte & 0xF8) == 0xF0) {
        vt.code_point = byte & 0x07;
        vt.continuation = 3;
    }
}

}  // namespace

VtermScreen::VtermScreen(const std::string& bytes) : vt_(new VTerm), screen_(nullptr) {
    feed(bytes);
}

VtermScreen::~VtermScreen() {
    delete vt_;
}

void VtermScreen::feed(const std::string& bytes) {
    for (char c : bytes) feed_byte(*vt_, static_cast<std::uint8_t>(c));
}

// The length counts cells, not bytes: "é" is one cell and two bytes. Columns off the screen are
// skipped, not padded, so the result can cover fewer cells than asked.
std::string VtermScreen::text(int row, int column, int length) const {
    std::string out;
    if (row < 1 || row > kRows) return out;
    for (int c = column; c < column + length && c <= kColumns; ++c) {
        if (c < 1) continue;
        const char32_t character =
            vt_->cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)]
                .character;
        if (character == 0) {
            out.push_back(' ');
        } else {
            platform::append_utf8(out, character);
        }
    }
    return out;
}

bool VtermScreen::reverse(int row, int column) const {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return false;
    return vt_->cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
        .reverse;
}

int VtermScreen::cursor_row() const {
    return vt_->row + 1;
}

// With a wrap pending this is still 80, not column 1 of the next row.
int VtermScreen::cursor_column() const {
    return vt_->column + 1;
}

}  // namespace orbiconf::testing
