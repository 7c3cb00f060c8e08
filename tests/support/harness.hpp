#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "console/console.hpp"
#include "files/file_ops.hpp"
#include "support/memory_printer.hpp"
#include "support/scripted_terminal.hpp"
#include "support/vterm_screen.hpp"

namespace orbiconf::testing {

// A fresh session on a scripted terminal, a memory printer and the real file system (or
// one given by the test).
struct Harness {
    explicit Harness(files::FileOps* file_ops = nullptr)
        : files(file_ops != nullptr ? *file_ops : own_files),
          console(terminal, printer),
          session(std::make_unique<app::Session>(console, files)) {}

    // Runs body until it returns or the script ends; true when it returned by itself.
    bool run(const std::function<void()>& body) {
        try {
            body();
            console.flush();
            return true;
        } catch (const console::InputClosed&) {
            return false;
        }
    }

    // The screen as a terminal emulator shows everything written so far.
    std::unique_ptr<VtermScreen> screen() {
        console.flush();
        return std::make_unique<VtermScreen>(terminal.output());
    }

    ScriptedTerminal terminal;
    MemoryPrinter printer;
    files::FileOps own_files;
    files::FileOps& files;
    console::Console console;
    // The editors' context and the printer editor's state of the session.
    services::Context& context() { return session->context; }
    printers::PrinterState& printers() { return session->printers; }

    std::unique_ptr<app::Session> session;
};

// A fresh temporary directory made current for the life of the object.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// Whole-file helpers for fixtures and checks.
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// The entries of a directory, sorted.
std::vector<std::string> directory_listing(const std::string& path);

}  // namespace orbiconf::testing
