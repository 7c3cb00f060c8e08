#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_names.hpp"

// The system's own file calls, one per call of the file layer's seam (files::FileOps), in
// POSIX terms on every system: return values and errno are those of the POSIX call. The
// POSIX and Windows implementations live in platform/posix/ and platform/windows/.
namespace orbiconf::platform {

// The family of file system that holds an open file, which decides how a save writes it.
enum class FileSystemFamily {
    other,                  // a rename puts a new file under the name without loss
    fat,                    // FAT, FAT32, exFAT: a rename gives the file a new directory entry
    fat_without_dos_names,  // a FAT driver that gives the entries it creates no 8.3 name (fusefat)
};

// Where an open file or directory lives on a FAT volume, as the system tells it: the
// volume's serial number and the path from the volume's root, '/'-separated and starting
// with '/' ("/ORBI/PRINTER.SYS"). The same volume seen through another mount, or as a disk
// image, gives the same place.
struct FatVolumePlace {
    std::uint32_t serial = 0;
    std::string path;
};

// renameat2(RENAME_NOREPLACE) for rename_noreplace, flock(LOCK_EX | LOCK_NB) for
// lock_exclusive, realpath(3) for real_path; list_directory leaves out "." and "..".
int system_open(const char* path, int flags, mode_t mode);
ssize_t system_read(int fd, void* buffer, size_t size);
ssize_t system_write(int fd, const void* buffer, size_t size);
ssize_t system_pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t system_pwrite(int fd, const void* buffer, size_t size, off_t offset);
off_t system_lseek(int fd, off_t offset, int whence);
int system_fstat(int fd, struct stat* info);
int system_stat(const char* path, struct stat* info);
int system_fsync(int fd);
// syncfs(2) where the system has it, fsync elsewhere.
int system_sync_file_system(int fd);
int system_close(int fd);
int system_rename(const char* from, const char* to);
int system_link(const char* from, const char* to);
int system_rename_noreplace(const char* from, const char* to);
int system_unlink(const char* path);
int system_fchown(int fd, uid_t owner, gid_t group);
int system_fchmod(int fd, mode_t mode);
int system_ftruncate(int fd, off_t length);
FileSystemFamily system_file_system_family(int fd);
int system_lock_exclusive(int fd);
std::optional<std::string> system_real_path(const char* path);
std::optional<std::vector<std::string>> system_list_directory(const char* path);
// nullopt where the system does not tell (not FAT, or a driver without the call).
std::optional<FatVolumePlace> system_fat_volume_place(int fd);
// The program's directory of the user's state, made (mode 0700) where missing:
// $XDG_STATE_HOME/orbiconf, by default ~/.local/state/orbiconf; %LOCALAPPDATA%\orbiconf on
// Windows. nullopt where none can be made or written.
std::optional<std::string> system_state_directory();
// chdir(2): the directory relative paths are taken in from then on.
int system_change_directory(const char* path);

// Whether another program holds the file open for writing: 1 yes, 0 no, -1 (errno) when the
// system cannot tell. Asked before the caller opens the file for writing itself. On Linux a
// read lease, which cannot be had while any descriptor writes the file (only its owner may
// take one: EACCES otherwise); on Windows an open that shares reading only.
int system_written_elsewhere(const char* path);
// Takes the byte-range locks by which the programs sharing a disk image (QEMU first) tell
// each other what they do with it, as a writer that lets no other writer in: 0; -1 with
// EAGAIN when another program's locks say it uses the file, another errno where the system
// or the file system has no such locks.
int system_lock_image_bytes(int fd);
// The file whose bytes a loop device shows (its backing file), or nullopt when fd is not a
// loop device with one that can be named.
std::optional<std::string> system_loop_backing_file(int fd);

}  // namespace orbiconf::platform
