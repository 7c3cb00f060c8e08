#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "printers/printer_config.hpp"

namespace orbiconf::testing {

// PRINTER.SYS bytes laid out by hand: four records of 22 bytes, then the area.
struct PrinterImage {
    explicit PrinterImage(std::size_t size = 1024) : bytes(size, '\0') {}

    // table_offset low byte first, type, physical number, then the name field from byte 4.
    PrinterImage& record(int printer, unsigned offset, char type, int physical,
                         const std::string& name) {
        const std::size_t at = 22 * static_cast<std::size_t>(printer);
        bytes[at] = static_cast<char>(offset & 0xFF);
        bytes[at + 1] = static_cast<char>(offset >> 8);
        bytes[at + 2] = type;
        bytes[at + 3] = static_cast<char>(physical);
        for (std::size_t i = 0; i < name.size() && i < 18; ++i) bytes[at + 4 + i] = name[i];
        return *this;
    }
    // Bytes from a file offset on.
    PrinterImage& at(std::size_t offset, std::initializer_list<int> values) {
        for (int value : values) bytes[offset++] = static_cast<char>(value);
        return *this;
    }
    PrinterImage& fill(std::size_t offset, std::size_t count, int value) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count,
                    static_cast<char>(value));
        return *this;
    }
    std::string bytes;
};

// Four printers with empty tables from 88: 0 " Salle 1" parallel, 1 " Atelier" serial,
// 2 " Bureau" parallel, 3 " Salle 2" serial, each on the physical number of its place.
inline PrinterImage four_printers() {
    PrinterImage image;
    image.record(0, 88, 'P', 0, std::string(" Salle 1\0", 9))
        .record(1, 89, 'S', 1, std::string(" Atelier\0", 9))
        .record(2, 90, 'P', 2, std::string(" Bureau\0", 8))
        .record(3, 91, 'S', 3, std::string(" Salle 2\0", 9))
        .at(88, {0xFF, 0xFF, 0xFF, 0xFF});
    return image;
}

// A record built byte by byte: offset 88, then type, physical number and the name field
// (copied up to 18 bytes, zero-filled after).
inline printers::PrinterRecord record_of(std::uint8_t type, std::uint8_t physical,
                                         const std::string& name) {
    printers::PrinterRecord record;
    record.bytes[0] = 88;
    record.bytes[2] = type;
    record.bytes[3] = physical;
    for (std::size_t i = 0; i < 18 && i < name.size(); ++i) {
        record.bytes[4 + i] = static_cast<std::uint8_t>(name[i]);
    }
    return record;
}

// Puts bytes at the start of a printer's working table.
inline void set_table(printers::PrinterConfig& config, int printer,
                      const std::vector<std::uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), config.table(printer).bytes.begin());
}

template <std::size_t N>
std::string as_string(const std::array<std::uint8_t, N>& bytes, std::size_t count = N) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), count);
}

// Every byte of a configuration, to tell whether anything changed.
struct ConfigSnapshot {
    explicit ConfigSnapshot(const printers::PrinterConfig& config) {
        for (const auto& record : config.records) records += as_string(record.bytes);
        for (const auto& table : config.tables) tables += as_string(table.bytes);
        area = as_string(config.area.bytes);
    }
    bool operator==(const ConfigSnapshot&) const = default;
    std::string records, area, tables;
};

}  // namespace orbiconf::testing
