#pragma once

#include <fcntl.h>

#include <cerrno>

#include "support/faulty_file_ops.hpp"

namespace orbiconf::testing {

// The file operations given (or the real ones), watched for what a run that only looks at
// a file must never do: an open that could write, and a lock. As a read-only mount, every
// open that could write fails with EROFS, as a file system mounted read-only answers.
class WatchedFileOps : public FaultyFileOps {
public:
    explicit WatchedFileOps(files::FileOps* below = nullptr) : FaultyFileOps(below) {}

    bool read_only_mount = false;
    int write_opens_tried = 0;  // opens for writing or creating, refused or not
    int write_opens_made = 0;   // those that gave a descriptor
    int locks = 0;

    int open(const char* path, int flags, mode_t mode = 0) override {
        const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0;
        if (!writes) return FaultyFileOps::open(path, flags, mode);
        ++write_opens_tried;
        if (read_only_mount) {
            errno = EROFS;
            return -1;
        }
        const int fd = FaultyFileOps::open(path, flags, mode);
        if (fd >= 0) ++write_opens_made;
        return fd;
    }
    int lock_exclusive(int fd) override {
        ++locks;
        return FaultyFileOps::lock_exclusive(fd);
    }
};

}  // namespace orbiconf::testing
