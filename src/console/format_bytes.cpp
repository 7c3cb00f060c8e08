/*
 * Formats into a 256-byte stack buffer first, then again into an exact-size heap buffer if the
 * text did not fit.
 */
#include "console/format_bytes.hpp"

#include <cstdio>
#include <vector>

namespace orbiconf::console {

std::string format_bytes(const char* format, va_list args) {
    va_list copy;
    // The first vsnprintf uses up its list, so args is kept for the second.
    va_copy(copy, args);
    char small[256];
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return {};
    const auto size = static_cast<std::size_t>(length);
    // length leaves out the terminator: 255 still fits, 256 does not.
    if (size < sizeof small) return std::string(small, size);
    std::vector<char> large(size + 1);
    std::vsnprintf(large.data(), large.size(), format, args);
    return std::string(large.data(), size);
}

}  // namespace orbiconf::console
