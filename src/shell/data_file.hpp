#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/file_ops.hpp"

namespace orbiconf::shell {

// The name under which a file exists, matched as MS-DOS does, without regard to ASCII case:
// the exact name when it exists, else the entry of the same directory equal to it ignoring
// case (the first in byte order if several), else the name unchanged.
std::string match_file_name(FileOps& files, const std::string& name);

// Opens a matched name for reading and writing; -1 on failure. A file whose owner-write bit
// is clear is read-only, as the MS-DOS attribute, even for root: it does not open.
int open_read_write(FileOps& files, const std::string& name);

// Reads up to size bytes, looping on short reads; the count read, or -1 on error.
long read_fully(FileOps& files, int fd, void* buffer, std::size_t size);

// Writes size bytes at offset into the named file so that a failure at any step leaves the
// file as it was: a temporary beside the real target, fsync, rename over it, fsync of the
// directory. Bytes outside the region and the length (when at least offset + size) are kept.
// Files that a rename would change for their users (several hard links, setuid or setgid,
// an owner that cannot be restored, a directory without room for a temporary) are written
// in place instead. False on any failure.
bool save_region(FileOps& files, const std::string& name, std::size_t offset,
                 const std::uint8_t* bytes, std::size_t size);

}  // namespace orbiconf::shell
