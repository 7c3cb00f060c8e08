#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::files {

// The whole content of an open file, read from its start; false on a read error.
[[nodiscard]] bool read_whole_file(FileOps& files, int fd, std::vector<std::uint8_t>& content);

// Reads up to size bytes, looping on short reads and EINTR; the count read (less than size
// only at end of file), or -1 on error.
long read_fully(FileOps& files, int fd, void* buffer, std::size_t size);

}  // namespace orbiconf::files
