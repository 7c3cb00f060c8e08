#include "console/key_mapping.hpp"

#include <array>

#include "platform/dos_scan_codes.hpp"

namespace orbiconf::console {
namespace {

// The system's folding of a character byte: 0x61..0x7F lowered by 0x20 (a..z to A..Z, and
// { | } ~ DEL to [ \ ] ^ _), every other byte as it is.
constexpr std::array<std::uint8_t, 256> kFolding = [] {
    std::array<std::uint8_t, 256> folding{};
    for (std::size_t byte = 0; byte < folding.size(); ++byte) {
        const bool folded = byte >= 0x61 && byte <= 0x7F;
        folding[byte] = static_cast<std::uint8_t>(folded ? byte - 0x20 : byte);
    }
    return folding;
}();

struct ExtendedKey {
    std::uint8_t scan;
    Key key;
};

// The extended keys that mean something to the screens. The arrows are the system's codes;
// PgDn and PgUp page as "+" and "-" do; F1 is the help. Every other scan code (Home, End,
// Ins, Del, F2..F12, Shift+Tab...) is inert: as a letter it would betray the user, End
// answering yes as "O", Del opening the network editor as "S".
constexpr ExtendedKey kExtendedKeys[] = {
    {platform::scan_code::up, {KeyKind::arrow, key_up}},
    {platform::scan_code::down, {KeyKind::arrow, key_down}},
    {platform::scan_code::right, {KeyKind::arrow, key_right}},
    {platform::scan_code::left, {KeyKind::arrow, key_left}},
    {platform::scan_code::page_down, {KeyKind::page, '+'}},
    {platform::scan_code::page_up, {KeyKind::page, '-'}},
    {platform::scan_code::f1, {KeyKind::help, platform::scan_code::f1}},
};

}  // namespace

Key key_of(platform::DosKey pressed) {
    if (!pressed.extended()) return typed_key(kFolding[pressed.code]);
    for (const auto& entry : kExtendedKeys) {
        if (entry.scan == pressed.scan) return entry.key;
    }
    return Key{KeyKind::inert, pressed.scan};
}

}  // namespace orbiconf::console
