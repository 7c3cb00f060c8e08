#pragma once

#include <optional>

namespace orbiconf::services {

// The client machines' families. A program-menu file serves one of them, and a file
// reference names a program of one by its extension ("MO5" or "TO7").
enum class Machine { mo5, to7 };

// The families the file references of a run may name: one of them, or either (nullopt).
using ReferenceMachines = std::optional<Machine>;

}  // namespace orbiconf::services
