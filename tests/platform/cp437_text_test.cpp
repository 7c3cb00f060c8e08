/*
 * Checks the conversion of UTF-8 text to CP437 at compile time, at runtime, in _cp437 literals and
 * in CP437_FORMAT. The conversion either gives one byte per character or refuses the whole text.
 * Below 0x80 bytes pass unchanged; the glyphs that control bytes show on screen are refused as
 * input.
 */
#include "platform/cp437_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp437.hpp"

namespace orbiconf::platform {
namespace {

// The conversion at runtime, for text built in the test.
std::optional<std::string> converted(const std::string& text) {
    // The input size is room enough: each character takes at least one byte in UTF-8 and exactly
    // one in CP437. The unused tail is cut off below.
    std::string out(text.size(), '\0');
    const std::optional<std::size_t> size = utf8_to_cp437(text, out.data());
    if (!size) return std::nullopt;
    out.resize(*size);
    return out;
}

std::string utf8(char32_t code_point) {
    std::string out;
    append_utf8(out, code_point);
    return out;
}

// Every byte of the upper half, written as the character the table gives it, comes back as
// that byte: the conversion is the table's inverse, as the compiler runs it.
constexpr bool upper_half_comes_back() {
    for (std::size_t byte = 0x80; byte < 0x100; ++byte) {
        const char32_t code_point = kCodePage437[byte];
        // Two-byte form, for code points below 0x800: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29
        // = A9.
        char text[3] = {static_cast<char>(0xC0 | (code_point >> 6)),
                        static_cast<char>(0x80 | (code_point & 0x3F)), 0};
        // Three-byte form for the rest: U+2500 gives E2 94 80. Both forms are built, but only the
        // one that fits the code point is read.
        char text3[4] = {static_cast<char>(0xE0 | (code_point >> 12)),
                         static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (code_point & 0x3F)), 0};
        const std::string_view utf8_text =
            code_point < 0x800 ? std::string_view(text, 2) : std::string_view(text3, 3);
        char out[4] = {};
        const std::optional<std::size_t> size = utf8_to_cp437(utf8_text, out);
        // Without the cast, a signed char holding 0x82 would be negative and never equal byte.
        if (!size || *size != 1 || static_cast<std::uint8_t>(out[0]) != byte) return false;
    }
    return true;
}
static_assert(upper_half_comes_back());

TEST(Cp437Text, EveryCharacterOfTheTableGivesItsByte) {
    for (int byte = 0x00; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        // Below 0x80 the byte itself (control bytes included), not the glyph shown for it.
        const char32_t code_point = byte < 0x80 ? static_cast<char32_t>(byte)
                                                : cp437_to_unicode(static_cast<std::uint8_t>(byte));
        // Comparing whole strings checks the length too, so the NUL of byte 0 counts as one
        // character. A refusal equals no string.
        EXPECT_EQ(converted(utf8(code_point)), std::string(1, static_cast<char>(byte)));
    }
}

TEST(Cp437Text, RefusesWhatTheCodePageLacksAndMalformedUtf8) {
    // The overlong rows would decode to real characters if the length went unchecked: C1 81 to 'A'
    // (0x41), E0 83 A9 to U+00E9. The euro row shows that a valid beginning does not save the
    // text.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"euro sign", "prix 5 \xe2\x82\xac"},
        {"glyph of a control byte (smiley)", "\xe2\x98\xba"},
        {"letter of another code page", "\xc5\x93uvre"},  // œ
        {"emoji", "\xf0\x9f\x98\x80"},
        {"stray continuation byte", "a\x82"},
        {"sequence cut short", "caf\xc3"},
        {"sequence cut by another character",
         "\xc3"
         "a"},
        {"overlong encoding of an ASCII letter", "\xc1\x81"},
        {"overlong encoding of e acute", "\xe0\x83\xa9"},
        {"surrogate", "\xed\xa0\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
        {"byte that starts nothing", "\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(converted(c.text), std::nullopt);
    }
}

TEST(Cp437Text, LiteralsGiveTheBytesOfTheEscapedForm) {
    // Some escaped forms are split into adjacent literals because a hex escape takes every hex
    // digit after it: "\x82" followed directly by "c" would be read as \x82c.
    const struct {
        const char* literal;
        const char* escaped;
    } cases[] = {
        {"précédente"_cp437,
         "pr\x82"
         "c\x82"
         "dente"},
        {"bibliothèque à mis à jour"_cp437, "biblioth\x8Aque \x85 mis \x85 jour"},
        {"ÉÇÜ"_cp437, "\x90\x80\x9A"},
        {"╔═╗║╚╝"_cp437, "\xC9\xCD\xBB\xBA\xC8\xBC"},
        {"a\u00A0b"_cp437,
         "a\xFF"
         "b"},
        {"\x1b[7mLF\n CR\r"_cp437, "\x1b[7mLF\n CR\r"},
        {""_cp437, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_STREQ(c.literal, c.escaped);
    }
    // A constant: usable where a constant text is needed.
    static constexpr const char* kText = "été"_cp437;
    // Five UTF-8 bytes become three characters, so the terminator must stand at index 3.
    static_assert(kText[0] == '\x82' && kText[1] == 't' && kText[2] == '\x82' && kText[3] == 0);
}

TEST(Cp437Text, FormatsAreConvertedAndStillFormat) {
    char out[64];
    // The percent directives are plain ASCII and survive the conversion, so snprintf still fills
    // them in.
    std::snprintf(out, sizeof out, CP437_FORMAT("%s mis à jour (%d)"), "OC3.DAT", 7);
    EXPECT_STREQ(out, "OC3.DAT mis \x85 jour (7)");
}

}  // namespace
}  // namespace orbiconf::platform
