#pragma once

#include <string>

#include "files/file_ops.hpp"

namespace orbiconf::app {

// The file system as a report sees it: whatever name a loader asks for, it reads the one
// file it was given, read-only (a read-only file is reported like any other), without a
// lock; every call that would change anything fails with EROFS.
class ReportFileReader : public files::FileOps {
public:
    explicit ReportFileReader(std::string path) : path_(std::move(path)) {}

    int open(const char* path, int flags, mode_t mode = 0) override;
    int stat(const char* path, struct stat* info) override;
    int fstat(int fd, struct stat* info) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override;
    int fsync(int fd) override;
    int rename(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int rename_noreplace(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int fchmod(int fd, mode_t mode) override;
    int lock_exclusive(int fd) override;
    std::optional<std::string> real_path(const char* path) override;
    std::optional<std::vector<std::string>> list_directory(const char* path) override;

private:
    std::string path_;
};

}  // namespace orbiconf::app
