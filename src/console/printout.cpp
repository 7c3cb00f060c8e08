/*
 * Formats each piece as it is added and keeps the pieces in call order; bytes joins them with
 * nothing in between.
 */
#include "console/printout.hpp"

#include <cstdarg>

#include "console/format_bytes.hpp"

namespace orbiconf::console {

void Printout::add(const char* format, ...) {
    va_list args;
    va_start(args, format);
    pieces_.push_back(format_bytes(format, args));
    va_end(args);
}

std::string Printout::bytes() const {
    std::string all;
    for (const std::string& piece : pieces_) all += piece;
    return all;
}

}  // namespace orbiconf::console
