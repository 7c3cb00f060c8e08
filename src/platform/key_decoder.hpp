#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace orbiconf::platform {

// A key as an MS-DOS keyboard gives it: one character byte, or 0 followed by a PC scan code.
struct DosKey {
    std::uint8_t code = 0;  // the character, or 0 for an extended key
    std::uint8_t scan = 0;  // the scan code of an extended key

    bool extended() const { return code == 0; }
    bool operator==(const DosKey&) const = default;
};

inline constexpr DosKey character_key(std::uint8_t c) {
    return DosKey{c, 0};
}
inline constexpr DosKey extended_key(std::uint8_t scan) {
    return DosKey{0, scan};
}

// Milliseconds after which an ESC with nothing after it is the Escape key.
inline constexpr std::int64_t kLoneEscapeDelayMs = 100;

// Push parser turning terminal bytes (escape sequences, UTF-8) into DOS keys. It never
// reads a clock: the caller passes the time, so the lone-ESC rule is testable.
class KeyDecoder {
public:
    void push(const std::uint8_t* bytes, std::size_t count, std::int64_t now_ms);
    void push(const std::string& bytes, std::int64_t now_ms) {
        push(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), now_ms);
    }

    // The next complete key, if there is one at this time. Input left incomplete for
    // kLoneEscapeDelayMs expires: a lone ESC is then the Escape key, anything else is dropped.
    std::optional<DosKey> next(std::int64_t now_ms);

    // When the pending incomplete input expires (lone ESC, cut sequence), if any.
    std::optional<std::int64_t> deadline() const;

    // Ends the input: an ESC still pending becomes the Escape key, anything else is dropped.
    std::optional<DosKey> finish();

private:
    void feed(std::uint8_t byte);
    void skip_string_byte(std::uint8_t byte);
    bool incomplete() const;
    void expire_if_due(std::int64_t now_ms);

    std::deque<DosKey> ready_;        // keys decoded, not yet taken
    std::string pending_;             // start of a sequence or character still incomplete
    bool discarding_ = false;         // skipping the rest of an overlong sequence
    bool in_string_ = false;          // skipping a terminal string (OSC, DCS, APC, PM)
    bool string_escape_ = false;      // its last byte was ESC, which may start ESC \ (ST)
    std::size_t string_length_ = 0;   // bytes skipped so far
    std::int64_t pending_since_ = 0;  // when the last byte of the incomplete input came
};

}  // namespace orbiconf::platform
