#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "files/file_handle.hpp"
#include "files/file_ops.hpp"
#include "services/machine.hpp"

namespace orbiconf::services {

// The data file of the current editor run.
struct CurrentFile {
    std::array<char, 17> name{};       // up to 16 characters and a zero byte, as typed
    files::FileHandle handle;          // open and locked from the load to the close
    std::string path;                  // the name the file was found under (case matched)
    std::vector<std::uint8_t> loaded;  // its bytes as read at the load
    bool read_only = false;            // opened for looking only: the screens change nothing
};

// What every editor gets from the shared services: the screen and keyboard, the file system, the
// current file and the machine family of the file references.
struct Context {
    Context(console::Console& console_, files::FileOps& files_)
        : console(console_), files(files_) {}

    console::Console& console;
    files::FileOps& files;

    CurrentFile current_file;
    ReferenceMachines target_machine = Machine::mo5;
};

// Sets the current file's name (truncated to 16 characters).
void set_current_name(CurrentFile& file, const char* name);

}  // namespace orbiconf::services
