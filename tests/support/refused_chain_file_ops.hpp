/*
 * Adds two faults to the in-memory file system: reads of the journal fail, and the volume can then
 * refuse changes. open() remembers the journal's descriptor, read() and pread() compare against
 * it, and a refused read sets the flag that later open() and unlink() calls obey.
 */
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {

// A journal whose chain the driver refuses: reading it fails with EIO, and the kernel's
// vfat then turns the volume read-only.
class RefusedChainFileOps : public MemoryFileOps {
public:
    RefusedChainFileOps() : MemoryFileOps("/server") {}
    bool volume_turned_read_only = false;
    bool turns_read_only = true;

    int open(const char* path, int flags, mode_t mode = 0) override {
        const int fd = MemoryFileOps::open(path, flags, mode);
        if (fd >= 0 && std::string(path).find("orbiconf-journal") != std::string::npos) {
            journal_fd_ = fd;
        }
        // Only opens for writing are refused, so files can still be read on the read-only volume.
        // The descriptor just obtained is closed first, and errno is set after that close so the
        // caller sees EROFS.
        if (fd >= 0 && volume_turned_read_only && (flags & O_ACCMODE) != O_RDONLY) {
            MemoryFileOps::close(fd);
            errno = EROFS;
            return -1;
        }
        return fd;
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        if (fd == journal_fd_) return refuse();
        return MemoryFileOps::read(fd, buffer, size);
    }
    ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override {
        if (fd == journal_fd_) return refuse();
        return MemoryFileOps::pread(fd, buffer, size, offset);
    }
    int unlink(const char* path) override {
        if (volume_turned_read_only) {
            errno = EROFS;
            return -1;
        }
        return MemoryFileOps::unlink(path);
    }

private:
    ssize_t refuse() {
        // With turns_read_only false, the read still fails with EIO but the volume stays writable.
        volume_turned_read_only = turns_read_only;
        errno = EIO;
        return -1;
    }
    int journal_fd_ = -1;
};

}  // namespace orbiconf::testing
