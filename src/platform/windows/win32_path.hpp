#pragma once

#include <string>

namespace orbiconf::platform {

// A path of the program's bytes (text.hpp) in the form every Win32 file call of the program
// takes: absolute, in UTF-16, with the "\\?\" prefix, under which Windows reads every
// component as a name (a folder named "prn" or "aux" is a folder, not a device) and a path
// may be longer than 260 characters. '/' and '\' both separate; "." and ".." are resolved; a
// relative path, and a drive's own current folder ("C:NAME") when it is the program's
// drive, are taken in the program's directory. Paths that already carry "\\?\" or "\\.\"
// are left as they are.
std::wstring win32_path(const std::string& path);

// The same path, absolute, without the prefix: as Windows shows it to its users.
std::wstring full_path(const std::string& path);

// Makes the directory at path the one relative paths are taken in, and the process's own
// current directory where Windows can hold it (up to 260 characters); 0, or -1 with errno.
int enter_directory(const std::string& path);

// The program's directory, as Windows shows it.
std::wstring program_directory();

}  // namespace orbiconf::platform
