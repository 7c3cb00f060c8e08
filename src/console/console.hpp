#pragma once

#include <cstdarg>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/printout.hpp"
#include "console/screen_mirror.hpp"
#include "platform/key_decoder.hpp"
#include "platform/printer_sink.hpp"
#include "platform/terminal_io.hpp"

namespace orbiconf::console {

// Thrown when the keyboard input ends or the terminal goes away: the program then ends
// without writing any data file.
struct HelpText;

// A line drawn over the screen without changing what the screen holds.
struct OverlayLine {
    int row = 1;
    int column = 1;
    std::string text;  // code page 437 glyphs
};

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

    // Next key from the keyboard as MS-DOS gives it. Sends the pending output first.
    // Throws InputClosed at end of input.
    platform::DosKey read_dos_key();

    // Sends the pending output to the terminal.
    void flush();

    // Draws the whole screen again from the mirror, and the overlay over it if one is open.
    void repaint();

    // Lines over the screen, on the terminal only, the cursor left at the given place: the
    // mirror keeps what lies under them. Closing the overlay draws the screen back.
    void open_overlay(std::vector<OverlayLine> lines, int cursor_row, int cursor_column);
    void close_overlay();

    // The help that F1 shows at the key being read; null when none is set.
    const HelpText* help() const { return help_; }
    void set_help(const HelpText* help) { help_ = help; }

    const ScreenMirror& mirror() const { return mirror_; }

private:
    void emit_data_byte(std::uint8_t byte);
    void emit_plain_ascii(std::string_view run);
    void emit_formatted(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    void append_position(int row, int column);
    void append_overlay();

    platform::TerminalIo& terminal_;
    platform::PrinterSink& printer_;
    std::string out_;
    ScreenMirror mirror_;
    bool reverse_ = false;
    int saved_row_ = 1;
    int saved_column_ = 1;
    platform::KeyDecoder decoder_;
    std::vector<OverlayLine> overlay_;
    int overlay_cursor_row_ = 1;
    int overlay_cursor_column_ = 1;
    const HelpText* help_ = nullptr;
};

}  // namespace orbiconf::console
