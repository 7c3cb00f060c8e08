#include "printers/printer_file.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace orbiconf::printers {
namespace {

// Walks the table that starts at a file offset, entry by entry, in the area as read. Sound
// when the offset lies in the area and the end byte comes inside it, with no entry of more
// than 22 output bytes, no 0xFF inside an entry and no more entries than the grid holds.
bool table_is_sound(const TranscodingArea& area, std::uint16_t offset) {
    if (offset < kAreaOffset || offset >= kPrinterFileSize) return false;
    std::size_t position = offset - kAreaOffset;
    int entries = 0;
    while (position < kAreaSize) {
        if (area.bytes[position] == kTableEnd) return true;
        if (++entries > kSlotCount) return false;
        if (position + 1 >= kAreaSize) return false;
        const std::uint8_t count = area.bytes[position + 1];
        if (count > kMaxOutputBytes) return false;
        const std::size_t end = position + 2 + count;
        if (end > kAreaSize) return false;
        for (std::size_t i = position + 2; i < end; ++i) {
            if (area.bytes[i] == kTableEnd) return false;
        }
        position = end;
    }
    return false;
}

}  // namespace

files::ParseResult PrinterCodec::parse(std::span<const std::uint8_t> bytes, PrinterConfig& config) {
    if (bytes.size() < kAreaOffset) return files::ParseResult::too_short;
    std::array<PrinterRecord, kPrinterCount> records{};
    auto in = bytes.begin();
    for (PrinterRecord& record : records) {
        std::copy(in, in + kRecordSize, record.bytes.begin());
        in += kRecordSize;
    }
    // Starts from zero, so that a short file cannot mix in the bytes of an earlier run. A
    // short area is accepted; the tables are checked below.
    TranscodingArea area{};
    const std::size_t area_bytes = std::min(kAreaSize, bytes.size() - kAreaOffset);
    std::copy(in, in + static_cast<std::ptrdiff_t>(area_bytes), area.bytes.begin());
    for (const PrinterRecord& record : records) {
        if (!table_is_sound(area, record.table_offset())) {
            return files::ParseResult::unsound_table;
        }
    }
    config.records = records;
    config.area = area;
    unpack_tables(config);
    return files::ParseResult::parsed;
}

std::vector<std::uint8_t> PrinterCodec::bytes(const PrinterConfig& config) {
    std::vector<std::uint8_t> image(kPrinterFileSize, 0);
    auto out = image.begin();
    for (const PrinterRecord& record : config.records) {
        out = std::copy(record.bytes.begin(), record.bytes.end(), out);
    }
    std::copy(config.area.bytes.begin(), config.area.bytes.end(), out);
    return image;
}

void unpack_tables(PrinterConfig& config) {
    for (int printer = 0; printer < kPrinterCount; ++printer) {
        TranscodingTable& table = config.table(printer);
        const std::uint16_t offset = config.record(printer).table_offset();
        if (offset < kAreaOffset || offset >= kPrinterFileSize) {
            // Never loaded as such; an offset outside the area stands for an empty table.
            table.bytes[0] = kTableEnd;
            continue;
        }
        const std::size_t position = offset - kAreaOffset;
        std::copy(config.area.bytes.begin() + static_cast<std::ptrdiff_t>(position),
                  config.area.bytes.end(), table.bytes.begin());
    }
}

int table_length(const PrinterConfig& config, int printer) {
    const auto& bytes = config.table(printer).bytes;
    const auto end = std::find(bytes.begin(), bytes.end(), kTableEnd);
    // A table without its end byte counts as the whole buffer: far too large to be packed.
    if (end == bytes.end()) return static_cast<int>(bytes.size());
    return static_cast<int>(end - bytes.begin()) + 1;
}

int total_table_length(const PrinterConfig& config) {
    int total = 0;
    for (int printer = 0; printer < kPrinterCount; ++printer) {
        total += table_length(config, printer);
    }
    return total;
}

bool pack_tables(PrinterConfig& config) {
    if (total_table_length(config) > static_cast<int>(kAreaSize)) return false;

    std::size_t position = 0;
    for (int printer = 0; printer < kPrinterCount; ++printer) {
        const auto length = static_cast<std::ptrdiff_t>(table_length(config, printer));
        const auto& bytes = config.table(printer).bytes;
        std::copy(bytes.begin(), bytes.begin() + length,
                  config.area.bytes.begin() + static_cast<std::ptrdiff_t>(position));
        config.record(printer).set_table_offset(static_cast<std::uint16_t>(kAreaOffset + position));
        position += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace orbiconf::printers
