#pragma once

#include <string>

#include "files/file_ops.hpp"
#include "services/file_choice.hpp"

namespace orbiconf::app {

// Where the program starts, as the operand of its command line asks.
struct StartPoint {
    enum class Editor { main_menu, labels, network, printers };
    Editor editor = Editor::main_menu;
    std::string directory;  // the directory to work in; empty: the current one
    // L and S: the file's name as the name dialogue would hold it once typed (letters in
    // upper case, at most 16 characters), and for L the family its extension gives.
    std::string name;
    services::Machine machine = services::Machine::mo5;
};

// The start an operand asks for, or the French message that names it as a fault.
struct ResolvedOperand {
    bool ok = false;
    StartPoint start;
    std::string error;
};

// An empty operand: the main menu here. A directory: the main menu there. A file named
// PRINTER.SYS, or whose name has the extension MO5, TO7 or DAT (after its first dot, as the
// name dialogue checks it), in any letter case and whether it exists or not: that file's
// editor, in the file's directory. Anything else, a name longer than the dialogue takes or
// a file in a directory that does not exist, is a fault.
ResolvedOperand resolve_operand(files::FileOps& files, const std::string& operand);

}  // namespace orbiconf::app
