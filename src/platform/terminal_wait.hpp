#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/blind_keys.hpp"
#include "platform/terminal_io.hpp"
#include "platform/window_phase.hpp"

namespace orbiconf::platform {

// How a terminal's wait for input ends: input to read, the deadline passed, the screen to
// be drawn again, the window large enough at start, the user leaving at start (Esc), or
// the terminal failing.
enum class WaitOutcome { input, timeout, repaint, started, left, failed };

// What a read returns for a wait that ended without input to read; nullopt for input.
constexpr std::optional<ReadResult> read_result_of(WaitOutcome outcome) {
    switch (outcome) {
        case WaitOutcome::repaint:
            return ReadResult{ReadStatus::interrupted, 0};
        case WaitOutcome::timeout:
            return ReadResult{ReadStatus::timeout, 0};
        case WaitOutcome::started:  // only a wait at start ends so
        case WaitOutcome::left:
        case WaitOutcome::failed:
            return ReadResult{ReadStatus::closed, 0};
        case WaitOutcome::input:
            break;
    }
    return std::nullopt;
}

// The start of each turn of a terminal's wait, the same on every system once the terminal
// has measured its window: whether the wait ends here, else what to write now and until
// when the wait may last (the deadline given, negative: none, or sooner for a key still
// incomplete).
struct WaitTurn {
    std::optional<WaitOutcome> ended;
    // The size message and a bell a key typed blind: written even while nothing is drawn,
    // since neither moves what the program drew.
    std::string output;
    std::optional<std::int64_t> until;
};

// size_message() gives what WindowPhase::size_message_update gives for the window now; it
// is asked only while the program does not run, so a running wait measures nothing.
template <typename SizeMessage>
WaitTurn begin_wait_turn(WindowPhase& window, BlindKeys& blind_keys, bool starting,
                         std::int64_t deadline, std::int64_t now, SizeMessage size_message) {
    WaitTurn turn;
    if (starting && window.running()) {
        turn.ended = WaitOutcome::started;
        return turn;
    }
    if (!window.starting() && window.repaint_pending()) {
        turn.ended = WaitOutcome::repaint;
        return turn;
    }
    if (deadline >= 0) turn.until = deadline;
    if (window.running()) return turn;
    turn.output = size_message();
    const BlindKeys::Dropped dropped = blind_keys.drop(starting, now, turn.until);
    if (dropped.left) turn.ended = WaitOutcome::left;
    turn.output += dropped.bells;
    return turn;
}

}  // namespace orbiconf::platform
