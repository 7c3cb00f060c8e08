/*
 * Splits file operations between two implementations: paths at or below the host's state directory
 * go to the host, all others to the image. Calls on a path choose a side by its text, calls on a
 * descriptor by a map filled in open and emptied in close. Host descriptors are handed out under
 * numbers of their own from a high range, while the image's pass through unchanged. Guarded
 * changes concern the image alone.
 */
#include "files/fat_image/host_state_routing.hpp"

#include <cerrno>

namespace orbiconf::files::fat {
namespace {

// Our descriptors of the host's files start here, far above any the image hands out.
constexpr int kFirstHostDescriptor = 1 << 24;

}  // namespace

// The state directory is asked for once, here; routing relies on this copy from then on.
HostStateRouting::HostStateRouting(FileOps& image, FileOps& host)
    : image_(image),
      host_(host),
      state_(host.state_directory()),
      next_host_fd_(kFirstHostDescriptor) {}

// The match must end at a path boundary: with a state directory of /var/app, /var/app and
// /var/app/x are the host's but /var/application is not. Paths are compared as spelled, with
// nothing resolved. Without a state directory everything goes to the image.
bool HostStateRouting::on_host(const char* path) const {
    if (!state_) return false;
    const std::string& state = *state_;
    const std::string given(path);
    return given.compare(0, state.size(), state) == 0 &&
           (given.size() == state.size() || given[state.size()] == '/');
}

// Sets theirs to the number the chosen side knows. A number in the host range that is not in the
// map was closed or never given out: theirs becomes -1 with EBADF, and the returned image_ only
// fills the reference. Callers must therefore test theirs before using the result.
FileOps& HostStateRouting::owner(int fd, int& theirs) {
    const auto found = host_descriptors_.find(fd);
    if (found == host_descriptors_.end()) {
        theirs = fd;
        if (fd >= kFirstHostDescriptor) {
            errno = EBADF;
            theirs = -1;
        }
        return image_;
    }
    theirs = found->second;
    return host_;
}

int HostStateRouting::open(const char* path, int flags, mode_t mode) {
    if (!on_host(path)) return image_.open(path, flags, mode);
    const int theirs = host_.open(path, flags, mode);
    if (theirs < 0) return -1;
    // The counter never goes back on close, so a closed number is not given to a later file: the
    // first two opens get 16777216 and 16777217 even if the first is closed in between.
    const int ours = next_host_fd_++;
    host_descriptors_[ours] = theirs;
    return ours;
}

// The pattern of the descriptor calls below: owner translates fd, and a negative result returns
// before either side is called.
ssize_t HostStateRouting::read(int fd, void* buffer, size_t size) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.read(theirs, buffer, size);
}

ssize_t HostStateRouting::write(int fd, const void* buffer, size_t size) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.write(theirs, buffer, size);
}

ssize_t HostStateRouting::pread(int fd, void* buffer, size_t size, off_t offset) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.pread(theirs, buffer, size, offset);
}

ssize_t HostStateRouting::pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.pwrite(theirs, buffer, size, offset);
}

off_t HostStateRouting::lseek(int fd, off_t offset, int whence) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.lseek(theirs, offset, whence);
}

int HostStateRouting::fstat(int fd, struct stat* info) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.fstat(theirs, info);
}

int HostStateRouting::stat(const char* path, struct stat* info) {
    return on_host(path) ? host_.stat(path, info) : image_.stat(path, info);
}

int HostStateRouting::fsync(int fd) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.fsync(theirs);
}

// Reaches only the side that holds fd; the other side is not synced.
int HostStateRouting::sync_file_system(int fd) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.sync_file_system(theirs);
}

int HostStateRouting::close(int fd) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    if (theirs < 0) return -1;
    // Does nothing for an image descriptor, which is never in the map. theirs is a copy, so it
    // outlives the erased entry, and the number is gone even when the host's close fails.
    host_descriptors_.erase(fd);
    return files.close(theirs);
}

// The two sides act as separate file systems, so a move between them fails with EXDEV, as rename
// does across mounts. Past that test both paths lie on one side, and from alone can choose it.
int HostStateRouting::rename(const char* from, const char* to) {
    if (on_host(from) != on_host(to)) {
        errno = EXDEV;
        return -1;
    }
    return on_host(from) ? host_.rename(from, to) : image_.rename(from, to);
}

int HostStateRouting::link(const char* from, const char* to) {
    if (on_host(from) != on_host(to)) {
        errno = EXDEV;
        return -1;
    }
    return on_host(from) ? host_.link(from, to) : image_.link(from, to);
}

// EXDEV comes before any look at whether the target exists.
int HostStateRouting::rename_noreplace(const char* from, const char* to) {
    if (on_host(from) != on_host(to)) {
        errno = EXDEV;
        return -1;
    }
    return on_host(from) ? host_.rename_noreplace(from, to) : image_.rename_noreplace(from, to);
}

int HostStateRouting::unlink(const char* path) {
    return on_host(path) ? host_.unlink(path) : image_.unlink(path);
}

int HostStateRouting::fchown(int fd, uid_t owner_id, gid_t group) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.fchown(theirs, owner_id, group);
}

int HostStateRouting::fchmod(int fd, mode_t mode) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.fchmod(theirs, mode);
}

int HostStateRouting::ftruncate(int fd, off_t length) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.ftruncate(theirs, length);
}

// With no error value to return, an unknown descriptor reports the family other.
FileSystemFamily HostStateRouting::file_system_family(int fd) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? FileSystemFamily::other : files.file_system_family(theirs);
}

int HostStateRouting::lock_exclusive(int fd) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    return theirs < 0 ? -1 : files.lock_exclusive(theirs);
}

std::optional<std::string> HostStateRouting::real_path(const char* path) {
    return on_host(path) ? host_.real_path(path) : image_.real_path(path);
}

// The two sides are never merged: a listing of the state directory's parent comes from the image
// alone.
std::optional<std::vector<std::string>> HostStateRouting::list_directory(const char* path) {
    return on_host(path) ? host_.list_directory(path) : image_.list_directory(path);
}

std::optional<FatVolumePlace> HostStateRouting::fat_volume_place(int fd) {
    int theirs = -1;
    FileOps& files = owner(fd, theirs);
    if (theirs < 0) return std::nullopt;
    return files.fat_volume_place(theirs);
}

// The same text that on_host compares with, so paths built from it reach the host.
std::optional<std::string> HostStateRouting::state_directory() {
    return state_;
}

// The host is not told of a guarded change, so writes to state files in the meantime lie outside
// it.
bool HostStateRouting::begin_guarded_change() {
    return image_.begin_guarded_change();
}

bool HostStateRouting::commit_guarded_change() {
    return image_.commit_guarded_change();
}

void HostStateRouting::drop_guarded_change() {
    image_.drop_guarded_change();
}

}  // namespace orbiconf::files::fat
