#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "app/command_line.hpp"
#include "app/disk_image_start.hpp"
#include "app/french_errors.hpp"
#include "app/main_menu.hpp"
#include "app/report.hpp"
#include "app/session.hpp"
#include "app/start_point.hpp"
#include "console/console.hpp"
#include "files/file_ops.hpp"
#include "platform/system.hpp"

#ifndef ORBICONF_VERSION
#define ORBICONF_VERSION "0.0.0"
#endif

namespace {

using namespace orbiconf;

// Writes all of text to standard output; false (with the reason on standard error) when
// it could not, a full disk or a closed pipe being failures like any other.
bool write_stdout(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
        return true;
    }
    std::fputs(app::standard_output_error_line(errno).c_str(), stderr);
    return false;
}

int print_reports(files::FileOps& files, const std::vector<std::string>& paths) {
    return app::write_reports(files, paths, write_stdout, [](const std::string& error) {
        std::fprintf(stderr, "orbiconf: %s\n", error.c_str());
    });
}

// "orbiconf — DIR", the directory the program works in, or with --image "orbiconf — IMAGE",
// the image's full path. getcwd on POSIX: the file system library costs the start some
// five thousand instructions for the same bytes.
std::string window_title(const std::string& image) {
    if (!image.empty()) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(image, error);
        const std::u8string name = (error ? std::filesystem::path(image) : full).u8string();
        return "orbiconf — " + std::string(name.begin(), name.end());
    }
#ifdef _WIN32
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    if (error) return "orbiconf";
    const std::u8string name = directory.u8string();
    return "orbiconf — " + std::string(name.begin(), name.end());
#else
    char directory[PATH_MAX];
    if (::getcwd(directory, sizeof directory) == nullptr) return "orbiconf";
    return std::string("orbiconf — ") + directory;
#endif
}

// --print only reads the image, beside an editor that holds it.
files::fat::ImageUse image_use(const app::CommandLine& command) {
    return command.action == app::CommandLine::Action::report ? files::fat::ImageUse::read
                                                              : files::fat::ImageUse::edit;
}

int run_editor(const app::CommandLine& command, const app::StartPoint& start,
               files::FileOps& files) {
    const std::unique_ptr<platform::SystemTerminal> system_terminal =
        platform::make_system_terminal();
    platform::SystemTerminal& terminal = *system_terminal;
    terminal.set_title(window_title(command.image));
    if (!terminal.start()) return 1;
    int status = 0;
    try {
        const std::unique_ptr<platform::PrinterSink> printer_sink =
            platform::make_system_printer(command.printer);
        console::Console console(terminal, *printer_sink);
        if (start.editor == app::StartPoint::Editor::main_menu) {
            // The first frame goes out before the editors' buffers (some 40 KiB) are
            // allocated and cleared: nothing the menu needs waits for them.
            app::show_main_menu(console);
            console.flush();
            auto session = std::make_unique<app::Session>(console, files);
            app::run_main_loop(*session, app::MenuShown::yes);
        } else {
            auto session = std::make_unique<app::Session>(console, files);
            if (!app::run_file_editor(*session, start)) status = 1;
        }
        console.flush();
    } catch (const console::InputClosed&) {
        // End of input or the terminal gone: nothing is written, as after a hang-up.
        status = 1;
    } catch (const std::bad_alloc&) {
        terminal.stop();
        std::fputs("orbiconf: mémoire insuffisante, fin du programme\n", stderr);
        status = 1;
    } catch (...) {
        // An exception of no known type: the user is still told why the program ended.
        terminal.stop();
        std::fputs("orbiconf: erreur interne, fin du programme\n", stderr);
        status = 1;
    }
    terminal.stop();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    platform::use_binary_standard_output();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const app::ParsedCommandLine parsed = app::parse_command_line(arguments);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), app::try_help_text());
        return 2;
    }
    const app::CommandLine& command = parsed.command;
    orbiconf::files::FileOps files;
    // With --image every path is one inside the image, which stays open and locked.
    app::RunFiles run_files(files);
    const bool uses_files = command.action == app::CommandLine::Action::edit ||
                            command.action == app::CommandLine::Action::report;
    if (uses_files && !run_files.open(command.image, command.partition, image_use(command))) {
        return 1;
    }
    const app::ResolvedOperand resolved =
        app::resolve_operand(run_files.files(), run_files.path(command.operand));
    if (!resolved.ok) {
        std::fprintf(stderr, "%s\n%s", resolved.error.c_str(), app::try_help_text());
        return 2;
    }
    switch (command.action) {
        case app::CommandLine::Action::help:
            return write_stdout(app::usage_text()) ? 0 : 1;
        case app::CommandLine::Action::version:
            return write_stdout("orbiconf " ORBICONF_VERSION "\n") ? 0 : 1;
        case app::CommandLine::Action::report:
            return print_reports(run_files.files(), run_files.paths(command.report_files));
        case app::CommandLine::Action::edit:
            break;
    }
    const app::StartPoint& start = resolved.start;
    if (!start.directory.empty() && !run_files.enter(start.directory)) {
        std::fprintf(stderr, "orbiconf: %s : %s\n%s", start.directory.c_str(),
                     app::french_error_text(errno).c_str(), app::try_help_text());
        return 2;
    }
    return platform::end_of_program(run_editor(command, start, run_files.files()));
}
