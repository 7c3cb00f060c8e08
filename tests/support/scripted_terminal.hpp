#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/terminal_io.hpp"

namespace orbiconf::testing {

// A terminal fed from a script: chunks of bytes (one read never spans two chunks), pauses
// on a virtual clock, repaint events, actions run when the program reads past the chunks
// before them (another program's write, say). The end of the script is the end of input.
class ScriptedTerminal : public platform::TerminalIo {
public:
    ScriptedTerminal& keys(const std::string& bytes);
    ScriptedTerminal& pause(int ms);
    ScriptedTerminal& repaint_event();
    ScriptedTerminal& action(std::function<void()> run);

    platform::ReadResult read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) override;
    bool write(const char* data, std::size_t size) override;
    platform::TerminalEvents take_events() override;
    std::int64_t now_ms() override { return clock_ms_; }

    const std::string& output() const { return output_; }
    void clear_output() { output_.clear(); }
    int write_calls() const { return write_calls_; }
    bool script_done() const { return steps_.empty(); }

private:
    enum class Kind { bytes, pause, repaint, action };
    struct Step {
        Kind kind;
        std::string bytes;
        int ms = 0;
        std::function<void()> run = {};
    };

    std::deque<Step> steps_;
    std::string output_;
    std::int64_t clock_ms_ = 0;
    int write_calls_ = 0;
    bool repaint_pending_ = false;
};

}  // namespace orbiconf::testing
