/*
 * Hands file operations to the system one for one, and answers a few questions that take more than
 * one call. The thin calls keep the system's convention, -1 with errno set, and retry nothing: an
 * interrupted call or a short transfer is the caller's to handle. The queries return an optional
 * or an enumerator instead. The family query starts from the file system's magic number and reads
 * the mount table of /proc only for FUSE, whose one number covers many drivers. No state is kept
 * between calls.
 */
#include "platform/file_calls.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace orbiconf::platform {

// Close-on-exec is added to the caller's flags, so a program started later by exec does not
// inherit the descriptor.
int system_open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags | O_CLOEXEC, mode);
}
ssize_t system_read(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t system_write(int fd, const void* buffer, size_t size) {
    return ::write(fd, buffer, size);
}
ssize_t system_pread(int fd, void* buffer, size_t size, off_t offset) {
    return ::pread(fd, buffer, size, offset);
}
ssize_t system_pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return ::pwrite(fd, buffer, size, offset);
}
off_t system_lseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}
int system_fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}
int system_stat(const char* path, struct stat* info) {
    return ::stat(path, info);
}
int system_fsync(int fd) {
    return ::fsync(fd);
}
// With syncfs the whole file system that holds fd is written out, other files and directory
// entries included; fsync covers fd alone.
int system_sync_file_system(int fd) {
#ifdef __linux__
    return ::syncfs(fd);
#else
    return ::fsync(fd);
#endif
}
int system_close(int fd) {
    return ::close(fd);
}
int system_rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int system_link(const char* from, const char* to) {
    return ::link(from, to);
}
int system_unlink(const char* path) {
    return ::unlink(path);
}
// The current directory belongs to the whole process: relative paths used afterwards, in any
// thread, start from the new one.
int system_change_directory(const char* path) {
    return ::chdir(path);
}
int system_fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
int system_fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int system_ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
namespace {

constexpr unsigned long kMsdosMagic = 0x4d44;  // vfat and msdos
constexpr unsigned long kExfatMagic = 0x2011BAB0;
constexpr unsigned long kFuseMagic = 0x65735546;

// The whole of a small file of /proc, or empty when it cannot be read. Read by hand: the
// streams of the C++ library would bring their locales into the program's start.
std::string read_proc_file(const char* path) {
    std::string content;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return content;
    char chunk[4096];
    // Files of /proc usually report a size of 0, so the length cannot be asked for first: reading
    // goes on until nothing more comes.
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

// The next field of a line of blank-separated fields, from position on; empty at its end.
std::string_view next_field(std::string_view line, std::size_t& position) {
    while (position < line.size() && line[position] == ' ') ++position;
    // Taken after the blanks, so a run of them separates like one. At the end of the line start
    // equals position and the field is empty.
    const std::size_t start = position;
    while (position < line.size() && line[position] != ' ') ++position;
    return line.substr(start, position - start);
}

// The type of the mount that holds device (from /proc/self/mountinfo: "fuse.fusefat"), or
// empty when it is not listed.
std::string mount_type_of(dev_t device) {
    const std::string mounts = read_proc_file("/proc/self/mountinfo");
    // The table writes a device as decimal major:minor. Whole fields are compared, so "8:1" does
    // not match "8:17".
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string_view rest(mounts);
    while (!rest.empty()) {
        // A last line without a newline makes find return npos, which min turns into the length
        // left; the min below likewise keeps end + 1 from passing the end.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        std::size_t position = 0;
        next_field(line, position);  // mount id
        next_field(line, position);  // parent id
        if (next_field(line, position) != wanted) continue;
        // The optional fields end at a lone "-"; the type follows it.
        for (std::string_view field = next_field(line, position); !field.empty();
             field = next_field(line, position)) {
            // In "36 35 0:52 / /mnt rw shared:1 - fuse.fusefat fusefat rw" the loop passes "/",
            // "/mnt", "rw" and "shared:1", meets "-" and returns "fuse.fusefat". The number of
            // optional fields varies, so the type has no fixed position.
            if (field == "-") return std::string(next_field(line, position));
        }
    }
    return {};
}

}  // namespace

// A failed query gives the same answer as an unknown file system, so other also means "could not
// tell".
FileSystemFamily system_file_system_family(int fd) {
    struct statfs system;
    if (::fstatfs(fd, &system) != 0) return FileSystemFamily::other;
    const auto magic = static_cast<unsigned long>(system.f_type);
    if (magic == kMsdosMagic || magic == kExfatMagic) return FileSystemFamily::fat;
    if (magic != kFuseMagic) return FileSystemFamily::other;
    struct stat info;
    if (::fstat(fd, &info) != 0) return FileSystemFamily::other;
    const std::string type = mount_type_of(info.st_dev);
    // fusefat gives every entry it creates the 8.3 name "~1", "~2"...
    if (type == "fuse.fusefat") return FileSystemFamily::fat_without_dos_names;
    if (type == "fuse.exfat" || type == "fuseblk.exfat") return FileSystemFamily::fat;
    return FileSystemFamily::other;
}

std::optional<std::string> system_real_path(const char* path) {
    // Given a null buffer, realpath allocates one of the right length, which must be released with
    // free once copied.
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Names come in the directory's own order, unsorted. An empty directory gives an empty vector;
// nullopt means it could not be opened.
std::optional<std::vector<std::string>> system_list_directory(const char* path) {
    DIR* dir = ::opendir(path);
    if (dir == nullptr) return std::nullopt;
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

// The kernel checks that to is absent and renames in one step, so a file created meanwhile is not
// overwritten: the call fails with EEXIST.
int system_rename_noreplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
// A lock held elsewhere fails at once with EWOULDBLOCK instead of waiting. The lock belongs to the
// open file description, so a second open of the same file conflicts even within this program.
int system_lock_exclusive(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

}  // namespace orbiconf::platform
