// What the other programs sharing a disk image do with it: Linux read leases for a writer
// that holds it open, QEMU's byte-range locks (open file description locks) for an emulator,
// the backing file of a loop device.
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_calls.hpp"

namespace orbiconf::platform {
namespace {

// QEMU's image locking: a read lock on byte 100 + n says "I use permission n", on byte
// 200 + n "I let no one else use permission n". Permission 0 reads, 1 writes.
constexpr off_t kUsesRead = 100;
constexpr off_t kUsesWrite = 101;
constexpr off_t kSharesNoWrite = 201;
constexpr unsigned kLoopMajor = 7;

int fail(int error) {
    errno = error;
    return -1;
}

int lock_byte(int fd, short type, off_t byte) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &range);
}

// Whether another open file description holds any lock on the file.
bool locked_by_another(int fd, bool& locked) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;  // the whole file
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    locked = probe.l_type != F_UNLCK;
    return true;
}

// The whole of a small file of /sys, its last newline dropped; empty when unreadable.
std::string read_small_file(const std::string& path) {
    std::string content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return content;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!content.empty() && content.back() == '\n') content.pop_back();
    return content;
}

bool is_file(const std::string& path, std::uint64_t device, std::uint64_t inode) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uint64_t>(info.st_dev) == device &&
           static_cast<std::uint64_t>(info.st_ino) == inode;
}

}  // namespace

int system_written_elsewhere(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    int answer = -1;
    int error = EINVAL;  // leases exist for regular files only
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISREG(info.st_mode)) {
        // A read lease cannot be had while any descriptor is open for writing.
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            answer = 0;
        } else if (errno == EAGAIN) {
            answer = 1;
        } else {
            error = errno;
        }
    }
    ::close(fd);
    if (answer < 0) errno = error;
    return answer;
}

int system_lock_image_bytes(int fd) {
    // Taken first, then the others' looked for: a QEMU starting meanwhile sees these.
    for (const off_t byte : {kUsesRead, kUsesWrite, kSharesNoWrite}) {
        if (lock_byte(fd, F_RDLCK, byte) != 0) {
            const int error = errno == EACCES ? EAGAIN : errno;
            for (const off_t taken : {kUsesRead, kUsesWrite, kSharesNoWrite}) {
                lock_byte(fd, F_UNLCK, taken);
            }
            return fail(error);
        }
    }
    bool locked = false;
    if (!locked_by_another(fd, locked)) return -1;
    if (!locked) return 0;
    for (const off_t taken : {kUsesRead, kUsesWrite, kSharesNoWrite}) lock_byte(fd, F_UNLCK, taken);
    return fail(EAGAIN);
}

std::optional<std::string> system_loop_backing_file(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISBLK(info.st_mode) || major(info.st_rdev) != kLoopMajor) {
        return std::nullopt;
    }
    struct loop_info64 loop {};
    if (::ioctl(fd, LOOP_GET_STATUS64, &loop) != 0) return std::nullopt;  // no backing file
    // The kernel's status holds the first 63 bytes of the name; sysfs holds it whole.
    const std::string sys = "/sys/dev/block/" + std::to_string(major(info.st_rdev)) + ":" +
                            std::to_string(minor(info.st_rdev)) + "/loop/backing_file";
    const std::string whole = read_small_file(sys);
    if (is_file(whole, loop.lo_device, loop.lo_inode)) return whole;
    const auto* name = reinterpret_cast<const char*>(loop.lo_file_name);
    const std::string status(name, ::strnlen(name, sizeof loop.lo_file_name));
    if (is_file(status, loop.lo_device, loop.lo_inode)) return status;
    return std::nullopt;
}

}  // namespace orbiconf::platform
