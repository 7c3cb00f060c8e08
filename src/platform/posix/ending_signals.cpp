#include "platform/ending_signals.hpp"

#include <pthread.h>

#include <initializer_list>

namespace orbiconf::platform {

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&ending, signal_number);
    }
    held_ = pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
}

EndingSignalsHeld::~EndingSignalsHeld() {
    if (held_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace orbiconf::platform
