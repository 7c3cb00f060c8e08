#pragma once

#include <optional>

#include "console/help.hpp"
#include "services/context.hpp"
#include "services/machine.hpp"

namespace orbiconf::services {

// The machine family a name stands for when the text after its first dot is exactly "MO5" or
// "TO7"; nullopt for any other name (A.B.MO5 included: only the first dot counts).
std::optional<Machine> menu_machine_of(const char* name);

// Whether the text after a name's first dot is exactly "DAT".
bool is_network_file_name(const char* name);

// The name dialogue on row 13: leaves the typed text in the current file's name; help is
// the help of F1. Esc throws DialogueLeft, the name as it was.
void enter_file_name(Context& context, const console::HelpText& help);

// Name dialogue for a program-menu file: an empty answer takes "XMENU.MO5". The accepted
// name's family, or nullopt once a refusal has been shown and acknowledged or Esc typed.
[[nodiscard]] std::optional<Machine> choose_menu_file(Context& context);

// Name dialogue for a network file: an empty answer takes "OC3.DAT". False once a refusal
// has been shown and acknowledged or Esc typed.
[[nodiscard]] bool choose_network_file(Context& context);

}  // namespace orbiconf::services
