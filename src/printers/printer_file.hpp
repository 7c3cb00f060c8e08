#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "files/file_format.hpp"
#include "printers/printer_config.hpp"
#include "printers/printer_state.hpp"

namespace orbiconf::printers {

// The name PRINTER.SYS is looked for under (matched without regard to case, never created).
inline constexpr const char* kPrinterFileName = "printer.sys";

// The format of PRINTER.SYS: its printers and their transcoding tables in and out.
struct PrinterCodec {
    using Model = PrinterConfig;

    // The four records and the area at the start of the file; a shorter file grows to them.
    static constexpr files::FileRegion kRegion{0, kPrinterFileSize};

    // Takes the four records and the transcoding area and unpacks each printer's working
    // table from it. The configuration stays unchanged when the file is shorter than the
    // records (88 bytes) or a printer's table is unsound: an offset outside the area, entries
    // that do not reach the end byte inside it, a count above 22, an 0xFF inside an entry,
    // or more entries than the grid holds. A short area is taken as if zeros followed.
    [[nodiscard]] static files::ParseResult parse(std::span<const std::uint8_t> bytes,
                                                  PrinterConfig& config);

    // The region's bytes: the records and the area as they stand (pack_tables puts the
    // working tables into them).
    static std::vector<std::uint8_t> bytes(const PrinterConfig& config);
};

// Copies each printer's table from the area into its working table.
void unpack_tables(PrinterConfig& config);

// Length of a printer's working table, its end byte included (at least 1).
int table_length(const PrinterConfig& config, int printer);

// The four tables' lengths added up: what the capacity rule weighs against 936 bytes.
int total_table_length(const PrinterConfig& config);

// Packs the four working tables into the area and sets the offsets; false, with nothing
// changed, when they exceed the 936 bytes of the area.
[[nodiscard]] bool pack_tables(PrinterConfig& config);

}  // namespace orbiconf::printers
