#include "labels/label_editor.hpp"

#include <optional>

#include "console/prompts.hpp"
#include "console/titles.hpp"
#include "labels/label_list.hpp"
#include "labels/label_printout.hpp"
#include "labels/menu_file.hpp"
#include "services/current_file.hpp"
#include "services/file_choice.hpp"
#include "services/file_messages.hpp"
#include "services/open_or_create.hpp"
#include "services/save_prompts.hpp"

namespace orbiconf::labels {
namespace {

void show_title(services::Context& context) {
    console::title_menu_file(context.console, context.current_file.name.data());
}

// False when the file could not be edited: its list was never reached.
bool edit_menu_file(services::Context& context, LabelTable& table, services::MenuMachine machine) {
    if (services::open_or_create(context, menu_creation_recipe(machine)) !=
        services::Opening::file_ready) {
        return false;
    }
    context.target_machine =
        machine == services::MenuMachine::to7 ? lists::kMachineTo7 : lists::kMachineMo5;

    services::CloseCurrentFileAtEnd close_at_end(context);
    const services::LoadOutcome loaded = load_menu_file(context, table);
    if (loaded != services::LoadOutcome::loaded) {
        show_title(context);
        services::report_failed_load(context, loaded, context.current_file.name.data());
        return false;
    }
    label_list(context, table);
    save_menu_file(context, table);
    return true;
}

}  // namespace

void label_editor(services::Context& context, LabelTable& table) {
    show_title(context);
    const std::optional<services::MenuMachine> machine = services::choose_menu_file(context);
    if (!machine) return;
    (void)edit_menu_file(context, table, *machine);
}

bool label_editor_for_name(services::Context& context, LabelTable& table,
                           services::MenuMachine machine) {
    show_title(context);
    return edit_menu_file(context, table, machine);
}

void save_menu_file(services::Context& context, const LabelTable& table) {
    console::Console& console = context.console;
    const char* name = context.current_file.name.data();
    show_title(context);
    services::show_validation_question(console, name);
    if (!console::ask_yes_no(console)) return;

    console.clear_screen();
    console.set_cursor(10, 1);
    const services::SaveOutcome saved = write_menu_file(context, table);
    services::report_save_outcome(console, name, saved);
    if (saved != services::SaveOutcome::saved) return;
    console.clear_screen();
    console.set_cursor(12, 1);
    console.put_text("Voulez-vous sortir sur imprimante");
    console.print_formatted(" le contenu de %s (O/N) ?", name);
    if (console::ask_yes_no(console, console::kPrintoutOfferHelp)) print_menu_file(console, table);
}

}  // namespace orbiconf::labels
