#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {

// A power cut over the in-memory file system, as SQLite's test6.c models one.
//
// The live file system is MemoryFileOps, with its personality and its quirks. Beside it the
// model keeps the disk: what a power cut now would leave. A change reaches the disk only once
// synced:
//   - a write, pwrite, ftruncate or O_TRUNC is pending until an fsync of any descriptor on
//     that file, which makes every pending change of the file's bytes and length durable;
//   - a directory change (a file created, unlinked, renamed, linked) is pending until an fsync
//     of a descriptor opened on that directory (a rename: on either of its two), which makes
//     every pending change of that directory durable;
//   - on FAT (fat_through_kernel, fat_through_fuse, wherever mounted) the file's length and first
//   cluster are in
//     its directory entry, which an fsync of the file writes too: the changes of its directory
//     up to the last one naming the file become durable with its bytes;
//   - fixture set-up (put_file, make_directory) is on the disk at once; chmod and chown too.
//
// Crash and the next run:
//   crash_at_call(k)  calls 1 to k-1 run; call k and every later one fail with EIO and do
//                     nothing (calls() counts every FileOps call, from 1). k = calls() + 1
//                     cuts the power once the run is over.
//   crashing_call()   the name of call k ("fsync"), once made.
//   events()          the changes and syncs recorded so far (a sweep skips a cut that
//                     leaves the same disk as the one before).
//   pending()         the changes not on the disk, in call order, described for traces.
//   after_power_loss(fates)  a fresh file system (same personality, same current directory,
//                     no descriptor, no lock) holding the disk with fates[i] given to
//                     pending()[i] (missing ones are lost):
//                       kept, lost: the change is on the disk or not;
//                       torn_head, torn_tail: a write cut at a 512-byte boundary of the file
//                         (the middle one it crosses): only its bytes before the boundary,
//                         or only those after, reached the disk; a write inside one sector
//                         cannot tear and is lost; any other change torn is lost, except a
//                         creation on FAT: its entry reached the disk with the file's live
//                         length and its cluster chain did not, so that reading the file fails
//                         with EIO (and through the kernel that read turns the volume read-only:
//                         EROFS on every later write, as the vfat driver does); an empty
//                         file has no chain to lose, and stays.
//                     Kept changes are replayed in call order; one naming a file that is not
//                     there by then does nothing, so a lost creation means the file is gone.
//   after_power_loss(seed)   the same with fates_for_seed(seed, pending().size()).
//   fates_for_seed    0: all lost, 1: all kept, 2: all torn_head, 3: all torn_tail; others
//                     drawn at random from the seed.
//   every_fate_combination(n)  the 4^n ways n pending changes can end, for small n.
// Owners are not kept across a power cut.
class PowerLossFileOps : public MemoryFileOps {
public:
    explicit PowerLossFileOps(const std::string& current_directory = "/scratch",
                              const Personality& personality = {});

    enum class Fate { kept, lost, torn_head, torn_tail };
    static const char* fate_name(Fate fate);
    static std::vector<Fate> fates_for_seed(std::uint32_t seed, std::size_t count);
    static std::vector<std::vector<Fate>> every_fate_combination(std::size_t count);

    void crash_at_call(int k) { crash_at_ = k; }
    bool crashed() const { return crash_at_ != 0 && calls_ >= crash_at_; }
    int calls() const { return calls_; }
    // The name of call k once it was made ("fsync"), for traces; empty before.
    const std::string& crashing_call() const { return crashing_call_; }
    // Counts the changes and syncs recorded: of two like runs cut at different calls, the
    // same count means the same disk and the same pending changes.
    std::uint64_t events() const { return events_; }
    std::vector<std::string> pending() const;
    std::unique_ptr<PowerLossFileOps> after_power_loss(const std::vector<Fate>& fates);
    std::unique_ptr<PowerLossFileOps> after_power_loss(std::uint32_t seed) {
        return after_power_loss(fates_for_seed(seed, pending_.size()));
    }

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

protected:
    void stored(ino_t inode, std::size_t offset, const std::uint8_t* bytes,
                std::size_t size) override;
    void resized(ino_t inode, std::size_t length) override;
    void entry_added(const std::string& path, ino_t inode, mode_t mode) override;
    void entry_removed(const std::string& path, ino_t inode) override;
    void entry_moved(const std::string& from, const std::string& to, ino_t inode) override;
    void placed(const std::string& path, ino_t inode, mode_t mode,
                const std::vector<std::uint8_t>& bytes) override;

private:
    struct Change {
        enum class Kind { write, resize, add, remove, move } kind = Kind::write;
        ino_t inode = 0;
        std::string path;        // add, remove, move: the entry's path (move: where it was)
        std::string to;          // move: where it went
        std::size_t offset = 0;  // write: where; resize: the new length
        std::vector<std::uint8_t> bytes;
        bool names_entry() const {
            return kind == Kind::add || kind == Kind::remove || kind == Kind::move;
        }
        bool in_directory(const std::string& directory) const;
    };
    struct DiskFile {
        std::vector<std::uint8_t> bytes;
        mode_t mode = 0644;
    };
    // What the disk holds: each file's bytes, and the entries naming them.
    struct Disk {
        std::map<ino_t, DiskFile> files;
        std::map<std::string, ino_t> names;
        std::set<ino_t> broken;  // entries whose cluster chain was lost (FAT)
    };
    struct Open {
        ino_t inode = 0;
        bool directory = false;
        std::string path;
    };

    // Counts the call; false (errno EIO) once the power is gone.
    bool enter(const char* call);
    bool on_fat(const std::string& path) const;
    void apply(Disk& disk, const Change& change, Fate fate) const;
    // Moves the pending changes picked onto the disk, in call order.
    void make_durable(const std::vector<bool>& picked);
    void sync_file(ino_t inode);
    void sync_directory(const std::string& directory);
    std::string describe(const Change& change) const;
    bool broken(int fd) const;

    Disk disk_;
    std::vector<Change> pending_;
    std::map<int, Open> opens_;
    std::map<ino_t, std::size_t> live_lengths_;
    std::map<ino_t, std::string> last_names_;  // for the traces
    std::set<ino_t> broken_;                   // this file system's files that cannot be read
    std::string current_directory_;
    int calls_ = 0;
    int crash_at_ = 0;
    std::uint64_t events_ = 0;
    std::string crashing_call_;
};

}  // namespace orbiconf::testing
