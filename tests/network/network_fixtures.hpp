#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "support/harness.hpp"

namespace orbiconf::testing {

// The keys a terminal sends for the arrows.
inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kRight = "\x1b[C";
inline const std::string kLeft = "\x1b[D";

// OC3.DAT bytes laid out by hand: the 28-byte header, then 16 records of 44 bytes from 28.
struct NetworkImage {
    explicit NetworkImage(std::size_t size = 732) : bytes(size, '\0') {}

    static std::size_t record_offset(int record) {
        return 28 + 44 * static_cast<std::size_t>(record);
    }

    NetworkImage& at(std::size_t offset, std::initializer_list<int> values) {
        for (int value : values) bytes.at(offset++) = static_cast<char>(value);
        return *this;
    }
    // preserved_bytes at 0, return_disk at 2, return_name at 3 (8 bytes, NUL padded).
    NetworkImage& return_file(int disk_stored, const std::string& name) {
        bytes.at(2) = static_cast<char>(disk_stored);
        for (std::size_t i = 0; i < 8; ++i) bytes.at(3 + i) = i < name.size() ? name[i] : '\0';
        return *this;
    }
    // The ten disk_map bytes at 15.
    NetworkImage& disk_map(std::initializer_list<int> codes) { return at(15, codes); }
    NetworkImage& signature_count(int count) { return at(27, {count}); }
    // Record i: 32 signature bytes from a seed, then drive, name (space filled), extension.
    NetworkImage& record(int record, int seed, int drive, const std::string& name,
                         const std::string& ext) {
        const std::size_t base = record_offset(record);
        for (std::size_t i = 0; i < 32; ++i) {
            bytes.at(base + i) = static_cast<char>((seed + 7 * static_cast<int>(i)) & 0xFF);
        }
        bytes.at(base + 32) = static_cast<char>(drive);
        for (std::size_t i = 0; i < 8; ++i)
            bytes.at(base + 33 + i) = i < name.size() ? name[i] : ' ';
        for (std::size_t i = 0; i < 3; ++i)
            bytes.at(base + 41 + i) = i < ext.size() ? ext[i] : '\0';
        return *this;
    }
    // The 44 bytes of a record as the file holds them.
    std::string record_bytes(int record) const { return bytes.substr(record_offset(record), 44); }

    std::string bytes;
};

// A header with every field set and three records, the rest of the records filled too.
inline NetworkImage typical_network() {
    NetworkImage image;
    image.at(0, {0xA5, 0x5A})
        .return_file(1, "OCDOS")
        .at(11, {1, 0, 1, 0})
        .disk_map({0x83, 0x83, 0x01, 0x02, 0x44, 0, 0, 0, 0, 0})
        .at(25, {3})
        .at(26, {0x10 | 0x41})
        .signature_count(3);
    for (int r = 0; r < 16; ++r) {
        image.record(r, 0x10 * r + 3, 1 + r % 3, "PROG" + std::to_string(r), r % 2 ? "TO7" : "MO5");
    }
    return image;
}

// The beeps written since the output was last cleared.
inline std::size_t beeps(const Harness& h) {
    std::size_t count = 0;
    for (char c : h.terminal.output()) count += c == '\a';
    return count;
}

}  // namespace orbiconf::testing
