#pragma once

#include "support/pty_session.hpp"

namespace orbiconf::testing {

// The orbiconf binary of this build, in an 80 x 25 pseudo-terminal.
inline PtyOptions program(InputKind input = InputKind::terminal) {
    PtyOptions options;
    options.binary = ORBICONF_BINARY;
    options.input = input;
    return options;
}

}  // namespace orbiconf::testing
