#pragma once

#include <cstddef>
#include <string>

namespace orbiconf::testing {

// One 108-byte label record laid out by hand: label (32 bytes), drive, name (8), extension
// (3), directory (64). Texts are copied as given and zero-filled after; the name is not
// padded, so a test passes the spaces it wants.
inline std::string label_record(const std::string& label, int drive, const std::string& name,
                                const std::string& ext, const std::string& directory) {
    std::string record(108, '\0');
    record.replace(0, std::min<std::size_t>(label.size(), 32), label.substr(0, 32));
    record[32] = static_cast<char>(drive);
    record.replace(33, std::min<std::size_t>(name.size(), 8), name.substr(0, 8));
    record.replace(41, std::min<std::size_t>(ext.size(), 3), ext.substr(0, 3));
    record.replace(44, std::min<std::size_t>(directory.size(), 64), directory.substr(0, 64));
    return record;
}

// A program-menu file laid out by hand: bytes that differ from their neighbours (the menu
// program), the markers 0x01 0x00 at 175, the count at 177 and records from 178 (slot k at
// 178 + 108 * (k - 1)); slots not given keep the program-like bytes.
struct MenuImage {
    explicit MenuImage(std::size_t size = 2600, unsigned seed = 11) : bytes(size, '\0') {
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>((i * 31 + seed) % 241 + 7);
        }
        if (size > 176) {
            bytes[175] = '\x01';
            bytes[176] = '\x00';
        }
    }
    MenuImage& count(int value) {
        bytes.at(177) = static_cast<char>(value);
        return *this;
    }
    MenuImage& slot(int k, const std::string& record) {
        bytes.replace(178 + 108 * static_cast<std::size_t>(k - 1), 108, record);
        return *this;
    }
    MenuImage& at(std::size_t offset, char value) {
        bytes.at(offset) = value;
        return *this;
    }
    // The 108 bytes of slot k.
    std::string slot_bytes(int k) const {
        return bytes.substr(178 + 108 * static_cast<std::size_t>(k - 1), 108);
    }
    std::string bytes;
};

}  // namespace orbiconf::testing
