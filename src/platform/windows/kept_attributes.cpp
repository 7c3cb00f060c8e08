/*
 * Reads the attributes and creation time of one file into a KeptAttributes, writes them to
 * another, and checks the attributes afterwards. The caller carries that value between the calls;
 * no other state is shared. The check only works for values limited to kKept plus archive, as
 * attributes_to_keep makes them.
 */
#include "platform/windows/kept_attributes.hpp"

namespace orbiconf::platform {
namespace {

constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

LARGE_INTEGER as_large(const FILETIME& time) {
    LARGE_INTEGER large;
    large.LowPart = time.dwLowDateTime;
    large.HighPart = static_cast<LONG>(time.dwHighDateTime);
    return large;
}

}  // namespace

std::optional<KeptAttributes> attributes_to_keep(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) == 0) return std::nullopt;
    KeptAttributes kept;
    // Read-only and compressed, 0x801, becomes 0x21: compressed is dropped, archive added. The
    // result is never zero, which SetFileInformationByHandle would take as "leave unchanged".
    kept.attributes = (data.dwFileAttributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
    kept.creation = data.ftCreationTime;
    return kept;
}

bool give_attributes(const std::wstring& path, const KeptAttributes& kept) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILE_BASIC_INFO basic{};  // times left at zero are not changed
    basic.CreationTime = as_large(kept.creation);
    basic.FileAttributes = kept.attributes;
    const bool given = SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
    // Taken before CloseHandle, which may overwrite it.
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return given;
}

bool has_attributes(const std::wstring& path, const KeptAttributes& kept) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The failure value has all bits set, so masked it could equal a full set of kept attributes.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (kKept | FILE_ATTRIBUTE_ARCHIVE)) == kept.attributes;
}

}  // namespace orbiconf::platform
