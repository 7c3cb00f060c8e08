#pragma once

namespace orbiconf::platform {

// Exit statuses that say what ended the program, as a shell shows a signal: 128 + SIGINT for
// Ctrl+C and Ctrl+Break, 128 + SIGHUP for a closed window, a logoff or a shutdown.
inline constexpr int kBreakExitStatus = 130;
inline constexpr int kHangupExitStatus = 129;

// Ctrl+C, Ctrl+Break and the closing of the console window end the program at once, as the
// break key and the hang-up do on Linux: restore() gives the console back first (it runs on
// the thread Windows starts for the event), then the process exits with the status above.
// While a save holds them back (hold_break), they take effect when it releases them.
void install_break_handler(void (*restore)());
void remove_break_handler();

void hold_break();
void release_break();

}  // namespace orbiconf::platform
