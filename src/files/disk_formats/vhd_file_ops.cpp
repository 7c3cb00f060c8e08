/*
 * Sends each file call to the virtual disk or to the host, depending on whether its descriptor was
 * recorded when the image was opened. Reads, writes, seeks and fstat pass through view, which
 * loads the disk at first need and points it at the calling descriptor. Each descriptor keeps its
 * own position, while the disk is shared until the last of them closes.
 */
#include "files/disk_formats/vhd_file_ops.hpp"

#include <cerrno>

namespace orbiconf::files::disk_formats {

int VhdFileOps::open(const char* path, int flags, mode_t mode) {
    const int fd = below().open(path, flags, mode);
    // Only records the descriptor, at position 0: a defective VHD shows at the first use, not
    // here.
    if (fd >= 0 && is_image(path)) views_[fd] = View{};
    return fd;
}

bool VhdFileOps::is_image(const char* path) {
    if (image_path_ == path) {
        // Asked once the host's open has succeeded, so the file exists by then. An empty answer is
        // not kept as final: the next open by this name asks again.
        if (!image_real_path_) image_real_path_ = below().real_path(path);
        return true;
    }
    // The same file by another name (its real path, a link): the same disk.
    if (!image_real_path_) return false;
    const auto real = below().real_path(path);
    return real && *real == *image_real_path_;
}

VhdFileOps::View* VhdFileOps::view(int fd, bool& refused) {
    refused = false;
    const auto found = views_.find(fd);
    if (found == views_.end()) return nullptr;
    if (!disk_) {
        std::string fault;
        // A refusal leaves disk_ null, so the next call on the descriptor reads the structures
        // again.
        disk_ = VhdDisk::open(below(), fd, fault);
        if (!disk_) {
            fault_ = fault;
            refused = true;
            errno = EIO;
            return nullptr;
        }
    }
    // Set at every call, since the descriptor used last may be another one, or closed by now.
    disk_->go_through(fd);
    return &found->second;
}

ssize_t VhdFileOps::pread(int fd, void* buffer, size_t size, off_t offset) {
    bool refused = false;
    View* one = view(fd, refused);
    if (refused) return -1;
    if (one == nullptr) return below().pread(fd, buffer, size, offset);
    // A negative offset would turn into a huge one in the cast below.
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return disk_->read(buffer, size, static_cast<std::uint64_t>(offset));
}

ssize_t VhdFileOps::pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    bool refused = false;
    View* one = view(fd, refused);
    if (refused) return -1;
    if (one == nullptr) return below().pwrite(fd, buffer, size, offset);
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return disk_->write(buffer, size, static_cast<std::uint64_t>(offset));
}

ssize_t VhdFileOps::read(int fd, void* buffer, size_t size) {
    bool refused = false;
    View* one = view(fd, refused);
    if (refused) return -1;
    if (one == nullptr) return below().read(fd, buffer, size);
    const ssize_t n = disk_->read(buffer, size, static_cast<std::uint64_t>(one->position));
    // Moves by the bytes really read; an error or the disk's end leaves the position alone.
    if (n > 0) one->position += static_cast<off_t>(n);
    return n;
}

ssize_t VhdFileOps::write(int fd, const void* buffer, size_t size) {
    bool refused = false;
    View* one = view(fd, refused);
    if (refused) return -1;
    if (one == nullptr) return below().write(fd, buffer, size);
    const ssize_t n = disk_->write(buffer, size, static_cast<std::uint64_t>(one->position));
    if (n > 0) one->position += static_cast<off_t>(n);
    return n;
}

off_t VhdFileOps::lseek(int fd, off_t offset, int whence) {
    bool refused = false;
    View* one = view(fd, refused);
    if (refused) return -1;
    if (one == nullptr) return below().lseek(fd, offset, whence);
    off_t base = 0;
    switch (whence) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            base = one->position;
            break;
        case SEEK_END:
            base = static_cast<off_t>(disk_->size());
            break;
        default:
            errno = EINVAL;
            return -1;
    }
    // Written so that nothing overflows, base never being negative: from 100, an offset of -100
    // gives 0 and -101 is refused. Going past the end is allowed; reads there give 0 and writes
    // ENOSPC.
    if (offset < -base) {
        errno = EINVAL;
        return -1;
    }
    one->position = base + offset;
    return one->position;
}

int VhdFileOps::fstat(int fd, struct stat* info) {
    bool refused = false;
    View* one = view(fd, refused);
    if (refused) return -1;
    const int result = below().fstat(fd, info);
    if (result == 0 && one != nullptr) info->st_size = static_cast<off_t>(disk_->size());
    return result;
}

int VhdFileOps::ftruncate(int fd, off_t length) {
    // Looks at views_ directly, so the refusal does not load the disk. The trimming VhdDisk does
    // itself goes to below() and is not stopped here.
    if (views_.count(fd) != 0) {
        // A disk's size is its footer's: it never changes here.
        errno = EINVAL;
        return -1;
    }
    return below().ftruncate(fd, length);
}

int VhdFileOps::close(int fd) {
    // Forgotten before the host closes it: the number can then be given to another file, which
    // must not be taken for the image.
    views_.erase(fd);
    // Read afresh at the next open: another program may change the file meanwhile.
    if (views_.empty()) disk_.reset();
    return below().close(fd);
}

}  // namespace orbiconf::files::disk_formats
