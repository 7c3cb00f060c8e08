#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/printer_sink.hpp"
#include "platform/terminal_io.hpp"

namespace orbiconf::platform {

// The terminal of the system the program was built for, on standard input and output.
class SystemTerminal : public TerminalIo {
public:
    // Takes the terminal (raw keys, the alternate screen, the break and hang-up handling)
    // and waits, with a French message, for a window of at least 80 x 25. False when the
    // user left during that wait (Esc) or the terminal failed; the terminal is then restored.
    virtual bool start() = 0;
    // Gives the terminal back as it was found. Safe to call more than once.
    virtual void stop() = 0;
    // The window's title while the program runs (UTF-8), set by start() and given back as
    // it was on every way out. To be called before start(); control bytes become '?'.
    virtual void set_title(const std::string& title) = 0;
};

std::unique_ptr<SystemTerminal> make_system_terminal();

// The printer the --printer option names ("PRN" when it is not given).
std::unique_ptr<PrinterSink> make_system_printer(const std::string& destination);

// Standard output carries bytes as they are: no LF becomes CR LF. A reader that goes away
// (`orbiconf --print FILE | head -c0`) is a write error like any other, which the program
// reports and ends with status 1: on POSIX SIGPIPE is ignored, so the write fails with EPIPE.
void use_binary_standard_output();

#ifdef _WIN32
// The arguments of wmain, after the program's name, as the program's bytes: code page 437
// where it has the character, any other kept as Windows gave it (platform/windows/text.hpp).
std::vector<std::string> arguments_of(int argc, wchar_t** argv);
#endif

// A file operand as the user's shell leaves it: on POSIX the shell has already expanded
// "*" and "?", so the word itself; on Windows, where cmd passes them on, the names of the
// files that match, in their order, or the word itself when none does.
std::vector<std::string> expand_file_pattern(const std::string& word);

// Writes text (UTF-8) to standard output or standard error, whole: on a Windows console as
// its characters, whatever the console's code page; to a file or a pipe as the bytes. False
// with errno when it could not (EPIPE: the pipe's reader is gone).
[[nodiscard]] bool write_standard_output(const std::string& text);
bool write_standard_error(const std::string& text);

// A path of the program's bytes as UTF-8, for standard output and standard error: on POSIX
// the bytes themselves.
std::string path_text(const std::string& path);

// The directory the program works in, as UTF-8 text; empty when it cannot be told.
std::string working_directory_text();

// A path of the program's bytes made absolute (taken in the directory the program works
// in), as UTF-8 text; the path itself when it cannot be.
std::string full_path_text(const std::string& path);

// Given the status main ends with, once every file and printout is closed: on POSIX gives
// it back, for main to return; on Windows flushes the C streams and ends the process there,
// waiting for nothing on the way out (no library's detach code, no handle, no thread).
int end_of_program(int status);

}  // namespace orbiconf::platform
