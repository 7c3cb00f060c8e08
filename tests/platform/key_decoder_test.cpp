/*
 * Feeds KeyDecoder the byte sequences terminals send and checks the DOS keys that come out. Bytes
 * enter through push with their arrival time, next hands out finished keys one by one, deadline
 * tells when a pending sequence expires, and finish empties the decoder at the end of input. The
 * tests supply the time as a number, so the 100 ms delay is checked to the millisecond without
 * waiting. The last two tests read keys through Console on a scripted terminal instead.
 */
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "support/memory_printer.hpp"
#include "support/scripted_terminal.hpp"

namespace orbiconf::platform {

// GoogleTest finds this through argument-dependent lookup, so it must stay outside the unnamed
// namespace below. Failed comparisons then show both bytes of a key in hex.
void PrintTo(const DosKey& key, std::ostream* os) {
    char text[32];
    std::snprintf(text, sizeof text, "{%02X %02X}", key.code, key.scan);
    *os << text;
}

namespace {

using Keys = std::vector<DosKey>;

std::string hex(const std::string& bytes) {
    std::string out;
    char digits[4];
    for (char c : bytes) {
        // The cast stops a byte from 0x80 up being sign-extended, which would print C3 as
        // FFFFFFC3. The buffer holds two digits, a space and the terminator.
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(c));
        out += digits;
    }
    return out;
}

// Every key the decoder gives now, without letting any time pass.
Keys drain(KeyDecoder& decoder, std::int64_t now) {
    // The loop stops at the first unfinished sequence as well as at the end of the bytes. An empty
    // result can mean either, so tests that care also look at deadline.
    Keys keys;
    while (auto key = decoder.next(now)) keys.push_back(*key);
    return keys;
}

// One read, drained at the moment it arrives: a lone ESC or a cut sequence at the end therefore
// gives no key.
Keys decode_at_once(const std::string& bytes) {
    KeyDecoder decoder;
    decoder.push(bytes, 0);
    return drain(decoder, 0);
}

// Short forms for the tables: ch takes a character byte, ext a PC scan code such as 0x48 for Up.
constexpr DosKey ch(std::uint8_t c) {
    return character_key(c);
}
constexpr DosKey ext(std::uint8_t scan) {
    return extended_key(scan);
}

// The terminal field only labels the case; bytes must hold exactly one complete key.
struct KeyCase {
    const char* terminal;
    std::string bytes;
    DosKey key;
};

// Several encodings lead to one key: F1 comes as ESC O P, ESC [ 11 ~ or ESC [ [ A. Modifiers on
// arrows and editing keys are dropped, so Ctrl+Up gives the same 0x48 as Up, while Ctrl+Enter
// stays apart from Enter (0x0A against 0x0D). The "~" numbers have gaps: F5 is 15 but F6 is 17,
// and F10 is 21 but F11 is 23. Characters beyond ASCII arrive as UTF-8 and leave as their CP437
// byte.
const KeyCase kKeyTable[] = {
    {"Enter", "\r", ch(0x0D)},
    {"Ctrl+Enter", "\n", ch(0x0A)},
    {"Backspace DEL", "\x7f", ch(0x08)},
    {"Backspace BS", "\x08", ch(0x08)},
    {"Tab", "\t", ch(0x09)},
    {"Up CSI", "\x1b[A", ext(0x48)},
    {"Down CSI", "\x1b[B", ext(0x50)},
    {"Right CSI", "\x1b[C", ext(0x4D)},
    {"Left CSI", "\x1b[D", ext(0x4B)},
    {"Up SS3", "\x1bOA", ext(0x48)},
    {"Down SS3", "\x1bOB", ext(0x50)},
    {"Right SS3", "\x1bOC", ext(0x4D)},
    {"Left SS3", "\x1bOD", ext(0x4B)},
    {"Ctrl+Up", "\x1b[1;5A", ext(0x48)},
    {"Shift+Down", "\x1b[1;2B", ext(0x50)},
    {"Alt+Right", "\x1b[1;3C", ext(0x4D)},
    {"Ctrl+Shift+Left", "\x1b[1;6D", ext(0x4B)},
    {"Home CSI H", "\x1b[H", ext(0x47)},
    {"Home SS3 H", "\x1bOH", ext(0x47)},
    {"Home 1~", "\x1b[1~", ext(0x47)},
    {"Home 7~ rxvt", "\x1b[7~", ext(0x47)},
    {"Ctrl+Home", "\x1b[1;5H", ext(0x47)},
    {"End CSI F", "\x1b[F", ext(0x4F)},
    {"End SS3 F", "\x1bOF", ext(0x4F)},
    {"End 4~", "\x1b[4~", ext(0x4F)},
    {"End 8~ rxvt", "\x1b[8~", ext(0x4F)},
    {"Shift+Ins rxvt", "\x1b[2$", ext(0x52)},
    {"Shift+Del rxvt", "\x1b[3$", ext(0x53)},
    {"Shift+Home rxvt", "\x1b[7$", ext(0x47)},
    {"Shift+End rxvt", "\x1b[8$", ext(0x4F)},
    {"Shift+PgDn rxvt", "\x1b[6$", ext(0x51)},
    {"PgUp", "\x1b[5~", ext(0x49)},
    {"PgDn", "\x1b[6~", ext(0x51)},
    {"Ctrl+PgDn", "\x1b[6;5~", ext(0x51)},
    {"Ins", "\x1b[2~", ext(0x52)},
    {"Del", "\x1b[3~", ext(0x53)},
    {"F1 SS3", "\x1bOP", ext(0x3B)},
    {"F2 SS3", "\x1bOQ", ext(0x3C)},
    {"F3 SS3", "\x1bOR", ext(0x3D)},
    {"F4 SS3", "\x1bOS", ext(0x3E)},
    {"F1 11~", "\x1b[11~", ext(0x3B)},
    {"F2 12~", "\x1b[12~", ext(0x3C)},
    {"F3 13~", "\x1b[13~", ext(0x3D)},
    {"F4 14~", "\x1b[14~", ext(0x3E)},
    {"F1 Linux", "\x1b[[A", ext(0x3B)},
    {"F2 Linux", "\x1b[[B", ext(0x3C)},
    {"F3 Linux", "\x1b[[C", ext(0x3D)},
    {"F4 Linux", "\x1b[[D", ext(0x3E)},
    {"F5 Linux", "\x1b[[E", ext(0x3F)},
    {"F5", "\x1b[15~", ext(0x3F)},
    {"F6", "\x1b[17~", ext(0x40)},
    {"F7", "\x1b[18~", ext(0x41)},
    {"F8", "\x1b[19~", ext(0x42)},
    {"F9", "\x1b[20~", ext(0x43)},
    {"F10", "\x1b[21~", ext(0x44)},
    {"F11", "\x1b[23~", ext(0x85)},
    {"F12", "\x1b[24~", ext(0x86)},
    {"Shift+F5", "\x1b[15;2~", ext(0x3F)},
    {"Shift+Tab", "\x1b[Z", ext(0x0F)},
    {"keypad Enter", "\x1bOM", ch(0x0D)},
    {"e acute", "\xc3\xa9", ch(0x82)},
    {"e grave", "\xc3\xa8", ch(0x8A)},
    {"a grave", "\xc3\xa0", ch(0x85)},
    {"e circumflex", "\xc3\xaa", ch(0x88)},
    {"C cedilla", "\xc3\x87", ch(0x80)},
    {"sharp s", "\xc3\x9f", ch(0xE1)},
    {"no-break space", "\xc2\xa0", ch(0xFF)},
    {"box horizontal", "\xe2\x94\x80", ch(0xC4)},
    {"full block", "\xe2\x96\x88", ch(0xDB)},
    {"peseta", "\xe2\x82\xa7", ch(0x9E)},
};

TEST(KeyDecoder, EveryRowOfTheKeyTable) {
    for (const auto& c : kKeyTable) {
        SCOPED_TRACE(std::string(c.terminal) + ": " + hex(c.bytes));
        KeyDecoder decoder;
        decoder.push(c.bytes, 0);
        EXPECT_EQ(drain(decoder, 0), Keys{c.key});
        // No deadline means nothing is held back: a complete sequence is recognised without
        // waiting for the delay.
        EXPECT_EQ(decoder.deadline(), std::nullopt);
        // The key ends the sequence: what follows is a key of its own.
        EXPECT_EQ(decode_at_once(c.bytes + "x"), (Keys{c.key, ch('x')}));
    }
}

TEST(KeyDecoder, PlainBytesAreDeliveredAsTheyAre) {
    for (int byte = 1; byte < 0x80; ++byte) {
        // ESC alone becomes a key only after its delay, so draining at once would give nothing.
        if (byte == 0x1B) continue;
        SCOPED_TRACE(byte);
        // DEL is what many terminals send for Backspace, so it is delivered as 0x08.
        std::uint8_t expected = byte == 0x7F ? 0x08 : static_cast<std::uint8_t>(byte);
        EXPECT_EQ(decode_at_once(std::string(1, static_cast<char>(byte))), Keys{ch(expected)});
    }
    // NUL (Ctrl+@) comes as the PC keyboard gives it, so it never reads as an end of text.
    EXPECT_EQ(decode_at_once(std::string(1, '\0')), Keys{ext(0x03)});
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
    // Eleven bytes hold six keys. Plain bytes, sequences and UTF-8 may touch each other, and the
    // order is kept.
    EXPECT_EQ(decode_at_once("a\x1b[Bz\xc3\xa9\x1bOP\r"),
              (Keys{ch('a'), ext(0x50), ch('z'), ch(0x82), ext(0x3B), ch(0x0D)}));
}

// rxvt's "$" ends the sequence: the key typed next is a key of its own.
TEST(KeyDecoder, RxvtShiftedKeyLeavesTheNextKeyAlone) {
    // Under the general rule "$" is an intermediate byte and the "b" after it would be swallowed
    // as the final byte. Here "b" must come out as a letter, and the Down after the second "$"
    // must stay whole.
    EXPECT_EQ(decode_at_once("\x1b[2$b\x1b[8$\x1b[B"),
              (Keys{ext(0x52), ch('b'), ext(0x4F), ext(0x50)}));
    // Not after parameters other than digits: there "$" is an intermediate byte as usual.
    EXPECT_EQ(decode_at_once("\x1b[?1;2$yk"), Keys{ch('k')});
    // With digits alone, "$" ends the sequence even when no key has that number: 99 gives nothing
    // and "k" survives.
    EXPECT_EQ(decode_at_once("\x1b[99$k"), Keys{ch('k')});
}

TEST(KeyDecoder, SequenceSplitAtEveryBytePositionIsOneKey) {
    const KeyCase cases[] = {
        {"Ctrl+Up", "\x1b[1;5A", ext(0x48)}, {"F5", "\x1b[15~", ext(0x3F)},
        {"F1 SS3", "\x1bOP", ext(0x3B)},     {"F3 Linux", "\x1b[[C", ext(0x3D)},
        {"e acute", "\xc3\xa9", ch(0x82)},   {"box corner", "\xe2\x94\x8c", ch(0xDA)},
    };
    for (const auto& c : cases) {
        // The cut runs from 1 to size - 1 so that neither piece is empty; the six bytes of Ctrl+Up
        // are cut in five places.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.terminal) + " cut after " + std::to_string(cut));
            KeyDecoder decoder;
            decoder.push(c.bytes.substr(0, cut), 0);
            EXPECT_EQ(decoder.next(0), std::nullopt);
            // An unfinished sequence, even half a UTF-8 character, must give no key yet and be due
            // 100 ms after its bytes arrived.
            EXPECT_EQ(decoder.deadline(), 100);
            decoder.push(c.bytes.substr(cut), 60);
            EXPECT_EQ(drain(decoder, 60), Keys{c.key});
            EXPECT_EQ(decoder.deadline(), std::nullopt);
        }
        SCOPED_TRACE(std::string(c.terminal) + " byte by byte, 90 ms apart");
        KeyDecoder decoder;
        Keys keys;
        // Every byte restarts the delay. The last byte of Ctrl+Up arrives at 450 ms, long after
        // the first, yet the result is one key. Each drain runs 89 ms after its byte, just before
        // the next one arrives.
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            decoder.push(c.bytes.substr(i, 1), static_cast<std::int64_t>(i) * 90);
            auto more = drain(decoder, static_cast<std::int64_t>(i) * 90 + 89);
            keys.insert(keys.end(), more.begin(), more.end());
        }
        EXPECT_EQ(keys, Keys{c.key});
    }
}

TEST(KeyDecoder, LoneEscapeAfterOneHundredMilliseconds) {
    KeyDecoder decoder;
    decoder.push("\x1b", 1000);
    EXPECT_EQ(decoder.deadline(), 1000 + kLoneEscapeDelayMs);
    EXPECT_EQ(decoder.next(1000), std::nullopt);
    // 1099 is the last millisecond at which the ESC is still held; at 1100, the deadline itself,
    // it becomes a key.
    EXPECT_EQ(decoder.next(1099), std::nullopt);
    EXPECT_EQ(decoder.next(1100), ch(0x1B));
    // The key is given once, even when asked again at the same time.
    EXPECT_EQ(decoder.next(1100), std::nullopt);
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoder, EscapeFollowedWithinTheDelayStartsASequence) {
    KeyDecoder decoder;
    decoder.push("\x1b", 0);
    EXPECT_EQ(decoder.next(99), std::nullopt);
    // At 99 the ESC is still waiting, so "[A" joins it and makes Up.
    decoder.push("[A", 99);
    EXPECT_EQ(drain(decoder, 99), Keys{ext(0x48)});
}

TEST(KeyDecoder, BytesArrivingAfterTheDelayFollowAnEscapeKey) {
    KeyDecoder decoder;
    decoder.push("\x1b", 0);
    // next is not called between the two pushes, so the decoder has to see from the arrival times
    // that the ESC had expired. Otherwise "[A" would join it and read as Up.
    decoder.push("[A", 100);
    EXPECT_EQ(drain(decoder, 100), (Keys{ch(0x1B), ch('['), ch('A')}));
}

TEST(KeyDecoder, CutSequenceExpiresWithoutTypingAnything) {
    KeyDecoder decoder;
    decoder.push("\x1b[1;", 0);
    // More bytes move the deadline on: from 100 to 150.
    decoder.push("5", 50);
    EXPECT_EQ(decoder.deadline(), 150);
    EXPECT_EQ(decoder.next(149), std::nullopt);
    // Unlike a lone ESC, a sequence that has begun expires without giving any key.
    EXPECT_EQ(decoder.next(150), std::nullopt);
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    // Had the old start been kept, this "A" would complete ESC [ 1 ; 5 A and read as Ctrl+Up.
    decoder.push("A", 400);
    EXPECT_EQ(drain(decoder, 400), Keys{ch('A')});
}

TEST(KeyDecoder, EscapeThenAByteThatStartsNoSequence) {
    // Both keys come out at time 0: once the next byte rules a sequence out, the ESC need not wait
    // for its delay. After ESC ESC [ A, the first ESC is a key and the second begins the Up
    // sequence.
    const struct {
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"\x1bx", {ch(0x1B), ch('x')}},        {"\x1b\r", {ch(0x1B), ch(0x0D)}},
        {"\x1b\x7f", {ch(0x1B), ch(0x08)}},    {"\x1b\xc3\xa9", {ch(0x1B), ch(0x82)}},
        {"\x1b\x1b[A", {ch(0x1B), ext(0x48)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(decode_at_once(c.bytes), c.keys);
    }
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
    // Many of these are close to known keys: 16~ falls in the gap between F5 and F6, "[[a" differs
    // from Linux F1 only in case, and "[2;5A" is Ctrl+Up with another first number. None may pass
    // for its neighbour or leave part of itself behind as typed letters.
    const std::string cases[] = {
        "\x1b[99~",      "\x1b[16~",   "\x1b[~",     "\x1b[2;5A",       "\x1b[?1;2c",
        "\x1b[<0;12;5M", "\x1b[>1;2m", "\x1b[1 q",   "\x1b[200~",       "\x1b[1;5P",
        "\x1b[E",        "\x1b[u",     "\x1b[97;5u", "\x1b[123456789~", "\x1bOx",
        "\x1bOj",        "\x1bO5q",    "\x1b[[Z",    "\x1b[[a",         "\x1b[I",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(hex(bytes));
        KeyDecoder decoder;
        decoder.push(bytes, 0);
        EXPECT_EQ(drain(decoder, 0), Keys{});
        EXPECT_EQ(decoder.deadline(), std::nullopt);
        // The added "k" shows that the end was found exactly: the sequence leaves no tail and does
        // not take the next key.
        EXPECT_EQ(decode_at_once(bytes + "k"), Keys{ch('k')});
    }
}

// What a terminal or a multiplexer sends on its own (a window title, a colour or clipboard
// report) is no key: skipped up to its end, whatever it holds, even split across reads.
TEST(KeyDecoder, TerminalStringsAreSkippedWhole) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"OSC ended by BEL", "\x1b]0;titre\x07"},
        {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
        {"DCS", "\x1bP1$r0m\x1b\\"},
        {"APC", "\x1b_Gi=31;OK\x1b\\"},
        {"PM", "\x1b^message\x1b\\"},
        {"string holding letters, digits and UTF-8", "\x1b]2;[A 5~ \xc3\xa9t\xc3\xa9\x07"},
        {"empty OSC", "\x1b]\x07"},
        {"long OSC 52 reply", "\x1b]52;c;" + std::string(3000, 'Q') + "\x07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_at_once("a" + c.bytes + "b"), (Keys{ch('a'), ch('b')}));
        // One byte a read, all within the delay.
        KeyDecoder decoder;
        Keys keys;
        for (char byte : "a" + c.bytes + "b") {
            decoder.push(std::string(1, byte), 0);
            for (Keys more = drain(decoder, 0); const DosKey& key : more) keys.push_back(key);
        }
        EXPECT_EQ(keys, (Keys{ch('a'), ch('b')}));
        EXPECT_EQ(decoder.deadline(), std::nullopt);
    }
}

TEST(KeyDecoder, TerminalStringThatNeverEndsGivesTheKeyboardBack) {
    // Alt+] then a pause: the string expires, and what is typed next is keys again.
    KeyDecoder decoder;
    decoder.push("\x1b]ab", 0);
    // The deadline is exact here too: silent at 99, expired at 100. The "ab" already taken in is
    // dropped, not typed afterwards.
    EXPECT_EQ(drain(decoder, 99), Keys{});
    EXPECT_EQ(decoder.deadline(), 100);
    decoder.push("cd", 100);
    EXPECT_EQ(drain(decoder, 100), (Keys{ch('c'), ch('d')}));

    // Bytes that never end a string and never pause: past the bound they are keys again.
    KeyDecoder flood;
    // These 4095 bytes and the "x" of the next push make 4096 skipped after ESC ]. The "y" is the
    // first byte past the bound and comes out as a key.
    flood.push("\x1b]" + std::string(4095, 'x'), 0);
    EXPECT_EQ(drain(flood, 0), Keys{});
    flood.push("xyz", 0);
    EXPECT_EQ(drain(flood, 0), (Keys{ch('y'), ch('z')}));

    // ESC then another byte inside a string ends it there; the ESC starts the next key.
    EXPECT_EQ(decode_at_once("\x1b]0;t\x1b[Aq"), (Keys{ext(0x48), ch('q')}));
}

TEST(KeyDecoder, ByteThatCannotContinueASequenceEndsIt) {
    // The interrupted sequence gives nothing, not even an Esc key, and the byte that broke it is
    // read afresh. In ESC [ 1 ESC [ A the second ESC starts a new sequence, so the only key is Up.
    const struct {
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"\x1b[1\x1b[A", {ext(0x48)}}, {"\x1b[12\r", {ch(0x0D)}}, {"\x1b[\xc3\xa9", {ch(0x82)}},
        {"\x1bO\x1bOB", {ext(0x50)}},  {"\x1b[[\n", {ch(0x0A)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(decode_at_once(c.bytes), c.keys);
    }
}

TEST(KeyDecoder, EndlessSequenceIsSkippedToItsEnd) {
    KeyDecoder decoder;
    decoder.push("\x1b[", 0);
    const std::string digits(4096, '1');
    // Over a million parameter bytes arrive in 256 reads, one a millisecond. The 4096-byte bound
    // on terminal strings does not apply to this form: it is skipped for as long as parameters
    // keep coming.
    for (int i = 0; i < 256; ++i) decoder.push(digits + ";", i);
    EXPECT_EQ(drain(decoder, 255), Keys{});
    // The deadline counts from the last read, at 255, not from the first.
    EXPECT_EQ(decoder.deadline(), 255 + kLoneEscapeDelayMs);
    // "~" ends the long sequence, so "z" is the first key.
    decoder.push("~z", 256);
    EXPECT_EQ(drain(decoder, 256), Keys{ch('z')});

    KeyDecoder cut;
    // A control byte ends an overlong sequence just as it does a short one, and Enter is not lost.
    cut.push("\x1b[" + digits + "\r", 0);
    EXPECT_EQ(drain(cut, 0), Keys{ch(0x0D)});

    KeyDecoder expired;
    expired.push("\x1b[" + digits, 0);
    // After expiry the decoder forgets that it was skipping, so the digits that follow are typed
    // characters again.
    EXPECT_EQ(expired.next(100), std::nullopt);
    expired.push("12A", 500);
    EXPECT_EQ(drain(expired, 500), (Keys{ch('1'), ch('2'), ch('A')}));
}

TEST(KeyDecoder, CharactersCodePage437LacksAndMalformedUtf8AreIgnored) {
    // The glyph rows keep a character from turning into a control key: the smiley is what byte
    // 0x01 shows, yet it must not arrive as 0x01. The overlong and surrogate rows are malformed
    // even though their bytes have the right bit patterns. The last row shows that input is read
    // as UTF-8, so 0x82 alone is not an e acute.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"euro sign", "\xe2\x82\xac"},
        {"emoji", "\xf0\x9f\x98\x80"},
        {"white smiley, the glyph of 0x01", "\xe2\x98\xba"},
        {"house, the glyph of 0x7F", "\xe2\x8c\x82"},
        {"stray continuation", "\x80"},
        {"continuations", "\xbf\xa9"},
        {"overlong two bytes", "\xc0\x80"},
        {"overlong slash", "\xc1\xaf"},
        {"overlong three bytes", "\xe0\x80\x80"},
        {"overlong four bytes", "\xf0\x80\x80\x80"},
        {"surrogate", "\xed\xa0\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
        {"invalid lead F5", "\xf5\x80\x80\x80"},
        {"invalid lead FF", "\xff"},
        {"raw code page 437 byte", "\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + hex(c.bytes));
        KeyDecoder decoder;
        // The "a" behind each case must be the only key: the bad bytes type nothing and do not
        // take the next character with them.
        decoder.push(c.bytes + "a", 0);
        EXPECT_EQ(drain(decoder, 0), Keys{ch('a')});
        EXPECT_EQ(decoder.deadline(), std::nullopt);
    }
}

TEST(KeyDecoder, TruncatedUtf8ResynchronisesOnTheNextCharacter) {
    // The byte that shows a character to be cut short belongs to the next key. After E2 94, the
    // lead byte C3 starts its own character and gives 0x82, and an ESC still starts a sequence.
    // Literals are split where the next letter would be read as a hex digit.
    const struct {
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"\xc3"
         "a",
         {ch('a')}},
        {"\xe2\x94"
         "b",
         {ch('b')}},
        {"\xe2\x94\xc3\xa9", {ch(0x82)}},
        {"\xf0\x9f\x98\x1b[A", {ext(0x48)}},
        {"\xc3\r", {ch(0x0D)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(decode_at_once(c.bytes), c.keys);
    }
}

TEST(KeyDecoder, FinishTurnsAPendingEscapeIntoTheEscapeKey) {
    KeyDecoder lone;
    lone.push("\x1b", 0);
    // finish takes no time: with the input over, nothing can follow the ESC, so it is a key at
    // once.
    EXPECT_EQ(lone.finish(), ch(0x1B));
    EXPECT_EQ(lone.finish(), std::nullopt);

    const std::string incomplete[] = {"\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x94"};
    for (const auto& bytes : incomplete) {
        SCOPED_TRACE(hex(bytes));
        KeyDecoder decoder;
        decoder.push(bytes, 0);
        // Other unfinished sequences are dropped, and the deadline goes with them so that nobody
        // waits for a remainder.
        EXPECT_EQ(decoder.finish(), std::nullopt);
        EXPECT_EQ(decoder.deadline(), std::nullopt);
    }

    KeyDecoder decoder;
    decoder.push("q\x1b", 0);
    // finish gives one key a call, including complete keys not yet read, so a caller has to repeat
    // it until it returns nothing.
    EXPECT_EQ(decoder.finish(), ch('q'));
    EXPECT_EQ(decoder.finish(), ch(0x1B));
    EXPECT_EQ(decoder.finish(), std::nullopt);
}

// The console waits for a pending ESC only as long as the delay, on the terminal's clock.
TEST(KeyDecoder, ConsoleAppliesTheDelayOnTheTerminalClock) {
    const struct {
        // Milliseconds between the ESC and "[A": 99 still makes one Up key, 100 makes three
        // separate keys.
        int pause;
        std::vector<DosKey> keys;
    } cases[] = {
        {99, {extended_key(0x48)}},
        {100, {character_key(0x1B), character_key('['), character_key('A')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pause);
        testing::ScriptedTerminal terminal;
        testing::MemoryPrinter printer;
        console::Console console(terminal, printer);
        terminal.keys("\x1b").pause(c.pause).keys("[A");
        std::vector<DosKey> keys;
        // Reads exactly as many keys as expected, because one read more would throw.
        for (std::size_t i = 0; i < c.keys.size(); ++i) keys.push_back(console.read_dos_key());
        EXPECT_EQ(keys, c.keys);
        // The exception shows that the script is used up and no extra key was left behind.
        EXPECT_THROW(console.read_dos_key(), console::InputClosed);
    }
}

TEST(KeyDecoder, ConsoleDeliversAnEscapeLeftAtTheEndOfInput) {
    testing::ScriptedTerminal terminal;
    testing::MemoryPrinter printer;
    console::Console console(terminal, printer);
    terminal.keys("\x1b");
    // The script ends right after the ESC, so the first read must deliver it and only the second
    // report closed input.
    EXPECT_EQ(console.read_dos_key(), character_key(0x1B));
    EXPECT_THROW(console.read_dos_key(), console::InputClosed);
}

}  // namespace
}  // namespace orbiconf::platform
