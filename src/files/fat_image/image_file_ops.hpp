#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/fat_image/dos_clock.hpp"
#include "files/fat_image/fat_volume.hpp"
#include "files/fat_image/image_paths.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files::fat {

// The file operations of the program over a FAT volume inside an image: paths are paths
// inside the volume (from a current directory of its own), descriptors its own.
//
// Every change is held until an fsync of any descriptor, an unlink or the end of the run,
// and then reaches the image as one transaction under the image's journal. A save writes
// the file's clusters in place, so its entry (name, attributes, creation date) stays; a
// file that grows gets clusters first-free; a new file gets an 8.3 entry. A file's entry is
// dated when a transaction that changes its bytes or its length is committed, so that a
// write putting back the bytes the image holds leaves it as it was. The program's own
// hidden helpers (".NAME.orbiconf-…", which no 8.3 name can hold) live in memory only: the
// image's journal already makes each transaction whole. Other programs (mtools, an
// emulator) may write the image between two calls: outside a transaction every call reads
// afresh what it depends on (entries, chains, the FAT, FSInfo).
//
// A save or creation under the program's journal is one transaction, from the guarded
// change's beginning (the journal's writing) to its commit (before the journal's removal):
// its fsyncs and unlinks commit nothing, the commit makes it all durable (and fails, the
// change still begun, when the image's commit fails), and a change dropped (the journal
// left behind) never reaches the image. A failure half-way through, and the old bytes put
// back after it, then never reach the image as a change of their own.
//
// Refused: rename, link and rename without replacing (EPERM, ENOTSUP), owners and modes and
// the questions about other programs sharing a file (ENOSYS: the image file answers those);
// every write on an image opened read-only (EROFS); opening a file with the read-only
// attribute for writing (EACCES); a file whose chain is faulty or shares a cluster with
// another entry or chain (EIO).
class ImageFileOps : public FileOps {
public:
    explicit ImageFileOps(std::unique_ptr<Volume> volume,
                          std::function<DosTimestamp()> clock = dos_now);
    // The changes still held go to the image.
    ~ImageFileOps() override;
    ImageFileOps(const ImageFileOps&) = delete;
    ImageFileOps& operator=(const ImageFileOps&) = delete;
    ImageFileOps(ImageFileOps&&) = delete;
    ImageFileOps& operator=(ImageFileOps&&) = delete;

    // Makes path (inside the image) the directory relative paths start from.
    [[nodiscard]] bool change_directory(const std::string& path);
    // "/" or "/ORBI/SALLE1", as the volume spells it.
    std::string current_directory() const;
    Volume& volume() { return *volume_; }

    int open(const char* path, int flags, mode_t mode = 0) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override;
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override;
    off_t lseek(int fd, off_t offset, int whence) override;
    int fstat(int fd, struct stat* info) override;
    int stat(const char* path, struct stat* info) override;
    int fsync(int fd) override;
    int sync_file_system(int fd) override { return fsync(fd); }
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
    int written_elsewhere(const char* path) override;
    int lock_image_bytes(int fd) override;
    std::optional<std::string> loop_backing_file(int fd) override;
    // The boot sector's serial number and the path inside the volume.
    std::optional<FatVolumePlace> fat_volume_place(int fd) override;
    std::optional<std::string> state_directory() override;
    [[nodiscard]] bool begin_guarded_change() override;
    [[nodiscard]] bool commit_guarded_change() override;
    void drop_guarded_change() override;

private:
    struct Scratch {
        std::vector<std::uint8_t> data;
        mode_t mode = 0600;
        int locked_by = -1;
    };
    enum class Kind { file, directory, scratch };
    struct Descriptor {
        Kind kind = Kind::file;
        int flags = 0;
        std::uint64_t offset = 0;
        std::uint64_t entry_offset = 0;  // file, and directory other than the root
        ShortName short_name{};          // file: the entry must still carry it
        std::string path;                // file and directory: inside the volume
        DirectoryPlace directory;        // directory
        std::shared_ptr<Scratch> scratch;
    };

    Descriptor* descriptor(int fd);
    // The file's entry, checked to be the one opened (not deleted and reused meanwhile).
    std::optional<DirectoryEntry> file_entry(const Descriptor& file);
    int open_scratch(const std::string& key, int flags, mode_t mode);
    // false (errno EIO) when another entry or chain uses a cluster of the file's.
    bool shares_no_cluster(const ListedEntry& listed);
    int open_located(const Located& located, int flags);
    int create_file(const Located& located);
    int new_descriptor(Descriptor descriptor);
    ssize_t read_at(Descriptor& file, void* buffer, size_t size, std::uint64_t offset);
    ssize_t write_at(Descriptor& file, const void* buffer, size_t size, std::uint64_t offset);
    void describe_entry(const DirectoryEntry& entry, std::uint64_t entry_offset,
                        struct stat* info) const;
    void describe_root(struct stat* info) const;
    void describe_scratch(const Scratch& scratch, struct stat* info) const;
    // The key of a helper file of the program, or "" when path names none.
    std::string scratch_key(const std::string& path);
    // Commits the transaction, unless a journal holds it open.
    [[nodiscard]] bool commit();
    // Dates the files the transaction changed, then commits it; on a failure it is dropped.
    [[nodiscard]] bool commit_now();
    [[nodiscard]] bool date_changed_files();
    bool file_changed(std::uint64_t entry_offset, const DirectoryEntry& entry);
    // Every call starts from what the image holds now, unless a transaction is under way:
    // nothing read from it is trusted across a wait for a key.
    void afresh();
    // A change of the file whose entry is at entry_offset (0: a new one) is made: a file
    // created in this transaction no longer stands alone in it.
    void changing(std::uint64_t entry_offset);

    std::unique_ptr<Volume> volume_;
    std::function<DosTimestamp()> clock_;
    std::vector<std::string> current_;
    std::map<int, Descriptor> descriptors_;
    std::map<std::uint64_t, int> locks_;  // entry offset -> the descriptor holding its lock
    std::map<std::string, std::shared_ptr<Scratch>> scratch_;
    std::map<std::uint64_t, ShortName> written_;  // entry offset -> name: files to date
    // The file the transaction created, with the transaction as it stood before, while no
    // other file changed after it: removed again, it leaves nothing of itself behind.
    struct Creation {
        std::uint64_t entry_offset = 0;
        SectorStore::Mark before;
        bool alone = true;
    };
    std::optional<Creation> creation_;
    bool guarded_ = false;  // a guarded change holds the transaction open
    // The last file found to share no cluster: its entry, its chain, and the bytes the store
    // had written then (the image as this run left it).
    struct SharesNothing {
        std::uint64_t entry_offset = 0;
        std::vector<std::uint32_t> chain;
        std::uint64_t written = 0;
        bool operator==(const SharesNothing&) const = default;
    };
    std::optional<SharesNothing> shares_nothing_;
    int next_fd_ = 3;
};

}  // namespace orbiconf::files::fat
