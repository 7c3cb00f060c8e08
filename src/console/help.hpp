#pragma once

#include <span>
#include <string_view>

#include "console/console.hpp"

namespace orbiconf::console {

// The keys of a screen or a prompt, in French (code page 437), shown over it on F1. The
// keys every screen shares (Ctrl+L, Ctrl+Z, Ctrl+C) are added below them.
struct HelpText {
    std::string_view title;
    std::span<const std::string_view> lines;
};

// Makes help the one F1 shows for the life of the object, then puts the previous one back.
class HelpScope {
public:
    HelpScope(Console& console, const HelpText& help)
        : console_(console), previous_(console.help()) {
        console.set_help(&help);
    }
    ~HelpScope() { console_.set_help(previous_); }
    HelpScope(const HelpScope&) = delete;
    HelpScope& operator=(const HelpScope&) = delete;
    HelpScope(HelpScope&&) = delete;
    HelpScope& operator=(HelpScope&&) = delete;

private:
    Console& console_;
    const HelpText* previous_;
};

// The box of lines that show_help draws for help, within the screen: centred, unless that
// hides the row of the cursor (a question), which it then clears when it can.
std::vector<OverlayLine> help_box(const HelpText& help, int cursor_row);

// Shows the console's current help over the screen until a key is pressed; the key is not
// delivered, and the screen comes back as it was.
void show_help(Console& console);

}  // namespace orbiconf::console
