/*
 * Passes the seam's file-system calls on to the platform layer, one platform function for each
 * method, with arguments and result unchanged. No state is kept here, so an open descriptor is the
 * caller's to track and close. Nothing is retried or checked on the way: an interrupted call or a
 * short count reaches the caller as it is, and loops such as those in read_fully and pread_exactly
 * deal with it. No method here calls another, so a subclass that overrides one changes that call
 * alone.
 */
#include "files/file_ops.hpp"

#include "platform/file_calls.hpp"

// The seam's default is the system itself.
namespace orbiconf::files {

int FileOps::open(const char* path, int flags, mode_t mode) {
    return platform::system_open(path, flags, mode);
}
// A count below size is not an error: read_fully asks again for the rest until it has size bytes
// or gets 0.
ssize_t FileOps::read(int fd, void* buffer, size_t size) {
    return platform::system_read(fd, buffer, size);
}
ssize_t FileOps::write(int fd, const void* buffer, size_t size) {
    return platform::system_write(fd, buffer, size);
}
// The position comes from offset and not from the descriptor, which lets read_whole_file start at
// byte 0 whatever was read before.
ssize_t FileOps::pread(int fd, void* buffer, size_t size, off_t offset) {
    return platform::system_pread(fd, buffer, size, offset);
}
ssize_t FileOps::pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return platform::system_pwrite(fd, buffer, size, offset);
}
off_t FileOps::lseek(int fd, off_t offset, int whence) {
    return platform::system_lseek(fd, offset, whence);
}
int FileOps::fstat(int fd, struct stat* info) {
    return platform::system_fstat(fd, info);
}
int FileOps::stat(const char* path, struct stat* info) {
    return platform::system_stat(path, info);
}
int FileOps::fsync(int fd) {
    return platform::system_fsync(fd);
}
int FileOps::sync_file_system(int fd) {
    return platform::system_sync_file_system(fd);
}
int FileOps::close(int fd) {
    return platform::system_close(fd);
}
// Replaces an entry that already stands at to, as rename(2) does; rename_noreplace is the call
// that refuses.
int FileOps::rename(const char* from, const char* to) {
    return platform::system_rename(from, to);
}
int FileOps::link(const char* from, const char* to) {
    return platform::system_link(from, to);
}
int FileOps::rename_noreplace(const char* from, const char* to) {
    return platform::system_rename_noreplace(from, to);
}
int FileOps::unlink(const char* path) {
    return platform::system_unlink(path);
}
int FileOps::fchown(int fd, uid_t owner, gid_t group) {
    return platform::system_fchown(fd, owner, group);
}
int FileOps::fchmod(int fd, mode_t mode) {
    return platform::system_fchmod(fd, mode);
}
int FileOps::ftruncate(int fd, off_t length) {
    return platform::system_ftruncate(fd, length);
}
FileSystemFamily FileOps::file_system_family(int fd) {
    return platform::system_file_system_family(fd);
}
int FileOps::lock_exclusive(int fd) {
    return platform::system_lock_exclusive(fd);
}
std::optional<std::string> FileOps::real_path(const char* path) {
    return platform::system_real_path(path);
}
std::optional<std::vector<std::string>> FileOps::list_directory(const char* path) {
    return platform::system_list_directory(path);
}
int FileOps::written_elsewhere(const char* path) {
    return platform::system_written_elsewhere(path);
}
int FileOps::lock_image_bytes(int fd) {
    return platform::system_lock_image_bytes(fd);
}
std::optional<std::string> FileOps::loop_backing_file(int fd) {
    return platform::system_loop_backing_file(fd);
}
std::optional<FatVolumePlace> FileOps::fat_volume_place(int fd) {
    return platform::system_fat_volume_place(fd);
}
std::optional<std::string> FileOps::state_directory() {
    return platform::system_state_directory();
}

}  // namespace orbiconf::files
