#include "platform/windows/win32_path.hpp"

#include <windows.h>

#include <cerrno>
#include <cstddef>

#include "platform/windows/file_errors.hpp"
#include "platform/windows/text.hpp"

namespace orbiconf::platform {
namespace {

// The directory relative paths are taken in, set by enter_directory: the process's own
// current directory cannot hold every directory (one over 260 characters; one named like a
// device, which SetCurrentDirectoryW takes for the device). It stands in for that
// process-wide state and is dropped as soon as the process's own changes again
// (SetCurrentDirectoryW or _chdir elsewhere), which then serves.
struct EnteredDirectory {
    std::wstring path;        // absolute, without prefix; empty: the process's own serves
    std::wstring process_at;  // the process's own when path was set
};
EnteredDirectory g_entered;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

bool starts_with(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool is_drive_letter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

wchar_t upper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// The root of an absolute path without prefix: "C:" or "\\serveur\partage".
std::wstring root_of(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
    std::size_t end = path.find(L'\\', 2);
    if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
    return path.substr(0, end);
}

std::wstring process_directory() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring directory(size, L'\0');
    const DWORD written = GetCurrentDirectoryW(size, directory.data());
    directory.resize(written < size ? written : 0);
    return directory;
}

// The directory enter_directory set, while the process's own has not changed since.
const std::wstring& entered_directory() {
    if (!g_entered.path.empty() && process_directory() != g_entered.process_at) {
        g_entered = {};
    }
    return g_entered.path;
}

// The path taken in the entered directory, when there is one and the path is relative.
std::wstring in_entered_directory(const std::wstring& path) {
    const std::wstring& directory = entered_directory();
    if (directory.empty()) return path;
    if (path.empty()) return directory;
    const bool drive = path.size() >= 2 && is_drive_letter(path[0]) && path[1] == L':';
    if (drive) {
        const bool own_drive = directory[1] == L':' && upper(directory[0]) == upper(path[0]);
        if (path.size() == 2 || !is_separator(path[2])) {
            return own_drive ? directory + L'\\' + path.substr(2) : path;
        }
        return path;
    }
    if (is_separator(path[0])) {
        return path.size() >= 2 && is_separator(path[1]) ? path : root_of(directory) + path;
    }
    return directory + L'\\' + path;
}

// GetFullPathNameW of path; empty (with the error) when it fails.
std::wstring full_path_name(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (written == 0 || written >= size) return {};
    full.resize(written);
    return full;
}

// The path made absolute by Windows' own rules, except that its last component is never
// read as a device: Windows does that only to a last component, so the path is resolved
// with one more component after it, which is then taken off.
std::wstring absolute(const std::wstring& path) {
    std::wstring probe = in_entered_directory(path.empty() ? L"." : path);
    // Windows drops the spaces and dots that end a last component ("salle1." is salle1),
    // which it now does not see as last.
    const std::size_t name = probe.find_last_of(L"\\/:") + 1;  // 0 when there is none
    if (probe.find_first_not_of(L'.', name) != std::wstring::npos) {
        const std::size_t kept = probe.find_last_not_of(L". ");
        if (kept != std::wstring::npos && kept >= name) probe.resize(kept + 1);
    }
    const wchar_t last = probe.back();
    probe += is_separator(last) || last == L':' ? L"_" : L"\\_";
    std::wstring full = full_path_name(probe);
    if (full.size() < 2 || full.back() != L'_' || full[full.size() - 2] != L'\\') return {};
    full.resize(full.size() - 2);
    // A drive's root keeps its separator.
    if (full.size() == 2 && full[1] == L':') full += L'\\';
    return full;
}

bool is_prefixed(const std::wstring& path) {
    return starts_with(path, L"\\\\?\\") || starts_with(path, L"\\\\.\\") ||
           starts_with(path, L"\\??\\");
}

}  // namespace

std::wstring full_path(const std::string& path) {
    const std::wstring wide = bytes_to_wide(path);
    if (is_prefixed(wide)) return wide;
    return absolute(wide);
}

std::wstring win32_path(const std::string& path) {
    const std::wstring wide = bytes_to_wide(path);
    if (is_prefixed(wide)) return wide;
    const std::wstring full = absolute(wide);
    // Unresolved: the path as it is, for Windows to refuse with its own error.
    if (full.empty()) return wide;
    if (is_prefixed(full)) return full;
    if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

int enter_directory(const std::string& path) {
    const std::wstring full = full_path(path);
    if (full.empty()) {
        errno = errno_for(GetLastError());
        return -1;
    }
    const DWORD attributes = GetFileAttributesW(win32_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = errno_for(GetLastError());
        return -1;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        errno = ENOTDIR;
        return -1;
    }
    // The process's own directory too, where it can hold it: a printer command starts there.
    if (full.size() < MAX_PATH - 1 && !is_reserved_device_name(wide_to_bytes(full))) {
        SetCurrentDirectoryW(full.c_str());
    }
    g_entered = {full, process_directory()};
    return 0;
}

std::wstring program_directory() {
    const std::wstring& directory = entered_directory();
    return directory.empty() ? absolute(L".") : directory;
}

}  // namespace orbiconf::platform
