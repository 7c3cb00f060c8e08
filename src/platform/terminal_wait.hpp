#pragma once

#include <optional>

#include "platform/terminal_io.hpp"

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

}  // namespace orbiconf::platform
