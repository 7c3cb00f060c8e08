// The program's directory of the user's state under Windows: %LOCALAPPDATA%\orbiconf.
#include <windows.h>

#include <string>

#include "platform/file_calls.hpp"
#include "platform/windows/text.hpp"

namespace orbiconf::platform {

std::optional<std::string> system_state_directory() {
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring base(size, L'\0');
    const DWORD written = GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), size);
    if (written == 0 || written >= size) return std::nullopt;
    base.resize(written);
    while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
    if (base.empty()) return std::nullopt;
    const std::wstring directory = base + L"\\orbiconf";
    if (CreateDirectoryW(directory.c_str(), nullptr) == 0 &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        return std::nullopt;
    }
    const DWORD attributes = GetFileAttributesW(directory.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::nullopt;
    }
    // The program's names are byte strings that every Windows name converts to and back.
    return wide_to_bytes(directory);
}

}  // namespace orbiconf::platform
