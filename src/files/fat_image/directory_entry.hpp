#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "files/fat_image/boot_sector.hpp"

namespace orbiconf::files::fat {

constexpr std::size_t kEntryBytes = 32;
using RawEntry = std::array<std::uint8_t, kEntryBytes>;
using ShortName = std::array<std::uint8_t, 11>;  // 8 + 3 bytes, filled with spaces

// Attribute bits of a directory entry.
namespace attribute {
constexpr std::uint8_t read_only = 0x01;
constexpr std::uint8_t hidden = 0x02;
constexpr std::uint8_t system = 0x04;
constexpr std::uint8_t volume_label = 0x08;
constexpr std::uint8_t directory = 0x10;
constexpr std::uint8_t archive = 0x20;
constexpr std::uint8_t long_name = 0x0F;  // read-only, hidden, system and label at once
}  // namespace attribute

// The first byte of the name of a free slot: never used, or deleted.
constexpr std::uint8_t kEndOfDirectory = 0x00;
constexpr std::uint8_t kDeleted = 0xE5;

// A short (8.3) directory entry's fields.
struct DirectoryEntry {
    ShortName name{};
    std::uint8_t attributes = 0;
    std::uint8_t case_flags = 0;  // bit 3: base in lower case, bit 4: extension
    std::uint16_t created_time = 0;
    std::uint16_t created_date = 0;
    std::uint16_t accessed_date = 0;
    std::uint16_t written_time = 0;
    std::uint16_t written_date = 0;
    std::uint32_t first_cluster = 0;
    std::uint32_t size = 0;

    bool is_directory() const { return (attributes & attribute::directory) != 0; }
};

// The entry's fields on a volume of the given type: only FAT32 keeps the high word of the
// first cluster (bytes 20 and 21); FAT12 and FAT16 leave those bytes to other uses (OS/2's
// extended attributes), never part of the cluster.
DirectoryEntry decode_entry(const RawEntry& raw, FatType type);
// Writes the fields into raw, leaving the bytes it has no field for (the creation time's
// hundredths, and bytes 20 and 21 outside FAT32) as they are.
void encode_entry(const DirectoryEntry& entry, FatType type, RawEntry& raw);

// The name as DOS lists it ("PRINTER.SYS"), the case flags applied; the bytes are those of
// the entry (code page 437).
std::string display_short_name(const DirectoryEntry& entry);

// The 8.3 form of a name as DOS would store it (letters in upper case), or nullopt when the
// name cannot be one: empty, "." or "..", too long, two dots, or a character DOS refuses.
std::optional<ShortName> to_short_name(const std::string& name);

// The checksum of a short name that its long-name entries carry.
std::uint8_t short_name_checksum(const ShortName& name);

}  // namespace orbiconf::files::fat
