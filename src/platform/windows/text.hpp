#pragma once

#include <string>

namespace orbiconf::platform {

// The program's strings are code page 437 bytes, as MS-DOS names and texts are; Windows
// takes UTF-16. A UTF-16 character that code page 437 lacks becomes '?', which no file
// name can hold, so it never names a file by mistake.
std::wstring cp437_to_wide(const std::string& text);
std::string wide_to_cp437(const std::wstring& text);

// Names Windows keeps for its devices (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9),
// with or without an extension, as the last component of a path.
bool is_reserved_device_name(const std::string& path);

}  // namespace orbiconf::platform
