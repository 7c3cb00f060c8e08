#pragma once

#include <cstddef>
#include <cstdint>

#include "files/file_handle.hpp"
#include "files/file_ops.hpp"

// The steps that the safe save and the safe creation share.
namespace orbiconf::files {

// Writes size bytes at the file's position (write_all) or at offset (pwrite_all), looping
// on short writes and EINTR; a call that moves nothing fails with EIO rather than spin.
[[nodiscard]] bool write_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size);
[[nodiscard]] bool pwrite_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size,
                              std::size_t offset);

// What a file system answers to a call it does not implement.
bool unsupported_call(int error);

// A call this file system or this user may not make (EPERM), or one it does not implement:
// FAT refuses fchown, fchmod and link so.
bool refused_call(int error);

// Syncs a directory that stays open; true also where the file system cannot sync one.
[[nodiscard]] bool sync_directory_entries(FileOps& files, int directory);

// The new file is in place; it is saved only once its directory entry is on disk.
// Some file systems cannot sync a directory (EINVAL, ENOSYS): nothing more can be done there.
[[nodiscard]] bool sync_directory(FileOps& files, FileHandle& directory);

}  // namespace orbiconf::files
