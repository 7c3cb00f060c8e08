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

    // How the file system behaves beyond POSIX's plain rules, as the disks of a server do.
    struct Personality {
        const char* name = "ordinary";
        files::FileSystemFamily family = files::FileSystemFamily::other;
        int owner_error = 0;           // fchown and fchmod fail with it (FAT: EPERM or ENOSYS)
        int link_error = 0;            // link fails with it (FAT: EPERM)
        int noreplace_error = 0;       // rename_noreplace fails with it (fusefat: EINVAL)
        bool read_only_mount = false;  // EROFS on every open for writing and every change
        // fusefat: a write through a descriptor whose reads reached the end of the file is
        // reported done and lands nowhere.
        bool loses_write_after_reading_to_end = false;
        std::size_t largest_write = static_cast<std::size_t>(-1);  // short writes
        bool writes_return_zero = false;  // every write answers 0 (nothing written)
        int lost_write = 0;  // the nth write or pwrite (from 1) is reported done but lost
    };
    static Personality fat_through_fuse();
    static Personality fat_through_kernel();
    static Personality read_only();
    void set_personality(const Personality& personality) { personality_ = personality; }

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
    // Descriptors open on the file that path names now.
    int descriptors_on(const std::string& path) const;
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
    // As a Linux read lease tells it: 1 while any descriptor writes the file.
    int written_elsewhere(const char* path) override;
    // QEMU's byte-range locks, held per descriptor; EAGAIN while another descriptor, or the
    // emulator of hold_as_emulator, holds them.
    int lock_image_bytes(int fd) override;
    std::optional<std::string> loop_backing_file(int fd) override;
    // Another program (QEMU) holds its byte-range locks on the file at path, or no longer.
    void hold_as_emulator(const std::string& path, bool held = true);

private:
    struct Node {
        bool directory = false;
        mode_t mode = 0;
        uid_t owner = 0;
        gid_t group = 0;
        ino_t inode = 0;
        nlink_t links = 0;
        std::vector<std::uint8_t> data;
        int locked_by = -1;           // the descriptor holding the lock, if any
        std::set<int> byte_locks;     // descriptors holding the emulators' byte-range locks
        bool emulator_locks = false;  // another program holds them
    };
    struct Descriptor {
        std::shared_ptr<Node> node;
        std::string path;
        int flags = 0;
        std::size_t offset = 0;
        bool read_to_end = false;  // a read on it reached the end of the file
    };

    std::shared_ptr<Node> find(const std::string& absolute_path) const;
    std::shared_ptr<Node> parent_of(const std::string& absolute_path, int& error) const;
    Descriptor* descriptor(int fd);
    std::shared_ptr<Node> make_node(bool directory, mode_t mode);
    ssize_t transfer_in(Descriptor& file, void* buffer, size_t size, std::size_t offset);
    ssize_t transfer_out(Descriptor& file, const void* buffer, size_t size, std::size_t offset);
    // The personality's answer to a write of size bytes: the count to report, with lost
    // set when nothing is to be stored; -1 for none (the write goes on as usual).
    ssize_t personal_write(Descriptor& file, size_t& size, bool& lost);
    int move(const char* from, const char* to, bool replace);
    static void describe(const Node& node, struct stat* info);

    std::string current_directory_;
    std::map<std::string, std::shared_ptr<Node>> entries_;
    std::map<int, Descriptor> descriptors_;
    std::set<std::string> changed_;
    Personality personality_;
    int writes_ = 0;
    int next_fd_ = 3;
    ino_t next_inode_ = 1;
};

}  // namespace orbiconf::testing
