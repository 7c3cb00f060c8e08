#pragma once

#include <cstdarg>
#include <string>

namespace orbiconf::console {

// vsnprintf into a string of any length; every byte it gives is kept, zero bytes included
// (a "%c" of 0). Empty when the format cannot be applied.
std::string format_bytes(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace orbiconf::console
