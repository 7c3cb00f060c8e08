#include "platform/key_decoder.hpp"

#include <string_view>

#include "platform/control_bytes.hpp"
#include "platform/cp437.hpp"
#include "platform/dos_scan_codes.hpp"

namespace orbiconf::platform {
namespace {

// Longest escape sequence kept whole; a longer one is skipped up to its final byte.
constexpr std::size_t kMaxSequence = 32;

// Longest terminal string skipped: past it the bytes are keys again, so that input that never
// ends a string cannot swallow the keyboard.
constexpr std::size_t kMaxTerminalString = 4096;

// ESC ] (OSC), ESC P (DCS), ESC _ (APC) and ESC ^ (PM) open a string that a terminal or a
// multiplexer sends (a title, a colour report): it runs to BEL or ESC \ and is no key.
bool opens_terminal_string(char second) {
    return second == ']' || second == 'P' || second == '_' || second == '^';
}

constexpr DosKey kUp = extended_key(scan_code::up);
constexpr DosKey kDown = extended_key(scan_code::down);
constexpr DosKey kRight = extended_key(scan_code::right);
constexpr DosKey kLeft = extended_key(scan_code::left);
constexpr DosKey kHome = extended_key(scan_code::home);
constexpr DosKey kEnd = extended_key(scan_code::end);
constexpr DosKey kPageUp = extended_key(scan_code::page_up);
constexpr DosKey kPageDown = extended_key(scan_code::page_down);
constexpr DosKey kInsert = extended_key(scan_code::insert);
constexpr DosKey kDelete = extended_key(scan_code::del);
constexpr DosKey kShiftTab = extended_key(scan_code::shift_tab);
constexpr DosKey kF1 = extended_key(scan_code::f1);
constexpr DosKey kF2 = extended_key(scan_code::f2);
constexpr DosKey kF3 = extended_key(scan_code::f3);
constexpr DosKey kF4 = extended_key(scan_code::f4);
constexpr DosKey kF5 = extended_key(scan_code::f5);
constexpr DosKey kF6 = extended_key(scan_code::f6);
constexpr DosKey kF7 = extended_key(scan_code::f7);
constexpr DosKey kF8 = extended_key(scan_code::f8);
constexpr DosKey kF9 = extended_key(scan_code::f9);
constexpr DosKey kF10 = extended_key(scan_code::f10);
constexpr DosKey kF11 = extended_key(scan_code::f11);
constexpr DosKey kF12 = extended_key(scan_code::f12);

struct FinalKey {
    char final;
    DosKey key;
};

struct NumberKey {
    int number;
    DosKey key;
};

// ESC [ x and ESC O x, with or without modifiers (xterm ESC [ 1 ; 5 A is Ctrl+Up).
constexpr FinalKey kCursorKeys[] = {
    {'A', kUp},   {'B', kDown}, {'C', kRight},    {'D', kLeft},
    {'H', kHome}, {'F', kEnd},  {'Z', kShiftTab},
};

// ESC O x only: VT100 function keys and the keypad Enter in application mode.
constexpr FinalKey kSs3Keys[] = {
    {'P', kF1}, {'Q', kF2}, {'R', kF3}, {'S', kF4}, {'M', character_key(0x0D)},
};

// ESC [ n ~: VT220 and xterm editing and function keys; 7, 8 and 11 to 14 are rxvt's.
constexpr NumberKey kTildeKeys[] = {
    {1, kHome}, {2, kInsert}, {3, kDelete}, {4, kEnd},  {5, kPageUp}, {6, kPageDown}, {7, kHome},
    {8, kEnd},  {11, kF1},    {12, kF2},    {13, kF3},  {14, kF4},    {15, kF5},      {17, kF6},
    {18, kF7},  {19, kF8},    {20, kF9},    {21, kF10}, {23, kF11},   {24, kF12},
};

// ESC [ [ x: the Linux console's F1 to F5.
constexpr FinalKey kLinuxKeys[] = {
    {'A', kF1}, {'B', kF2}, {'C', kF3}, {'D', kF4}, {'E', kF5},
};

template <std::size_t N>
std::optional<DosKey> find_final(const FinalKey (&table)[N], std::uint8_t final) {
    for (const auto& entry : table) {
        if (static_cast<std::uint8_t>(entry.final) == final) return entry.key;
    }
    return std::nullopt;
}

bool is_parameter_or_intermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// What the start of the pending input is: not yet complete, or a whole unit of `consumed`
// bytes that gives a key or nothing.
struct Parse {
    bool complete;
    std::size_t consumed;
    std::optional<DosKey> key;
    bool opens_string = false;  // what follows is a terminal string, up to its end
};

constexpr Parse kNeedMore{false, 0, std::nullopt};
Parse skip(std::size_t count) {
    return Parse{true, count, std::nullopt};
}
Parse deliver(std::size_t count, std::optional<DosKey> key) {
    return Parse{true, count, key};
}
constexpr Parse kOpensString{true, 2, std::nullopt, true};

// The key of a complete CSI sequence, from its parameters and final byte.
std::optional<DosKey> csi_key(std::string_view parameters, std::uint8_t final) {
    // Private parameters (ESC [ ? ..., ESC [ < ...) and intermediates are never keys here.
    if (!parameters.empty() && parameters.front() >= 0x3C) return std::nullopt;
    for (char c : parameters) {
        if (static_cast<std::uint8_t>(c) < 0x30) return std::nullopt;
    }
    // Only the first parameter names the key; the modifier after ';' is not kept.
    std::string_view first = parameters.substr(0, parameters.find_first_of(";:"));
    int number = 0;
    for (char c : first) {
        if (c < '0' || c > '9' || number > 999) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (final == '~') {
        if (first.empty()) return std::nullopt;
        for (const auto& entry : kTildeKeys) {
            if (entry.number == number) return entry.key;
        }
        return std::nullopt;
    }
    if (!first.empty() && number != 1) return std::nullopt;
    return find_final(kCursorKeys, final);
}

// rxvt ends its shifted editing keys with "$" (ESC [ 2 $ is Shift+Ins), a byte the CSI
// grammar takes for an intermediate: after digits alone it ends the sequence, or the next
// key typed would be taken for its final byte and lost.
bool is_rxvt_shifted_end(std::string_view p, std::size_t i) {
    if (p[i] != '$' || i == 2) return false;
    for (std::size_t k = 2; k < i; ++k) {
        if (p[k] < '0' || p[k] > '9') return false;
    }
    return true;
}

// ESC [ ... and ESC O ...: parameter and intermediate bytes, then a final byte. A byte
// that cannot be part of the sequence ends it: what came before is dropped and that byte
// is read again on its own.
Parse parse_sequence(std::string_view p) {
    const bool ss3 = p[1] == 'O';
    std::size_t i = 2;
    if (!ss3 && p.size() > 2 && p[2] == '[') {
        if (p.size() < 4) return kNeedMore;
        auto final = static_cast<std::uint8_t>(p[3]);
        if (!is_final(final)) return skip(3);
        return deliver(4, find_final(kLinuxKeys, final));
    }
    while (i < p.size() && is_parameter_or_intermediate(static_cast<std::uint8_t>(p[i]))) {
        if (!ss3 && is_rxvt_shifted_end(p, i)) break;
        ++i;
    }
    if (i == p.size()) return kNeedMore;
    auto final = static_cast<std::uint8_t>(p[i]);
    if (final == '$' && !ss3) {
        // rxvt's Shift+Ins, Del, Home, End, PgUp, PgDn: the key itself.
        return deliver(i + 1, csi_key(p.substr(2, i - 2), '~'));
    }
    if (!is_final(final)) return skip(i);
    if (ss3) {
        if (auto key = find_final(kSs3Keys, final)) return deliver(i + 1, key);
        return deliver(i + 1, find_final(kCursorKeys, final));
    }
    return deliver(i + 1, csi_key(p.substr(2, i - 2), final));
}

// One UTF-8 character, turned into its code page 437 byte. Malformed input (stray
// continuation, overlong form, surrogate, beyond U+10FFFF) is dropped up to the first
// byte that cannot belong to it, which is read again.
Parse parse_utf8(std::string_view p) {
    auto lead = static_cast<std::uint8_t>(p[0]);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return skip(1);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == p.size()) return kNeedMore;
        auto byte = static_cast<std::uint8_t>(p[i]);
        if (byte < low || byte > high) return skip(i);
        low = 0x80;
        high = 0xBF;
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    auto cp437 = unicode_to_cp437(code_point);
    if (!cp437) return skip(length);
    return deliver(length, character_key(*cp437));
}

Parse parse(std::string_view p) {
    auto first = static_cast<std::uint8_t>(p[0]);
    if (first == kEsc) {
        if (p.size() == 1) return kNeedMore;
        if (p[1] == '[' || p[1] == 'O') return parse_sequence(p);
        if (opens_terminal_string(p[1])) return kOpensString;
        // ESC then a byte that starts no sequence: the Escape key, then that byte.
        return deliver(1, character_key(kEsc));
    }
    if (first >= 0x80) return parse_utf8(p);
    if (first == kDel) return deliver(1, character_key(kBackspace));
    // Ctrl+@ (NUL) is an extended key on the PC keyboard: 0 then scan code 3.
    if (first == 0) return deliver(1, extended_key(scan_code::ctrl_at));
    return deliver(1, character_key(first));
}

}  // namespace

void KeyDecoder::skip_string_byte(std::uint8_t byte) {
    if (string_escape_) {
        string_escape_ = false;
        in_string_ = false;
        if (byte == '\\') return;  // ESC \ ends the string
        // Any other byte after ESC ends the string there; ESC starts what follows.
        feed(kEsc);
        feed(byte);
        return;
    }
    if (byte == kEsc) {
        string_escape_ = true;
    } else if (byte == kBel || ++string_length_ >= kMaxTerminalString) {
        in_string_ = false;
    }
}

void KeyDecoder::feed(std::uint8_t byte) {
    if (in_string_) {
        skip_string_byte(byte);
        return;
    }
    if (discarding_) {
        if (is_parameter_or_intermediate(byte)) return;
        discarding_ = false;
        if (is_final(byte)) return;
    }
    pending_.push_back(static_cast<char>(byte));
    while (!pending_.empty()) {
        Parse result = parse(pending_);
        if (!result.complete) break;
        if (result.key) ready_.push_back(*result.key);
        pending_.erase(0, result.consumed);
        if (result.opens_string) {
            in_string_ = true;
            string_escape_ = false;
            string_length_ = 0;
            // The bytes after the opening belong to the string.
            std::string rest;
            rest.swap(pending_);
            for (char c : rest) feed(static_cast<std::uint8_t>(c));
            return;
        }
    }
    if (pending_.size() >= kMaxSequence) {
        // A sequence this long is no key: skip it to its end without keeping it.
        pending_.clear();
        discarding_ = true;
    }
}

bool KeyDecoder::incomplete() const {
    return !pending_.empty() || discarding_ || in_string_;
}

// A string cut short expires like a cut sequence: a user who typed Alt+] types keys again.
void KeyDecoder::expire_if_due(std::int64_t now_ms) {
    if (!incomplete()) return;
    if (now_ms - pending_since_ < kLoneEscapeDelayMs) return;
    if (pending_.size() == 1 && static_cast<std::uint8_t>(pending_[0]) == kEsc) {
        ready_.push_back(character_key(kEsc));
    }
    pending_.clear();
    discarding_ = false;
    in_string_ = false;
    string_escape_ = false;
}

void KeyDecoder::push(const std::uint8_t* bytes, std::size_t count, std::int64_t now_ms) {
    if (count == 0) return;
    expire_if_due(now_ms);
    for (std::size_t i = 0; i < count; ++i) feed(bytes[i]);
    // Whatever is still incomplete ends with the bytes just pushed.
    pending_since_ = now_ms;
}

std::optional<DosKey> KeyDecoder::next(std::int64_t now_ms) {
    if (ready_.empty()) expire_if_due(now_ms);
    if (ready_.empty()) return std::nullopt;
    DosKey key = ready_.front();
    ready_.pop_front();
    return key;
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
    if (!incomplete()) return std::nullopt;
    return pending_since_ + kLoneEscapeDelayMs;
}

std::optional<DosKey> KeyDecoder::finish() {
    if (ready_.empty()) expire_if_due(pending_since_ + kLoneEscapeDelayMs);
    if (ready_.empty()) return std::nullopt;
    DosKey key = ready_.front();
    ready_.pop_front();
    return key;
}

}  // namespace orbiconf::platform
