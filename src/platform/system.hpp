#pragma once

#include <memory>
#include <string>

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

// Given the status main ends with, once every file and printout is closed: on POSIX gives
// it back, for main to return; on Windows flushes the C streams and ends the process there,
// waiting for nothing on the way out (no library's detach code, no handle, no thread).
int end_of_program(int status);

}  // namespace orbiconf::platform
