/*
 * Passes printf-style arguments on to the screen output as a va_list.
 */
#include "console/console.hpp"

namespace orbiconf::console {

void Console::print_formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    screen_output_.vprint_formatted(format, args);
    va_end(args);
}

}  // namespace orbiconf::console
