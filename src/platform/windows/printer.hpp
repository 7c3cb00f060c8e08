#pragma once

#include <windows.h>

#include <string>

#include "platform/destination_printer.hpp"

namespace orbiconf::platform {

// The printer on Windows, as the --printer option names it: "|COMMAND" pipes each printout
// to cmd /c COMMAND; "imprimante:NAME" sends it, as raw bytes through the spooler, to the
// Windows printer NAME; "PRN" (the default) to the default Windows printer; anything else is
// a file each printout is appended to.
class WindowsPrinter final : public DestinationPrinter {
public:
    explicit WindowsPrinter(std::string destination);
    ~WindowsPrinter() override;
    WindowsPrinter(const WindowsPrinter&) = delete;
    WindowsPrinter& operator=(const WindowsPrinter&) = delete;
    WindowsPrinter(WindowsPrinter&&) = delete;
    WindowsPrinter& operator=(WindowsPrinter&&) = delete;

private:
    void open_printout() override;
    bool write_printout(const char* data, std::size_t size) override;
    bool close_printout() override;
    void open_file();
    void start_command();
    void start_spooler_job(const std::wstring& printer);

    HANDLE output_ = INVALID_HANDLE_VALUE;  // the file or the command's pipe
    HANDLE child_ = nullptr;
    HANDLE printer_ = nullptr;  // the spooler's printer, while a job is open
    bool page_started_ = false;
};

}  // namespace orbiconf::platform
