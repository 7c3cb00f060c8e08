#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/printout.hpp"
#include "console/screen_mirror.hpp"
#include "platform/key_decoder.hpp"
#include "platform/printer_sink.hpp"
#include "platform/terminal_io.hpp"

namespace orbiconf::console {

// Thrown when the keyboard input ends or the terminal goes away: the program then ends
// without writing any data file.
class InputClosed : public std::runtime_error {
public:
    InputClosed() : std::runtime_error("input closed") {}
};

// The screen, the keyboard and the printer of the system. Output is held in a buffer and
// sent with one write before each key is waited for; the mirror keeps what is on screen.
class Console {
public:
    Console(platform::TerminalIo& terminal, platform::PrinterSink& printer);

    // Output operations. Texts are code page 437 bytes.
    void put_text(std::string_view text);  // bytes unchanged: LF stays LF
    void print_formatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void put_char(std::uint8_t byte);  // LF becomes CR LF
    void set_cursor(int row, int column);
    void reverse_on();
    void reverse_off();
    void clear_screen();
    void clear_to_end_of_line();
    void save_cursor();
    void restore_cursor();
    void beep();

    // Hands a printout to the printer, piece by piece; when it could not be delivered, says
    // so at (14, 1) and waits for a key.
    void print(const Printout& printout);

    // Next byte from the keyboard as MS-DOS gives it (0 then the scan code for extended
    // keys). Sends the pending output first. Throws InputClosed at end of input.
    std::uint8_t read_keyboard_byte();

    // Sends the pending output to the terminal.
    void flush();

    // Draws the whole screen again from the mirror.
    void repaint();

    const ScreenMirror& mirror() const { return mirror_; }
    bool reverse() const { return reverse_; }

private:
    void emit_data_byte(std::uint8_t byte);
    void emit_plain_ascii(std::string_view run);
    void emit_formatted(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    void append_position(int row, int column);
    platform::DosKey wait_for_key();

    platform::TerminalIo& terminal_;
    platform::PrinterSink& printer_;
    std::string out_;
    ScreenMirror mirror_;
    bool reverse_ = false;
    int saved_row_ = 1;
    int saved_column_ = 1;
    platform::KeyDecoder decoder_;
    std::deque<std::uint8_t> keyboard_;
};

}  // namespace orbiconf::console
