#pragma once

#include <windows.h>

#include <string>

#include "platform/printer_sink.hpp"

namespace orbiconf::platform {

// The printer on Windows, as the --printer option names it: "|COMMAND" pipes each printout
// to cmd /c COMMAND; "imprimante:NAME" sends it, as raw bytes through the spooler, to the
// Windows printer NAME; "PRN" (the default) to the default Windows printer; anything else is
// a file each printout is appended to.
class WindowsPrinter final : public PrinterSink {
public:
    explicit WindowsPrinter(std::string destination);
    ~WindowsPrinter() override;
    WindowsPrinter(const WindowsPrinter&) = delete;
    WindowsPrinter& operator=(const WindowsPrinter&) = delete;
    WindowsPrinter(WindowsPrinter&&) = delete;
    WindowsPrinter& operator=(WindowsPrinter&&) = delete;

    void begin() override;
    void write(const char* data, std::size_t size) override;
    bool finish() override;
    std::string destination() const override { return destination_; }

private:
    void open_file();
    void start_command();
    void start_spooler_job(const std::wstring& printer);
    bool end_printout();

    std::string destination_;
    HANDLE output_ = INVALID_HANDLE_VALUE;  // the file or the command's pipe
    HANDLE child_ = nullptr;
    HANDLE printer_ = nullptr;  // the spooler's printer, while a job is open
    bool page_started_ = false;
    bool failed_ = false;
};

}  // namespace orbiconf::platform
