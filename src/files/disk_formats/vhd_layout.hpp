#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orbiconf::files::disk_formats {

// The VHD structures: a 512-byte footer at the end of every VHD (and a copy of it at the
// start of a dynamic one), then for a dynamic disk a 1024-byte header, the block allocation
// table (one big-endian sector number per block, or kVhdUnallocated), and before each
// block its sector bitmap (one bit a sector, padded to whole sectors).
constexpr std::size_t kVhdFooterBytes = 512;
constexpr std::size_t kVhdHeaderBytes = 1024;
constexpr std::uint32_t kVhdUnallocated = 0xFFFFFFFF;
constexpr std::uint32_t kVhdSectorBytes = 512;

enum class VhdType : std::uint32_t { fixed = 2, dynamic = 3, differencing = 4 };

struct VhdFooter {
    VhdType type = VhdType::fixed;
    std::uint64_t header_offset = 0;  // the dynamic header's place in the file
    std::uint64_t disk_bytes = 0;     // the size of the disk, as the emulators reckon it
};

struct VhdHeader {
    std::uint64_t table_offset = 0;
    std::uint32_t table_entries = 0;  // those that cover the disk (a table may hold more)
    std::uint32_t block_bytes = 0;
    std::uint32_t bitmap_bytes = 0;  // the bitmap before each block, whole sectors
};

// Whether the bytes begin with a footer's cookie ("conectix").
bool has_footer_cookie(const std::uint8_t* bytes);

// The one's complement of the sum of the bytes, the checksum field itself left out.
std::uint32_t vhd_checksum(const std::uint8_t* bytes, std::size_t size, std::size_t checksum_at);

// The footer's fields once checked; the reason it cannot be used (French), or "".
std::string read_vhd_footer(const std::uint8_t* bytes, VhdFooter& footer);
// The dynamic header's fields once checked, for a disk of disk_bytes; the reason, or "".
std::string read_vhd_header(const std::uint8_t* bytes, std::uint64_t disk_bytes, VhdHeader& header);

}  // namespace orbiconf::files::disk_formats
