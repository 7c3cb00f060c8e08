#pragma once

#include <windows.h>

#include <cstddef>

namespace orbiconf::platform {

// Writes every byte to a console, a file or a pipe, in pieces WriteFile can take; false
// when a write fails or takes nothing.
bool write_all(HANDLE output, const char* data, std::size_t size);

}  // namespace orbiconf::platform
