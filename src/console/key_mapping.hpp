#pragma once

#include "console/key.hpp"
#include "platform/key_decoder.hpp"

namespace orbiconf::console {

// The key a screen gets for what the keyboard gave: the system's folding for a character,
// the port's mapping for an extended key.
Key key_of(platform::DosKey pressed);

}  // namespace orbiconf::console
