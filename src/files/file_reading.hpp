#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::files {

// The whole content of an open file, read from its start; false on a read error.
[[nodiscard]] bool read_whole_file(FileOps& files, int fd, std::vector<std::uint8_t>& content);

// Whether the named file holds exactly expected, read through a descriptor opened afresh
// (not one that wrote it, whose cache could answer for the disk); false with errno EIO when
// it differs.
[[nodiscard]] bool file_holds(FileOps& files, const std::string& path,
                              const std::vector<std::uint8_t>& expected);

// Reads up to size bytes, looping on short reads and EINTR; the count read (less than size
// only at end of file), or -1 on error.
long read_fully(FileOps& files, int fd, void* buffer, std::size_t size);

// Reads size bytes at offset, looping on short reads and EINTR; false with errno (EIO when
// the file ends first).
[[nodiscard]] bool pread_exactly(FileOps& files, int fd, std::uint8_t* out, std::size_t size,
                                 std::uint64_t offset);

}  // namespace orbiconf::files
