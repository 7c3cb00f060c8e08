#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/vterm_screen.hpp"

namespace orbiconf::testing {

// A program run by a real terminal emulator: a detached tmux session of its own server
// (its own socket, so no user's tmux is touched), 80 x 25, status line off, the pane kept
// after the program ends so that its last screen and its exit status can be read.
struct TmuxOptions {
    std::vector<std::string> command;  // the program and its arguments
    std::string cwd;
    std::string term = "screen-256color";  // TERM inside the pane
};

class TmuxSession {
public:
    explicit TmuxSession(TmuxOptions options);
    ~TmuxSession();  // ends the server and everything in it
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    // Keys by tmux's own names (Enter, Down, NPage, F1...), tmux encoding them as it does
    // for any program; literal text; or raw bytes, as another terminal would send them.
    void send_keys(const std::vector<std::string>& names);
    void send_text(const std::string& text);
    void send_bytes(const std::string& bytes);

    // The pane as capture-pane -e shows it (text and video attributes) with tmux's cursor,
    // laid out on a 25 x 80 screen for the same checks as the libvterm tests.
    std::unique_ptr<VtermScreen> screen();

    // Reads the pane until the check passes; false when the deadline comes first.
    bool wait_until(const std::function<bool(const VtermScreen&)>& check,
                    std::chrono::milliseconds deadline = std::chrono::seconds(5));

    // The exit status once the program has ended; -1 when it still runs at the deadline.
    int wait_exit(std::chrono::milliseconds deadline = std::chrono::seconds(5));

private:
    std::string run(const std::vector<std::string>& arguments, int* status = nullptr);

    std::string socket_;
    std::string status_file_;
    bool started_ = false;
};

// Fails, naming the package, when tmux cannot be run: it is a declared test dependency.
::testing::AssertionResult tmux_installed();

}  // namespace orbiconf::testing
