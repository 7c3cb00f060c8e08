#pragma once

#include <string>
#include <string_view>

namespace orbiconf::app {

// What --print gives for one file: its text in UTF-8, or the message of a file that does
// not load.
struct Report {
    bool loaded = false;
    std::string text;
    std::string error;
};

// The kind of data file a name stands for, by the extension after the last dot of its name:
// .MO5 or .TO7 a menu file, .DAT a network file, anything else PRINTER.SYS.
enum class ReportKind { printer_file, menu_file, network_file };
ReportKind report_kind(std::string_view path);

// Loads the file with the editor's own loader, read-only and with no terminal, and gives
// what the editor would print for it, converted from code page 437: for PRINTER.SYS and a
// menu file the printout itself, for a network file (which has no printout) its values one
// per line under the screens' labels.
Report make_report(const std::string& path);

// Printer bytes as UTF-8: CR, LF, FF and TAB stay as they are, every other byte becomes
// its code page 437 character, so no byte of a file can reach a terminal as a control.
std::string printout_to_utf8(std::string_view bytes);

}  // namespace orbiconf::app
