#pragma once

#include <string_view>

#include "platform/file_calls.hpp"

namespace orbiconf::platform {

// The family of a file system by the name Windows gives it ("FAT", "FAT32", "exFAT",
// "NTFS"...), in any case.
FileSystemFamily file_system_family_named(std::wstring_view name);

}  // namespace orbiconf::platform
