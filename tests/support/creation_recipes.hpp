#pragma once

#include "labels/menu_file.hpp"
#include "network/network_file.hpp"
#include "services/open_or_create.hpp"

namespace orbiconf::testing {

// The recipe of a file kind as the tests number them: 0 MO5 menu, 1 TO7 menu, 2 network.
inline services::CreationRecipe creation_recipe(int kind) {
    if (kind == 2) return network::network_creation_recipe();
    return labels::menu_creation_recipe(kind == 1 ? services::Machine::to7
                                                  : services::Machine::mo5);
}

// 0 when the run goes on with its file, 1 when it ends: the values the tests compare.
inline int opening_status(services::Opening opening) {
    if (opening == services::Opening::read_only) return 2;
    return opening == services::Opening::file_ready ? 0 : 1;
}

}  // namespace orbiconf::testing
