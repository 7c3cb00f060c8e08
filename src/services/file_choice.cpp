/*
 * Asks for the name of the file to edit and judges its type by extension alone; no file is opened
 * here. The menu and network choices share one dialogue and give it their own default name,
 * extension test, refusal text and help. The answer is typed straight into the current file's name
 * in the context, and the tests then read it from there. After a refusal the refused name is still
 * in the context, so a caller must go by the return value and not by the name.
 */
#include "services/file_choice.hpp"

#include <cstring>

#include "console/dialogue_left.hpp"
#include "console/help.hpp"
#include "console/input.hpp"
#include "console/prompts.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::services {
namespace {

using console::press_any_key;

// The text after the first dot of a name, or nullptr when it has none.
const char* extension_of(const char* name) {
    // A name ending in its dot, such as "MENU.", gives an empty text and not nullptr; it is then
    // refused because it equals none of the known types.
    const char* dot = std::strchr(name, '.');
    return dot != nullptr ? dot + 1 : nullptr;
}

constexpr std::string_view kEscapeLine = "Échap : revient au menu, rien n'est changé"_cp437;

constexpr std::string_view kMenuNameLines[] = {
    "Le nom du fichier des libellés : NOM.MO5 ou NOM.TO7, 16 caractères"_cp437,
    "  au plus (un autre type : message, puis retour au menu)",
    "Entrée seule : garde XMENU.MO5"_cp437,
    kEscapeLine,
};
constexpr console::HelpText kMenuNameHelp{
    "Nom du fichier", kMenuNameLines, {}, console::kTextEntryLines};

constexpr std::string_view kNetworkNameLines[] = {
    "Le nom du fichier du réseau : NOM.DAT, 16 caractères au plus"_cp437,
    "  (un autre type : message, puis retour au menu)",
    "Entrée seule : garde OC3.DAT"_cp437,
    kEscapeLine,
};
constexpr console::HelpText kNetworkNameHelp{
    "Nom du fichier", kNetworkNameLines, {}, console::kTextEntryLines};

// Runs the dialogue; an empty answer takes the default name. A name that accepted refuses
// is refused: the refusal is shown and acknowledged. Returns whether the name was accepted;
// Esc leaves the name as it was and accepts nothing.
bool choose_file(Context& context, const char* default_name, bool (*accepted)(const char*),
                 const char* refusal, const console::HelpText& help) {
    try {
        enter_file_name(context, help);
    } catch (const console::DialogueLeft&) {
        // The exception leaves enter_file_name while the field is still in reverse video, past its
        // own reverse_off, so the attribute has to be put back here or later text would show
        // reversed.
        context.console.reverse_off();
        return false;
    }
    if (context.current_file.name[0] == '\0') {
        // The default skips the accepted test, so each caller must pass a name its own test would
        // take.
        set_current_name(context.current_file, default_name);
        return true;
    }
    if (accepted(context.current_file.name.data())) return true;
    context.console.set_cursor(18, 1);
    context.console.put_text(refusal);
    press_any_key(context.console);
    return false;
}

bool is_menu_file_name(const char* name) {
    return menu_machine_of(name).has_value();
}

}  // namespace

void enter_file_name(Context& context, const console::HelpText& help) {
    auto& console = context.console;
    console.set_cursor(13, 1);
    console.put_text("modification de : ");
    console.reverse_on();
    console.print_formatted(" %s ", context.current_file.name.data());
    console.reverse_off();
    // The label fills columns 1 to 18, so column 19 is where the reversed name began: the field
    // opens over the name just shown, from its leading space.
    console.set_cursor(13, 19);
    console.reverse_on();
    // The name is edited in place, so its buffer must hold 16 characters and the terminator.
    console::input_text_field(console, 16, context.current_file.name.data(), help);
    console.reverse_off();
}

std::optional<Machine> menu_machine_of(const char* name) {
    const char* extension = extension_of(name);
    if (extension == nullptr) return std::nullopt;
    // The comparison is exact, case included: a name that arrives here as "xmenu.mo5" has no
    // family.
    if (std::strcmp(extension, "MO5") == 0) return Machine::mo5;
    if (std::strcmp(extension, "TO7") == 0) return Machine::to7;
    return std::nullopt;
}

bool is_network_file_name(const char* name) {
    const char* extension = extension_of(name);
    return extension != nullptr && std::strcmp(extension, "DAT") == 0;
}

std::optional<Machine> choose_menu_file(Context& context) {
    if (!choose_file(context, "XMENU.MO5", is_menu_file_name,
                     "Erreur sur le type de fichier [.MO5 ou .TO7 autorisé]"_cp437,
                     kMenuNameHelp)) {
        return std::nullopt;
    }
    // Has a value whenever this line is reached: the name either passed the same test or is the
    // default, whose "MO5" gives Machine::mo5.
    return menu_machine_of(context.current_file.name.data());
}

bool choose_network_file(Context& context) {
    return choose_file(context, "OC3.DAT", is_network_file_name,
                       "Erreur sur le type de fichier [.DAT autorisé]"_cp437, kNetworkNameHelp);
}

}  // namespace orbiconf::services
