#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/disk_image_start.hpp"
#include "app/french_errors.hpp"
#include "app/main_menu.hpp"
#include "app/messages.hpp"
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
    if (platform::write_standard_output(text)) return true;
    app::say_error("%s", app::standard_output_error_line(errno).c_str());
    return false;
}

int print_reports(files::FileOps& files, const std::vector<std::string>& paths) {
    return app::write_reports(files, paths, write_stdout, [](const std::string& error) {
        app::say_error("orbiconf: %s\n", error.c_str());
    });
}

// --print's files, each wildcard expanded where the shell leaves that to the program.
std::vector<std::string> report_files(const std::vector<std::string>& words) {
    std::vector<std::string> files;
    for (const std::string& word : words) {
        for (std::string& name : platform::expand_file_pattern(word)) {
            files.push_back(std::move(name));
        }
    }
    return files;
}

// "orbiconf — DIR", the directory the program works in, or with --image "orbiconf — IMAGE",
// the image's full path.
std::string window_title(const std::string& image) {
    if (!image.empty()) return "orbiconf — " + platform::full_path_text(image);
    const std::string directory = platform::working_directory_text();
    return directory.empty() ? "orbiconf" : "orbiconf — " + directory;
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
        app::say_error("orbiconf: mémoire insuffisante, fin du programme\n");
        status = 1;
    } catch (...) {
        // An exception of no known type: the user is still told why the program ended.
        terminal.stop();
        app::say_error("orbiconf: erreur interne, fin du programme\n");
        status = 1;
    }
    terminal.stop();
    return status;
}

int run(const std::vector<std::string>& arguments) {
    platform::use_binary_standard_output();
    const app::ParsedCommandLine parsed = app::parse_command_line(arguments);
    if (!parsed.ok) {
        app::say_error("%s\n%s", parsed.error.c_str(), app::try_help_text());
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
        app::say_error("%s\n%s", resolved.error.c_str(), app::try_help_text());
        return 2;
    }
    switch (command.action) {
        case app::CommandLine::Action::help:
            return write_stdout(app::usage_text()) ? 0 : 1;
        case app::CommandLine::Action::version:
            return write_stdout("orbiconf " ORBICONF_VERSION "\n") ? 0 : 1;
        case app::CommandLine::Action::report:
            return print_reports(run_files.files(),
                                 run_files.paths(report_files(command.report_files)));
        case app::CommandLine::Action::edit:
            break;
    }
    const app::StartPoint& start = resolved.start;
    if (!start.directory.empty() && !run_files.enter(start.directory)) {
        app::say_error("orbiconf: %s : %s\n%s", platform::path_text(start.directory).c_str(),
                       app::french_error_text(errno).c_str(), app::try_help_text());
        return 2;
    }
    return platform::end_of_program(run_editor(command, start, run_files.files()));
}

}  // namespace

// Windows gives the command line in UTF-16 to wmain (built with -municode); the ANSI argv
// of main would have lost every character its code page lacks.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return run(platform::arguments_of(argc, argv));
}
#else
int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#endif
