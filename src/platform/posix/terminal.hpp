#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <optional>

#include "platform/blind_keys.hpp"
#include "platform/key_decoder.hpp"
#include "platform/posix/signals.hpp"
#include "platform/system.hpp"
#include "platform/terminal_wait.hpp"
#include "platform/window_phase.hpp"

namespace orbiconf::platform {

// The user's settings made raw: no echo, no line editing, no flow control, no output
// processing, eight-bit characters; Ctrl+C, Ctrl+\ and Ctrl+Z still raise their signals.
termios raw_mode_settings(const termios& user);

// The real terminal: raw mode, alternate screen, signals, window size. When standard input
// is not a terminal no settings are touched and bytes are read and written as they come.
// The signal handlers serve one terminal: make only one of these per process.
class PosixTerminal : public SystemTerminal {
public:
    PosixTerminal(int input_fd, int output_fd);
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;
    PosixTerminal(PosixTerminal&&) = delete;
    PosixTerminal& operator=(PosixTerminal&&) = delete;

    // Saves the settings, installs the signal handlers, enters raw mode and the alternate
    // screen, and waits (with a French message) for a window of at least 80 x 25. False
    // when the user left during that wait (Esc) or the terminal failed; the terminal is
    // then restored.
    bool start() override;

    // Resets the attributes, leaves the alternate screen and restores the saved settings.
    // Safe to call more than once.
    void stop() override;

    // The terminal's title is pushed on its title stack (XTWINOPS 22) and set by OSC 2 with
    // the alternate screen, and popped (XTWINOPS 23) when the screen is left. Terminals
    // without titles (the Linux console) ignore both sequences.
    void set_title(const std::string& title) override;

    ReadResult read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) override;
    bool write(const char* data, std::size_t size) override;
    TerminalEvents take_events() override;
    std::int64_t now_ms() override;

private:
    enum class Wait { input, timeout, signal, failed };

    WaitOutcome wait(std::int64_t deadline);
    Wait wait_for_input(int timeout_ms, bool watch_input);
    [[nodiscard]] bool read_blind_keys();
    void collect_signals();
    [[nodiscard]] std::optional<WindowSize> window_size() const;
    void update_phase();
    [[nodiscard]] bool take_terminal();
    void save_user_settings();
    [[nodiscard]] bool enter_screen();
    [[nodiscard]] bool show_size_message();
    [[nodiscard]] bool write_to_terminal(const char* data, std::size_t size);
    void install_handlers();
    void restore_handlers();

    int input_fd_;
    int output_fd_;
    bool input_is_terminal_ = false;
    bool output_is_terminal_ = false;
    bool started_ = false;
    bool handlers_installed_ = false;
    WindowPhase window_;
    // Keys typed while the window is too small (at start or later), decoded only to be
    // dropped whole, one beep a key.
    BlindKeys blind_keys_;
    std::array<struct sigaction, kHandledSignals.size()> previous_actions_{};
};

}  // namespace orbiconf::platform
