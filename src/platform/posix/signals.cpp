/*
 * Derives the signal reset and both signal sets from kHandledSignals, so an entry added there
 * reaches all three.
 */
#include "platform/posix/signals.hpp"

namespace orbiconf::platform {

void reset_handled_signals() {
    struct sigaction action {};
    // exec resets caught signals by itself but keeps ignored ones ignored; without this SIGPIPE
    // would stay ignored in the command.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const HandledSignal& handled : kHandledSignals)
        sigaction(handled.number, &action, nullptr);
}

sigset_t handled_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const HandledSignal& handled : kHandledSignals) sigaddset(&set, handled.number);
    return set;
}

sigset_t fatal_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const HandledSignal& handled : kHandledSignals) {
        if (handled.role == SignalRole::fatal) sigaddset(&set, handled.number);
    }
    return set;
}

}  // namespace orbiconf::platform
