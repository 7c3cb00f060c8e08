#include "files/safe_save.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <limits>
#include <new>
#include <random>

#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/file_reading.hpp"

namespace orbiconf::files {
namespace {

// Holds back the signals that end the program while a save or a creation is under way, so
// that it finishes (or fails cleanly) and leaves no temporary behind; a signal that came
// meanwhile takes effect when the operation is over.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            sigaddset(&ending, signal_number);
        }
        held_ = pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
    }
    ~EndingSignalsHeld() {
        if (held_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld(EndingSignalsHeld&&) = delete;
    EndingSignalsHeld& operator=(EndingSignalsHeld&&) = delete;

private:
    sigset_t previous_;
    bool held_ = false;
};

void close_quietly(FileHandle& handle) {
    const int error = errno;
    handle.reset();
    errno = error;
}

// Repeats transfer(done) until size bytes have gone, retrying EINTR; a call that moves
// nothing fails with EIO rather than spin.
template <typename Transfer>
bool transfer_all(std::size_t size, Transfer transfer) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size) {
    return transfer_all(
        size, [&](std::size_t done) { return files.write(fd, bytes + done, size - done); });
}

bool pwrite_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size,
                std::size_t offset) {
    return transfer_all(size, [&](std::size_t done) {
        return files.pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    });
}

// Reads from the current position to end of file; the size is only a first guess.
bool read_all(FileOps& files, int fd, std::vector<std::uint8_t>& content, off_t size_hint) {
    content.clear();
    std::size_t chunk = static_cast<std::size_t>(std::max<off_t>(size_hint, 0)) + 1;
    for (;;) {
        const std::size_t old_size = content.size();
        content.resize(old_size + chunk);
        const long n = read_fully(files, fd, content.data() + old_size, chunk);
        if (n < 0) return false;
        content.resize(old_size + static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < chunk) return true;
        chunk = std::size_t{64} * 1024;
    }
}

std::mt19937_64 make_generator() {
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40);
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) | device();
    } catch (...) {
        // The clock and the process id still make names unlikely to clash; EEXIST retries.
    }
    return std::mt19937_64(seed);
}

// Creates a new hidden file beside prefix + base, named like ".PRINTER.SYS.orbiconf-a1B2c3",
// trying other names while one exists. The descriptor, or -1 with errno.
int create_temporary(FileOps& files, const std::string& prefix, const std::string& base,
                     mode_t mode, std::string& path) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937_64 generator = make_generator();
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    // A long base is cut so that the marker and suffix still fit in a file name.
    const std::string stem = prefix + "." + base.substr(0, 200) + ".orbiconf-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem;
        for (int i = 0; i < 6; ++i) path += kLetters[pick(generator)];
        const int fd = files.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Errors that say this directory takes no new entry from us, rather than that the disk or
// the system is failing: the save then writes in place.
bool no_room_for_temporary(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC ||
           error == EDQUOT || error == ENAMETOOLONG;
}

// The bytes a save lays over the file, and where.
struct Region {
    std::size_t offset;
    const std::uint8_t* bytes;
    std::size_t size;
};

// Opens the target for the save once it is seen to be a writable regular file, before and
// after the open (the name may change hands in between); info is then the open file's.
[[nodiscard]] FileHandle open_writable(FileOps& files, const std::string& target,
                                       struct stat& info) {
    if (files.stat(target.c_str(), &info) != 0 || !is_writable_regular(info)) return {};
    FileHandle file(files, files.open(target.c_str(), O_RDWR | O_NOCTTY));
    if (!file.is_open()) return {};
    if (files.fstat(file.get(), &info) != 0 || !is_writable_regular(info)) {
        close_quietly(file);
        return {};
    }
    return file;
}

// Writes the region into the open file and syncs it; takes the descriptor.
[[nodiscard]] bool write_in_place(FileOps& files, FileHandle file, const Region& region) {
    if (!pwrite_all(files, file.get(), region.bytes, region.size, region.offset) ||
        files.fsync(file.get()) != 0) {
        close_quietly(file);
        return false;
    }
    return file.reset() == 0;
}

// The file's bytes with the region laid over them, the file grown to hold it if need be.
// Closes the file on failure.
[[nodiscard]] bool read_with_region(FileOps& files, FileHandle& file, off_t size_hint,
                                    const Region& region, std::vector<std::uint8_t>& content) {
    try {
        if (!read_all(files, file.get(), content, size_hint)) {
            close_quietly(file);
            return false;
        }
        if (region.size > 0) {
            if (content.size() < region.offset + region.size) {
                content.resize(region.offset + region.size, 0);
            }
            std::copy(region.bytes, region.bytes + region.size,
                      content.begin() + static_cast<std::ptrdiff_t>(region.offset));
        }
    } catch (const std::exception&) {  // no memory for a copy of the file
        file.reset();
        errno = ENOMEM;
        return false;
    }
    return true;
}

enum class Replacement { done, failed, write_in_place };

[[nodiscard]] Replacement when_no_temporary(int error) {
    return no_room_for_temporary(error) ? Replacement::write_in_place : Replacement::failed;
}

// A hidden temporary beside a target, removed again unless it was renamed into place.
class Temporary {
public:
    explicit Temporary(FileOps& files) : files_(files) {}
    ~Temporary() { remove(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    Temporary(Temporary&&) = delete;
    Temporary& operator=(Temporary&&) = delete;

    [[nodiscard]] bool create(const NameParts& parts, mode_t mode) {
        std::string path;
        handle_ =
            FileHandle(files_, create_temporary(files_, parts.prefix, parts.base, mode, path));
        if (handle_.is_open()) path_ = std::move(path);
        return handle_.is_open();
    }
    FileHandle& handle() { return handle_; }

    // A second descriptor on the temporary holding its lock (flock), so that the file is
    // locked before it takes the target's name and stays so after the first is closed.
    // Opened for writing: NFS turns flock into a write lock, which needs it.
    // On a file system without locks the new file goes in place unlocked, as the old one was.
    [[nodiscard]] bool lock(FileHandle& lock) {
        lock = FileHandle(files_, files_.open(path_.c_str(), O_RDWR | O_NOCTTY));
        if (!lock.is_open()) return false;
        switch (lock_for_editing(files_, lock.get())) {
            case LockOutcome::locked:
                return true;
            case LockOutcome::unavailable:
                close_quietly(lock);
                return true;
            case LockOutcome::busy:
            case LockOutcome::failed:
                break;
        }
        close_quietly(lock);
        return false;
    }

    [[nodiscard]] bool rename_to(const std::string& target) {
        if (files_.rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

    const std::string& path() const { return path_; }
    // The file is no longer ours to remove: it has another name now, or could not be unlinked.
    void keep() { path_.clear(); }

    // Closes and unlinks it; false (errno set) when it is still there.
    [[nodiscard]] bool discard() {
        handle_.reset();
        if (files_.unlink(path_.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

    // Closes and unlinks it, keeping errno.
    void remove() {
        if (path_.empty()) return;
        const int error = errno;
        handle_.reset();
        files_.unlink(path_.c_str());
        path_.clear();
        errno = error;
    }

private:
    FileOps& files_;
    std::string path_;
    FileHandle handle_;
};

// A change of owner or mode that this file system or this user may not make: only writing
// in place then keeps what the file had. FAT and shares without owners refuse both calls.
bool change_refused(int error) {
    return error == EPERM || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == ENOTSUP;
}

// Gives the temporary the target's owner and mode, calling only for what differs: on FAT
// every file already has the owner and mode of the mount, and the calls are refused.
[[nodiscard]] Replacement match_owner_and_mode(FileOps& files, int temporary,
                                               const struct stat& target) {
    struct stat own;
    if (files.fstat(temporary, &own) != 0) return Replacement::failed;
    auto refused = [] {
        return change_refused(errno) ? Replacement::write_in_place : Replacement::failed;
    };
    if ((own.st_uid != target.st_uid || own.st_gid != target.st_gid) &&
        files.fchown(temporary, target.st_uid, target.st_gid) != 0) {
        return refused();
    }
    if ((own.st_mode & 07777) != (target.st_mode & 07777) &&
        files.fchmod(temporary, target.st_mode & 07777) != 0) {
        return refused();
    }
    return Replacement::done;
}

// Writes content into the temporary with the target's owner and mode, syncs and closes it.
[[nodiscard]] Replacement fill_temporary(FileOps& files, FileHandle& temporary,
                                         const struct stat& info,
                                         const std::vector<std::uint8_t>& content) {
    if (!write_all(files, temporary.get(), content.data(), content.size())) {
        return Replacement::failed;
    }
    const Replacement owned = match_owner_and_mode(files, temporary.get(), info);
    if (owned != Replacement::done) return owned;
    if (files.fsync(temporary.get()) != 0 || temporary.reset() != 0) return Replacement::failed;
    return Replacement::done;
}

// The target closed, then the temporary renamed over it.
[[nodiscard]] bool rename_into_place(Temporary& temporary, const std::string& target,
                                     FileHandle& target_file) {
    return target_file.reset() == 0 && temporary.rename_to(target);
}

// What a file system answers to a call it does not implement.
bool unsupported_call(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// The new file is in place; it is saved only once its directory entry is on disk.
// Some file systems cannot sync a directory (EINVAL, ENOSYS): nothing more can be done there.
[[nodiscard]] bool sync_directory(FileOps& files, FileHandle& directory) {
    if (files.fsync(directory.get()) != 0 && !unsupported_call(errno)) {
        close_quietly(directory);
        return false;
    }
    return directory.reset() == 0;
}

// Puts content in place of target through a temporary and a rename. Closes target_file
// just before the rename; it is still open when the answer is write_in_place. With lock,
// the new file is locked before the rename, so that no other run can take it between the
// rename and the caller, and lock receives the descriptor that holds it.
[[nodiscard]] Replacement replace_by_rename(FileOps& files, const std::string& target,
                                            FileHandle& target_file, const struct stat& info,
                                            const std::vector<std::uint8_t>& content,
                                            FileHandle* lock) {
    const NameParts parts = split_name(target);
    // Opened before anything is made, so that the directory sync after the rename cannot
    // fail for want of a descriptor.
    FileHandle directory(files, files.open(parts.directory.c_str(), O_RDONLY | O_DIRECTORY));
    if (!directory.is_open()) return when_no_temporary(errno);
    Temporary temporary(files);
    FileHandle new_lock;
    Replacement outcome =
        temporary.create(parts, 0600) ? Replacement::done : when_no_temporary(errno);
    if (outcome == Replacement::done && lock != nullptr && !temporary.lock(new_lock)) {
        outcome = Replacement::failed;
    }
    if (outcome == Replacement::done) {
        outcome = fill_temporary(files, temporary.handle(), info, content);
    }
    if (outcome == Replacement::done && !rename_into_place(temporary, target, target_file)) {
        outcome = Replacement::failed;
    }
    if (outcome != Replacement::done) {
        close_quietly(new_lock);
        temporary.remove();
        close_quietly(directory);
        return outcome;
    }
    // The new file is in place and keeps the lock whatever follows.
    if (lock != nullptr) *lock = std::move(new_lock);
    return sync_directory(files, directory) ? Replacement::done : Replacement::failed;
}

// MS-DOS knows one file per name whatever its case; without a listing that cannot be told,
// so the name is free only when the directory lists and holds no entry of that name in any
// case (errno EEXIST when it does).
[[nodiscard]] bool name_free_in_any_case(FileOps& files, const NameParts& parts) {
    const auto entries = files.list_directory(parts.directory.c_str());
    if (!entries) return false;
    for (const std::string& entry : *entries) {
        if (equal_ignoring_case(entry, parts.base)) {
            errno = EEXIST;
            return false;
        }
    }
    return true;
}

// The bytes content gives, written into the new file and synced; the file is then closed.
[[nodiscard]] CreationOutcome write_new_file(
    FileOps& files, FileHandle& file,
    const std::function<bool(std::vector<std::uint8_t>&)>& content,
    std::vector<std::uint8_t>& bytes) {
    try {
        if (!content(bytes)) return CreationOutcome::no_content;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return CreationOutcome::no_content;
    }
    if (!write_all(files, file.get(), bytes.data(), bytes.size()) || files.fsync(file.get()) != 0 ||
        file.reset() != 0) {
        return CreationOutcome::not_written;
    }
    return CreationOutcome::created;
}

CreationOutcome taken_or_failed(int error) {
    return error == EEXIST ? CreationOutcome::not_created : CreationOutcome::not_written;
}

// Where neither a rename without replacing nor a hard link exists (FAT through FUSE, some
// shares), the new name itself is made with O_EXCL, which never replaces anything either,
// and filled; a name that cannot be completed is removed again. The temporary goes first,
// so that success leaves nothing hidden behind.
[[nodiscard]] CreationOutcome write_under_new_name(FileOps& files, Temporary& temporary,
                                                   const std::string& name,
                                                   const std::vector<std::uint8_t>& bytes) {
    if (!temporary.discard()) return CreationOutcome::not_written;
    FileHandle file(files, files.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666));
    if (!file.is_open()) return taken_or_failed(errno);
    if (!write_all(files, file.get(), bytes.data(), bytes.size()) || files.fsync(file.get()) != 0 ||
        file.reset() != 0) {
        const int error = errno;
        file.reset();
        files.unlink(name.c_str());
        errno = error;
        return CreationOutcome::not_written;
    }
    return CreationOutcome::created;
}

// Gives the complete temporary the new name. None of the ways replaces a name that has
// appeared meanwhile. renameat2 first: the file systems of DOS disks have no hard links.
// link only where the rename is refused as unsupported (an older kernel, or a file system
// without RENAME_NOREPLACE); the new name written directly where both are.
[[nodiscard]] CreationOutcome put_into_place(FileOps& files, Temporary& temporary,
                                             const std::string& name,
                                             const std::vector<std::uint8_t>& bytes) {
    if (files.rename_noreplace(temporary.path().c_str(), name.c_str()) == 0) {
        temporary.keep();
        return CreationOutcome::created;
    }
    if (!unsupported_call(errno)) return taken_or_failed(errno);
    if (files.link(temporary.path().c_str(), name.c_str()) != 0) {
        // EPERM: this file system makes no hard links.
        if (errno == EPERM || unsupported_call(errno)) {
            return write_under_new_name(files, temporary, name, bytes);
        }
        return taken_or_failed(errno);
    }
    if (files.unlink(temporary.path().c_str()) != 0) {
        // The file would stay hard-linked to a hidden twin: take the new name back.
        const int error = errno;
        temporary.keep();
        files.unlink(name.c_str());
        errno = error;
        return CreationOutcome::not_written;
    }
    temporary.keep();
    return CreationOutcome::created;
}

}  // namespace

bool save_region(FileOps& files, const std::string& name, std::size_t offset,
                 const std::uint8_t* bytes, std::size_t size, FileHandle* lock) {
    constexpr auto kLargest = static_cast<std::size_t>(std::numeric_limits<off_t>::max());
    if (size > 0 && bytes == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (offset > kLargest || size > kLargest - offset) {
        errno = EFBIG;
        return false;
    }
    const Region region{offset, bytes, size};
    EndingSignalsHeld held;
    // A symlink keeps pointing where it did: the file it names is the one replaced.
    const auto resolved = files.real_path(match_file_name(files, name).c_str());
    if (!resolved) return false;
    const std::string& target = *resolved;
    struct stat info;
    FileHandle file = open_writable(files, target, info);
    if (!file.is_open()) return false;
    // A rename would split hard links apart and drop setuid or setgid: write in place.
    if (info.st_nlink > 1 || (info.st_mode & (S_ISUID | S_ISGID)) != 0) {
        return write_in_place(files, std::move(file), region);
    }
    std::vector<std::uint8_t> content;
    if (!read_with_region(files, file, info.st_size, region, content)) return false;
    const Replacement outcome = replace_by_rename(files, target, file, info, content, lock);
    if (outcome == Replacement::write_in_place) {
        return write_in_place(files, std::move(file), region);
    }
    if (file.is_open()) close_quietly(file);
    return outcome == Replacement::done;
}

CreationOutcome create_file_with(FileOps& files, const std::string& name,
                                 const std::function<bool(std::vector<std::uint8_t>&)>& content) {
    const NameParts parts = split_name(name);
    if (parts.base.empty()) {
        errno = EINVAL;
        return CreationOutcome::not_created;
    }
    if (!name_free_in_any_case(files, parts)) return CreationOutcome::not_created;

    EndingSignalsHeld held;
    // Opened first, so that the new name can be made durable once it is in place.
    FileHandle directory(files, files.open(parts.directory.c_str(), O_RDONLY | O_DIRECTORY));
    if (!directory.is_open()) return CreationOutcome::not_created;
    // Mode 0666: the umask (or a default ACL) makes it that of any new file.
    Temporary temporary(files);
    if (!temporary.create(parts, 0666)) return CreationOutcome::not_created;
    std::vector<std::uint8_t> bytes;
    CreationOutcome outcome = write_new_file(files, temporary.handle(), content, bytes);
    if (outcome == CreationOutcome::created) {
        outcome = put_into_place(files, temporary, name, bytes);
    }
    if (outcome != CreationOutcome::created) {
        temporary.remove();
        return outcome;
    }
    // A new name that might not survive a power cut is not a created file: taken back.
    if (!sync_directory(files, directory)) {
        const int error = errno;
        files.unlink(name.c_str());
        errno = error;
        return CreationOutcome::not_written;
    }
    return outcome;
}

}  // namespace orbiconf::files
