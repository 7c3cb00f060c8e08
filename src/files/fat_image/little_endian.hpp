#pragma once

#include <cstddef>
#include <cstdint>

namespace orbiconf::files::fat {

// On-disk FAT fields are little-endian whatever the host: read and written byte by byte.
inline std::uint32_t get_le(const std::uint8_t* bytes, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i > 0; --i) value = (value << 8) | bytes[i - 1];
    return value;
}

inline void put_le(std::uint8_t* bytes, std::size_t width, std::uint32_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

// A field of a layout table: its offset and width in bytes.
struct Field {
    std::size_t offset;
    std::size_t width;
};

inline std::uint32_t get(const std::uint8_t* record, Field field) {
    return get_le(record + field.offset, field.width);
}

inline void put(std::uint8_t* record, Field field, std::uint32_t value) {
    put_le(record + field.offset, field.width, value);
}

}  // namespace orbiconf::files::fat
