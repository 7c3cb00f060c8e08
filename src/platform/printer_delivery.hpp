#pragma once

#include <sys/types.h>

#include <string>

#include "platform/printer_sink.hpp"
#include "platform/unique_fd.hpp"

namespace orbiconf::platform {

// The printer as the --printer option names it: "|COMMAND" pipes each printout to
// /bin/sh -c COMMAND, anything else is a file each printout is appended to.
class SystemPrinter final : public PrinterSink {
public:
    explicit SystemPrinter(std::string destination);
    ~SystemPrinter() override;
    SystemPrinter(const SystemPrinter&) = delete;
    SystemPrinter& operator=(const SystemPrinter&) = delete;
    SystemPrinter(SystemPrinter&&) = delete;
    SystemPrinter& operator=(SystemPrinter&&) = delete;

    void begin() override;
    void write(const char* data, std::size_t size) override;
    bool finish() override;
    std::string destination() const override { return destination_; }

private:
    void open_file();
    void start_command();
    // Closes the output and waits for the command; true when the printout was delivered.
    bool end_printout();
    [[nodiscard]] bool wait_for_command();

    std::string destination_;
    UniqueFd output_;
    pid_t child_ = -1;
    bool failed_ = false;
};

}  // namespace orbiconf::platform
