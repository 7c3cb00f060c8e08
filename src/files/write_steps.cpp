#include "files/write_steps.hpp"

#include <cerrno>

namespace orbiconf::files {
namespace {

// Repeats transfer(done) until size bytes have gone, retrying EINTR; a call that moves
// nothing fails with EIO rather than spin.
template <typename Transfer>
bool transfer_all(std::size_t size, Transfer transfer) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void close_quietly(FileHandle& handle) {
    const int error = errno;
    handle.reset();
    errno = error;
}

bool write_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size) {
    return transfer_all(
        size, [&](std::size_t done) { return files.write(fd, bytes + done, size - done); });
}

bool pwrite_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size,
                std::size_t offset) {
    return transfer_all(size, [&](std::size_t done) {
        return files.pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    });
}

bool unsupported_call(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

bool refused_call(int error) {
    return error == EPERM || unsupported_call(error);
}

bool sync_directory_entries(FileOps& files, int directory) {
    return files.fsync(directory) == 0 || unsupported_call(errno);
}

bool sync_directory(FileOps& files, FileHandle& directory) {
    if (!sync_directory_entries(files, directory.get())) {
        close_quietly(directory);
        return false;
    }
    return directory.reset() == 0;
}

}  // namespace orbiconf::files
