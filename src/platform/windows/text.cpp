#include "platform/windows/text.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/cp437.hpp"

namespace orbiconf::platform {

std::wstring cp437_to_wide(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Control bytes stay themselves: cp437_to_unicode gives their glyphs, for the screen.
        wide.push_back(byte < 0x80 ? static_cast<wchar_t>(byte)
                                   : static_cast<wchar_t>(cp437_to_unicode(byte)));
    }
    return wide;
}

std::string wide_to_cp437(const std::wstring& text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        if (c < 0x80) {
            narrow.push_back(static_cast<char>(c));
            continue;
        }
        const auto byte = unicode_to_cp437(static_cast<char32_t>(c));
        narrow.push_back(byte && *byte >= 0x80 ? static_cast<char>(*byte) : '?');
    }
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
