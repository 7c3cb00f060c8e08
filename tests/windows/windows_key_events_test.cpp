/*
 * Feeds made-up console key events through key_event_bytes and then a KeyDecoder, and compares the
 * DOS keys that come out with a table. The expected values are those of both stages together, so a
 * failing row may come from the bytes or from their decoding. Each row has its own record and
 * decoder, and an empty list means that the event must give no key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.hpp"
#include "platform/windows/key_events.hpp"

namespace orbiconf::platform {
namespace {

// The defaults are a single press without modifiers, so a row names only what differs:
// key(VK_ESCAPE, 0, 0, true, 2) is Escape held for two repeats. With character 0, the virtual key
// code is what tells the key.
KEY_EVENT_RECORD key(WORD virtual_key, wchar_t character, DWORD modifiers = 0, bool down = true,
                     WORD repeat = 1) {
    // Zeroes the scan code too, which is not set below.
    KEY_EVENT_RECORD record{};
    record.bKeyDown = down ? TRUE : FALSE;
    record.wRepeatCount = repeat;
    record.wVirtualKeyCode = virtual_key;
    // uChar is a union; its wide member can hold values such as 0x20AC that do not fit in a char.
    record.uChar.UnicodeChar = character;
    record.dwControlKeyState = modifiers;
    return record;
}

// What the decoder makes of the bytes of one key event: the keys every screen gets.
std::vector<DosKey> keys_of(const KEY_EVENT_RECORD& record) {
    // A new decoder for each event keeps an unfinished sequence from joining the bytes of the next
    // row.
    KeyDecoder decoder;
    // The clock stays at 0 for the push and the reads, so no delay runs out here; what the decoder
    // holds back comes out through finish().
    decoder.push(key_event_bytes(record), 0);
    std::vector<DosKey> keys;
    while (auto next = decoder.next(0)) keys.push_back(*next);
    // A lone Escape waits for what may follow it; a key event has nothing after it.
    while (auto next = decoder.finish()) keys.push_back(*next);
    return keys;
}

// AltGr arrives as right Alt with left Ctrl, and its character must survive: AltGr+2 gives a
// tilde, while left Alt with Q gives nothing. Releases give nothing either, except that of VK_MENU
// carrying a character, which is how a code typed on the keypad arrives.
TEST(WindowsKeyEvents, EachKeyGivesTheKeyOfAPcKeyboard) {
    const struct {
        const char* name;
        KEY_EVENT_RECORD record;
        // Characters are in code page 437, not Unicode: U+00E9 is expected as 0x82.
        std::vector<DosKey> expected;
    } cases[] = {
        {"a", key('A', L'a'), {character_key('a')}},
        {"Shift+A", key('A', L'A', SHIFT_PRESSED), {character_key('A')}},
        {"e acute", key(0, L'\u00e9'), {character_key(0x82)}},
        {"AltGr+E: euro, not in code page 437",
         key('E', L'\u20ac', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
         {}},
        {"AltGr+2: tilde",
         key('2', L'~', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
         {character_key('~')}},
        {"Enter", key(VK_RETURN, L'\r'), {character_key(0x0D)}},
        {"Ctrl+Enter", key(VK_RETURN, L'\n', LEFT_CTRL_PRESSED), {character_key(0x0A)}},
        {"Backspace", key(VK_BACK, L'\b'), {character_key(0x08)}},
        {"Tab", key(VK_TAB, L'\t'), {character_key(0x09)}},
        {"Shift+Tab", key(VK_TAB, L'\t', SHIFT_PRESSED), {extended_key(0x0F)}},
        {"Esc", key(VK_ESCAPE, L'\x1b'), {character_key(0x1B)}},
        {"Esc with character 0, as Wine's console gives it",
         key(VK_ESCAPE, 0),
         {character_key(0x1B)}},
        {"Enter with character 0", key(VK_RETURN, 0), {character_key(0x0D)}},
        {"Ctrl+Enter with character 0",
         key(VK_RETURN, 0, LEFT_CTRL_PRESSED),
         {character_key(0x0A)}},
        {"Backspace with character 0", key(VK_BACK, 0), {character_key(0x08)}},
        {"Tab with character 0", key(VK_TAB, 0), {character_key(0x09)}},
        {"Shift+Tab with character 0", key(VK_TAB, 0, SHIFT_PRESSED), {extended_key(0x0F)}},
        {"Esc held: two repeats",
         key(VK_ESCAPE, 0, 0, true, 2),
         {character_key(0x1B), character_key(0x1B)}},
        {"Esc released", key(VK_ESCAPE, 0, 0, false), {}},
        {"Ctrl+A", key('A', L'\x01', LEFT_CTRL_PRESSED), {character_key(0x01)}},
        {"Ctrl+Z", key('Z', L'\x1a', LEFT_CTRL_PRESSED), {character_key(0x1A)}},
        {"Up", key(VK_UP, 0, ENHANCED_KEY), {extended_key(0x48)}},
        {"Down", key(VK_DOWN, 0, ENHANCED_KEY), {extended_key(0x50)}},
        {"Left", key(VK_LEFT, 0, ENHANCED_KEY), {extended_key(0x4B)}},
        {"Right", key(VK_RIGHT, 0, ENHANCED_KEY), {extended_key(0x4D)}},
        {"keypad Up, NumLock off", key(VK_UP, 0), {extended_key(0x48)}},
        {"Home", key(VK_HOME, 0), {extended_key(0x47)}},
        {"End", key(VK_END, 0), {extended_key(0x4F)}},
        {"PgUp", key(VK_PRIOR, 0), {extended_key(0x49)}},
        {"PgDn", key(VK_NEXT, 0), {extended_key(0x51)}},
        {"Ins", key(VK_INSERT, 0), {extended_key(0x52)}},
        {"Del", key(VK_DELETE, 0), {extended_key(0x53)}},
        {"F1", key(VK_F1, 0), {extended_key(0x3B)}},
        {"F4", key(VK_F4, 0), {extended_key(0x3E)}},
        {"F5", key(VK_F5, 0), {extended_key(0x3F)}},
        {"F10", key(VK_F10, 0), {extended_key(0x44)}},
        {"F11", key(VK_F11, 0), {extended_key(0x85)}},
        {"F12", key(VK_F12, 0), {extended_key(0x86)}},
        {"Ctrl+Space", key(VK_SPACE, 0, LEFT_CTRL_PRESSED), {extended_key(0x03)}},
        {"Alt+Q is no letter", key('Q', L'q', LEFT_ALT_PRESSED), {}},
        {"Shift alone", key(VK_SHIFT, 0, SHIFT_PRESSED), {}},
        {"a released", key('A', L'a', 0, false), {}},
        {"Alt+130 on the keypad, at Alt's release",
         key(VK_MENU, L'\u00e9', 0, false),
         {character_key(0x82)}},
        {"a held: three repeats",
         key('A', L'a', 0, true, 3),
         {character_key('a'), character_key('a'), character_key('a')}},
        {"half of a pair of surrogates", key(0, static_cast<wchar_t>(0xD83D)), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Length and order both count, so three repeats must give exactly three keys.
        EXPECT_EQ(keys_of(c.record), c.expected);
    }
}

}  // namespace
}  // namespace orbiconf::platform
