#pragma once

#include <array>
#include <cstdint>

#include "console/console.hpp"
#include "entries/entry_table.hpp"
#include "printers/printer_config.hpp"
#include "shell/file_ops.hpp"

namespace orbiconf::shell {

// The data file of the L or S run, and the open handle of the current editor's file.
struct CurrentFile {
    std::array<char, 17> name{};  // up to 16 characters and a zero byte
    int handle = -1;
};

// Everything the system keeps for the life of the program, created once in main and
// passed by reference: each test starts from a fresh one.
struct Session {
    Session(console::Console& console_, FileOps& files_) : console(console_), files(files_) {}

    console::Console& console;
    FileOps& files;

    // 0: success or go on; 1: failure or finished. Meaningful right after the call that set it.
    int status_flag = 0;

    CurrentFile current_file;
    entries::EntryTable entry_table;
    std::int16_t target_machine = 0;  // 0 MO5, 1 TO7, 2 either

    printers::PrinterConfig printer_config;
    printers::PendingPrinter pending_printer;
    printers::TranscodingGrid transcoding_grid;
};

// Sets the current file's name (truncated to 16 characters).
void set_current_name(CurrentFile& file, const char* name);

}  // namespace orbiconf::shell
