/*
 * Queues raw input bytes and gives them back one by one, in order, as character keys.
 */
#include "console/key_decoder.hpp"

namespace orbiconf::console {

void KeyDecoder::push(const std::uint8_t* bytes, std::size_t count, std::int64_t now_ms) {
    // Bytes added to a queue that is not empty keep the earlier time.
    if (pending_.empty()) pending_since_ = now_ms;
    pending_.append(reinterpret_cast<const char*>(bytes), count);
}

std::optional<DosKey> KeyDecoder::next(std::int64_t) {
    if (pending_.empty()) return std::nullopt;
    auto byte = static_cast<std::uint8_t>(pending_[0]);
    pending_.erase(0, 1);
    // Many terminals send 0x7F for Backspace; it becomes 0x08.
    return character_key(byte == 0x7F ? 0x08 : byte);
}

std::optional<std::int64_t> KeyDecoder::deadline() const { return std::nullopt; }

std::optional<DosKey> KeyDecoder::finish() { return std::nullopt; }

}  // namespace orbiconf::console
