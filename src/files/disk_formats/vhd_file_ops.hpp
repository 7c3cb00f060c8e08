#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "files/disk_formats/forwarding_file_ops.hpp"
#include "files/disk_formats/vhd_disk.hpp"

namespace orbiconf::files::disk_formats {

// The host's file operations with one file, a VHD image, seen as the raw disk it holds:
// its descriptors read, write, seek and stat as that disk; every other file and call is
// the host's own. The VHD's structures are read at the first use of a descriptor after
// none was open, once the caller has locked it, so that the last run's allocations are all
// seen; every descriptor open at once shares them.
class VhdFileOps : public ForwardingFileOps {
public:
    VhdFileOps(FileOps& host, std::string image_path)
        : ForwardingFileOps(host), image_path_(std::move(image_path)) {}

    // Why the image cannot be edited (French, whole), or "" while nothing was refused.
    const std::string& fault() const { return fault_; }

    int open(const char* path, int flags, mode_t mode = 0) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override;
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override;
    off_t lseek(int fd, off_t offset, int whence) override;
    int fstat(int fd, struct stat* info) override;
    int ftruncate(int fd, off_t length) override;
    int close(int fd) override;

private:
    struct View {
        off_t position = 0;
    };
    // The view of a descriptor of the image, the disk's structures read and the disk set to
    // go through it; null for any other descriptor. A refused image sets refused (errno EIO).
    View* view(int fd, bool& refused);

    // Whether path names the image: its name as given, or once that was opened, any name
    // of the same real path.
    bool is_image(const char* path);

    std::string image_path_;
    std::optional<std::string> image_real_path_;
    std::string fault_;
    std::map<int, View> views_;
    // One disk for every descriptor open on the image, so that each sees the blocks any
    // other allocated.
    std::unique_ptr<VhdDisk> disk_;
};

}  // namespace orbiconf::files::disk_formats
