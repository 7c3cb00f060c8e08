#include "printers/printer_editor.hpp"

#include "console/prompts.hpp"
#include "console/titles.hpp"
#include "printers/printer_file.hpp"
#include "printers/printer_list.hpp"
#include "services/current_file.hpp"
#include "services/file_messages.hpp"
#include "services/save_prompts.hpp"

namespace orbiconf::printers {
namespace {

void show_save_question(console::Console& console) {
    console::title_printer_file(console);
    services::show_validation_question(console, "PRINTER.SYS");
}

void offer_printout(services::Context& context, PrinterState& state) {
    console::Console& console = context.console;
    console.clear_screen();
    console.set_cursor(12, 1);
    console.put_text("Voulez-vous sortir sur imprimante ");
    console.put_text("Le contenu de PRINTER.SYS (O/N) ?");
    if (console::ask_yes_no(console, console::kPrintoutOfferHelp))
        print_printer_file(context, state);
}

}  // namespace

bool printer_editor(services::Context& context, PrinterState& state) {
    services::CloseCurrentFileAtEnd close_at_end(context);
    const services::LoadOutcome loaded = load_printer_file(context, state);
    if (loaded != services::LoadOutcome::loaded) {
        console::title_printer_file(context.console);
        services::report_failed_load(context, loaded, "PRINTER.SYS");
        return false;
    }
    unpack_tables(state.config);
    do {
        printer_list_loop(context, state);
    } while (save_printer_file(context, state) == SaveStep::back_to_list);
    return true;
}

SaveStep save_printer_file(services::Context& context, PrinterState& state) {
    console::Console& console = context.console;
    show_save_question(console);
    if (!console::ask_yes_no(console)) return SaveStep::run_over;

    PrinterConfig& config = state.config;
    // Checked first: pack_tables refuses the same tables, and the list must come back with
    // everything kept so that the tables can be shortened.
    if (!pack_tables(config)) {
        console.set_cursor(12, 1);
        console.put_text(
            "Attention d\x82passement de capacit\x82\n\rdu buffer contenant le transcodage\n\r"
            "des imprimantes");
        console::press_any_key(console);
        return SaveStep::back_to_list;
    }

    console.clear_screen();
    console.set_cursor(10, 1);
    const services::SaveOutcome saved = write_printer_file(context, state);
    console.set_cursor(10, 1);
    if (saved == services::SaveOutcome::saved) {
        console.put_text("PRINTER.SYS mis \x85 jour\n");
        console::press_any_key(console, console::kSavedHelp);
        offer_printout(context, state);
    } else if (saved == services::SaveOutcome::declined) {
        console.put_text(
            "PRINTER.SYS : rien n'a \x82t\x82 \x82"
            "crit");
        console::press_any_key(console);
    } else {
        console.put_text("mise \x85 jour de PRINTER.SYS impossible");
        console::press_any_key(console);
    }
    return SaveStep::run_over;
}

}  // namespace orbiconf::printers
