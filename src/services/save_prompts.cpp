/*
 * Asks the questions that surround a save and tells how it ended. save_step shows the validation
 * question, reads its answer, and after a write reports the outcome; a consultation gets a closing
 * message instead of the question. The functions only draw and read keys, and the caller acts on
 * what they return.
 */
#include "services/save_prompts.hpp"

#include "console/help.hpp"
#include "console/input.hpp"
#include "console/key.hpp"
#include "console/prompts.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::services {
namespace {

constexpr std::string_view kValidationLines[] = {
    "O : écrit les modifications dans le fichier"_cp437,
    "N : termine sans rien écrire"_cp437,
    "Échap : retour à l'écran où Q a été tapé,"_cp437,
    "  les modifications gardées"_cp437,
    "Toute autre touche : un bip",
};
// Given no lines for the other keys, unlike kReplaceChangedHelp: ask_validation reads its keys
// itself, so the lines above must be kept in step with its loop.
constexpr console::HelpText kValidationHelp{"Validation des modifications", kValidationLines};

constexpr std::string_view kReplaceChangedLines[] = {
    "Un autre programme a changé le fichier depuis sa lecture."_cp437,
    "O : le remplace par ce qui a été modifié ici ; ce que l'autre"_cp437,
    "  programme y a écrit est perdu"_cp437,
    "N : n'écrit rien des modifications faites ici, qui sont abandonnées :"_cp437,
    "  le fichier reste tel que l'autre programme l'a laissé"_cp437,
};
constexpr console::HelpText kReplaceChangedHelp{"Fichier modifié"_cp437, kReplaceChangedLines,
                                                console::kYesNoOtherKeysLines};

}  // namespace

void show_validation_question(console::Console& console, const char* name) {
    console.set_cursor(10, 1);
    console.put_text("Validation des modifications dans: ");
    console.reverse_on();
    console.print_formatted(" %s ", name);
    console.reverse_off();
    console.put_text(" (O/N)");
}

// Expects the cursor where show_validation_question left it, since O or N is echoed right after
// "(O/N)". Esc returns without an echo, and any other key beeps and waits again.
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
    // The cursor is placed again because a question asked during the write, such as the one on row
    // 12, may have moved it.
    console.set_cursor(10, 1);
    if (outcome == SaveOutcome::saved) {
        if (style == NameStyle::fixed_text) {
            console.put_text(name);
            console.put_text(" mis à jour\n"_cp437);
        } else {
            console.print_formatted(CP437_FORMAT("%s mis à jour\n"), name);
        }
        console::press_any_key(console, console::kSavedHelp);
        return;
    }
    if (outcome == SaveOutcome::declined) {
        console.print_formatted(CP437_FORMAT("%s : rien n'a été écrit"), name);
    } else {
        // failed also covers a save whose rename went through but whose directory sync did not, so
        // the file may already hold the new bytes.
        console.print_formatted(CP437_FORMAT("mise à jour de %s impossible"), name);
    }
    console::press_any_key(console);
}

bool ask_to_replace_changed_file(console::Console& console) {
    console.set_cursor(12, 1);
    console.put_text("Fichier modifié depuis sa lecture, le remplacer (O/N) ?"_cp437);
    return console::ask_yes_no(console, kReplaceChangedHelp);
}

void report_consultation_end(console::Console& console, const char* name) {
    // The editor's last screen is still up. The key awaited below matters too: a printout offer
    // that follows clears the screen again.
    console.clear_screen();
    console.set_cursor(10, 1);
    console.print_formatted(CP437_FORMAT("%s : consultation seule, rien n'a été écrit"), name);
    console::press_any_key(console);
}

}  // namespace orbiconf::services
