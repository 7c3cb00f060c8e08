#pragma once

// The system's texts are written in the source as they read, in UTF-8, and turned into code
// page 437 bytes when the program is compiled:
//
//   console.put_text("Page précédente"_cp437);
//   console.print_formatted(CP437_FORMAT("%s mis à jour\n"), name);
//
// A text that holds a character the code page lacks, or malformed UTF-8, does not compile:
// the error names character_missing_from_code_page_437. A format goes through CP437_FORMAT,
// which the compiler still checks against the call's arguments (the conversion changes no
// directive: every byte below 0x80 stays as it is).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/cp437_table.hpp"

namespace orbiconf::platform {

// The code page 437 byte of a code point: ASCII as itself, the upper half from the table;
// nullopt for what the code page lacks. The glyphs shown for control bytes (smileys,
// arrows) are not text: they give nothing either.
constexpr std::optional<std::uint8_t> cp437_byte(char32_t code_point) {
    if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
    for (std::size_t byte = 0x80; byte < kCodePage437.size(); ++byte) {
        if (kCodePage437[byte] == code_point) return static_cast<std::uint8_t>(byte);
    }
    return std::nullopt;
}

// The UTF-8 character that starts at text[at], and at moved past it; nullopt when the bytes
// there are not well-formed UTF-8 (a stray continuation, a truncated or overlong sequence,
// a surrogate, beyond U+10FFFF).
constexpr std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code_point = lead & 0x1FU;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code_point = lead & 0x0FU;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code_point = lead & 0x07U;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code_point = (code_point << 6) | (next & 0x3FU);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < kSmallest[length] || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return code_point;
}

// Converts UTF-8 text into code page 437 bytes written to out (room for text.size() bytes
// is enough); the number of bytes, or nullopt at the first character the code page lacks.
constexpr std::optional<std::size_t> utf8_to_cp437(std::string_view text, char* out) {
    std::size_t written = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> code_point = next_code_point(text, at);
        if (!code_point) return std::nullopt;
        const std::optional<std::uint8_t> byte = cp437_byte(*code_point);
        if (!byte) return std::nullopt;
        out[written++] = static_cast<char>(*byte);
    }
    return written;
}

// A string literal as a template argument: its bytes, the final zero included.
template <std::size_t N>
struct Utf8Literal {
    // NOLINTNEXTLINE: implicit, so that a literal is the template argument itself.
    consteval Utf8Literal(const char (&literal)[N]) { std::copy_n(literal, N, bytes); }
    [[nodiscard]] constexpr std::string_view text() const { return {bytes, N - 1}; }

    char bytes[N]{};
};

// Never defined: a text that calls it cannot be converted, and the compiler says so.
void character_missing_from_code_page_437();

template <Utf8Literal literal>
consteval std::size_t cp437_size() {
    std::array<char, sizeof literal.bytes> out{};
    const std::optional<std::size_t> size = utf8_to_cp437(literal.text(), out.data());
    if (!size) character_missing_from_code_page_437();
    return *size;
}

template <Utf8Literal literal>
consteval std::array<char, cp437_size<literal>() + 1> make_cp437_text() {
    std::array<char, sizeof literal.bytes> converted{};
    utf8_to_cp437(literal.text(), converted.data());
    std::array<char, cp437_size<literal>() + 1> text{};
    std::copy_n(converted.begin(), text.size() - 1, text.begin());
    return text;
}

// The code page 437 bytes of a literal, zero-terminated, in static storage.
template <Utf8Literal literal>
inline constexpr std::array<char, cp437_size<literal>() + 1> kCp437Text =
    make_cp437_text<literal>();

// Gives back the converted format; declared as a format_arg so that the compiler checks the
// UTF-8 literal against the arguments of the printf-style call it is passed to.
[[gnu::format_arg(1)]] constexpr const char* checked_cp437_format(const char* /*utf8_format*/,
                                                                  const char* converted) {
    return converted;
}

}  // namespace orbiconf::platform

namespace orbiconf {

// "précédente"_cp437: the text in code page 437, a zero-terminated constant. Declared in
// orbiconf itself, so that every layer's code finds it without a using-declaration.
template <platform::Utf8Literal literal>
consteval const char* operator""_cp437() {
    return platform::kCp437Text<literal>.data();
}

}  // namespace orbiconf

// A printf-style format written in UTF-8, given to the call in code page 437 and checked
// against its arguments as the literal it is.
#define CP437_FORMAT(format)                           \
    ::orbiconf::platform::checked_cp437_format(format, \
                                               ::orbiconf::platform::kCp437Text<format>.data())
