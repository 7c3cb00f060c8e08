#pragma once

#include <cstdint>

namespace orbiconf::console {

// Codes with a role of their own. key_left is also Backspace, key_right Tab, key_down
// Ctrl+Enter: the system gives each pair one code.
inline constexpr int key_left = 0x08;
inline constexpr int key_right = 0x09;
inline constexpr int key_down = 0x0A;
inline constexpr int key_up = 0x0B;
inline constexpr int key_enter = 0x0D;
inline constexpr int key_ctrl_y = 0x19;
inline constexpr int key_escape = 0x1B;

// What a key without a command gives: outside every byte, so no screen takes it for one.
inline constexpr int no_command = 0x100;

// What a keystroke is to the screens.
enum class KeyKind : std::uint8_t {
    character,  // a byte typed as such; letters folded to upper case
    arrow,      // one of the four arrows, as the code the system gives it (key_left..key_up)
    page,       // PgDn or PgUp, standing for "+" or "-"
    help,       // F1: the help of the screen
    inert,      // Home, End, Ins, Del, F2..F12, Shift+Tab, any other extended key
};

struct Key {
    KeyKind kind = KeyKind::inert;
    // character: the folded byte; arrow: key_left..key_up; page: '+' or '-'; help and
    // inert: the PC scan code, which is never a command.
    std::uint8_t code = 0;

    // The command the key gives a screen, as the system's read_key gives it: a character's
    // byte widened as a signed byte (0x80..0xFF come out negative), an arrow's code, "+" or
    // "-" for a page key; no_command for the others.
    constexpr int command() const {
        switch (kind) {
            case KeyKind::character:
                return static_cast<std::int8_t>(code);
            case KeyKind::arrow:
            case KeyKind::page:
                return code;
            case KeyKind::help:
            case KeyKind::inert:
                break;
        }
        return no_command;
    }

    // True for a byte typed as such, the only keys a text entry may store.
    constexpr bool typed() const { return kind == KeyKind::character; }

    // A screen asks whether the key gives that command: Backspace and the left arrow both
    // give key_left, PgDn gives '+'.
    constexpr bool operator==(int wanted) const { return command() == wanted; }
    constexpr bool operator==(const Key&) const = default;
};

inline constexpr Key typed_key(std::uint8_t byte) {
    return Key{KeyKind::character, byte};
}

}  // namespace orbiconf::console
