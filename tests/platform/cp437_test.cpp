/*
 * Checks the CP437 table in both directions, and the UTF-8 encoder used to compare characters. The
 * upper half is held against the system's iconv, ASCII and the control glyphs against values
 * written here. The two directions are not symmetrical: control bytes and 0x7F have a glyph, but
 * that glyph has no byte on the way back.
 */
#include "platform/cp437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>

namespace orbiconf::platform {
namespace {

// The UTF-8 text glibc gives for one CP437 byte.
std::string iconv_cp437(std::uint8_t byte) {
    iconv_t cd = iconv_open("UTF-8", "CP437");
    // A failure comes back as words, which no single character equals, so the comparison fails and
    // shows the cause.
    if (cd == reinterpret_cast<iconv_t>(-1)) return "iconv_open failed";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1) || in_left != 0) return "iconv failed";
    // iconv lowers out_left by what it wrote: a two-byte character leaves 6 of 8, so the string is
    // 2 long.
    return std::string(out, sizeof out - out_left);
}

std::string utf8(char32_t code_point) {
    std::string out;
    append_utf8(out, code_point);
    return out;
}

TEST(Cp437, UpperHalfMatchesGlibc) {
    // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and never end the
    // loop.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(utf8(cp437_to_unicode(static_cast<std::uint8_t>(byte))),
                  iconv_cp437(static_cast<std::uint8_t>(byte)));
    }
}

TEST(Cp437, PrintableAsciiIsItself) {
    for (int byte = 0x20; byte < 0x7F; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(byte)), static_cast<char32_t>(byte));
    }
}

TEST(Cp437, ControlBytesShowAsTheirPcGlyphs) {
    std::string shown;
    for (int byte = 0x01; byte <= 0x1F; ++byte) {
        shown += utf8(cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    }
    EXPECT_EQ(shown, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
    EXPECT_EQ(utf8(cp437_to_unicode(0x7F)), "⌂");
    EXPECT_EQ(utf8(cp437_to_unicode(0x00)), " ");
}

TEST(Cp437, UnicodeToCp437RoundTrip) {
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        // 0x7F shows as U+2302, which has no byte of its own.
        if (byte == 0x7F) continue;
        SCOPED_TRACE(byte);
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(byte))), byte);
    }
}

TEST(Cp437, CodePointsOutsideTheCodePageHaveNoByte) {
    // The glyphs of the control bytes are never turned back into control bytes.
    for (int byte = 0x01; byte <= 0x1F; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(byte))),
                  std::nullopt);
    }
    // 0x100E9 has the low 16 bits of U+00E9, so a lookup that cut the code point to 16 bits would
    // wrongly find a byte for it.
    const char32_t absent[] = {0x2302, 0x20AC, 0x00C0, 0x0100, 0xFFFD, 0x1F600, 0x100E9, 0x10FFFF};
    for (char32_t code_point : absent) {
        SCOPED_TRACE(static_cast<unsigned>(code_point));
        EXPECT_EQ(unicode_to_cp437(code_point), std::nullopt);
    }
}

TEST(Cp437, Utf8EncodingOfEachLength) {
    EXPECT_EQ(utf8(U'A'), "A");
    EXPECT_EQ(utf8(0xE9), "\xc3\xa9");
    EXPECT_EQ(utf8(0x2500), "\xe2\x94\x80");
    EXPECT_EQ(utf8(0x1F600), "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace orbiconf::platform
