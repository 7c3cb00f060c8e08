/*
 * Sorts file systems into the FAT family and the others by name. Names are compared whole,
 * ignoring case: "fat32" is FAT, while "FAT3" and "NTFS" are other.
 */
#include "platform/windows/volume.hpp"

#include <cwctype>

namespace orbiconf::platform {
namespace {

bool same_name(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    }
    return true;
}

}  // namespace

FileSystemFamily file_system_family_named(std::wstring_view name) {
    for (const std::wstring_view fat : {L"FAT", L"FAT32", L"exFAT"}) {
        if (same_name(name, fat)) return FileSystemFamily::fat;
    }
    return FileSystemFamily::other;
}

}  // namespace orbiconf::platform
