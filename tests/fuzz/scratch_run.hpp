#pragma once

#include <string>

#include "console/console.hpp"
#include "scratch_files.hpp"
#include "services/context.hpp"
#include "support/memory_file_ops.hpp"
#include "support/memory_printer.hpp"
#include "support/scripted_terminal.hpp"

namespace orbiconf::fuzzing {

// What a format's target runs the editor on: the keys given (none: any question ends the
// input), a printer in memory, a memory file system whose current directory is the scratch
// directory, and the editors' context over them.
struct ScratchRun {
    explicit ScratchRun(const std::string& keys = {}) { terminal.keys(keys); }

    testing::ScriptedTerminal terminal;
    testing::MemoryPrinter printer;
    console::Console console{terminal, printer};
    testing::MemoryFileOps files{kScratch};
    services::Context context{console, files};
};

}  // namespace orbiconf::fuzzing
