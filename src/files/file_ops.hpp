#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_calls.hpp"

namespace orbiconf::files {

using FileSystemFamily = platform::FileSystemFamily;
using FatVolumePlace = platform::FatVolumePlace;

// Every file-system call the program makes goes through this seam, so that a test can make
// any single call fail. The default implementation is the system's own calls
// (platform/file_calls.hpp, in platform/posix/ or platform/windows/, which maps each call to
// Windows); return values and errno are those of the POSIX call.
class FileOps {
public:
    FileOps() = default;
    virtual ~FileOps() = default;
    // Used through references only: never copied or moved, so never sliced.
    FileOps(const FileOps&) = delete;
    FileOps& operator=(const FileOps&) = delete;
    FileOps(FileOps&&) = delete;
    FileOps& operator=(FileOps&&) = delete;

    virtual int open(const char* path, int flags, mode_t mode = 0);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* buffer, size_t size);
    virtual ssize_t pread(int fd, void* buffer, size_t size, off_t offset);
    virtual ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset);
    virtual off_t lseek(int fd, off_t offset, int whence);
    virtual int fstat(int fd, struct stat* info);
    virtual int stat(const char* path, struct stat* info);
    virtual int fsync(int fd);
    // syncfs(2): everything the file's file system holds unwritten, in the order the system
    // writes it back (on the kernel's FAT: a new file's clusters and the FAT before the entry
    // that points at them, where the file's own fsync writes the entry first).
    virtual int sync_file_system(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int link(const char* from, const char* to);
    // renameat2(RENAME_NOREPLACE): never replaces an existing entry; EINVAL or ENOSYS where
    // the file system or the kernel cannot do it.
    virtual int rename_noreplace(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int fchmod(int fd, mode_t mode);
    virtual int ftruncate(int fd, off_t length);
    // The file system of an open file, from the file itself (never from the path's spelling);
    // other when it cannot be told.
    virtual FileSystemFamily file_system_family(int fd);
    // flock(LOCK_EX | LOCK_NB): an advisory lock held until the descriptor is closed.
    virtual int lock_exclusive(int fd);
    // realpath(3); nullopt on failure.
    virtual std::optional<std::string> real_path(const char* path);
    // Names of the entries of a directory (without "." and ".."); nullopt when unreadable.
    virtual std::optional<std::vector<std::string>> list_directory(const char* path);
    // Whether another program holds the file open for writing: 1, 0, or -1 (errno) when the
    // system cannot tell; asked before this program opens it for writing.
    virtual int written_elsewhere(const char* path);
    // The byte-range locks that tell emulators (QEMU) the file is written and shared with no
    // other writer: 0; -1 with EAGAIN when another program's locks say it uses the file.
    virtual int lock_image_bytes(int fd);
    // The backing file of a loop device, or nullopt when fd is none.
    virtual std::optional<std::string> loop_backing_file(int fd);
    // The FAT volume's serial number and the path inside it of an open file or directory,
    // where the system tells them; nullopt elsewhere.
    virtual std::optional<FatVolumePlace> fat_volume_place(int fd);
    // The program's directory of the user's state, made (mode 0700) where missing; nullopt
    // where none can be written.
    virtual std::optional<std::string> state_directory();

    // A change that a journal guards: what is written between begin and commit is one
    // change, which drop gives up. Nothing on a plain file system (each write stands as it
    // is synced); a disk image makes it one transaction of its own journal, so that a
    // change cut or given up never reaches the image. commit fails, the change still
    // begun, when it cannot be made durable.
    [[nodiscard]] virtual bool begin_guarded_change() { return true; }
    [[nodiscard]] virtual bool commit_guarded_change() { return true; }
    virtual void drop_guarded_change() {}
};

}  // namespace orbiconf::files
