#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::files::fat {

// The file operations of a run under --image: every path is one inside the image, but
// those of the user's state directory, where the journals of the data files live, which
// are the host's. A save cut on a mount of the volume is thus put right under --image, and
// the other way round: both name the journal after the volume's serial number and the
// file's path inside it. Descriptors of the host are told apart from the image's by a
// range of their own.
class HostStateRouting : public FileOps {
public:
    HostStateRouting(FileOps& image, FileOps& host);

    int open(const char* path, int flags, mode_t mode = 0) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override;
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override;
    off_t lseek(int fd, off_t offset, int whence) override;
    int fstat(int fd, struct stat* info) override;
    int stat(const char* path, struct stat* info) override;
    int fsync(int fd) override;
    int sync_file_system(int fd) override;
    int close(int fd) override;
    int rename(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int rename_noreplace(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int fchmod(int fd, mode_t mode) override;
    int ftruncate(int fd, off_t length) override;
    FileSystemFamily file_system_family(int fd) override;
    int lock_exclusive(int fd) override;
    std::optional<std::string> real_path(const char* path) override;
    std::optional<std::vector<std::string>> list_directory(const char* path) override;
    std::optional<FatVolumePlace> fat_volume_place(int fd) override;
    std::optional<std::string> state_directory() override;
    [[nodiscard]] bool begin_guarded_change() override;
    [[nodiscard]] bool commit_guarded_change() override;
    void drop_guarded_change() override;

private:
    // Whether path is the state directory or lies inside it.
    bool on_host(const char* path) const;
    // The operations and the descriptor they know for one of ours; -1 (EBADF) for none.
    FileOps& owner(int fd, int& theirs);

    FileOps& image_;
    FileOps& host_;
    std::optional<std::string> state_;
    std::map<int, int> host_descriptors_;  // ours -> the host's
    int next_host_fd_;
};

}  // namespace orbiconf::files::fat
