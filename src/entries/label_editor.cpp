/*
 * Runs one editing session on a menu file: open or create it, load its labels into the caller's
 * table, let the user edit them, then offer to save and print. Both entry points end in the same
 * session code and differ only in whether the user is asked for the file or the caller names the
 * machine. The steps share the context, whose current file name serves the titles, the load and
 * the messages.
 */
#include "entries/label_editor.hpp"

#include <optional>

#include "console/input.hpp"
#include "console/titles.hpp"
#include "entries/label_list.hpp"
#include "entries/label_printout.hpp"
#include "entries/menu_file.hpp"
#include "shell/current_file.hpp"
#include "shell/file_choice.hpp"
#include "shell/open_or_create.hpp"

namespace orbiconf::entries {
namespace {

void show_title(shell::Context& context) {
    console::title_menu_file(context.console, context.current_file.name.data());
}

void edit_menu_file(shell::Context& context, LabelTable& table, shell::MenuMachine machine) {
    if (shell::open_or_create(context, menu_creation_recipe(machine)) !=
        shell::Opening::file_ready) {
        return;
    }
    // Set before the list opens, because this value settles which extensions a file reference may
    // have.
    context.target_machine =
        machine == shell::MenuMachine::to7 ? lists::kMachineTo7 : lists::kMachineMo5;

    // Declared once the file is ready, so that a failed load and a normal end both leave through
    // its scope.
    shell::CloseCurrentFileAtEnd close_at_end(context);
    // A failed load returns ahead of the list and the save, so a table not filled from this file
    // is not written over it.
    const shell::LoadOutcome loaded = load_menu_file(context, table);
    if (loaded != shell::LoadOutcome::loaded) {
        show_title(context);
        shell::report_failed_load(context, loaded, context.current_file.name.data());
        return;
    }
    label_list(context, table);
    save_menu_file(context, table);
}

}  // namespace

void label_editor(shell::Context& context, LabelTable& table) {
    show_title(context);
    const std::optional<shell::MenuMachine> machine = shell::choose_menu_file(context);
    if (!machine) return;
    edit_menu_file(context, table, *machine);
}

void label_editor_for_name(shell::Context& context, LabelTable& table, shell::MenuMachine machine) {
    show_title(context);
    edit_menu_file(context, table, machine);
}

void save_menu_file(shell::Context& context, const LabelTable& table) {
    console::Console& console = context.console;
    const char* name = context.current_file.name.data();
    show_title(context);
    shell::show_validation_question(console, name);
    if (!console::ask_yes_no(console)) return;

    console.clear_screen();
    console.set_cursor(10, 1);
    const shell::SaveOutcome saved = write_menu_file(context, table);
    shell::report_save_outcome(console, name, saved);
    if (saved != shell::SaveOutcome::saved) return;
    console.clear_screen();
    console.set_cursor(12, 1);
    console.put_text("Voulez-vous sortir sur imprimante");
    console.print_formatted(" le contenu de %s (O/N) ?", name);
    if (console::ask_yes_no(console)) print_menu_file(console, table);
}

}  // namespace orbiconf::entries
