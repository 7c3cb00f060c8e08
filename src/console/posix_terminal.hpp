#pragma once

#include <termios.h>

#include "console/terminal_io.hpp"

namespace orbiconf::console {

// The real terminal: raw mode, alternate screen, signals, window size. When standard input
// is not a terminal no settings are touched and bytes are read and written as they come.
class PosixTerminal : public TerminalIo {
public:
    PosixTerminal(int input_fd, int output_fd);
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    // Saves the settings, installs the signal handlers, enters raw mode and the alternate
    // screen, and waits (with a French message) for a window of at least 80 x 25. False
    // when the user left during that wait (Esc); the terminal is then restored.
    bool start();

    // Resets the attributes, leaves the alternate screen and restores the saved settings.
    // Safe to call more than once.
    void stop();

    ReadResult read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) override;
    bool write(const char* data, std::size_t size) override;
    TerminalEvents take_events() override;
    std::int64_t now_ms() override;

private:
    int input_fd_;
    int output_fd_;
    bool input_is_terminal_ = false;
    bool output_is_terminal_ = false;
    bool started_ = false;
};

}  // namespace orbiconf::console
