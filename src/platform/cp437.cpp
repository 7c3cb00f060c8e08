/*
 * Converts both ways between code page 437 bytes and Unicode, and writes code points as UTF-8. A
 * byte indexes the shared table directly; the way back searches a copy of the table's upper half,
 * sorted at compile time.
 */
#include "platform/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437_table.hpp"

namespace orbiconf::platform {
namespace {

// Pairs (code point, byte) for the upper half, sorted by code point for input lookups.
constexpr auto make_reverse_table() {
    std::array<std::pair<char16_t, std::uint8_t>, 128> table{};
    for (std::size_t byte = 0x80; byte < 0x100; ++byte) {
        table[byte - 0x80] = {kCodePage437[byte], static_cast<std::uint8_t>(byte)};
    }
    // Pairs compare by code point first, the order that the binary search in unicode_to_cp437
    // relies on.
    std::sort(table.begin(), table.end());
    return table;
}

constexpr auto kReverse = make_reverse_table();

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
    return kCodePage437[byte];
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point) {
    if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
    // Without this test the cast below would drop the high bits: 0x100E9 would become 0xE9 and
    // pass for é.
    if (code_point > 0xFFFF) return std::nullopt;
    auto key = static_cast<char16_t>(code_point);
    auto it =
        std::lower_bound(kReverse.begin(), kReverse.end(), key,
                         [](const auto& entry, char16_t value) { return entry.first < value; });
    // The search stops at the first entry not below key, which may be a larger code point, so a
    // match still has to be confirmed.
    if (it == kReverse.end() || it->first != key) return std::nullopt;
    return it->second;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+2588 gives E2 96 88: 0xE0 | 0x2, 0x80 | 0x16, 0x80 | 0x08.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace orbiconf::platform
