/*
 * Turns a typed reference such as "3:JEU.MO5" into the fixed bytes of a record and shows such
 * bytes again. accept_file_reference takes off the drive prefix, then hands the rest to
 * parse_file_reference. Both write into the record before the last check, so a refused text can
 * leave a new drive, name or extension behind: the result, not the bytes, tells whether the text
 * was accepted.
 */
#include "lists/file_reference.hpp"

#include <algorithm>
#include <cstring>

namespace orbiconf::lists {
namespace {

bool holds_reference(std::span<const std::uint8_t> record) {
    return record.size() >= FileReference::kEnd;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The extensions a machine's file references may name.
bool extension_allowed(const std::uint8_t* ext, services::ReferenceMachines machines) {
    // The three bytes must match exactly: "mo5", or "TO" filled with a space, is refused.
    const bool mo5 = std::memcmp(ext, "MO5", FileReference::kExtSize) == 0;
    const bool to7 = std::memcmp(ext, "TO7", FileReference::kExtSize) == 0;
    if (!machines) return mo5 || to7;
    return *machines == services::Machine::to7 ? to7 : mo5;
}

// The drive prefix of a typed file reference: "d:" with a digit sets the drive to d + 1 and
// returns the text after it; without a prefix the drive becomes 1 and the whole text is
// returned. nullptr (drive unchanged) when the second character is ":" after a non-digit.
const char* apply_drive_prefix(std::span<std::uint8_t> record, const char* text) {
    if (!holds_reference(record)) return nullptr;
    std::uint8_t& drive = record[FileReference::kDriveOffset];
    // text[0] is tested first so that an empty text is not read past its zero.
    if (text[0] != '\0' && text[1] == ':') {
        if (!is_digit(text[0])) return nullptr;
        // '3' is 0x33, so "3:JEU.MO5" stores 4 and returns "JEU.MO5".
        drive = static_cast<std::uint8_t>(text[0] - 0x2F);
        return text + 2;
    }
    drive = 1;
    return text;
}

}  // namespace

std::string field_text(std::span<const std::uint8_t> record, std::size_t offset, std::size_t size) {
    // subspan needs an offset inside the record; the size is then cut to the bytes that follow it.
    if (offset >= record.size()) return {};
    const auto field = record.subspan(offset, std::min(size, record.size() - offset));
    return std::string(field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0}));
}

unsigned char stored_digit_char(std::uint8_t stored) {
    return static_cast<unsigned char>(stored + 0x2F);
}

unsigned char drive_char(std::span<const std::uint8_t> record) {
    if (!holds_reference(record)) return stored_digit_char(0);
    return stored_digit_char(record[FileReference::kDriveOffset]);
}

void show_file_reference(console::Console& console, std::span<const std::uint8_t> record) {
    console.print_formatted(
        "%c:%s.%s", drive_char(record),
        field_text(record, FileReference::kNameOffset, FileReference::kNameSize).c_str(),
        field_text(record, FileReference::kExtOffset, FileReference::kExtSize).c_str());
}

bool valid_name_char(std::uint8_t c) {
    // A typed space is refused, although it fills short names in the record; so are the bytes from
    // 0x80 up.
    return c == 0x24 || (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x7F);
}

bool parse_file_reference(std::span<std::uint8_t> record, const char* text,
                          services::ReferenceMachines machines) {
    if (!holds_reference(record)) return false;
    std::uint8_t* name = record.data() + FileReference::kNameOffset;
    std::uint8_t* ext = record.data() + FileReference::kExtOffset;
    bool valid = true;

    std::size_t at = 0;
    // Eight characters at most: "ABCDEFGHI.MO5" stops on 'I', not on '.', so the extension is left
    // alone. A bad character is copied too and only clears valid.
    for (; at < FileReference::kNameSize && text[at] != '\0' && text[at] != '.'; ++at) {
        const auto c = static_cast<std::uint8_t>(text[at]);
        if (!valid_name_char(c)) valid = false;
        name[at] = c;
    }
    // Wipes what a longer former name left: "AB" is followed by six spaces.
    std::fill(name + at, name + FileReference::kNameSize, std::uint8_t{' '});

    if (text[at] == '.') {
        const char* from = text + at + 1;
        std::size_t i = 0;
        for (; i < FileReference::kExtSize && from[i] != '\0'; ++i) {
            const auto c = static_cast<std::uint8_t>(from[i]);
            if (!valid_name_char(c)) valid = false;
            ext[i] = c;
        }
        std::fill(ext + i, ext + FileReference::kExtSize, std::uint8_t{' '});
    }
    // The check reads the record, not the text, so an extension already there can complete a typed
    // "JEU".
    return extension_allowed(ext, machines) && valid;
}

bool accept_file_reference(std::span<std::uint8_t> record, const char* text,
                           services::ReferenceMachines machines) {
    const char* rest = apply_drive_prefix(record, text);
    return rest != nullptr && parse_file_reference(record, rest, machines);
}

void forget_extension(std::span<std::uint8_t> record) {
    if (!holds_reference(record)) return;
    // Zeros match neither "MO5" nor "TO7", so a text without an extension is refused after this.
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(FileReference::kExtOffset),
                FileReference::kExtSize, std::uint8_t{0});
}

}  // namespace orbiconf::lists
