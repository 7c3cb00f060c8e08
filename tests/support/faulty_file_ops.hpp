#pragma once

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::testing {

// The real file system, with a log of every call and faults on demand.
//
// Calls are counted from 1, per operation and overall. An armed fault makes a chosen call
// fail with a chosen errno without doing anything (close excepted: it still releases the
// descriptor, as Linux does). The usual loop checks that no single failing call can spoil
// a file:
//
//     FaultyFileOps probe;                      // a run without faults counts the calls
//     save(probe);
//     for (int k = 1; k <= probe.total_calls(); ++k) {
//         SCOPED_TRACE(probe.describe(k));      // "call 7: write fd 5"
//         FaultyFileOps files;
//         files.fail_any_call(k, EIO);
//         ... rebuild the fixture, save(files), compare the bytes ...
//     }
//
// Pass it to Harness to run a whole screen on it. It works on the real file system, or on
// the file operations given (a memory file system, say).
class FaultyFileOps : public files::FileOps {
public:
    explicit FaultyFileOps(files::FileOps* below = nullptr)
        : below_(below != nullptr ? below : &real_) {}

    enum class Op {
        open,
        read,
        write,
        pread,
        pwrite,
        lseek,
        fstat,
        stat,
        fsync,
        close,
        rename,
        link,
        unlink,
        fchown,
        fchmod,
        real_path,
        list_directory,
        rename_noreplace,
        lock_exclusive,
        ftruncate,
        file_system_family,
        written_elsewhere,
        lock_image_bytes,
        loop_backing_file,
    };

    struct Call {
        Op op;
        std::string detail;   // the path (or "from -> to"), or "fd N"
        bool failed = false;  // an armed fault fired on this call
        int result = 0;       // what open returned: the descriptor, or -1
    };

    // The nth call (from 1) of op fails with error.
    void fail_call(Op op, int nth, int error = EIO);
    // The nth call and every later call of op fail with error (a full disk, say).
    void fail_calls_from(Op op, int nth, int error = EIO);
    // The nth call overall, whatever its operation, fails with error.
    void fail_any_call(int nth, int error = EIO);
    // The nth call overall and every call after it fail: the process as a kill leaves it.
    void fail_every_call_from(int nth, int error = EIO);
    // Every call of op whose detail (path, "from -> to") contains part fails with error:
    // ".orbiconf-" picks the temporaries.
    void fail_matching(Op op, const std::string& part, int error = EIO);
    // The run is killed at the nth call overall: that call and every later one does
    // nothing and fails (close still releases its descriptor, as the end of a process
    // does), except that a write or pwrite killed midway stores the first half of its bytes.
    void kill_at_call(int nth) { kill_at_ = nth; }
    // read, write, pread and pwrite move at most max_bytes per call (short transfers).
    void limit_transfers(std::size_t max_bytes) { transfer_limit_ = max_bytes; }
    // Forgets faults, limits, counts and the log.
    void reset();

    int calls(Op op) const;
    int total_calls() const { return static_cast<int>(log_.size()); }
    bool fault_fired() const;
    const std::vector<Call>& log() const { return log_; }
    // "call 7: write fd 5", for traces; k counts from 1 as the faults do.
    std::string describe(int k) const;
    static const char* op_name(Op op);

    int open(const char* path, int flags, mode_t mode = 0) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override;
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override;
    off_t lseek(int fd, off_t offset, int whence) override;
    int fstat(int fd, struct stat* info) override;
    int stat(const char* path, struct stat* info) override;
    int fsync(int fd) override;
    // Counted as the fsync it ends in.
    int sync_file_system(int fd) override { return fsync(fd); }
    int close(int fd) override;
    int rename(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int fchmod(int fd, mode_t mode) override;
    std::optional<std::string> real_path(const char* path) override;
    std::optional<std::vector<std::string>> list_directory(const char* path) override;
    int rename_noreplace(const char* from, const char* to) override;
    int lock_exclusive(int fd) override;
    int ftruncate(int fd, off_t length) override;
    files::FileSystemFamily file_system_family(int fd) override;
    int written_elsewhere(const char* path) override;
    int lock_image_bytes(int fd) override;
    std::optional<std::string> loop_backing_file(int fd) override;
    // Passed below as they are, never logged nor failed.
    std::optional<files::FatVolumePlace> fat_volume_place(int fd) override {
        return below_->fat_volume_place(fd);
    }
    std::optional<std::string> state_directory() override { return below_->state_directory(); }
    bool begin_guarded_change() override { return below_->begin_guarded_change(); }
    bool commit_guarded_change() override { return below_->commit_guarded_change(); }
    void drop_guarded_change() override { below_->drop_guarded_change(); }

private:
    struct Fault {
        std::optional<Op> op;  // none: any operation
        int nth;
        bool onward;
        int error;
        std::string part;  // when set, the calls whose detail holds it, whatever nth
    };

    // Logs the call; true (errno set) when it must fail.
    bool enter(Op op, std::string detail);
    size_t limit(size_t size) const { return transfer_limit_ < size ? transfer_limit_ : size; }

    files::FileOps real_;
    files::FileOps* below_;
    std::vector<Fault> faults_;
    std::vector<Call> log_;
    std::size_t transfer_limit_ = static_cast<std::size_t>(-1);
    int kill_at_ = 0;
};

}  // namespace orbiconf::testing
