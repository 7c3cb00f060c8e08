#pragma once

#include <signal.h>

#include <array>
#include <cstddef>

namespace orbiconf::platform {

// What the terminal layer does with each signal it takes over.
enum class SignalRole {
    fatal,          // terminal restored, then the signal's default action
    stop,           // Ctrl+Z: terminal restored while stopped
    resume,         // SIGCONT: raw mode and the screen back
    window_change,  // SIGWINCH: window size looked at again
    ignored,        // SIGPIPE: a failed write says so itself
};

struct HandledSignal {
    int number;
    SignalRole role;
};

// The signals the program handles. The terminal installs its handlers for these, and a
// printer command gets each of them back at its default action.
inline constexpr std::array<HandledSignal, 8> kHandledSignals = {{
    {SIGINT, SignalRole::fatal},
    {SIGTERM, SignalRole::fatal},
    {SIGHUP, SignalRole::fatal},
    {SIGQUIT, SignalRole::fatal},  // Ctrl+\, which ISIG leaves on
    {SIGTSTP, SignalRole::stop},
    {SIGCONT, SignalRole::resume},
    {SIGWINCH, SignalRole::window_change},
    {SIGPIPE, SignalRole::ignored},
}};

// Async-signal-safe (sigaction only): every handled signal back at its default action, as
// a child needs it before exec.
void reset_handled_signals();

// The handled signals as a set, for sigprocmask.
sigset_t handled_signal_set();

// The handled signals that end the program (SignalRole::fatal) as a set.
sigset_t fatal_signal_set();

}  // namespace orbiconf::platform
