#include "console/prompts.hpp"

#include <string_view>

#include "console/help.hpp"
#include "console/input.hpp"

namespace orbiconf::console {
namespace {

constexpr std::string_view kAnyKeyLines[] = {
    "Toute touche : continue",
};
constexpr HelpText kAnyKeyHelp{"Message", kAnyKeyLines};

}  // namespace

bool ask_yes_no(Console& console, const HelpText& help) {
    // Declared outside the loop, so the same help stays in force for each retry.
    HelpScope scope(console, help);
    for (;;) {
        const Key key = read_key(console);
        if (key == 'O' || key == 'N') {
            // Only the accepted key is echoed here.
            console.put_char(key.code);
            return key == 'O';
        }
        console.beep();
    }
}

void press_any_key(Console& console) {
    press_any_key(console, kAnyKeyHelp);
}

void press_any_key(Console& console, const HelpText& help) {
    console.set_cursor(20, 1);
    console.put_text("FRAPPEZ UN CARACTERE POUR CONTINUER");
    HelpScope scope(console, help);
    read_key(console);
}

}  // namespace orbiconf::console
