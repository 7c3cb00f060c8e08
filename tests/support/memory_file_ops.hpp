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
        // FUSE without hard_remove: a file unlinked while open is renamed
        // ".fuse_hidden<inode><count>" in its directory, and removed at its last close.
        bool hides_open_unlinked = false;
    };
    static Personality fat_through_fuse();
    static Personality fat_through_kernel();
    static Personality read_only();
    void set_personality(const Personality& personality) { personality_ = personality; }
    const Personality& personality() const { return personality_; }
    // Another file system mounted on an existing directory: what lies under it has that
    // personality and a device number of its own, and a rename or link across is refused
    // (EXDEV). False when directory is not one (or is the root).
    bool mount(const std::string& directory, const Personality& personality);
    const std::map<std::string, Personality>& mounts() const { return mounts_; }
    // The personality of the file system an absolute path lies on.
    const Personality& personality_of(const std::string& absolute_path) const;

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
    // The fsync of that file: the model keeps no order between files.
    int sync_file_system(int fd) override { return fsync(fd); }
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

    // The user's state directory, where the journals go (made with make_directory first);
    // unset, none can be written and they go beside their files.
    void set_state_directory(const std::string& path) { state_directory_ = path; }
    // Shows what lies under mount_point as a mount of the FAT volume of that serial number.
    void set_fat_volume(std::uint32_t serial, const std::string& mount_point) {
        fat_volume_ = files::FatVolumePlace{serial, mount_point};
    }
    std::optional<std::string> state_directory() override;
    // The FAT volume set_fat_volume shows, if any.
    const std::optional<files::FatVolumePlace>& fat_volume() const { return fat_volume_; }
    std::optional<files::FatVolumePlace> fat_volume_place(int fd) override;

protected:
    // The file system an absolute path lies on given another personality (a remount).
    void set_personality_of(const std::string& absolute_path, const Personality& personality);

    // What each change did to the file system, for a subclass that keeps a disk's view of it
    // (the power-loss model). Fixture set-up (put_file) is reported as placed, not stored.
    virtual void stored(ino_t /*inode*/, std::size_t /*offset*/, const std::uint8_t* /*bytes*/,
                        std::size_t /*size*/) {}
    virtual void resized(ino_t /*inode*/, std::size_t /*length*/) {}
    virtual void entry_added(const std::string& /*path*/, ino_t /*inode*/, mode_t /*mode*/) {}
    virtual void entry_removed(const std::string& /*path*/, ino_t /*inode*/) {}
    // from's entry now at to (replacing what to named).
    virtual void entry_moved(const std::string& /*from*/, const std::string& /*to*/,
                             ino_t /*inode*/) {}
    virtual void placed(const std::string& /*path*/, ino_t /*inode*/, mode_t /*mode*/,
                        const std::vector<std::uint8_t>& /*bytes*/) {}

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
        long data_changes = 0;        // its modification and change times, in seconds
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
    // Under hides_open_unlinked: the unlinked open file renamed aside instead of removed.
    void hide(const std::string& full, const std::shared_ptr<Node>& node);
    static void describe(const Node& node, dev_t device, struct stat* info);
    // The mount point an absolute path lies under ("" for the root file system).
    std::string mount_of(const std::string& absolute_path) const;
    dev_t device_of(const std::string& absolute_path) const;

    std::string current_directory_;
    std::map<std::string, std::shared_ptr<Node>> entries_;
    std::map<int, Descriptor> descriptors_;
    std::set<std::string> changed_;
    std::map<const Node*, std::string> hidden_;  // open files unlinked, by their hidden name
    Personality personality_;
    std::optional<std::string> state_directory_;
    std::optional<files::FatVolumePlace> fat_volume_;  // the serial and the mount point
    std::map<std::string, Personality> mounts_;        // by mount point
    int writes_ = 0;
    int next_fd_ = 3;
    ino_t next_inode_ = 1;
};

}  // namespace orbiconf::testing
