#include "services/save_prompts.hpp"

#include "console/prompts.hpp"

namespace orbiconf::services {

void show_validation_question(console::Console& console, const char* name) {
    console.set_cursor(10, 1);
    console.put_text("Validation des modifications dans: ");
    console.reverse_on();
    console.print_formatted(" %s ", name);
    console.reverse_off();
    console.put_text(" (O/N)");
}

void report_save_outcome(console::Console& console, const char* name, SaveOutcome outcome) {
    console.set_cursor(10, 1);
    if (outcome == SaveOutcome::saved) {
        console.print_formatted("%s mis \x85 jour\n", name);
        console::press_any_key(console, console::kSavedHelp);
        return;
    }
    if (outcome == SaveOutcome::declined) {
        console.print_formatted(
            "%s : rien n'a \x82t\x82 \x82"
            "crit",
            name);
    } else {
        console.print_formatted("mise \x85 jour de %s impossible", name);
    }
    console::press_any_key(console);
}

bool ask_to_replace_changed_file(console::Console& console) {
    console.set_cursor(12, 1);
    console.put_text("Fichier modifi\x82 depuis sa lecture, le remplacer (O/N) ?");
    return console::ask_yes_no(console);
}

}  // namespace orbiconf::services
