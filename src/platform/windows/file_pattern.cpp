// Wildcards on Windows: cmd passes "*.DAT" on as it is, and each program expands it itself.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/path_syntax.hpp"
#include "platform/system.hpp"
#include "platform/windows/text.hpp"
#include "platform/windows/win32_path.hpp"

namespace orbiconf::platform {
namespace {

wchar_t folded(wchar_t c) {
    return static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
}

// Whether name matches pattern, "*" standing for any characters and "?" for one, without
// regard to case. Windows' own search also matches the short 8.3 names ("X~1.DAT" for
// "x.data" under "*.DAT"); the long name alone decides here.
bool matches(const std::wstring& pattern, const std::wstring& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::wstring::npos;
    std::size_t star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || folded(pattern[p]) == folded(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            star_n = n;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<std::string> expand_file_pattern(const std::string& word) {
    const PathParts parts = split_path(word);
    if (parts.name.find_first_of("*?") == std::string::npos) return {word};
    const std::wstring pattern = bytes_to_wide(parts.name);
    std::wstring search = win32_path(parts.directory);
    if (!search.empty() && search.back() != L'\\') search += L'\\';
    search += L'*';
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileExW(search.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                    nullptr, 0);
    std::vector<std::string> names;
    if (found != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            const bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (!directory && matches(pattern, name)) names.push_back(wide_to_bytes(name));
        } while (FindNextFileW(found, &entry) != 0);
        FindClose(found);
    }
    if (names.empty()) return {word};
    std::sort(names.begin(), names.end());
    // The directory as the user wrote it, before each name.
    const std::string before = word.substr(0, word.size() - parts.name.size());
    for (std::string& name : names) name = before + name;
    return names;
}

}  // namespace orbiconf::platform
