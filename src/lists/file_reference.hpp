#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "platform/cp437_text.hpp"
#include "services/machine.hpp"

namespace orbiconf::lists {

// The file reference that labels and signatures both carry, at the same bytes of their
// records.
struct FileReference {
    static constexpr std::size_t kDriveOffset = 32;  // drive digit + 1
    static constexpr std::size_t kNameOffset = 33;   // 8 bytes, filled with spaces
    static constexpr std::size_t kNameSize = 8;
    static constexpr std::size_t kExtOffset = 41;  // 3 bytes: "MO5" or "TO7"
    static constexpr std::size_t kExtSize = 3;
    static constexpr std::size_t kEnd = kExtOffset + kExtSize;
};

// How a file reference is typed, in the help of every prompt that takes one.
inline constexpr std::string_view kFileReferenceLines[] = {
    "NOM.EXT ou d:NOM.EXT, d le disque (0 à 9) ; sans d: le disque 0"_cp437,
    "NOM : 8 lettres, chiffres ou $ _ ^ ~ ` { } | [ ] \\ au plus",
};

// The functions below take a whole record; one shorter than FileReference::kEnd holds no
// reference: nothing is read or written in it and every check refuses it.

// A text field of a record: its bytes up to the first zero, at most size of them.
std::string field_text(std::span<const std::uint8_t> record, std::size_t offset, std::size_t size);

// The character of any disk or drive number stored as digit + 1: the byte + 0x2F.
unsigned char stored_digit_char(std::uint8_t stored);

// The character that shows a record's drive: its byte + 0x2F whatever it holds (1 shows as
// "0", a never-filled 0 as "/"). Lists and printouts show the reference as "%c:%s.%s" with
// it, then the name and the extension (each up to a zero byte).
unsigned char drive_char(std::span<const std::uint8_t> record);

// Shows a record's file reference at the cursor: "%c:%s.%s" with the drive character, the
// name and the extension.
void show_file_reference(console::Console& console, std::span<const std::uint8_t> record);

// Whether a byte may appear in a file name, an extension or a directory.
[[nodiscard]] bool valid_name_char(std::uint8_t c);

// Writes the record's name and extension from text ("NAME.EXT"), then checks them: every
// character valid, and the extension "MO5" or "TO7" as the machines allow. A text
// without "." (or a name past 8 characters) leaves the extension as it was. The fields hold
// what was copied whatever the result.
[[nodiscard]] bool parse_file_reference(std::span<std::uint8_t> record, const char* text,
                                        services::ReferenceMachines machines);

// The drive prefix, then the name and extension: false when either refuses the text.
[[nodiscard]] bool accept_file_reference(std::span<std::uint8_t> record, const char* text,
                                         services::ReferenceMachines machines);

// Empties the extension of a new record before each answer of its form, so that one left
// by a refused answer never completes an answer that names none.
void forget_extension(std::span<std::uint8_t> record);

}  // namespace orbiconf::lists
