#pragma once

#include "platform/posix_names.hpp"

#ifndef _WIN32
#include <signal.h>
#endif

namespace orbiconf::platform {

// Holds back what ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows Ctrl+C,
// Ctrl+Break and closing the window) while a save or a creation is under way, so that it
// finishes (or fails cleanly) and leaves no temporary behind; what came meanwhile takes
// effect when the operation is over.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld(EndingSignalsHeld&&) = delete;
    EndingSignalsHeld& operator=(EndingSignalsHeld&&) = delete;

private:
#ifndef _WIN32
    sigset_t previous_;
#endif
    bool held_ = false;
};

}  // namespace orbiconf::platform
