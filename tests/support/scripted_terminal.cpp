/*
 * Plays a prepared script of input to the code under test, with no real waiting. The chainable
 * calls queue steps, and read() consumes them from the front until one gives a result. Pauses only
 * advance a simulated clock, and output is collected in memory. Once the script is used up, read()
 * reports the terminal closed.
 */
#include "support/scripted_terminal.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orbiconf::testing {

using platform::ReadResult;
using platform::ReadStatus;

ScriptedTerminal& ScriptedTerminal::keys(const std::string& bytes) {
    // An empty step would make read() report data with a count of 0.
    if (!bytes.empty()) steps_.push_back(Step{Kind::bytes, bytes, 0});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::pause(int ms) {
    steps_.push_back(Step{Kind::pause, {}, ms});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::repaint_event() {
    steps_.push_back(Step{Kind::repaint, {}, 0});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::action(std::function<void()> run) {
    steps_.push_back(Step{Kind::action, {}, 0, std::move(run)});
    return *this;
}

ReadResult ScriptedTerminal::read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) {
    while (!steps_.empty()) {
        Step& step = steps_.front();
        switch (step.kind) {
            case Kind::action: {
                // Moved out before the pop, which destroys the step; the action may then queue
                // further steps itself.
                const std::function<void()> run = std::move(step.run);
                steps_.pop_front();
                run();
                continue;
            }
            case Kind::repaint:
                steps_.pop_front();
                repaint_pending_ = true;
                return {ReadStatus::interrupted, 0};
            case Kind::pause:
                // A pause of 250 read with a timeout of 100 gives two timeouts, then its last 50
                // pass within the third read, which goes on to the next step. A negative timeout
                // passes the whole pause at once.
                if (timeout_ms >= 0 && step.ms >= timeout_ms) {
                    step.ms -= timeout_ms;
                    clock_ms_ += timeout_ms;
                    if (step.ms == 0) steps_.pop_front();
                    return {ReadStatus::timeout, 0};
                }
                clock_ms_ += step.ms;
                steps_.pop_front();
                continue;
            case Kind::bytes: {
                // Bytes beyond the capacity stay at the front for the next read: "abc" with room
                // for 2 gives "ab", then "c".
                std::size_t count = std::min(capacity, step.bytes.size());
                std::memcpy(buffer, step.bytes.data(), count);
                step.bytes.erase(0, count);
                if (step.bytes.empty()) steps_.pop_front();
                return {ReadStatus::data, count};
            }
        }
    }
    return {ReadStatus::closed, 0};
}

bool ScriptedTerminal::write(const char* data, std::size_t size) {
    ++write_calls_;
    output_.append(data, size);
    return true;
}

platform::TerminalEvents ScriptedTerminal::take_events() {
    platform::TerminalEvents events;
    events.repaint = repaint_pending_;
    // Cleared here, so one repaint step is reported once.
    repaint_pending_ = false;
    return events;
}

}  // namespace orbiconf::testing
