/*
 * Turns each complete key from the decoder into a BEL, then brings the caller's deadline forward
 * if an incomplete key is due sooner.
 */
#include "platform/blind_keys.hpp"

namespace orbiconf::platform {

BlindKeys::Dropped BlindKeys::drop(bool starting, std::int64_t now_ms,
                                   std::optional<std::int64_t>& until) {
    Dropped dropped;
    while (auto key = decoder_.next(now_ms)) {
        if (starting && *key == character_key(0x1B)) {
            dropped.left = true;
            // Keys typed after this Esc stay in the decoder, and until is left as it was.
            return dropped;
        }
        dropped.bells.push_back('\a');
    }
    if (const auto pending = decoder_.deadline(); pending && (!until || *pending < *until)) {
        until = pending;
    }
    return dropped;
}

}  // namespace orbiconf::platform
