#pragma once

#include <sys/types.h>

#include <string>

#include "platform/destination_printer.hpp"
#include "platform/posix/unique_fd.hpp"

namespace orbiconf::platform {

// The printer as the --printer option names it: "|COMMAND" pipes each printout to
// /bin/sh -c COMMAND, anything else is a file each printout is appended to.
class SystemPrinter final : public DestinationPrinter {
public:
    explicit SystemPrinter(std::string destination);
    ~SystemPrinter() override;
    SystemPrinter(const SystemPrinter&) = delete;
    SystemPrinter& operator=(const SystemPrinter&) = delete;
    SystemPrinter(SystemPrinter&&) = delete;
    SystemPrinter& operator=(SystemPrinter&&) = delete;

private:
    void open_printout() override;
    bool write_printout(const char* data, std::size_t size) override;
    // Closes the output and waits for the command.
    bool close_printout() override;
    void open_file();
    void start_command();
    [[nodiscard]] bool wait_for_command();

    UniqueFd output_;
    pid_t child_ = -1;
};

}  // namespace orbiconf::platform
