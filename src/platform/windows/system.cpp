#include "platform/system.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/windows/printer.hpp"
#include "platform/windows/terminal.hpp"
#include "platform/windows/text.hpp"
#include "platform/windows/win32_path.hpp"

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

std::vector<std::string> arguments_of(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(wide_to_bytes(argv[i]));
    return arguments;
}

std::string working_directory_text() {
    return wide_to_utf8(program_directory());
}

std::string full_path_text(const std::string& path) {
    const std::wstring full = full_path(path);
    return full.empty() ? bytes_to_utf8(path) : wide_to_utf8(full);
}

int end_of_program(int status) {
    std::fflush(nullptr);
    // The process ends here and now: an exit that runs the libraries' detach code can wait
    // on a lock or a thread that never comes.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    return status;
}

}  // namespace orbiconf::platform
