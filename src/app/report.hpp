#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::app {

// What --print gives for one file: its text, or the message of a file that does not load.
struct Report {
    bool loaded = false;
    std::string text;
    std::string error;
};

// The kind of data file a name stands for, by the extension after the last dot of its name:
// .MO5 or .TO7 a menu file, .DAT a network file, anything else PRINTER.SYS.
enum class ReportKind { printer_file, menu_file, network_file };
ReportKind report_kind(std::string_view path);

// Reads the file (its name matched without regard to case; only read, so a read-only file
// serves), parses it as its kind and gives as text what the editor would print for it: for
// PRINTER.SYS and a menu file the printout itself, for a network file (which has no
// printout) its values one per line under the screens' labels. Nothing is written, nothing
// is locked.
Report make_report(files::FileOps& files, const std::string& path);

// Printer bytes as text: UTF-8, each line break (CR LF, LF CR, or a lone CR or LF, read
// from left to right) one LF, a blank line for a form feed, the last line ended by LF too;
// every other byte becomes its code page 437 character, so no byte of a file can reach a
// terminal as a control.
std::string printout_to_text(std::string_view bytes);

// The reports of the files in their order, each text handed to write_out: headed by
// "==> NAME <==" when there are several, a blank line between two, as head does. A file
// that does not load gives its message to write_error and the others are still written;
// a write that fails ends there. 0 when every file was written, else 1.
int write_reports(files::FileOps& files, const std::vector<std::string>& paths,
                  const std::function<bool(const std::string&)>& write_out,
                  const std::function<void(const std::string&)>& write_error);

}  // namespace orbiconf::app
