/*
 * Holds break events back for an object's lifetime; the last release may end the program.
 */
#include "platform/ending_signals.hpp"

#include "platform/windows/break.hpp"

namespace orbiconf::platform {

EndingSignalsHeld::EndingSignalsHeld() {
    hold_break();
    held_ = true;
}

EndingSignalsHeld::~EndingSignalsHeld() {
    if (held_) release_break();
}

}  // namespace orbiconf::platform
