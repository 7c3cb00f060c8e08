#include "services/save_prompts.hpp"

#include "console/help.hpp"
#include "console/input.hpp"
#include "console/key.hpp"
#include "console/prompts.hpp"

namespace orbiconf::services {
namespace {

constexpr std::string_view kValidationLines[] = {
    "O : \x82"
    "crit les modifications dans le fichier",
    "N : termine sans rien \x82"
    "crire",
    "\x90"
    "chap : retour \x85 l'\x82"
    "cran o\x97 Q a \x82t\x82 tap\x82,",
    "  les modifications gard\x82"
    "es",
    "Toute autre touche : un bip",
};
constexpr console::HelpText kValidationHelp{"Validation des modifications", kValidationLines};

}  // namespace

void show_validation_question(console::Console& console, const char* name) {
    console.set_cursor(10, 1);
    console.put_text("Validation des modifications dans: ");
    console.reverse_on();
    console.print_formatted(" %s ", name);
    console.reverse_off();
    console.put_text(" (O/N)");
}

Validation ask_validation(console::Console& console) {
    for (;;) {
        const console::Key key = console::read_key(console, kValidationHelp);
        if (key == console::key_escape) return Validation::back;
        if (key == 'O' || key == 'N') {
            console.put_char(key.code);
            return key == 'O' ? Validation::write : Validation::discard;
        }
        console.beep();
    }
}

void report_save_outcome(console::Console& console, const char* name, SaveOutcome outcome,
                         NameStyle style) {
    console.set_cursor(10, 1);
    if (outcome == SaveOutcome::saved) {
        if (style == NameStyle::fixed_text) {
            console.put_text(name);
            console.put_text(" mis \x85 jour\n");
        } else {
            console.print_formatted("%s mis \x85 jour\n", name);
        }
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

void report_consultation_end(console::Console& console, const char* name) {
    console.clear_screen();
    console.set_cursor(10, 1);
    console.print_formatted(
        "%s : consultation seule, rien n'a \x82t\x82 \x82"
        "crit",
        name);
    console::press_any_key(console);
}

}  // namespace orbiconf::services
