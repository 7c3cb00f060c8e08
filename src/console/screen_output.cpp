#include "console/screen_output.hpp"

#include <algorithm>
#include <utility>

#include "console/format_bytes.hpp"
#include "platform/control_bytes.hpp"
#include "platform/cp437.hpp"

namespace orbiconf::console {
namespace {

using platform::kBackspace;
using platform::kBel;
using platform::kCarriageReturn;
using platform::kLineFeed;
using platform::kTab;

// Room for a menu frame from the start, so that the first screen is drawn without regrowing
// the buffer; larger screens grow it.
constexpr std::size_t kOutputCapacity = 1024;

// Space to tilde: the same byte in code page 437, UTF-8 and the mirror.
bool is_plain_ascii(char c) {
    return c >= ' ' && c <= '~';
}

}  // namespace

ScreenOutput::ScreenOutput(platform::TerminalIo& terminal) : terminal_(terminal) {
    out_.reserve(kOutputCapacity);
}

void ScreenOutput::emit_data_byte(std::uint8_t byte) {
    switch (byte) {
        case kBel:
            out_.push_back('\a');
            return;
        case kBackspace:
            out_.push_back('\b');
            mirror_.backspace();
            return;
        case kTab:
            out_.push_back('\t');
            mirror_.tab();
            return;
        case kLineFeed:
            out_.push_back('\n');
            mirror_.line_feed();
            return;
        case kCarriageReturn:
            out_.push_back('\r');
            mirror_.carriage_return();
            return;
        default:
            break;
    }
    // Every other byte is a glyph: a name read from a file never reaches the terminal
    // as a control sequence.
    platform::append_utf8(out_, platform::cp437_to_unicode(byte));
    mirror_.put_glyph(byte, reverse_);
}

void ScreenOutput::emit_plain_ascii(std::string_view run) {
    out_.append(run);
    mirror_.put_glyphs(run, reverse_);
}

void ScreenOutput::put_text(std::string_view text) {
    // Runs of plain ASCII go out whole; every other byte takes the byte-by-byte path.
    while (!text.empty()) {
        const auto run = static_cast<std::size_t>(
            std::find_if_not(text.begin(), text.end(), is_plain_ascii) - text.begin());
        if (run > 0) emit_plain_ascii(text.substr(0, run));
        if (run == text.size()) return;
        emit_data_byte(static_cast<std::uint8_t>(text[run]));
        text.remove_prefix(run + 1);
    }
}

void ScreenOutput::put_char(std::uint8_t byte) {
    if (byte == kLineFeed) emit_data_byte(kCarriageReturn);
    emit_data_byte(byte);
}

void ScreenOutput::vprint_formatted(const char* format, va_list args) {
    std::string bytes = format_bytes(format, args);
    // put_char for each byte: the text between line feeds as it is, each LF as CR LF.
    std::string_view rest = bytes;
    for (;;) {
        const std::size_t line_feed = rest.find('\n');
        put_text(rest.substr(0, line_feed));
        if (line_feed == std::string_view::npos) return;
        put_char(kLineFeed);
        rest.remove_prefix(line_feed + 1);
    }
}

void ScreenOutput::append_position(int row, int column) {
    // Two digits each, tens then units, as the system writes them.
    out_ += "\x1b[";
    out_.push_back(static_cast<char>('0' + row / 10 % 10));
    out_.push_back(static_cast<char>('0' + row % 10));
    out_.push_back(';');
    out_.push_back(static_cast<char>('0' + column / 10 % 10));
    out_.push_back(static_cast<char>('0' + column % 10));
    out_.push_back('H');
}

void ScreenOutput::set_cursor(int row, int column) {
    append_position(row, column);
    mirror_.move_to(row, column);
}

void ScreenOutput::reverse_on() {
    out_ += "\x1b[7m";
    reverse_ = true;
}

void ScreenOutput::reverse_off() {
    out_ += "\x1b[0m";
    reverse_ = false;
}

void ScreenOutput::clear_screen() {
    // ESC[H as well: today's terminals leave the cursor in place on ESC[2J.
    out_ += "\x1b[2J\x1b[H";
    mirror_.clear();
    mirror_.move_to(1, 1);
}

void ScreenOutput::clear_to_end_of_line() {
    out_ += "\x1b[K";
    mirror_.clear_to_end_of_line();
}

void ScreenOutput::save_cursor() {
    saved_row_ = mirror_.row();
    saved_column_ = mirror_.column();
}

void ScreenOutput::restore_cursor() {
    set_cursor(saved_row_, saved_column_);
}

void ScreenOutput::beep() {
    out_.push_back('\a');
}

void ScreenOutput::flush() {
    if (out_.empty()) return;
    bool written = terminal_.write(out_.data(), out_.size());
    out_.clear();
    if (!written) throw InputClosed();
}

void ScreenOutput::repaint() {
    // Whatever was queued is already in the mirror, so the frame replaces it.
    out_ = "\x1b[0m\x1b[2J";
    bool reverse = false;
    for (int row = 1; row <= kScreenRows; ++row) {
        append_position(row, 1);
        // Trailing normal blanks are already blank after the clear.
        int last = kScreenColumns;
        while (last > 0) {
            const auto& cell = mirror_.cell(row, last);
            if (cell.byte != ' ' || cell.reverse) break;
            --last;
        }
        for (int column = 1; column <= last; ++column) {
            const auto& cell = mirror_.cell(row, column);
            if (cell.reverse != reverse) {
                out_ += cell.reverse ? "\x1b[7m" : "\x1b[0m";
                reverse = cell.reverse;
            }
            platform::append_utf8(out_, platform::cp437_to_unicode(cell.byte));
        }
    }
    if (reverse != reverse_) out_ += reverse_ ? "\x1b[7m" : "\x1b[0m";
    append_position(mirror_.row(), mirror_.column());
    append_overlay();
}

void ScreenOutput::append_overlay() {
    if (overlay_.empty()) return;
    if (reverse_) out_ += "\x1b[0m";
    for (const OverlayLine& line : overlay_) {
        append_position(line.row, line.column);
        for (char byte : line.text)
            platform::append_utf8(out_,
                                  platform::cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    }
    append_position(overlay_cursor_row_, overlay_cursor_column_);
}

void ScreenOutput::open_overlay(std::vector<OverlayLine> lines, int cursor_row, int cursor_column) {
    overlay_ = std::move(lines);
    overlay_cursor_row_ = cursor_row;
    overlay_cursor_column_ = cursor_column;
    append_overlay();
}

void ScreenOutput::close_overlay() {
    if (overlay_.empty()) return;
    overlay_.clear();
    repaint();
}

}  // namespace orbiconf::console
