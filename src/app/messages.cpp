/*
 * Formats a message in two passes, one to measure and one to fill, so that it reaches standard
 * error in a single write whatever its length.
 */
#include "app/messages.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/system.hpp"

namespace orbiconf::app {

void say_error(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list counted;
    // Measuring uses up its argument list, so it works on a copy.
    va_copy(counted, arguments);
    const int size = std::vsnprintf(nullptr, 0, format, counted);
    va_end(counted);
    if (size > 0) {
        // One more character for the terminating null: "abc" measures 3, is formatted into 4 and
        // is cut back to 3.
        std::string text(static_cast<std::size_t>(size) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, arguments);
        text.resize(static_cast<std::size_t>(size));
        platform::write_standard_error(text);
    }
    va_end(arguments);
}

}  // namespace orbiconf::app
