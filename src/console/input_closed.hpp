#pragma once

#include <stdexcept>

namespace orbiconf::console {

// Thrown when the keyboard input ends or the terminal goes away: the program then ends
// without writing any data file.
class InputClosed : public std::runtime_error {
public:
    InputClosed() : std::runtime_error("input closed") {}
};

}  // namespace orbiconf::console
