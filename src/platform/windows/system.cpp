#include "platform/system.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/windows/printer.hpp"
#include "platform/windows/terminal.hpp"

namespace orbiconf::platform {

std::unique_ptr<SystemTerminal> make_system_terminal() {
    return std::make_unique<WindowsTerminal>();
}

std::unique_ptr<PrinterSink> make_system_printer(const std::string& destination) {
    return std::make_unique<WindowsPrinter>(destination);
}

void use_binary_standard_output() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

int end_of_program(int status) {
    std::fflush(nullptr);
    // The process ends here and now: an exit that runs the libraries' detach code can wait
    // on a lock or a thread that never comes.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    return status;
}

}  // namespace orbiconf::platform
