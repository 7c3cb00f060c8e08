#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orbiconf::testing {

// VHD files built byte by byte from the format's layout (offsets written out here, apart
// from the code under test), and read back the same way.
inline void put_be(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width,
                   std::uint64_t value) {
    for (std::size_t i = width; i > 0; --i) {
        bytes[at + i - 1] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}
inline std::uint64_t get_be(const std::vector<std::uint8_t>& bytes, std::size_t at,
                            std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

// Sets the checksum (at checksum_at) of the size bytes at start: the one's complement of the
// sum of every other byte.
inline void set_vhd_checksum(std::vector<std::uint8_t>& bytes, std::size_t start, std::size_t size,
                             std::size_t checksum_at) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (i < checksum_at || i >= checksum_at + 4) sum += bytes[start + i];
    }
    put_be(bytes, start + checksum_at, 4, ~sum);
}

struct VhdShape {
    bool fixed = false;
    std::uint32_t block_bytes = 4096;
    const char* creator = "qem2";  // sized by the footer's current size
};

inline std::vector<std::uint8_t> vhd_footer(std::uint64_t disk_bytes, bool fixed,
                                            const char* creator) {
    std::vector<std::uint8_t> footer(512, 0);
    std::memcpy(footer.data(), "conectix", 8);
    put_be(footer, 8, 4, 2);                                 // features
    put_be(footer, 12, 4, 0x00010000);                       // version
    put_be(footer, 16, 8, fixed ? ~std::uint64_t{0} : 512);  // the dynamic header's place
    std::memcpy(footer.data() + 28, creator, 4);
    std::memcpy(footer.data() + 36, "Wi2k", 4);
    put_be(footer, 40, 8, disk_bytes);  // original size
    put_be(footer, 48, 8, disk_bytes);  // current size
    const std::uint64_t sectors = disk_bytes / 512;
    put_be(footer, 56, 2, sectors / (16 * 63));  // cylinders, heads, sectors a track
    footer[58] = 16;
    footer[59] = 63;
    put_be(footer, 60, 4, fixed ? 2 : 3);
    for (std::size_t i = 0; i < 16; ++i) footer[68 + i] = static_cast<std::uint8_t>(i * 17 + 1);
    set_vhd_checksum(footer, 0, 512, 64);
    return footer;
}

// The disk as a fixed VHD, or a dynamic one whose blocks that hold only zeros are left
// unallocated; the table lies at 1536, the blocks in order after it.
inline std::vector<std::uint8_t> make_vhd(const std::vector<std::uint8_t>& disk,
                                          const VhdShape& shape = {}) {
    const std::vector<std::uint8_t> footer = vhd_footer(disk.size(), shape.fixed, shape.creator);
    if (shape.fixed) {
        std::vector<std::uint8_t> file = disk;
        file.insert(file.end(), footer.begin(), footer.end());
        return file;
    }
    const std::size_t block = shape.block_bytes;
    const std::size_t entries = (disk.size() + block - 1) / block;
    const std::size_t bitmap = ((block / 512 + 7) / 8 + 511) / 512 * 512;
    const std::size_t table_end = 1536 + (entries * 4 + 511) / 512 * 512;
    std::vector<std::uint8_t> file(table_end, 0);
    std::copy(footer.begin(), footer.end(), file.begin());
    std::memcpy(file.data() + 512, "cxsparse", 8);
    put_be(file, 512 + 8, 8, ~std::uint64_t{0});
    put_be(file, 512 + 16, 8, 1536);
    put_be(file, 512 + 24, 4, 0x00010000);
    put_be(file, 512 + 28, 4, entries);
    put_be(file, 512 + 32, 4, block);
    set_vhd_checksum(file, 512, 1024, 36);
    for (std::size_t i = 0; i < entries; ++i) {
        const auto begin = disk.begin() + static_cast<std::ptrdiff_t>(i * block);
        const auto end =
            disk.begin() + static_cast<std::ptrdiff_t>(std::min(disk.size(), (i + 1) * block));
        if (std::all_of(begin, end, [](std::uint8_t b) { return b == 0; })) {
            put_be(file, 1536 + i * 4, 4, 0xFFFFFFFF);
            continue;
        }
        put_be(file, 1536 + i * 4, 4, file.size() / 512);
        file.insert(file.end(), bitmap, 0xFF);
        file.insert(file.end(), begin, end);
        file.resize(file.size() + (block - static_cast<std::size_t>(end - begin)), 0);
    }
    file.insert(file.end(), footer.begin(), footer.end());
    return file;
}

// The disk a VHD holds, read through its footer, table and bitmaps.
inline std::vector<std::uint8_t> vhd_contents(const std::vector<std::uint8_t>& file) {
    const std::size_t footer = file.size() - 512;
    const auto disk_bytes = static_cast<std::size_t>(get_be(file, footer + 48, 8));
    if (get_be(file, footer + 60, 4) == 2) {
        return {file.begin(), file.begin() + static_cast<std::ptrdiff_t>(disk_bytes)};
    }
    const auto header = static_cast<std::size_t>(get_be(file, footer + 16, 8));
    const auto table = static_cast<std::size_t>(get_be(file, header + 16, 8));
    const auto block = static_cast<std::size_t>(get_be(file, header + 32, 4));
    const std::size_t bitmap = ((block / 512 + 7) / 8 + 511) / 512 * 512;
    std::vector<std::uint8_t> disk(disk_bytes, 0);
    for (std::size_t at = 0; at < disk_bytes; at += 512) {
        const auto entry = get_be(file, table + at / block * 4, 4);
        if (entry == 0xFFFFFFFF) continue;
        const std::size_t start = static_cast<std::size_t>(entry) * 512;
        const std::size_t sector = at % block / 512;
        if ((file[start + sector / 8] & (0x80 >> (sector % 8))) == 0) continue;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(start + bitmap + at % block), 512,
                    disk.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return disk;
}

}  // namespace orbiconf::testing
