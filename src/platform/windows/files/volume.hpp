#pragma once

#include <string_view>

#include "files/file_ops.hpp"

namespace orbiconf::files {

// The family of a file system by the name Windows gives it ("FAT", "FAT32", "exFAT",
// "NTFS"...), in any case.
FileSystemFamily file_system_family_named(std::wstring_view name);

}  // namespace orbiconf::files
