#include "services/file_choice.hpp"

#include <cstring>

#include "console/input.hpp"
#include "console/prompts.hpp"

namespace orbiconf::services {
namespace {

using console::press_any_key;

// The text after the first dot of a name, or nullptr when it has none.
const char* extension_of(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot != nullptr ? dot + 1 : nullptr;
}

// Runs the dialogue; an empty answer takes the default name. A name that accepted refuses
// is refused: the refusal is shown and acknowledged. Returns whether the name was accepted.
bool choose_file(Context& context, const char* default_name, bool (*accepted)(const char*),
                 const char* refusal) {
    enter_file_name(context);
    if (context.current_file.name[0] == '\0') {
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

void enter_file_name(Context& context) {
    auto& console = context.console;
    console.set_cursor(13, 1);
    console.put_text("modification de : ");
    console.reverse_on();
    console.print_formatted(" %s ", context.current_file.name.data());
    console.reverse_off();
    console.set_cursor(13, 19);
    console.reverse_on();
    console::input_text_field(console, 16, context.current_file.name.data());
    console.reverse_off();
}

std::optional<Machine> menu_machine_of(const char* name) {
    const char* extension = extension_of(name);
    if (extension == nullptr) return std::nullopt;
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
                     "Erreur sur le type de fichier [.MO5 ou .TO7 autoris\x82]")) {
        return std::nullopt;
    }
    return menu_machine_of(context.current_file.name.data());
}

bool choose_network_file(Context& context) {
    return choose_file(context, "OC3.DAT", is_network_file_name,
                       "Erreur sur le type de fichier [.DAT autoris\x82]");
}

}  // namespace orbiconf::services
