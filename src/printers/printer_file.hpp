#pragma once

#include <cstdint>
#include <vector>

#include "printers/printer_config.hpp"
#include "printers/printer_state.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"

namespace orbiconf::printers {

// Takes the four records and the transcoding area from a file's bytes; false, with the
// configuration unchanged, when the file is shorter than the records (88 bytes) or a
// printer's table is unsound: an offset outside the area, entries that do not reach the end
// byte inside it, a count above 22, an 0xFF inside an entry, or more entries than the grid
// holds. A short area is taken as if zeros followed.
[[nodiscard]] bool parse_printer_file(const std::vector<std::uint8_t>& bytes,
                                      PrinterConfig& config);

// Opens "printer.sys" of the current directory (matched without regard to case, never
// created), keeps it open and locked in the current file and reads the records and the
// area. Defective when the file does not open, a record is short, or a table is unsound.
[[nodiscard]] services::LoadOutcome load_printer_file(services::Context& context,
                                                      PrinterState& state);

// Copies each printer's table from the area into its working table.
void unpack_tables(PrinterConfig& config);

// Length of a printer's working table, its end byte included (at least 1).
int table_length(const PrinterConfig& config, int printer);

// The four tables' lengths added up: what the capacity rule weighs against 936 bytes.
int total_table_length(const PrinterConfig& config);

// Packs the four working tables into the area and sets the offsets; false, with nothing
// changed, when they exceed the 936 bytes of the area.
[[nodiscard]] bool pack_tables(PrinterConfig& config);

// Writes the records and the area at the start of the file, safely.
[[nodiscard]] services::SaveOutcome write_printer_file(services::Context& context,
                                                       const PrinterState& state);

}  // namespace orbiconf::printers
