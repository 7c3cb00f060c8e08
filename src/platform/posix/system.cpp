#include "platform/system.hpp"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>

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
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> expand_file_pattern(const std::string& word) {
    return {word};
}

bool write_standard_output(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

bool write_standard_error(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stderr) == text.size() &&
           std::fflush(stderr) == 0;
}

std::string path_text(const std::string& path) {
    return path;
}

// getcwd: the file system library costs the start some five thousand instructions for the
// same bytes.
std::string working_directory_text() {
    char directory[PATH_MAX];
    if (::getcwd(directory, sizeof directory) == nullptr) return "";
    return directory;
}

std::string full_path_text(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    const std::string directory = working_directory_text();
    if (directory.empty()) return path;
    return directory.back() == '/' ? directory + path : directory + '/' + path;
}

int end_of_program(int status) {
    return status;
}

}  // namespace orbiconf::platform
