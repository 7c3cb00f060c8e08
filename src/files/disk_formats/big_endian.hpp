#pragma once

#include <cstddef>
#include <cstdint>

namespace orbiconf::files::disk_formats {

// VHD's fields are big-endian whatever the host: read and written byte by byte.
inline std::uint64_t get_be(const std::uint8_t* bytes, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
    return value;
}

inline void put_be(std::uint8_t* bytes, std::size_t width, std::uint64_t value) {
    for (std::size_t i = width; i > 0; --i) {
        bytes[i - 1] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

}  // namespace orbiconf::files::disk_formats
