#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace orbiconf::platform {

// What a save through a temporary keeps of the file it replaces, as MS-DOS keeps a file's
// directory entry when it writes it: the hidden, system and read-only attributes (and not
// content indexed), with archive set since the file changed, and the creation time.
struct KeptAttributes {
    DWORD attributes = 0;
    FILETIME creation{};
};

// What the file at path (a Win32 path) has to keep; nullopt when there is no file there,
// with the error in GetLastError.
std::optional<KeptAttributes> attributes_to_keep(const std::wstring& path);

// Gives them to the file at path; false with the error in GetLastError.
[[nodiscard]] bool give_attributes(const std::wstring& path, const KeptAttributes& kept);

// Whether the file at path has the attributes kept (its creation time is not read back:
// some file systems round it).
bool has_attributes(const std::wstring& path, const KeptAttributes& kept);

}  // namespace orbiconf::platform
