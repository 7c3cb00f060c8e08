/*
 * Builds the POSIX terminal and printer behind their portable interfaces; the caller owns each.
 */
#include "platform/system.hpp"

#include <unistd.h>

#include <csignal>

#include "platform/posix/printer.hpp"
#include "platform/posix/terminal.hpp"

namespace orbiconf::platform {

std::unique_ptr<SystemTerminal> make_system_terminal() {
    return std::make_unique<PosixTerminal>(STDIN_FILENO, STDOUT_FILENO);
}

std::unique_ptr<PrinterSink> make_system_printer(const std::string& destination) {
    return std::make_unique<SystemPrinter>(destination);
}

void use_binary_standard_output() {
    // Writing to a closed pipe now fails with EPIPE instead of killing the process; POSIX streams
    // need no binary mode.
    std::signal(SIGPIPE, SIG_IGN);
}

int end_of_program(int status) {
    return status;
}

}  // namespace orbiconf::platform
