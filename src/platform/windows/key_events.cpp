#include "platform/windows/key_events.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/cp437.hpp"

namespace orbiconf::platform {
namespace {

struct ExtendedKey {
    WORD virtual_key;
    const char* sequence;
};

// The keys that type no character, as xterm sends them.
constexpr std::array<ExtendedKey, 22> kExtendedKeys = {{
    {VK_UP, "\x1b[A"},      {VK_DOWN, "\x1b[B"},    {VK_RIGHT, "\x1b[C"},  {VK_LEFT, "\x1b[D"},
    {VK_HOME, "\x1b[H"},    {VK_END, "\x1b[F"},     {VK_PRIOR, "\x1b[5~"}, {VK_NEXT, "\x1b[6~"},
    {VK_INSERT, "\x1b[2~"}, {VK_DELETE, "\x1b[3~"}, {VK_F1, "\x1bOP"},     {VK_F2, "\x1bOQ"},
    {VK_F3, "\x1bOR"},      {VK_F4, "\x1bOS"},      {VK_F5, "\x1b[15~"},   {VK_F6, "\x1b[17~"},
    {VK_F7, "\x1b[18~"},    {VK_F8, "\x1b[19~"},    {VK_F9, "\x1b[20~"},   {VK_F10, "\x1b[21~"},
    {VK_F11, "\x1b[23~"},   {VK_F12, "\x1b[24~"},
}};

constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// The keys whose byte is known from the key itself, whatever character the console gives
// with it (Wine's gives Esc as virtual key 0x1B with character 0): the bytes of a PC.
std::optional<char> control_key_byte(const KEY_EVENT_RECORD& key) {
    const bool ctrl = (key.dwControlKeyState & kCtrl) != 0;
    switch (key.wVirtualKeyCode) {
        case VK_ESCAPE:
            return '\x1b';
        case VK_RETURN:
            return ctrl ? '\n' : '\r';
        case VK_BACK:
            return '\b';
        case VK_TAB:
            return '\t';
        default:
            return std::nullopt;
    }
}

// The bytes of one press, or nothing.
std::string one_press(const KEY_EVENT_RECORD& key) {
    if (key.wVirtualKeyCode == VK_TAB && (key.dwControlKeyState & SHIFT_PRESSED) != 0) {
        return "\x1b[Z";
    }
    for (const ExtendedKey& extended : kExtendedKeys) {
        if (extended.virtual_key == key.wVirtualKeyCode) return extended.sequence;
    }
    const wchar_t c = key.uChar.UnicodeChar;
    // Alt with a key is an extended key on a PC, which no screen takes, never its letter
    // (Alt+Q must not quit). AltGr, which Windows reports as Ctrl+Alt, types characters.
    const bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    if (alt && (key.dwControlKeyState & kCtrl) == 0) return {};
    if (const auto control = control_key_byte(key)) return std::string(1, *control);
    if (c == 0) {
        // Ctrl+@ and Ctrl+Space type NUL, as a terminal sends them.
        const bool at_or_space = key.wVirtualKeyCode == '2' || key.wVirtualKeyCode == VK_SPACE;
        if (at_or_space && (key.dwControlKeyState & kCtrl) != 0) return std::string(1, '\0');
        return {};
    }
    // Half of a character beyond the first plane: code page 437 has none of them.
    if (c >= 0xD800 && c <= 0xDFFF) return {};
    std::string bytes;
    append_utf8(bytes, static_cast<char32_t>(c));
    return bytes;
}

}  // namespace

std::string key_event_bytes(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown) {
        const bool alt_code = key.wVirtualKeyCode == VK_MENU && key.uChar.UnicodeChar != 0;
        return alt_code ? one_press(key) : std::string();
    }
    const std::string press = one_press(key);
    std::string bytes;
    for (WORD i = 0; i < (key.wRepeatCount == 0 ? 1 : key.wRepeatCount); ++i) bytes += press;
    return bytes;
}

}  // namespace orbiconf::platform
