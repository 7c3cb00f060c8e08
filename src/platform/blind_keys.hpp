#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_decoder.hpp"

namespace orbiconf::platform {

// Keys typed while the window is too small, at start or later: the user cannot see what
// they would act on, so each is dropped whole with a beep. At start Esc leaves instead.
class BlindKeys {
public:
    struct Dropped {
        std::string bells;  // one BEL a key dropped, to write even while nothing is drawn
        bool left = false;  // Esc at start: the program leaves without starting
    };

    void push(const std::uint8_t* bytes, std::size_t count, std::int64_t now_ms) {
        decoder_.push(bytes, count, now_ms);
    }

    // Drops the keys complete by now; stops at an Esc typed at start. until becomes the
    // time a key still incomplete (a lone ESC, a cut sequence) is due, when that is sooner.
    Dropped drop(bool starting, std::int64_t now_ms, std::optional<std::int64_t>& until);

private:
    KeyDecoder decoder_;
};

}  // namespace orbiconf::platform
