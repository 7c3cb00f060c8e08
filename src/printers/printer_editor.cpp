#include "printers/printer_editor.hpp"

#include <string>

#include "console/prompts.hpp"
#include "console/titles.hpp"
#include "platform/cp437_text.hpp"
#include "printers/printer_file.hpp"
#include "printers/printer_list.hpp"
#include "services/editor_run.hpp"

namespace orbiconf::printers {
namespace {

// The P run's parts: PRINTER.SYS, never created, the printer list, the capacity check of
// the save and the printout. Its messages write the name as a fixed text.
class PrinterEditor : public services::CodecParts<PrinterCodec> {
public:
    PrinterEditor(services::Context& context, PrinterState& state)
        : CodecParts(state.config), context_(context), state_(state) {}

    std::string file_name() const { return kPrinterFileName; }
    std::string shown_name() const { return "PRINTER.SYS"; }
    services::NameStyle name_style() const { return services::NameStyle::fixed_text; }
    void show_title() { console::title_printer_file(context_.console); }
    void edit() { printer_list_loop(context_, state_); }

    // Checked before the write: pack_tables refuses the same tables, and the list must come
    // back with everything kept so that the tables can be shortened.
    bool ready_to_save() {
        if (pack_tables(state_.config)) return true;
        console::Console& console = context_.console;
        console.set_cursor(12, 1);
        console.put_text(
            "Attention dépassement de capacité\n\rdu buffer contenant le transcodage\n\r"
            "des imprimantes"_cp437);
        console::press_any_key(console);
        return false;
    }

    bool offers_printout() const { return true; }
    void show_printout_question() {
        context_.console.put_text("Voulez-vous sortir sur imprimante ");
        context_.console.put_text("Le contenu de PRINTER.SYS (O/N) ?");
    }
    void print() { print_printer_file(context_, state_); }

private:
    services::Context& context_;
    PrinterState& state_;
};

}  // namespace

bool printer_editor(services::Context& context, PrinterState& state) {
    PrinterEditor editor(context, state);
    return services::run_editor(context, editor);
}

services::SaveStep save_printer_file(services::Context& context, PrinterState& state) {
    PrinterEditor editor(context, state);
    return services::save_step(context, editor);
}

}  // namespace orbiconf::printers
