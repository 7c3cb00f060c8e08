#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orbiconf::platform {

// Unicode code point of each code page 437 byte. Bytes below 0x20 and 0x7F map to the
// glyphs the PC shows for them (smileys, arrows, house); 0x00 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);

// The code page 437 byte for a code point, if the code page has it. ASCII maps to itself.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace orbiconf::platform
