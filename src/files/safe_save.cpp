#include "files/safe_save.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>
#include <vector>

#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/file_reading.hpp"
#include "files/in_place_write.hpp"
#include "files/temporary_file.hpp"
#include "files/write_steps.hpp"
#include "platform/ending_signals.hpp"

namespace orbiconf::files {
namespace {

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

// The file's bytes as read (before) and with the region laid over them (after), the file
// grown to hold it if need be.
[[nodiscard]] bool read_with_region(FileOps& files, FileHandle& file, off_t size_hint,
                                    const Region& region, std::vector<std::uint8_t>& before,
                                    std::vector<std::uint8_t>& after) {
    try {
        if (!read_all(files, file.get(), before, size_hint)) return false;
        after = before;
        if (region.size > 0) {
            if (after.size() < region.offset + region.size) {
                after.resize(region.offset + region.size, 0);
            }
            std::copy(region.bytes, region.bytes + region.size,
                      after.begin() + static_cast<std::ptrdiff_t>(region.offset));
        }
    } catch (const std::exception&) {  // no memory for a copy of the file
        errno = ENOMEM;
        return false;
    }
    return true;
}

enum class Replacement { done, failed, write_in_place };

[[nodiscard]] Replacement when_no_temporary(int error) {
    return no_room_for_temporary(error) ? Replacement::write_in_place : Replacement::failed;
}

// Gives the temporary the target's owner and mode, calling only for what differs: on FAT
// every file already has the owner and mode of the mount, and the calls are refused.
[[nodiscard]] Replacement match_owner_and_mode(FileOps& files, int temporary,
                                               const struct stat& target) {
    struct stat own;
    if (files.fstat(temporary, &own) != 0) return Replacement::failed;
    auto refused = [] {
        // Only writing in place then keeps the owner and mode the file had.
        return refused_call(errno) ? Replacement::write_in_place : Replacement::failed;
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

// Writes content into the temporary with the target's owner and mode, syncs it and reads
// it back through a descriptor of its own. The temporary's descriptor stays open: it holds
// the lock the new file takes into place.
[[nodiscard]] Replacement fill_temporary(FileOps& files, Temporary& temporary,
                                         const struct stat& info,
                                         const std::vector<std::uint8_t>& content) {
    const int fd = temporary.handle().get();
    if (!write_all(files, fd, content.data(), content.size())) return Replacement::failed;
    const Replacement owned = match_owner_and_mode(files, fd, info);
    if (owned != Replacement::done) return owned;
    if (files.fsync(fd) != 0 || !file_holds(files, temporary.path(), content)) {
        return Replacement::failed;
    }
    return Replacement::done;
}

// Opens and locks the file under target again for the caller, whose lock was given up for
// a rename that did not happen.
void lock_again(FileOps& files, const std::string& target, FileHandle* lock) {
    if (lock == nullptr) return;
    const int error = errno;
    FileHandle file(files, files.open(target.c_str(), O_RDWR | O_NOCTTY));
    if (file.is_open()) {
        const LockOutcome locked = lock_for_editing(files, file.get());
        if (locked == LockOutcome::locked || locked == LockOutcome::unavailable) {
            *lock = std::move(file);
        }
    }
    errno = error;
}

// Every descriptor on the old file closed, then the temporary renamed over it: a FUSE file
// system first renames a file still open aside, one more step that a kill could cut. Where
// the system cannot replace the file (EBUSY: Windows, its volumes without POSIX renames),
// the save writes in place instead.
[[nodiscard]] Replacement rename_into_place(FileOps& files, Temporary& temporary,
                                            const std::string& target, FileHandle& target_file,
                                            FileHandle* lock) {
    if (target_file.reset() != 0) return Replacement::failed;
    if (lock != nullptr) lock->reset();
    if (temporary.rename_to(target)) return Replacement::done;
    const Replacement outcome = errno == EBUSY ? Replacement::write_in_place : Replacement::failed;
    temporary.remove();
    lock_again(files, target, lock);
    return outcome;
}

// Puts content in place of target through a temporary and a rename. Closes target_file
// and the caller's lock just before the rename; when the answer is write_in_place,
// target_file may still be open. With lock, the new file is locked from its creation, so
// that no other run can take it between the rename and the caller, and lock receives the
// descriptor that holds it.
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
    Replacement outcome =
        temporary.create(parts, 0600) ? Replacement::done : when_no_temporary(errno);
    if (outcome == Replacement::done) outcome = fill_temporary(files, temporary, info, content);
    if (outcome == Replacement::done) {
        outcome = rename_into_place(files, temporary, target, target_file, lock);
    }
    if (outcome != Replacement::done) {
        temporary.remove();
        close_quietly(directory);
        return outcome;
    }
    // The new file is in place and keeps the lock whatever follows.
    temporary.keep();
    bool closed = true;
    if (lock != nullptr && temporary.locked()) {
        *lock = std::move(temporary.handle());
    } else {
        closed = temporary.handle().reset() == 0;
    }
    return sync_directory(files, directory) && closed ? Replacement::done : Replacement::failed;
}

// Whether a rename would change what the file's users rely on: hard links split apart,
// setuid or setgid dropped, or on FAT a new directory entry (another 8.3 name, the hidden
// and system attributes gone).
[[nodiscard]] bool must_stay_in_place(FileOps& files, int fd, const struct stat& info) {
    return info.st_nlink > 1 || (info.st_mode & (S_ISUID | S_ISGID)) != 0 ||
           files.file_system_family(fd) != FileSystemFamily::other;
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
    platform::EndingSignalsHeld held;
    // A symlink keeps pointing where it did: the file it names is the one replaced.
    const auto resolved = files.real_path(match_file_name(files, name).c_str());
    if (!resolved) return false;
    const std::string& target = *resolved;
    struct stat info;
    FileHandle file = open_writable(files, target, info);
    if (!file.is_open()) return false;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    if (!read_with_region(files, file, info.st_size, region, before, after)) {
        close_quietly(file);
        return false;
    }
    const InPlaceChange change{target, info, before, after, offset, size};
    if (must_stay_in_place(files, file.get(), info)) {
        // Written through descriptors of its own, which have read nothing.
        return file.reset() == 0 && write_in_place_under_journal(files, change);
    }
    const Replacement outcome = replace_by_rename(files, target, file, info, after, lock);
    if (file.is_open()) close_quietly(file);
    if (outcome == Replacement::write_in_place) return write_in_place_under_journal(files, change);
    return outcome == Replacement::done;
}

}  // namespace orbiconf::files
