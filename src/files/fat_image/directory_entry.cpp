/*
 * Converts between the 32 raw bytes of a short directory entry and a struct of its fields, and
 * between 8.3 names as text and their padded 11-byte form. Decoding and encoding share one table
 * of byte positions, so a field read from an entry is written back to the same place. The two name
 * conversions mirror each other: one pads with spaces and escapes a leading 0xE5, the other stops
 * at the padding and undoes the escape. Nothing here does I/O or keeps state between calls.
 */
#include "files/fat_image/directory_entry.hpp"

#include <cstring>

#include "files/fat_image/little_endian.hpp"

namespace orbiconf::files::fat {
namespace {

// The 32-byte short entry.
namespace layout {
constexpr std::size_t name = 0;  // 11 bytes
constexpr Field attributes{11, 1};
constexpr Field case_flags{12, 1};
constexpr Field created_time{14, 2};
constexpr Field created_date{16, 2};
constexpr Field accessed_date{18, 2};
constexpr Field cluster_high{20, 2};
constexpr Field written_time{22, 2};
constexpr Field written_date{24, 2};
constexpr Field cluster_low{26, 2};
constexpr Field size{28, 4};
}  // namespace layout

// Each flag covers a whole part of the name: "readme.TXT" can be shown from the stored capitals,
// "Readme.txt" cannot.
constexpr std::uint8_t kLowerBase = 0x08;
constexpr std::uint8_t kLowerExtension = 0x10;
// A name whose first byte really is 0xE5 stores it as 0x05.
constexpr std::uint8_t kEscapedE5 = 0x05;

char lower(std::uint8_t c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// The characters DOS takes in a short name besides letters, digits and bytes from 0x80.
bool allowed_in_short_name(std::uint8_t c) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also matches the string's terminator, so a zero byte needs its own test. A space is
    // not in the list and is refused, which keeps it free to mean padding.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

}  // namespace

DirectoryEntry decode_entry(const RawEntry& raw, FatType type) {
    DirectoryEntry entry;
    std::memcpy(entry.name.data(), raw.data() + layout::name, entry.name.size());
    entry.attributes = static_cast<std::uint8_t>(get(raw.data(), layout::attributes));
    entry.case_flags = static_cast<std::uint8_t>(get(raw.data(), layout::case_flags));
    entry.created_time = static_cast<std::uint16_t>(get(raw.data(), layout::created_time));
    entry.created_date = static_cast<std::uint16_t>(get(raw.data(), layout::created_date));
    entry.accessed_date = static_cast<std::uint16_t>(get(raw.data(), layout::accessed_date));
    entry.written_time = static_cast<std::uint16_t>(get(raw.data(), layout::written_time));
    entry.written_date = static_cast<std::uint16_t>(get(raw.data(), layout::written_date));
    entry.first_cluster = get(raw.data(), layout::cluster_low);
    if (type == FatType::fat32) entry.first_cluster |= get(raw.data(), layout::cluster_high) << 16;
    entry.size = get(raw.data(), layout::size);
    return entry;
}

void encode_entry(const DirectoryEntry& entry, FatType type, RawEntry& raw) {
    std::memcpy(raw.data() + layout::name, entry.name.data(), entry.name.size());
    put(raw.data(), layout::attributes, entry.attributes);
    put(raw.data(), layout::case_flags, entry.case_flags);
    put(raw.data(), layout::created_time, entry.created_time);
    put(raw.data(), layout::created_date, entry.created_date);
    put(raw.data(), layout::accessed_date, entry.accessed_date);
    if (type == FatType::fat32) put(raw.data(), layout::cluster_high, entry.first_cluster >> 16);
    put(raw.data(), layout::written_time, entry.written_time);
    put(raw.data(), layout::written_date, entry.written_date);
    // The cluster is split over two fields: 0x00012345 is stored as 0x2345 here and, on FAT32,
    // 0x0001 in the high word.
    put(raw.data(), layout::cluster_low, entry.first_cluster & 0xFFFF);
    put(raw.data(), layout::size, entry.size);
}

std::string display_short_name(const DirectoryEntry& entry) {
    std::string name;
    for (std::size_t i = 0; i < 8 && entry.name[i] != ' '; ++i) {
        std::uint8_t c = entry.name[i];
        // Only the first byte is ever escaped; a 0x05 further on is kept as it is.
        if (i == 0 && c == kEscapedE5) c = kDeleted;
        name.push_back((entry.case_flags & kLowerBase) != 0 ? lower(c) : static_cast<char>(c));
    }
    std::string extension;
    for (std::size_t i = 8; i < 11 && entry.name[i] != ' '; ++i) {
        const std::uint8_t c = entry.name[i];
        extension.push_back((entry.case_flags & kLowerExtension) != 0 ? lower(c)
                                                                      : static_cast<char>(c));
    }
    if (!extension.empty()) name += "." + extension;
    return name;
}

std::optional<ShortName> to_short_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // These bounds must hold before store runs, since it writes to the 11-byte array without
    // checking. "README." passes with an empty extension and gives the same bytes as "README".
    if (base.empty() || base.size() > 8 || extension.size() > 3) return std::nullopt;
    // The split is at the first dot, so a second one ends up in the extension: "A.B.C" leaves
    // "B.C".
    if (extension.find('.') != std::string::npos) return std::nullopt;
    ShortName out;
    out.fill(' ');
    auto store = [](const std::string& part, std::uint8_t* to) {
        for (std::size_t i = 0; i < part.size(); ++i) {
            std::uint8_t c = static_cast<std::uint8_t>(part[i]);
            // Only ASCII letters are raised; bytes from 0x80 keep their value, accented lower-case
            // letters included.
            if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
            if (!allowed_in_short_name(c)) return false;
            to[i] = c;
        }
        return true;
    };
    if (!store(base, out.data()) || !store(extension, out.data() + 8)) return std::nullopt;
    // Left as 0xE5, the first byte would mark the slot as deleted.
    if (out[0] == kDeleted) out[0] = kEscapedE5;
    return out;
}

std::uint8_t short_name_checksum(const ShortName& name) {
    std::uint8_t sum = 0;
    for (const std::uint8_t c : name) {
        // Rotates the sum right by one bit, then adds the byte modulo 256: after 'A' (0x41), 'B'
        // gives 0xA0 + 0x42 = 0xE2. The padding spaces count too.
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + c);
    }
    return sum;
}

}  // namespace orbiconf::files::fat
