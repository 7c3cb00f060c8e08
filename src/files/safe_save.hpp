#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_handle.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files {

// Writes size bytes at offset into the named (matched) file so that a failure at any step
// leaves the file as it was: a hidden temporary beside the real target (symlinks resolved)
// holding the old bytes with the region laid over them, the original owner and mode, fsync,
// rename over it, fsync of the directory. The file's length becomes the larger of its old
// length and offset + size; every byte outside the region is kept. Files that a rename
// would change for their users (several hard links, setuid or setgid, an owner or mode that
// cannot be given to the temporary, a directory without room for a temporary) are written
// in place instead; owner and mode are given only where they differ from the temporary's.
// A read-only file is never written. False on any failure; a failure that comes after the
// rename (syncing the directory) leaves the new bytes in place and still reports false.
// With lock given, a file replaced by rename is locked (flock) before it takes the name,
// and lock receives the descriptor that holds it: the caller's lock on the old file no
// longer guards anything once the name points at the new one. A file written in place
// keeps whatever lock it had, and lock is left as it was; so is lock where the file system
// has no locks.
bool save_region(FileOps& files, const std::string& name, std::size_t offset,
                 const std::uint8_t* bytes, std::size_t size, FileHandle* lock = nullptr);

}  // namespace orbiconf::files
