#include "console/console.hpp"
#include "printers/printer_config.hpp"
#include "printers/printer_editor.hpp"

namespace orbiconf::printers {
namespace {

// Output bytes from this index on go on a continuation line.
constexpr int kBytesOnFirstLine = 11;

// The entries of a working table, up to and including its end byte. The walk stays inside
// the buffer even for a table that does not end where it should.
void print_table(console::Console& console, const TranscodingTable& table) {
    const auto& bytes = table.bytes;
    std::size_t position = 0;
    while (position + 1 < bytes.size() && bytes[position] != kTableEnd) {
        console.print_on_printer("\n\r[%2x] ", static_cast<unsigned>(bytes[position]));
        console.print_on_printer("***** ");
        const std::size_t first = position + 2;
        std::size_t end = first + bytes[position + 1];
        if (end > bytes.size()) end = bytes.size();
        for (std::size_t i = first; i < end; ++i) {
            if (i - first == kBytesOnFirstLine) console.print_on_printer("\n\r       ");
            const auto byte = static_cast<unsigned>(bytes[i]);
            if (byte >= 0x10) {
                console.print_on_printer("%2x ", byte);
            } else {
                console.print_on_printer("0%x ", byte);
            }
        }
        position = end;
    }
    console.print_on_printer("\n\r[%2x] ", static_cast<unsigned>(kTableEnd));
    console.print_on_printer("*****");
}

}  // namespace

void print_printer_file(shell::Context& context, const PrinterState& state) {
    console::Console& console = context.console;
    const PrinterConfig& config = state.config;
    console.begin_printout();
    console.print_on_printer("\f");
    for (int printer = 0; printer < kPrinterCount; ++printer) {
        const PrinterRecord& record = config.record(printer);
        console.print_on_printer(
            "\n\r************************* IMPRIMANTE No: %d *************************\n\r\n\r",
            printer);
        console.print_on_printer("NOM     :%-.18s\n\rTYPE    : ", record.name());
        if (record.type() == 'S') {
            console.print_on_printer("Serie\n\r");
        } else {
            console.print_on_printer("Parall\x8Ale\n\r");
        }
        console.print_on_printer("IBM     : ");
        if (config.table(printer).bytes[0] == kTableEnd) {
            console.print_on_printer("Oui");
        } else {
            console.print_on_printer("Non");
        }
        console.print_on_printer("\n\rNUMERO\r\nPHYSIQUE: %c\n\r(MS/DOS)",
                                 static_cast<unsigned char>(0x30 + record.physical_number()));
        console.print_on_printer(
            "\n\r********************************************************************\n\r\n\r");
        console.print_on_printer(
            "\n\r        ---------------- TABLE DE TRANSCODAGE ----------------\n\r\n\r");
        print_table(console, config.table(printer));
        console.print_on_printer("\f");
    }
    console.end_printout();
}

}  // namespace orbiconf::printers
