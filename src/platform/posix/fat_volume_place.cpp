#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/file_calls.hpp"

#if defined(__linux__)
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#endif

namespace orbiconf::platform {
namespace {

// The path the kernel keeps for an open descriptor; empty when it cannot say.
std::string path_of_descriptor(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target || target[0] != '/') return "";
    return std::string(target, static_cast<std::size_t>(n));
}

// The part of an absolute path below the root of the file system of device: its parents are
// climbed while they stay on that device.
std::string path_below_mount(const std::string& path, dev_t device) {
    std::size_t root = path.size();
    while (root > 0) {
        const std::size_t slash = path.rfind('/', root - 1);
        const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
        struct stat info;
        if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
        root = slash;
    }
    return root >= path.size() ? "/" : path.substr(root);
}

}  // namespace

std::optional<FatVolumePlace> system_fat_volume_place(int fd) {
#if defined(FAT_IOCTL_GET_VOLUME_ID)
    __u32 serial = 0;
    if (::ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &serial) != 0) return std::nullopt;
    struct stat info;
    if (::fstat(fd, &info) != 0) return std::nullopt;
    const std::string path = path_of_descriptor(fd);
    if (path.empty()) return std::nullopt;
    return FatVolumePlace{static_cast<std::uint32_t>(serial), path_below_mount(path, info.st_dev)};
#else
    (void)fd;
    errno = ENOTTY;
    return std::nullopt;
#endif
}

}  // namespace orbiconf::platform
