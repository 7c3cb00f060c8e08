/*
 * Decides from the operand alone which editor starts, in which directory and on which name. The
 * tests run from the most certain to the least: empty, existing directory, then the name folded to
 * upper case and matched to an editor. Only directories are looked up on the given files; the data
 * file itself is not. Any fault returns a fresh result, so a half-filled start never reaches the
 * caller.
 */
#include "app/start_point.hpp"

#include <sys/stat.h>

#include <cstddef>

#include "platform/path_syntax.hpp"
#include "platform/system.hpp"

namespace orbiconf::app {
namespace {

// The longest name the name dialogue takes.
constexpr std::size_t kLongestName = 16;

// A path whose stat fails, for whatever reason, counts as no directory.
bool is_directory(files::FileOps& files, const std::string& path) {
    struct stat info;
    return files.stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name as the dialogue would hold it: the key reader folds letters to upper case.
std::string as_typed(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

// In UTF-8, as the message around it.
std::string quoted(const std::string& text) {
    return "« " + platform::path_text(text) + " »";
}

ResolvedOperand fault(std::string message) {
    // ok keeps its default of false, which is what marks the result as a fault.
    ResolvedOperand resolved;
    resolved.error = "orbiconf: " + std::move(message);
    return resolved;
}

}  // namespace

ResolvedOperand resolve_operand(files::FileOps& files, const std::string& operand) {
    ResolvedOperand resolved;
    resolved.ok = true;
    if (operand.empty()) return resolved;
    // Tested before the name, so a directory called X.DAT is entered rather than edited.
    if (is_directory(files, operand)) {
        resolved.start.directory = operand;
        return resolved;
    }

    const platform::PathParts parts = platform::split_path(operand);
    const std::string& base = parts.name;
    const std::string name = as_typed(base);
    StartPoint& start = resolved.start;
    if (name == "PRINTER.SYS") {
        start.editor = StartPoint::Editor::printers;
    } else if (const auto machine = services::menu_machine_of(name.c_str())) {
        start.editor = StartPoint::Editor::labels;
        start.machine = *machine;
    } else if (services::is_network_file_name(name.c_str())) {
        start.editor = StartPoint::Editor::network;
    } else {
        return fault(quoted(operand) +
                     " n'est ni un répertoire ni un fichier PRINTER.SYS, .MO5, .TO7 ou "
                     ".DAT");
    }
    // The limit covers the dot and extension: ABCDEFGHIJKL.DAT, 12 + 4 = 16, passes, and one more
    // letter is refused. The directory part does not count.
    if (name.size() > kLongestName) {
        return fault("nom de fichier trop long (16 caractères au plus) " + quoted(base));
    }
    if (!parts.directory.empty()) {
        start.directory = parts.directory;
        if (!is_directory(files, start.directory)) {
            return fault("répertoire introuvable " + quoted(start.directory));
        }
    }
    start.name = name;
    return resolved;
}

}  // namespace orbiconf::app
