#pragma once

#include <string>
#include <vector>

namespace orbiconf::console {

// A printout as the printer is to get it: code page 437 bytes, no conversion, in the
// pieces in which they are handed over. Made without a screen, so that a printout can be
// delivered to the printer or written out as text alike.
class Printout {
public:
    // Appends one piece, formatted as printf does.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::vector<std::string>& pieces() const { return pieces_; }
    // Every piece, joined.
    std::string bytes() const;

private:
    std::vector<std::string> pieces_;
};

}  // namespace orbiconf::console
