#pragma once

#include <cerrno>
#include <utility>

#include "files/file_ops.hpp"

namespace orbiconf::files {

// Owns one open descriptor and closes it through the file operations it came from, so that
// every exit path closes it once and a test's seam sees the close.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(FileOps& files, int fd) : files_(&files), fd_(fd) {}
    ~FileHandle() { reset(); }

    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept
        : files_(std::exchange(other.files_, nullptr)), fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            reset();
            files_ = std::exchange(other.files_, nullptr);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }

    // Closes the descriptor; the result of close, or 0 when nothing was open.
    int reset() {
        int result = 0;
        if (fd_ >= 0 && files_ != nullptr) result = files_->close(fd_);
        fd_ = -1;
        return result;
    }

    // Gives the descriptor up to the caller, who closes it from now on.
    int release() {
        files_ = nullptr;
        return std::exchange(fd_, -1);
    }

private:
    FileOps* files_ = nullptr;
    int fd_ = -1;
};

// Closes a descriptor on a path that already failed, keeping the first errno.
inline void close_quietly(FileHandle& handle) {
    const int error = errno;
    handle.reset();
    errno = error;
}

}  // namespace orbiconf::files
