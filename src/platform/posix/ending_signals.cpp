/*
 * Blocks the program-ending signals in the calling thread while an object lives, then restores the
 * thread's earlier mask.
 */
#include "platform/ending_signals.hpp"

#include <pthread.h>

#include "platform/posix/signals.hpp"

namespace orbiconf::platform {

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t ending = fatal_signal_set();
    held_ = pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
}

EndingSignalsHeld::~EndingSignalsHeld() {
    // previous_ is filled only when the block succeeded, so held_ guards its use.
    if (held_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace orbiconf::platform
