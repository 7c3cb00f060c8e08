/*
 * Implements FileOps on Linux system calls. Most methods pass their arguments straight through and
 * return the raw result, leaving errno, short transfers and EINTR to the caller. Path resolution
 * and directory listing instead return owned values, with nullopt for failure.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/file_ops.hpp"

namespace orbiconf::files {

int FileOps::open(const char* path, int flags, mode_t mode) {
    // A file opened here stays out of programs started by exec; mode counts only when the flags
    // create a file.
    return ::open(path, flags | O_CLOEXEC, mode);
}
ssize_t FileOps::read(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t FileOps::write(int fd, const void* buffer, size_t size) {
    return ::write(fd, buffer, size);
}
ssize_t FileOps::pread(int fd, void* buffer, size_t size, off_t offset) {
    return ::pread(fd, buffer, size, offset);
}
ssize_t FileOps::pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return ::pwrite(fd, buffer, size, offset);
}
off_t FileOps::lseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}
int FileOps::fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}
int FileOps::stat(const char* path, struct stat* info) {
    return ::stat(path, info);
}
int FileOps::fsync(int fd) {
    return ::fsync(fd);
}
int FileOps::close(int fd) {
    return ::close(fd);
}
int FileOps::rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int FileOps::link(const char* from, const char* to) {
    return ::link(from, to);
}
int FileOps::unlink(const char* path) {
    return ::unlink(path);
}
int FileOps::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
int FileOps::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int FileOps::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
FileSystemFamily FileOps::file_system_family(int) {
    // The descriptor is not examined, so a FAT volume is reported as other too.
    return FileSystemFamily::other;  // told apart in the FAT save work
}

std::optional<std::string> FileOps::real_path(const char* path) {
    // The buffer comes from malloc and is released below once its text is copied.
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::optional<std::vector<std::string>> FileOps::list_directory(const char* path) {
    DIR* dir = ::opendir(path);
    if (dir == nullptr) return std::nullopt;
    // An empty directory gives an empty list, which differs from the nullopt of one that cannot be
    // opened.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

int FileOps::rename_noreplace(const char* from, const char* to) {
    // Fails with EEXIST rather than replace an existing target, with no gap between check and
    // rename.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int FileOps::lock_exclusive(int fd) {
    // Does not wait: if another open of the file holds the lock, this returns -1 with EWOULDBLOCK.
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

}  // namespace orbiconf::files
