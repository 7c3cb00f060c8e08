#include "platform/ending_signals.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <cstring>

#include "platform/posix/signals.hpp"

namespace orbiconf::platform {
namespace {

sigset_t current_mask() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return mask;
}

// A save holds back exactly the signals that would end the program, and no other: Ctrl+Z,
// SIGCONT and SIGWINCH still act during it, and the mask is given back after it.
TEST(EndingSignalsHeld, HoldsTheFatalSignalsOnlyAndGivesTheMaskBack) {
    const sigset_t before = current_mask();
    for (const HandledSignal& handled : kHandledSignals) {
        ASSERT_EQ(sigismember(&before, handled.number), 0) << strsignal(handled.number);
    }
    {
        EndingSignalsHeld held;
        const sigset_t during = current_mask();
        for (const HandledSignal& handled : kHandledSignals) {
            SCOPED_TRACE(strsignal(handled.number));
            EXPECT_EQ(sigismember(&during, handled.number) == 1, handled.role == SignalRole::fatal);
        }
    }
    const sigset_t after = current_mask();
    for (const HandledSignal& handled : kHandledSignals) {
        SCOPED_TRACE(strsignal(handled.number));
        EXPECT_EQ(sigismember(&after, handled.number), 0);
    }
}

TEST(EndingSignalsHeld, TheFatalSignalsAreTheOnesThatEndTheProgram) {
    const sigset_t fatal = fatal_signal_set();
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(number));
        EXPECT_EQ(sigismember(&fatal, number), 1);
    }
    for (int number : {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE}) {
        SCOPED_TRACE(strsignal(number));
        EXPECT_EQ(sigismember(&fatal, number), 0);
    }
}

}  // namespace
}  // namespace orbiconf::platform
