/*
 * Puts the messages about a data file that cannot be opened, created or loaded on fixed rows of
 * the screen, each held there until a key is typed. report_failed_load picks one from the outcome
 * of a load, while the opening and recovery steps call others directly. Nothing here touches the
 * file or changes an outcome: the caller decides how the run goes on.
 */
#include "services/file_messages.hpp"

#include "console/prompts.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::services {
// Drawn on row 18 even when report_failed_load calls it, whose other messages go to row 13.
void report_busy_file(Context& context) {
    context.console.set_cursor(18, 1);
    context.console.put_text("Fichier en cours de modification sur un autre terminal");
    console::press_any_key(context.console);
}

void report_interrupted_save(Context& context, const char* shown_name) {
    context.console.set_cursor(13, 1);
    context.console.print_formatted(CP437_FORMAT("%s : modification interrompue annulée"),
                                    shown_name);
    console::press_any_key(context.console);
}

void report_creation_without_dos_names(console::Console& console) {
    console.set_cursor(18, 1);
    // open_or_create asks its creation question on this same row, so the row is wiped before the
    // message takes its place.
    console.clear_to_end_of_line();
    // fusefat names every file it creates "~1", "~2"...: DOS would not find the new file.
    console.put_text(
        "Création impossible sous fusefat (pas de nom DOS) : montez en vfat ou --image"_cp437);
    console::press_any_key(console);
}

void report_missing_file(Context& context) {
    context.console.set_cursor(13, 1);
    context.console.put_text("FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT");
    console::press_any_key(context.console);
}

// The row is the caller's: open_or_create passes 18, report_failed_load 13.
void report_read_only_file(console::Console& console, int row, const char* shown_name) {
    console.set_cursor(row, 1);
    console.print_formatted("Fichier %s en lecture seule : modification impossible", shown_name);
    console::press_any_key(console);
}

void report_volume_to_repair(Context& context, int row, const char* shown_name) {
    context.console.set_cursor(row, 1);
    context.console.clear_to_end_of_line();
#ifdef _WIN32
    context.console.print_formatted(
        CP437_FORMAT("%s : disque en erreur, lecture seule : réparez-le (chkdsk /f)"), shown_name);
#else
    context.console.print_formatted(
        CP437_FORMAT("%s : disque en erreur, lecture seule : réparez-le (fsck.vfat -a)"),
        shown_name);
#endif
    console::press_any_key(context.console);
}

void report_failed_load(Context& context, OpenOutcome outcome, const char* shown_name) {
    switch (outcome) {
        case OpenOutcome::busy:
            report_busy_file(context);
            return;
        case OpenOutcome::read_only:
            report_read_only_file(context.console, 13, shown_name);
            return;
        case OpenOutcome::needs_repair:
            report_volume_to_repair(context, 13, shown_name);
            return;
        case OpenOutcome::opened:
        // run_editor also turns a file that opened but did not parse into failed, hence one
        // message for absent and defective.
        case OpenOutcome::failed:
            break;
    }
    report_missing_file(context);
}

}  // namespace orbiconf::services
