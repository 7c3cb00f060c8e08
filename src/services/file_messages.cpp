#include "services/file_messages.hpp"

#include "console/prompts.hpp"

namespace orbiconf::services {
namespace {

// The message of a run whose file another run is editing, then a key.
void report_busy_file(Context& context) {
    context.console.set_cursor(18, 1);
    context.console.put_text("Fichier en cours de modification sur un autre terminal");
    console::press_any_key(context.console);
}

}  // namespace

void report_missing_file(Context& context) {
    context.console.set_cursor(13, 1);
    context.console.put_text("FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT");
    console::press_any_key(context.console);
}

void report_read_only_file(console::Console& console, int row, const char* shown_name) {
    console.set_cursor(row, 1);
    console.print_formatted("Fichier %s en lecture seule : modification impossible", shown_name);
    console::press_any_key(console);
}

void report_failed_load(Context& context, OpenOutcome outcome, const char* shown_name) {
    switch (outcome) {
        case OpenOutcome::busy:
            report_busy_file(context);
            return;
        case OpenOutcome::read_only:
            report_read_only_file(context.console, 13, shown_name);
            return;
        case OpenOutcome::opened:
        case OpenOutcome::failed:
            break;
    }
    report_missing_file(context);
}

}  // namespace orbiconf::services
