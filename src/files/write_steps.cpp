/*
 * Turns single FileOps calls into whole-buffer writes and directory syncs, with errno deciding
 * which failures are tolerated.
 */
#include "files/write_steps.hpp"

#include <cerrno>

#include "platform/write_whole.hpp"

namespace orbiconf::files {

bool write_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size) {
    return platform::write_whole(
        size, [&](std::size_t done) { return files.write(fd, bytes + done, size - done); });
}

bool pwrite_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size,
                std::size_t offset) {
    return platform::write_whole(size, [&](std::size_t done) {
        // Buffer and file advance together: with offset 177 and 100 bytes done, the next call
        // writes from bytes + 100 at 277.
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
    // errno is read only after fsync has failed, with no call in between that could change it.
    return files.fsync(directory) == 0 || unsupported_call(errno);
}

bool sync_directory(FileOps& files, FileHandle& directory) {
    if (!sync_directory_entries(files, directory.get())) {
        close_quietly(directory);
        return false;
    }
    // The close counts too: an error reported here makes the sync fail.
    return directory.reset() == 0;
}

}  // namespace orbiconf::files
