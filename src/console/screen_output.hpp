#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_closed.hpp"
#include "console/screen_mirror.hpp"
#include "platform/terminal_io.hpp"

namespace orbiconf::console {

// A line drawn over the screen without changing what the screen holds.
struct OverlayLine {
    int row = 1;
    int column = 1;
    std::string text;  // code page 437 glyphs
};

// What the system draws on the screen. Output is held in a buffer and sent with one write
// when flushed; the mirror keeps what is on screen, so that it can be drawn again.
class ScreenOutput {
public:
    explicit ScreenOutput(platform::TerminalIo& terminal);

    // Texts are code page 437 bytes.
    void put_text(std::string_view text);  // bytes unchanged: LF stays LF
    void vprint_formatted(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    void put_char(std::uint8_t byte);  // LF becomes CR LF
    void set_cursor(int row, int column);
    void reverse_on();
    void reverse_off();
    void clear_screen();
    void clear_to_end_of_line();
    void save_cursor();
    void restore_cursor();
    void beep();

    // Sends the pending output to the terminal. Throws InputClosed when the terminal is gone.
    void flush();

    // Draws the whole screen again from the mirror, and the overlay over it if one is open.
    void repaint();

    // Lines over the screen, on the terminal only, the cursor left at the given place: the
    // mirror keeps what lies under them. Closing the overlay draws the screen back.
    void open_overlay(std::vector<OverlayLine> lines, int cursor_row, int cursor_column);
    void close_overlay();

    const ScreenMirror& mirror() const { return mirror_; }

private:
    void emit_data_byte(std::uint8_t byte);
    void emit_plain_ascii(std::string_view run);
    void append_position(int row, int column);
    void append_overlay();

    platform::TerminalIo& terminal_;
    std::string out_;
    ScreenMirror mirror_;
    bool reverse_ = false;
    int saved_row_ = 1;
    int saved_column_ = 1;
    std::vector<OverlayLine> overlay_;
    int overlay_cursor_row_ = 1;
    int overlay_cursor_column_ = 1;
};

}  // namespace orbiconf::console
