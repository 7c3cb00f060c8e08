#pragma once

#include <sys/stat.h>

#include <string>

#include "files/file_ops.hpp"

namespace orbiconf::files {

// Matches the name without regard to case and opens that file for reading and writing; -1
// on failure. A file whose owner-write bit is clear is read-only, as the MS-DOS attribute,
// even for root: it does not open (errno EACCES). Only regular files open; anything else is
// refused before it is opened.
int open_read_write(FileOps& files, const std::string& name);

// Matches the name without regard to case and opens that file for reading only (a read-only
// file opens too); -1 on failure. Only regular files open.
int open_read_only(FileOps& files, const std::string& name);

// Whether the file the name matches (without regard to case) is a regular file whose
// owner-write bit is clear, or one on a file system mounted read-only (EROFS): one that
// exists but will not open for writing.
[[nodiscard]] bool is_read_only_file(FileOps& files, const std::string& name);

// A file we may write: a regular file whose owner-write bit is set. Sets errno otherwise.
[[nodiscard]] bool is_writable_regular(const struct stat& info);

enum class LockOutcome {
    locked,       // the descriptor holds an exclusive advisory lock (flock)
    unavailable,  // the file system has no locks (ENOLCK, ENOSYS, EOPNOTSUPP): none is held
    busy,         // another descriptor holds the lock
    failed,
};

// Takes the exclusive lock that keeps a second editor off the file, without waiting.
LockOutcome lock_for_editing(FileOps& files, int fd);

}  // namespace orbiconf::files
