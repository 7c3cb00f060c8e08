#pragma once

#include <string>

namespace orbiconf::platform {

// How a system writes paths: POSIX separates with '/' alone ('\' is a character of a
// name); Windows with '\' and '/', after an optional drive ("A:") or server share
// ("\\serveur\partage\").
enum class PathSyntax { posix, windows };

#ifdef _WIN32
inline constexpr PathSyntax kSystemPathSyntax = PathSyntax::windows;
#else
inline constexpr PathSyntax kSystemPathSyntax = PathSyntax::posix;
#endif

// A path cut before its last name: the directory that holds it ("" when the path names no
// directory; a root keeps its separator: "/", "C:\"; a drive alone, "A:", is that drive's
// current directory) and the name.
struct PathParts {
    std::string directory;
    std::string name;
};

PathParts split_path(const std::string& path, PathSyntax syntax = kSystemPathSyntax);

}  // namespace orbiconf::platform
