#pragma once

#include <cstdarg>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "console/input_closed.hpp"
#include "console/keyboard_input.hpp"
#include "console/screen_mirror.hpp"
#include "console/screen_output.hpp"
#include "platform/key_decoder.hpp"
#include "platform/printer_sink.hpp"
#include "platform/terminal_io.hpp"

namespace orbiconf::console {

// The screen and the keyboard of the system on one terminal, as the screens use them, and
// the printer that their printouts go to.
class Console {
public:
    Console(platform::TerminalIo& terminal, platform::PrinterSink& printer)
        : screen_output_(terminal), keyboard_(terminal, screen_output_), printer_(printer) {}

    // Output operations. Texts are code page 437 bytes.
    void put_text(std::string_view text) { screen_output_.put_text(text); }
    void print_formatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void put_char(std::uint8_t byte) { screen_output_.put_char(byte); }
    void set_cursor(int row, int column) { screen_output_.set_cursor(row, column); }
    void reverse_on() { screen_output_.reverse_on(); }
    void reverse_off() { screen_output_.reverse_off(); }
    void clear_screen() { screen_output_.clear_screen(); }
    void clear_to_end_of_line() { screen_output_.clear_to_end_of_line(); }
    void save_cursor() { screen_output_.save_cursor(); }
    void restore_cursor() { screen_output_.restore_cursor(); }
    void beep() { screen_output_.beep(); }
    void flush() { screen_output_.flush(); }
    void repaint() { screen_output_.repaint(); }
    void open_overlay(std::vector<OverlayLine> lines, int cursor_row, int cursor_column) {
        screen_output_.open_overlay(std::move(lines), cursor_row, cursor_column);
    }
    void close_overlay() { screen_output_.close_overlay(); }
    const ScreenMirror& mirror() const { return screen_output_.mirror(); }

    // Next key from the keyboard as MS-DOS gives it. Sends the pending output first.
    // Throws InputClosed at end of input.
    platform::DosKey read_dos_key() { return keyboard_.read_dos_key(); }

    // The help that F1 shows at the key being read; null when none is set.
    const HelpText* help() const { return keyboard_.help(); }
    void set_help(const HelpText* help) { keyboard_.set_help(help); }

    // The printer that printouts go to: the console only carries it for their delivery.
    platform::PrinterSink& printer() { return printer_; }

    // What every title ends with while it is set ("(consultation)"); empty otherwise.
    std::string_view title_note() const { return title_note_; }
    void set_title_note(std::string_view note) { title_note_ = note; }

private:
    ScreenOutput screen_output_;
    KeyboardInput keyboard_;  // repaints and flushes screen_output_
    platform::PrinterSink& printer_;
    std::string_view title_note_;
};

// Makes note the one every title ends with for the life of the object.
class TitleNoteScope {
public:
    TitleNoteScope(Console& console, std::string_view note)
        : console_(console), previous_(console.title_note()) {
        console.set_title_note(note);
    }
    ~TitleNoteScope() { console_.set_title_note(previous_); }
    TitleNoteScope(const TitleNoteScope&) = delete;
    TitleNoteScope& operator=(const TitleNoteScope&) = delete;
    TitleNoteScope(TitleNoteScope&&) = delete;
    TitleNoteScope& operator=(TitleNoteScope&&) = delete;

private:
    Console& console_;
    std::string_view previous_;
};

}  // namespace orbiconf::console
