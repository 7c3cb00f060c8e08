#include "files/file_names.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/path_syntax.hpp"

namespace orbiconf::files {
namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_dos_device_name(const std::string& base) {
    std::string_view stem(base);
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 12> kDevices = {"aux",  "con",  "prn",  "nul",
                                                                  "com1", "com2", "com3", "com4",
                                                                  "lpt1", "lpt2", "lpt3", "clock$"};
    return std::any_of(kDevices.begin(), kDevices.end(), [&](std::string_view device) {
        return stem.size() == device.size() &&
               std::equal(stem.begin(), stem.end(), device.begin(),
                          [](char c, char d) { return ascii_lower(c) == d; });
    });
}

NameParts split_name(const std::string& name) {
    // As the system writes paths: on Windows "A:NAME.MO5" is NAME.MO5 on drive A:, and a
    // backslash separates too.
    const platform::PathParts parts = platform::split_path(name);
    if (parts.directory.empty()) return {".", "", name};
    return {parts.directory, name.substr(0, name.size() - parts.name.size()), parts.name};
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

std::string match_file_name(FileOps& files, const std::string& name) {
    const NameParts parts = split_name(name);
    if (parts.base.empty()) return name;
    // Listed even when the name as typed opens: a file system that ignores case (FAT, a
    // share) opens "OC3.DAT" for "oc3.dat", and a save by rename under the typed name would
    // change the case of the file's own name.
    const auto entries = files.list_directory(parts.directory.c_str());
    if (!entries) return name;
    // std::string orders by unsigned bytes, as memcmp does: the first in byte order.
    const std::string* best = nullptr;
    for (const std::string& entry : *entries) {
        if (entry == parts.base) return name;
        if (equal_ignoring_case(entry, parts.base) && (best == nullptr || entry < *best)) {
            best = &entry;
        }
    }
    return best != nullptr ? parts.prefix + *best : name;
}

}  // namespace orbiconf::files
