#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

enum class LockOutcome {
    locked,       // the descriptor holds an exclusive advisory lock (flock)
    unavailable,  // the file system has no locks (ENOLCK, ENOSYS, EOPNOTSUPP): none is held
    busy,         // another descriptor holds the lock
    failed,
};

// Takes the exclusive lock that keeps a second editor off the file, without waiting.
LockOutcome lock_for_editing(FileOps& files, int fd);
// Opens a matched name for reading only (a read-only file opens too); -1 on failure. Only
// regular files open.
int open_read_only(FileOps& files, const std::string& name);

// Whether a matched name is a regular file whose owner-write bit is clear, or one on a file
// system mounted read-only (EROFS): one that exists but will not open for writing.
[[nodiscard]] bool is_read_only_file(FileOps& files, const std::string& name);

// The whole content of an open file, read from its start; false on a read error.
[[nodiscard]] bool read_whole_file(FileOps& files, int fd, std::vector<std::uint8_t>& content);

// Reads up to size bytes, looping on short reads and EINTR; the count read (less than size
// only at end of file), or -1 on error.
long read_fully(FileOps& files, int fd, void* buffer, std::size_t size);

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

enum class CreationOutcome {
    created,
    not_created,  // the name is taken (errno EEXIST) or no file can be made there
    no_content,   // the content callback failed
    not_written,  // writing, syncing or putting the file in place failed
};

// Creates the file name, with mode 0666 less the umask, holding the bytes that content puts
// in its vector. The file appears only when complete: it is written and synced under a
// hidden temporary name beside it, then put in place with renameat2(RENAME_NOREPLACE), or
// with link() where that is refused as unsupported, or, where both are refused (FAT), by
// writing the new name itself, made with O_EXCL; none of them replaces anything. Refused
// (errno EEXIST) when the directory holds an entry of that name in any letter case, and
// when the directory cannot be listed. The temporary is made before content is called, so
// a name that cannot be created is known before anything is read. On any failure no file
// of that name is left behind.
[[nodiscard]] CreationOutcome create_file_with(
    FileOps& files, const std::string& name,
    const std::function<bool(std::vector<std::uint8_t>&)>& content);

// Creates the file name holding exactly size bytes, as create_file_with does; false on any
// failure, with no file of that name left behind.
bool create_file_exclusive(FileOps& files, const std::string& name, const std::uint8_t* bytes,
                           std::size_t size);

}  // namespace orbiconf::files
