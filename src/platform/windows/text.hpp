#pragma once

#include <string>

namespace orbiconf::platform {

// The program's strings are code page 437 bytes, as MS-DOS names and texts are; Windows
// takes UTF-16. A character that code page 437 lacks (in a path given on the command line
// or named by Windows itself) is carried in the bytes as 0x01 followed by its UTF-16 unit
// in four upper-case hexadecimal digits: Windows refuses control characters in names, so
// no name of its own reads that way, and every name it gives comes back to it unchanged.
// Only that exact form is read back; a 0x01 otherwise stays a control character.
std::wstring bytes_to_wide(const std::string& text);
std::string wide_to_bytes(const std::wstring& text);

// The program's bytes as UTF-8, for what is written outside the screens (standard output
// and standard error) when it names a path.
std::string bytes_to_utf8(const std::string& text);

// UTF-8 and UTF-16 as Windows converts them; malformed UTF-8 becomes U+FFFD.
std::wstring utf8_to_wide(const std::string& text);
std::string wide_to_utf8(const std::wstring& text);

// Names Windows keeps for its devices (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9),
// with or without an extension, as the last component of a path.
bool is_reserved_device_name(const std::string& path);

}  // namespace orbiconf::platform
