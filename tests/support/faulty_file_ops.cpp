/*
 * Forwards file operations to another set of them, numbering the calls and failing chosen ones. An
 * operation first passes through enter, which appends the call to the log, then checks the kill
 * point and the armed faults. If enter returns true, the operation reports failure with errno set,
 * without reaching the layer below except in close and in a write cut short by a kill. The log is
 * also the counter: call numbers, per operation and overall, come from its entries, so arming and
 * resetting need no separate counts.
 */
#include "support/faulty_file_ops.hpp"

#include <unistd.h>

#include <algorithm>

namespace orbiconf::testing {

namespace {
// This exact form is what fail_matching searches for calls made on a descriptor. The search is for
// a substring, so "fd 1" also picks "fd 12".
std::string fd_detail(int fd) {
    return "fd " + std::to_string(fd);
}
}  // namespace

void FaultyFileOps::fail_call(Op op, int nth, int error) {
    // Counted among calls of op alone: with nth 2 the first write passes, the second fails and the
    // third passes again.
    faults_.push_back({op, nth, false, error, {}});
}

void FaultyFileOps::fail_calls_from(Op op, int nth, int error) {
    faults_.push_back({op, nth, true, error, {}});
}

void FaultyFileOps::fail_any_call(int nth, int error) {
    // An empty operation makes enter compare nth with the overall call number.
    faults_.push_back({std::nullopt, nth, false, error, {}});
}

void FaultyFileOps::fail_every_call_from(int nth, int error) {
    faults_.push_back({std::nullopt, nth, true, error, {}});
}

void FaultyFileOps::fail_matching(Op op, const std::string& part, int error) {
    // While part is not empty, nth and the onward flag are ignored. With an empty part, enter
    // falls back to counting, and 0 with onward set fails every call of op.
    faults_.push_back({op, 0, true, error, part});
}

// Clearing the log restarts the numbering at 1, so faults armed afterwards count from here. The
// largest size_t as the limit leaves transfer sizes unchanged. Descriptors open below stay open.
void FaultyFileOps::reset() {
    faults_.clear();
    log_.clear();
    kill_at_ = 0;
    transfer_limit_ = static_cast<std::size_t>(-1);
}

// Failed calls are counted too, since enter logs a call before deciding its fate.
int FaultyFileOps::calls(Op op) const {
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [op](const Call& call) { return call.op == op; }));
}

// Calls stopped by the kill point count as fired. An error that comes from the layer below, or a
// transfer shortened by the limit, does not.
bool FaultyFileOps::fault_fired() const {
    return std::any_of(log_.begin(), log_.end(), [](const Call& call) { return call.failed; });
}

std::string FaultyFileOps::describe(int k) const {
    std::string text = "call " + std::to_string(k) + ": ";
    // A k outside the log gives "(none)" instead of an index out of range; call 7 is log_[6].
    if (k < 1 || k > total_calls()) return text + "(none)";
    const Call& call = log_[static_cast<std::size_t>(k - 1)];
    return text + op_name(call.op) + " " + call.detail;
}

const char* FaultyFileOps::op_name(Op op) {
    switch (op) {
        case Op::open:
            return "open";
        case Op::read:
            return "read";
        case Op::write:
            return "write";
        case Op::pread:
            return "pread";
        case Op::pwrite:
            return "pwrite";
        case Op::lseek:
            return "lseek";
        case Op::fstat:
            return "fstat";
        case Op::stat:
            return "stat";
        case Op::fsync:
            return "fsync";
        case Op::close:
            return "close";
        case Op::rename:
            return "rename";
        case Op::link:
            return "link";
        case Op::unlink:
            return "unlink";
        case Op::fchown:
            return "fchown";
        case Op::fchmod:
            return "fchmod";
        case Op::real_path:
            return "real_path";
        case Op::list_directory:
            return "list_directory";
        case Op::rename_noreplace:
            return "rename_noreplace";
        case Op::lock_exclusive:
            return "lock_exclusive";
        case Op::ftruncate:
            return "ftruncate";
        case Op::file_system_family:
            return "file_system_family";
        case Op::written_elsewhere:
            return "written_elsewhere";
        case Op::lock_image_bytes:
            return "lock_image_bytes";
        case Op::loop_backing_file:
            return "loop_backing_file";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

bool FaultyFileOps::enter(Op op, std::string detail) {
    // Both numbers are taken before the call is logged, hence the + 1; after the push_back they
    // would be one too high.
    const int overall = total_calls() + 1;
    const int own = calls(op) + 1;
    log_.push_back({op, std::move(detail), false});
    // The kill point is tested before the armed faults, so from there on errno is EIO whatever
    // else is armed. 0 means no kill.
    if (kill_at_ > 0 && overall >= kill_at_) {
        log_.back().failed = true;
        errno = EIO;
        return true;
    }
    // Faults are tried in the order they were armed, and the first that matches sets errno.
    for (const Fault& fault : faults_) {
        if (!fault.part.empty()) {
            // The detail is read back from the log because the parameter was moved into it.
            if (fault.op == op && log_.back().detail.find(fault.part) != std::string::npos) {
                log_.back().failed = true;
                errno = fault.error;
                return true;
            }
            continue;
        }
        // For a fault tied to another operation the count is 0, which skips it. If the log holds 4
        // calls, one of them a read, a new read has own 2 and overall 5: a fault on the second
        // read fires, and so does one on any fifth call.
        const int count = fault.op ? (*fault.op == op ? own : 0) : overall;
        if (count == 0) continue;
        if (count == fault.nth || (fault.onward && count > fault.nth)) {
            log_.back().failed = true;
            errno = fault.error;
            return true;
        }
    }
    return false;
}

int FaultyFileOps::open(const char* path, int flags, mode_t mode) {
    if (enter(Op::open, path)) {
        log_.back().result = -1;
        return -1;
    }
    const int fd = below_->open(path, flags, mode);
    // Also records a -1 from the layer below, with failed left false, which tells a genuine error
    // from an armed one.
    log_.back().result = fd;
    return fd;
}

ssize_t FaultyFileOps::read(int fd, void* buffer, size_t size) {
    if (enter(Op::read, fd_detail(fd))) return -1;
    return below_->read(fd, buffer, limit(size));
}

ssize_t FaultyFileOps::write(int fd, const void* buffer, size_t size) {
    // Must be worked out before enter, which adds this call to the log. Only the call exactly at
    // the kill point leaves bytes behind; later ones store nothing.
    const bool killed_now = total_calls() + 1 == kill_at_;
    if (enter(Op::write, fd_detail(fd))) {
        // A killed write of 7 bytes stores 3, and one of a single byte stores none. The caller
        // still gets -1.
        if (killed_now && size / 2 > 0) {
            below_->write(fd, buffer, size / 2);
            // The partial write may have changed errno, so the error of the kill is put back.
            errno = EIO;
        }
        return -1;
    }
    return below_->write(fd, buffer, limit(size));
}

ssize_t FaultyFileOps::pread(int fd, void* buffer, size_t size, off_t offset) {
    if (enter(Op::pread, fd_detail(fd))) return -1;
    return below_->pread(fd, buffer, limit(size), offset);
}

ssize_t FaultyFileOps::pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    // Same order as in write: decided before enter logs the call.
    const bool killed_now = total_calls() + 1 == kill_at_;
    if (enter(Op::pwrite, fd_detail(fd))) {
        if (killed_now && size / 2 > 0) {
            below_->pwrite(fd, buffer, size / 2, offset);
            errno = EIO;
        }
        return -1;
    }
    return below_->pwrite(fd, buffer, limit(size), offset);
}

off_t FaultyFileOps::lseek(int fd, off_t offset, int whence) {
    if (enter(Op::lseek, fd_detail(fd))) return -1;
    return below_->lseek(fd, offset, whence);
}

int FaultyFileOps::fstat(int fd, struct stat* info) {
    if (enter(Op::fstat, fd_detail(fd))) return -1;
    return below_->fstat(fd, info);
}

int FaultyFileOps::stat(const char* path, struct stat* info) {
    if (enter(Op::stat, path)) return -1;
    return below_->stat(path, info);
}

int FaultyFileOps::fsync(int fd) {
    if (enter(Op::fsync, fd_detail(fd))) return -1;
    return below_->fsync(fd);
}

int FaultyFileOps::close(int fd) {
    if (enter(Op::close, fd_detail(fd))) {
        // A failed close still releases the descriptor on Linux; so does this one.
        const int error = errno;
        below_->close(fd);
        // The close below may overwrite errno, and the caller must see the armed error.
        errno = error;
        return -1;
    }
    return below_->close(fd);
}

int FaultyFileOps::rename(const char* from, const char* to) {
    // Both paths go into the detail, so fail_matching can pick the call by its source or its
    // target.
    if (enter(Op::rename, std::string(from) + " -> " + to)) return -1;
    return below_->rename(from, to);
}

int FaultyFileOps::link(const char* from, const char* to) {
    if (enter(Op::link, std::string(from) + " -> " + to)) return -1;
    return below_->link(from, to);
}

int FaultyFileOps::unlink(const char* path) {
    if (enter(Op::unlink, path)) return -1;
    return below_->unlink(path);
}

int FaultyFileOps::fchown(int fd, uid_t owner, gid_t group) {
    if (enter(Op::fchown, fd_detail(fd))) return -1;
    return below_->fchown(fd, owner, group);
}

int FaultyFileOps::fchmod(int fd, mode_t mode) {
    if (enter(Op::fchmod, fd_detail(fd))) return -1;
    return below_->fchmod(fd, mode);
}

int FaultyFileOps::ftruncate(int fd, off_t length) {
    if (enter(Op::ftruncate, fd_detail(fd))) return -1;
    return below_->ftruncate(fd, length);
}

// Cannot fail: an armed fault only logs it, and the family is then told as unknown.
files::FileSystemFamily FaultyFileOps::file_system_family(int fd) {
    if (enter(Op::file_system_family, fd_detail(fd))) return files::FileSystemFamily::other;
    return below_->file_system_family(fd);
}

std::optional<std::string> FaultyFileOps::real_path(const char* path) {
    // The empty result stands for failure, with errno set by enter.
    if (enter(Op::real_path, path)) return std::nullopt;
    return below_->real_path(path);
}

std::optional<std::vector<std::string>> FaultyFileOps::list_directory(const char* path) {
    if (enter(Op::list_directory, path)) return std::nullopt;
    return below_->list_directory(path);
}

}  // namespace orbiconf::testing

namespace orbiconf::testing {

int FaultyFileOps::rename_noreplace(const char* from, const char* to) {
    if (enter(Op::rename_noreplace, std::string(from) + " -> " + to)) return -1;
    return below_->rename_noreplace(from, to);
}

int FaultyFileOps::lock_exclusive(int fd) {
    if (enter(Op::lock_exclusive, fd_detail(fd))) return -1;
    return below_->lock_exclusive(fd);
}

int FaultyFileOps::written_elsewhere(const char* path) {
    if (enter(Op::written_elsewhere, path)) return -1;
    return below_->written_elsewhere(path);
}

int FaultyFileOps::lock_image_bytes(int fd) {
    if (enter(Op::lock_image_bytes, fd_detail(fd))) return -1;
    return below_->lock_image_bytes(fd);
}

std::optional<std::string> FaultyFileOps::loop_backing_file(int fd) {
    if (enter(Op::loop_backing_file, fd_detail(fd))) return std::nullopt;
    return below_->loop_backing_file(fd);
}

}  // namespace orbiconf::testing
