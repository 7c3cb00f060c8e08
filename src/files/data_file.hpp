#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_handle.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files {

// The name under which a file exists, matched as MS-DOS does, without regard to ASCII case:
// the exact name when it exists, else the entry of the same directory equal to it ignoring
// case (the first in byte order if several), else the name unchanged. Only the last
// component is matched, within the directory the name gives ("sub/PRINTER.SYS"); a drive
// prefix such as "A:" is part of a plain file name.
std::string match_file_name(FileOps& files, const std::string& name);

// Opens a matched name for reading and writing; -1 on failure. A file whose owner-write bit
// is clear is read-only, as the MS-DOS attribute, even for root: it does not open (errno
// EACCES). Only regular files open; anything else is refused before it is opened.
int open_read_write(FileOps& files, const std::string& name);

// Reads up to size bytes, looping on short reads and EINTR; the count read (less than size
// only at end of file), or -1 on error.
long read_fully(FileOps& files, int fd, void* buffer, std::size_t size);

// Writes size bytes at offset into the named (matched) file so that a failure at any step
// leaves the file as it was: a hidden temporary beside the real target (symlinks resolved)
// holding the old bytes with the region laid over them, the original owner and mode, fsync,
// rename over it, fsync of the directory. The file's length becomes the larger of its old
// length and offset + size; every byte outside the region is kept. Files that a rename
// would change for their users (several hard links, setuid or setgid, an owner that cannot
// be restored, a directory without room for a temporary) are written in place instead.
// A read-only file is never written. False on any failure; a failure that comes after the
// rename (syncing the directory) leaves the new bytes in place and still reports false.
// With lock given, a file replaced by rename is locked (flock) before it takes the name,
// and lock receives the descriptor that holds it: the caller's lock on the old file no
// longer guards anything once the name points at the new one. A file written in place
// keeps whatever lock it had, and lock is left as it was.
bool save_region(FileOps& files, const std::string& name, std::size_t offset,
                 const std::uint8_t* bytes, std::size_t size, FileHandle* lock = nullptr);

// Creates the file name holding exactly size bytes, with mode 0666 less the umask. The file
// appears only when complete: it is written and synced under a hidden temporary name, then
// renamed into place without replacing (or, where the file system cannot do that, linked),
// which never replaces anything. Refused (errno EEXIST) when the
// directory holds an entry of that name in any letter case, and when the directory cannot
// be listed. On any failure, false and no file of that name is left behind.
bool create_file_exclusive(FileOps& files, const std::string& name, const std::uint8_t* bytes,
                           std::size_t size);

}  // namespace orbiconf::files
