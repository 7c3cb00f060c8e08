/*
 * Turns terminal bytes into keys. read_dos_key first sends pending output, then alternates between
 * asking the decoder for a key and pushing newly read bytes into it. The decoder outlives the
 * call, and its deadline sets how long a read may wait.
 */
#include "console/keyboard_input.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/control_bytes.hpp"

namespace orbiconf::console {

KeyboardInput::KeyboardInput(platform::TerminalIo& terminal, ScreenOutput& screen)
    : terminal_(terminal), screen_(screen) {}

void KeyboardInput::repaint_now() {
    screen_.repaint();
    screen_.flush();
}

platform::DosKey KeyboardInput::read_dos_key() {
    screen_.flush();
    std::uint8_t buffer[256];
    for (;;) {
        std::int64_t now = terminal_.now_ms();
        if (auto key = decoder_.next(now)) {
            if (key->code == platform::kCtrlL && !key->extended()) {
                repaint_now();
                continue;
            }
            return *key;
        }
        // Stays -1, no limit, while the decoder has no deadline.
        int timeout = -1;
        if (auto deadline = decoder_.deadline()) {
            // A deadline already past gives 0 instead of a negative wait: deadline 1000 gives 20
            // at 980 and 0 at 1030.
            timeout = static_cast<int>(std::max<std::int64_t>(0, *deadline - now));
        }
        platform::ReadResult result = terminal_.read(buffer, sizeof buffer, timeout);
        switch (result.status) {
            case platform::ReadStatus::data:
                decoder_.push(buffer, result.count, terminal_.now_ms());
                break;
            case platform::ReadStatus::timeout:
                break;
            case platform::ReadStatus::interrupted:
                if (terminal_.take_events().repaint) repaint_now();
                break;
            case platform::ReadStatus::closed:
                // Input that ends may still leave one key to hand over before InputClosed.
                if (auto key = decoder_.finish()) return *key;
                throw InputClosed();
        }
    }
}

}  // namespace orbiconf::console
