#include "files/file_opening.hpp"

#include <fcntl.h>

#include <cerrno>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"

namespace orbiconf::files {
namespace {

bool is_regular(const struct stat& info) {
    return S_ISREG(info.st_mode);
}

// Matches the name and opens that file when the check accepts it: checked before opening,
// since opening a device or a FIFO may block or act on it, and again on the descriptor,
// since the name may have changed hands meanwhile.
int open_checked(FileOps& files, const std::string& name, int flags,
                 bool (*accepted)(const struct stat&)) {
    const std::string matched = match_file_name(files, name);
    struct stat info;
    if (files.stat(matched.c_str(), &info) != 0 || !accepted(info)) return -1;
    FileHandle file(files, files.open(matched.c_str(), flags | O_NOCTTY));
    if (!file.is_open()) return -1;
    if (files.fstat(file.get(), &info) != 0 || !accepted(info)) {
        close_quietly(file);
        return -1;
    }
    return file.release();
}

}  // namespace

bool is_writable_regular(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if ((info.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

int open_read_write(FileOps& files, const std::string& name) {
    return open_checked(files, name, O_RDWR, is_writable_regular);
}

int open_read_only(FileOps& files, const std::string& name) {
    return open_checked(files, name, O_RDONLY, is_regular);
}

bool is_read_only_file(FileOps& files, const std::string& name) {
    const std::string matched = match_file_name(files, name);
    struct stat info;
    if (files.stat(matched.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & S_IWUSR) == 0) return true;
    // A file system mounted read-only (a write-protected card, an image mounted ro) shows
    // the write bit but refuses every write.
    const int fd = files.open(matched.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return errno == EROFS;
    files.close(fd);
    return false;
}

LockOutcome lock_for_editing(FileOps& files, int fd) {
    if (files.lock_exclusive(fd) == 0) return LockOutcome::locked;
    if (errno == EWOULDBLOCK) return LockOutcome::busy;
    // Some network shares and FUSE file systems have no locks at all.
    if (errno == ENOLCK || errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP) {
        return LockOutcome::unavailable;
    }
    return LockOutcome::failed;
}

}  // namespace orbiconf::files
