#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_handle.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files {

// Writes size bytes at offset into the named (matched) file so that a failure at any step
// leaves the file as it was, and says it is saved only once the bytes have been read back
// from the disk through a descriptor opened afresh. The file's length becomes the larger of
// its old length and offset + size; every byte outside the region is kept.
// On FAT (a rename would give the file a new directory entry), and for files that a rename
// would change for their users (several hard links, setuid or setgid, an owner or mode that
// cannot be given to a copy, a directory without room for a temporary, a system that will
// not replace the file: EBUSY), the region is written in place under a rollback journal
// (write_in_place_under_journal). Elsewhere a hidden temporary beside the real target
// (symlinks resolved) holds the old bytes with the region laid over them and the original
// owner and mode (given only where they differ), is synced and read back, and is renamed
// over the file once every descriptor on the old file is closed; the directory is synced.
// A read-only file is never written. False on any failure; a failure that comes after the
// new bytes are in place (syncing the directory) still reports false.
// lock is in and out: the caller's descriptor holding the old file's lock, closed before
// the rename (a FUSE file system would otherwise first rename the open file aside), and
// then the descriptor that holds the new file's lock (taken before it took the name); it
// is bound to files, which must outlive it. A file written in place keeps its lock, and
// where a rename fails the old file is locked again. Where the file system has no locks,
// lock is left closed after a rename.
bool save_region(FileOps& files, const std::string& name, std::size_t offset,
                 const std::uint8_t* bytes, std::size_t size, FileHandle* lock = nullptr);

}  // namespace orbiconf::files
