#include "shell/file_choice.hpp"

#include <cstring>

#include "console/input.hpp"
#include "console/titles.hpp"

namespace orbiconf::shell {
namespace {

using console::press_any_key;

// Runs the dialogue; an empty answer takes the default name. A name whose extension is not
// one of extensions is refused: the refusal is shown and acknowledged, and status_flag is 1.
// Returns the position of the name's first dot, refused or not, or -1 when it has none.
int choose_file(Context& context, const char* default_name, const char* const* extensions,
                const char* refusal) {
    enter_file_name(context);
    context.status_flag = 0;
    char* name = context.current_file.name.data();
    if (name[0] == '\0') {
        set_current_name(context.current_file, default_name);
        return static_cast<int>(std::strchr(default_name, '.') - default_name);
    }
    const char* dot = std::strchr(name, '.');
    if (dot != nullptr) {
        for (const char* const* ext = extensions; *ext != nullptr; ++ext) {
            if (std::strcmp(dot + 1, *ext) == 0) return static_cast<int>(dot - name);
        }
    }
    context.console.set_cursor(18, 1);
    context.console.put_text(refusal);
    press_any_key(context.console);
    context.status_flag = 1;
    return dot != nullptr ? static_cast<int>(dot - name) : -1;
}

}  // namespace

void set_current_name(CurrentFile& file, const char* name) {
    std::strncpy(file.name.data(), name, file.name.size() - 1);
    file.name.back() = '\0';
}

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

int choose_menu_file(Context& context) {
    static const char* const kExtensions[] = {"MO5", "TO7", nullptr};
    return choose_file(context, "XMENU.MO5", kExtensions,
                       "Erreur sur le type de fichier [.MO5 ou .TO7 autoris\x82]");
}

void choose_network_file(Context& context) {
    static const char* const kExtensions[] = {"DAT", nullptr};
    choose_file(context, "OC3.DAT", kExtensions,
                "Erreur sur le type de fichier [.DAT autoris\x82]");
}

void report_missing_file(Context& context) {
    context.console.set_cursor(13, 1);
    context.console.put_text("FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT");
    press_any_key(context.console);
}

}  // namespace orbiconf::shell
