#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orbiconf::printers {

inline constexpr int kPrinterCount = 4;
inline constexpr std::size_t kRecordSize = 22;
inline constexpr std::size_t kAreaOffset = 88;  // file offset of the transcoding area
inline constexpr std::size_t kAreaSize = 936;
inline constexpr std::size_t kPrinterFileSize = kAreaOffset + kAreaSize;  // 1024
inline constexpr std::uint8_t kTableEnd = 0xFF;
inline constexpr int kMaxOutputBytes = 22;
inline constexpr int kSlotCount = 312;
inline constexpr std::size_t kSlotSize = 24;
// Large enough for the largest table the grid can rebuild: 312 full slots and the end byte.
inline constexpr std::size_t kWorkingTableSize = kSlotCount * kSlotSize + 1;

// One printer as stored in PRINTER.SYS, 22 bytes.
struct PrinterRecord {
    std::array<std::uint8_t, kRecordSize> bytes{};

    static constexpr std::size_t kTypeOffset = 2;
    static constexpr std::size_t kPhysicalNumberOffset = 3;
    static constexpr std::size_t kNameOffset = 4;  // the name field, 18 bytes
    static constexpr std::size_t kNameSize = 18;
    static constexpr std::size_t kNameProperOffset = 5;  // byte 4 is never changed
    static constexpr std::size_t kNameProperSize = 17;

    std::uint16_t table_offset() const {
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    void set_table_offset(std::uint16_t offset) {
        bytes[0] = static_cast<std::uint8_t>(offset & 0xFF);
        bytes[1] = static_cast<std::uint8_t>(offset >> 8);
    }
    std::uint8_t type() const { return bytes[kTypeOffset]; }
    std::uint8_t physical_number() const { return bytes[kPhysicalNumberOffset]; }
    const char* name() const { return reinterpret_cast<const char*>(&bytes[kNameOffset]); }
};
static_assert(sizeof(PrinterRecord) == kRecordSize);

// The 936 bytes after the records, holding the four tables one after another.
struct TranscodingArea {
    std::array<std::uint8_t, kAreaSize> bytes{};
};
static_assert(sizeof(TranscodingArea) == kAreaSize);

// A printer's table in memory: entries (code, count, count output bytes), then 0xFF.
struct TranscodingTable {
    std::array<std::uint8_t, kWorkingTableSize> bytes{};
};
static_assert(sizeof(TranscodingTable) == kWorkingTableSize);

struct PrinterConfig {
    std::array<PrinterRecord, kPrinterCount> records{};
    TranscodingArea area{};
    std::array<TranscodingTable, kPrinterCount> tables{};

    // By printer number, 0..3.
    PrinterRecord& record(int printer) { return records[static_cast<std::size_t>(printer)]; }
    const PrinterRecord& record(int printer) const {
        return records[static_cast<std::size_t>(printer)];
    }
    TranscodingTable& table(int printer) { return tables[static_cast<std::size_t>(printer)]; }
    const TranscodingTable& table(int printer) const {
        return tables[static_cast<std::size_t>(printer)];
    }
};

// One slot of the transcoding grid: code (0xFF: empty), count, 22 cells (0xFF: unused).
struct TranscodingSlot {
    std::array<std::uint8_t, kSlotSize> bytes{};

    std::uint8_t& code() { return bytes[0]; }
    std::uint8_t& count() { return bytes[1]; }
    std::uint8_t& cell(int k) { return bytes[2 + static_cast<std::size_t>(k)]; }
};
static_assert(sizeof(TranscodingSlot) == kSlotSize);

struct TranscodingGrid {
    std::array<TranscodingSlot, kSlotCount> slots{};

    // By slot number, 0..311.
    TranscodingSlot& slot(int number) { return slots[static_cast<std::size_t>(number)]; }
    const TranscodingSlot& slot(int number) const {
        return slots[static_cast<std::size_t>(number)];
    }
};
static_assert(sizeof(TranscodingGrid) == 7488);

// Values chosen on the modification screen until the user validates them.
struct PendingPrinter {
    std::uint8_t pending_type = 0;
    std::uint16_t pending_ibm = 0;
    std::uint8_t pending_physical_number = 0;
    std::array<char, 18> name_input{};
};

}  // namespace orbiconf::printers
