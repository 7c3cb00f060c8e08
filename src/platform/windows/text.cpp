#include "platform/windows/text.hpp"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/cp437.hpp"

namespace orbiconf::platform {
namespace {

constexpr char kEscape = '\x01';
constexpr std::size_t kEscapeLength = 5;  // 0x01 and four hexadecimal digits
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The byte that stands for a UTF-16 unit in code page 437, if the code page has it.
std::optional<char> byte_for(wchar_t c) {
    if (c < 0x80) return static_cast<char>(c);
    const auto byte = unicode_to_cp437(static_cast<char32_t>(c));
    if (byte && *byte >= 0x80) return static_cast<char>(*byte);
    return std::nullopt;
}

int hex_value(char c) {
    for (int i = 0; i < 16; ++i) {
        if (kHexDigits[i] == c) return i;
    }
    return -1;
}

// The unit escaped at text[at], when the bytes there are an escape as wide_to_bytes writes
// it: four upper-case digits naming a unit that code page 437 lacks.
std::optional<wchar_t> escaped_unit(std::string_view text, std::size_t at) {
    if (text.size() - at < kEscapeLength || text[at] != kEscape) return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = 1; i < kEscapeLength; ++i) {
        const int digit = hex_value(text[at + i]);
        if (digit < 0) return std::nullopt;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    const auto c = static_cast<wchar_t>(unit);
    if (byte_for(c)) return std::nullopt;
    return c;
}

}  // namespace

std::wstring bytes_to_wide(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const auto unit = escaped_unit(text, i)) {
            wide.push_back(*unit);
            i += kEscapeLength - 1;
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(text[i]);
        // Control bytes stay themselves: cp437_to_unicode gives their glyphs, for the screen.
        wide.push_back(byte < 0x80 ? static_cast<wchar_t>(byte)
                                   : static_cast<wchar_t>(cp437_to_unicode(byte)));
    }
    return wide;
}

std::string wide_to_bytes(const std::wstring& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) {
        if (const auto byte = byte_for(c)) {
            bytes.push_back(*byte);
            continue;
        }
        const auto unit = static_cast<unsigned>(c);
        bytes.push_back(kEscape);
        for (int shift = 12; shift >= 0; shift -= 4)
            bytes.push_back(kHexDigits[(unit >> shift) & 0xF]);
    }
    return bytes;
}

std::string bytes_to_utf8(const std::string& text) {
    return wide_to_utf8(bytes_to_wide(text));
}

std::wstring utf8_to_wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string wide_to_utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

namespace {

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool is_reserved_device_name(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\:");
    std::string_view base(path);
    if (separator != std::string::npos) base.remove_prefix(separator + 1);
    // "CON.TXT" and "CON .TXT" name the device too.
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string upper;
    for (char c : base) upper.push_back(ascii_upper(c));
    static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                                 "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view device : kDevices) {
        if (upper == device) return true;
    }
    // COM1 to COM9 and LPT1 to LPT9; Windows takes the superscript digits too, of which code
    // page 437 has "\xFD" (superscript two).
    const bool port =
        upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0);
    return port && ((upper[3] >= '1' && upper[3] <= '9') || upper[3] == '\xFD');
}

}  // namespace orbiconf::platform
