#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::testing {

// A file system held in memory, for fuzzing and for tests that need speed or two runs on
// one file: directories, regular files with their mode, owner and link count, descriptors
// with offsets, and flock-style locks held per descriptor. Paths are resolved against a
// current directory; "." and ".." are understood, symbolic links are not. Whatever was
// changed (written, created, renamed, removed, given a new mode) is remembered by path, so
// that a caller can check that nothing outside a given directory was touched.
//
// The root directory is read-only unless made otherwise: a new file can only appear where
// the caller made a writable directory.
class MemoryFileOps : public files::FileOps {
public:
    explicit MemoryFileOps(const std::string& current_directory = "/scratch");

    // Fixture set-up; parent directories must exist. False when the path cannot be made.
    bool make_directory(const std::string& path, mode_t mode = 0755);
    bool put_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                  mode_t mode = 0644);
    // The bytes of a regular file, or nullopt.
    std::optional<std::vector<std::uint8_t>> contents(const std::string& path) const;
    // Absolute paths of every entry, directories included, in byte order.
    std::vector<std::string> all_paths() const;
    // Absolute paths of everything changed since construction (or forget_changes).
    const std::set<std::string>& changed_paths() const { return changed_; }
    void forget_changes() { changed_.clear(); }
    int open_descriptors() const { return static_cast<int>(descriptors_.size()); }
    // The absolute form of a path, "." and ".." resolved; empty when it names nothing
    // (empty, or ".." after something that is not a directory).
    std::string absolute(const std::string& path) const;

    int open(const char* path, int flags, mode_t mode = 0) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override;
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override;
    off_t lseek(int fd, off_t offset, int whence) override;
    int fstat(int fd, struct stat* info) override;
    int stat(const char* path, struct stat* info) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int rename(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int rename_noreplace(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int fchmod(int fd, mode_t mode) override;
    int lock_exclusive(int fd) override;
    int ftruncate(int fd, off_t length) override;
    files::FileSystemFamily file_system_family(int fd) override;
    std::optional<std::string> real_path(const char* path) override;
    std::optional<std::vector<std::string>> list_directory(const char* path) override;

private:
    struct Node {
        bool directory = false;
        mode_t mode = 0;
        uid_t owner = 0;
        gid_t group = 0;
        ino_t inode = 0;
        nlink_t links = 0;
        std::vector<std::uint8_t> data;
        int locked_by = -1;  // the descriptor holding the lock, if any
    };
    struct Descriptor {
        std::shared_ptr<Node> node;
        std::string path;
        int flags = 0;
        std::size_t offset = 0;
    };

    std::shared_ptr<Node> find(const std::string& absolute_path) const;
    std::shared_ptr<Node> parent_of(const std::string& absolute_path, int& error) const;
    Descriptor* descriptor(int fd);
    std::shared_ptr<Node> make_node(bool directory, mode_t mode);
    ssize_t transfer_in(Descriptor& file, void* buffer, size_t size, std::size_t offset);
    ssize_t transfer_out(Descriptor& file, const void* buffer, size_t size, std::size_t offset);
    int move(const char* from, const char* to, bool replace);
    static void describe(const Node& node, struct stat* info);

    std::string current_directory_;
    std::map<std::string, std::shared_ptr<Node>> entries_;
    std::map<int, Descriptor> descriptors_;
    std::set<std::string> changed_;
    int next_fd_ = 3;
    ino_t next_inode_ = 1;
};

}  // namespace orbiconf::testing
