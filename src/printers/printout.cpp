/*
 * Builds one printout of all the printers' settings and transcoding tables, with a form feed ahead
 * of the first page and after each printer. The text is gathered whole before the delivery service
 * receives it. Only the working tables in the configuration are read, so edits still held in the
 * grid do not appear.
 */
#include "console/printout.hpp"

#include "console/console.hpp"
#include "platform/cp437_text.hpp"
#include "printers/printer_config.hpp"
#include "printers/printer_editor.hpp"
#include "services/printout_delivery.hpp"

namespace orbiconf::printers {
namespace {

// Output bytes from this index on go on a continuation line.
constexpr int kBytesOnFirstLine = 11;

// The entries of a working table, up to and including its end byte. The walk stays inside
// the buffer even for a table that does not end where it should.
void add_table(console::Printout& out, const TranscodingTable& table) {
    // An entry is a code, a count and that many output bytes: 41 02 1B 0F prints as [41] ***** 1b
    // 0f and moves position on by 4.
    const auto& bytes = table.bytes;
    std::size_t position = 0;
    while (position + 1 < bytes.size() && bytes[position] != kTableEnd) {
        out.add("\n\r[%2x] ", static_cast<unsigned>(bytes[position]));
        out.add("***** ");
        const std::size_t first = position + 2;
        std::size_t end = first + bytes[position + 1];
        // A count reaching past the buffer is cut here, which also ends the walk, since position
        // then equals the size.
        if (end > bytes.size()) end = bytes.size();
        for (std::size_t i = first; i < end; ++i) {
            if (i - first == kBytesOnFirstLine) out.add("\n\r       ");
            const auto byte = static_cast<unsigned>(bytes[i]);
            // The %2x format pads with a space, so a byte below 0x10 takes the other branch to get
            // its zero: 0x0A prints as 0a.
            if (byte >= 0x10) {
                out.add("%2x ", byte);
            } else {
                out.add("0%x ", byte);
            }
        }
        position = end;
    }
    out.add("\n\r[%2x] ", static_cast<unsigned>(kTableEnd));
    out.add("*****");
}

}  // namespace

console::Printout printer_printout(const PrinterConfig& config) {
    console::Printout out;
    out.add("\f");
    for (int printer = 0; printer < kPrinterCount; ++printer) {
        const PrinterRecord& record = config.record(printer);
        out.add("\n\r************************* IMPRIMANTE No: %d *************************\n\r\n\r",
                printer);
        out.add("NOM     :%-.18s\n\rTYPE    : ", record.name());
        if (record.type() == 'S') {
            out.add("Serie\n\r");
        } else {
            out.add(CP437_FORMAT("Parallèle\n\r"));
        }
        out.add("IBM     : ");
        // A table that opens with its end byte has no entries, and the printer is then listed as
        // IBM.
        if (config.table(printer).bytes[0] == kTableEnd) {
            out.add("Oui");
        } else {
            out.add("Non");
        }
        out.add("\n\rNUMERO\r\nPHYSIQUE: %c\n\r(MS/DOS)",
                static_cast<unsigned char>(0x30 + record.physical_number()));
        out.add("\n\r********************************************************************\n\r\n\r");
        out.add("\n\r        ---------------- TABLE DE TRANSCODAGE ----------------\n\r\n\r");
        add_table(out, config.table(printer));
        out.add("\f");
    }
    return out;
}

void print_printer_file(services::Context& context, const PrinterState& state) {
    services::deliver_printout(context.console, printer_printout(state.config));
}

}  // namespace orbiconf::printers
