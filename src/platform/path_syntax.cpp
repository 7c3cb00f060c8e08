#include "platform/path_syntax.hpp"

#include <cstddef>

namespace orbiconf::platform {
namespace {

bool is_windows_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_drive_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of a Windows path's root: "A:" (a drive's current directory), "A:\", "\",
// "\\serveur\partage\"; 0 for a relative path.
std::size_t windows_root_length(const std::string& path) {
    if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
        return path.size() >= 3 && is_windows_separator(path[2]) ? 3 : 2;
    }
    if (path.size() >= 2 && is_windows_separator(path[0]) && is_windows_separator(path[1])) {
        // \\serveur\partage\: the server and the share are the root.
        std::size_t end = path.find_first_of("\\/", 2);
        if (end != std::string::npos) end = path.find_first_of("\\/", end + 1);
        return end == std::string::npos ? path.size() : end + 1;
    }
    return !path.empty() && is_windows_separator(path[0]) ? 1 : 0;
}

}  // namespace

PathParts split_path(const std::string& path, PathSyntax syntax) {
    if (syntax == PathSyntax::posix) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) return {"", path};
        return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
    }
    const std::size_t root = windows_root_length(path);
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos || separator < root) {
        // Nothing past the root but the name: the root itself holds it.
        return {path.substr(0, root), path.substr(root)};
    }
    return {path.substr(0, separator), path.substr(separator + 1)};
}

}  // namespace orbiconf::platform
