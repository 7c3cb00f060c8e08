#include "printers/printer_block.hpp"

#include "platform/cp437_text.hpp"

namespace orbiconf::printers {

void show_printer_block(services::Context& context, PrinterState& state, int printer, int row,
                        bool ibm) {
    console::Console& console = context.console;
    const PrinterRecord& record = state.config.record(printer);

    console.set_cursor(row, 1);
    console.reverse_on();
    console.print_formatted(" %d ", printer);
    console.reverse_off();
    // The precision keeps the read inside the 18-byte field when it holds no zero byte.
    console.print_formatted(" Nom : %-.18s", record.name());
    console.set_cursor(row, 29);
    console.put_text("Numéro"_cp437);

    console.set_cursor(row + 1, 5);
    console.put_text("Type:  ");
    console.put_text(record.type() == 'S' ? "Serie" : "Parallèle"_cp437);
    console.set_cursor(row + 1, 29);
    // Whatever the stored value, the digit shown is 0x30 plus it, taken as one byte.
    console.print_formatted("Physique: %c",
                            static_cast<unsigned char>(0x30 + record.physical_number()));

    console.set_cursor(row + 2, 5);
    console.put_text("IBM : ");
    console.set_cursor(row + 2, 12);
    console.put_text(ibm ? "Oui" : "Non");
    console.set_cursor(row + 2, 29);
    console.put_text("(Ms/dos)");
}

}  // namespace orbiconf::printers
