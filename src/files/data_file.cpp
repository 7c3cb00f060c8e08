#include "files/data_file.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <random>
#include <vector>

#include "files/file_handle.hpp"

namespace orbiconf::files {
namespace {

// Where a name's last component lives: the directory to list, the text to put back in
// front of a matched entry, and the component itself.
struct NameParts {
    std::string directory;
    std::string prefix;
    std::string base;
};

NameParts split_name(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return {".", "", name};
    return {slash == 0 ? "/" : name.substr(0, slash), name.substr(0, slash + 1),
            name.substr(slash + 1)};
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

bool byte_less(const std::string& a, const std::string& b) {
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
}

// A file we may write: a regular file whose owner-write bit is set. Sets errno otherwise.
bool is_writable_regular(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if ((info.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Closes a descriptor on a path that already failed, keeping the first errno.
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

private:
    sigset_t previous_;
    bool held_ = false;
};

void close_quietly(FileOps& files, int fd) {
    const int error = errno;
    files.close(fd);
    errno = error;
}

bool write_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = files.write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;  // no progress: never spin
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool pwrite_all(FileOps& files, int fd, const std::uint8_t* bytes, std::size_t size,
                std::size_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            files.pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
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
        chunk = 64 * 1024;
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

// Writes the region into the open file and syncs it; takes the descriptor.
bool write_in_place(FileOps& files, int fd, std::size_t offset, const std::uint8_t* bytes,
                    std::size_t size) {
    if (!pwrite_all(files, fd, bytes, size, offset) || files.fsync(fd) != 0) {
        close_quietly(files, fd);
        return false;
    }
    return files.close(fd) == 0;
}

enum class Replacement { done, failed, write_in_place };

// Puts content in place of target through a temporary and a rename. Closes target_fd (and
// sets it to -1) just before the rename; it is still open when the answer is write_in_place.
// With lock, the new file is locked before it takes the target's name, so that no other
// run can take it between the rename and the caller; the descriptor holding that lock is
// handed over on success.
Replacement replace_by_rename(FileOps& files, const std::string& target, int& target_fd,
                              const struct stat& info, const std::vector<std::uint8_t>& content,
                              FileHandle* lock) {
    const NameParts parts = split_name(target);
    // Opened before anything is made, so that the directory sync after the rename cannot
    // fail for want of a descriptor.
    const int directory_fd = files.open(parts.directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory_fd < 0) {
        return no_room_for_temporary(errno) ? Replacement::write_in_place : Replacement::failed;
    }
    std::string temporary;
    int temporary_fd = create_temporary(files, parts.prefix, parts.base, 0600, temporary);
    if (temporary_fd < 0) {
        const bool in_place = no_room_for_temporary(errno);
        close_quietly(files, directory_fd);
        return in_place ? Replacement::write_in_place : Replacement::failed;
    }
    int lock_fd = -1;
    auto abandon = [&](Replacement outcome) {
        const int error = errno;
        if (temporary_fd >= 0) files.close(temporary_fd);
        if (lock_fd >= 0) files.close(lock_fd);
        files.unlink(temporary.c_str());
        files.close(directory_fd);
        errno = error;
        return outcome;
    };

    if (lock != nullptr) {
        lock_fd = files.open(temporary.c_str(), O_RDONLY | O_NOCTTY);
        if (lock_fd < 0 || files.lock_exclusive(lock_fd) != 0) return abandon(Replacement::failed);
    }
    if (!write_all(files, temporary_fd, content.data(), content.size())) {
        return abandon(Replacement::failed);
    }
    if (files.fchown(temporary_fd, info.st_uid, info.st_gid) != 0) {
        // Not allowed to give the file away: only writing in place keeps its owner.
        const bool in_place = errno == EPERM || errno == EINVAL;
        return abandon(in_place ? Replacement::write_in_place : Replacement::failed);
    }
    if (files.fchmod(temporary_fd, info.st_mode & 07777) != 0) {
        return abandon(Replacement::failed);
    }
    if (files.fsync(temporary_fd) != 0) return abandon(Replacement::failed);
    const int temporary_closed = files.close(temporary_fd);
    temporary_fd = -1;
    if (temporary_closed != 0) return abandon(Replacement::failed);
    const int target_closed = files.close(target_fd);
    target_fd = -1;
    if (target_closed != 0) return abandon(Replacement::failed);
    if (files.rename(temporary.c_str(), target.c_str()) != 0) {
        return abandon(Replacement::failed);
    }

    // The new file is in place and keeps the lock whatever follows.
    if (lock != nullptr) *lock = FileHandle(files, lock_fd);
    // It is saved only once its directory entry is on disk. Some file systems cannot sync
    // a directory (EINVAL): nothing more can be done there.
    bool synced = files.fsync(directory_fd) == 0 || errno == EINVAL;
    if (!synced) close_quietly(files, directory_fd);
    if (synced && files.close(directory_fd) != 0) synced = false;
    return synced ? Replacement::done : Replacement::failed;
}

}  // namespace

std::string match_file_name(FileOps& files, const std::string& name) {
    const NameParts parts = split_name(name);
    if (parts.base.empty()) return name;
    struct stat info;
    if (files.stat(name.c_str(), &info) == 0) return name;
    const auto entries = files.list_directory(parts.directory.c_str());
    if (!entries) return name;
    const std::string* best = nullptr;
    for (const std::string& entry : *entries) {
        if (entry == parts.base) return name;  // exists, though stat cannot see it
        if (equal_ignoring_case(entry, parts.base) &&
            (best == nullptr || byte_less(entry, *best))) {
            best = &entry;
        }
    }
    return best != nullptr ? parts.prefix + *best : name;
}

int open_read_write(FileOps& files, const std::string& name) {
    const std::string matched = match_file_name(files, name);
    // Checked before opening: opening a device or a FIFO may block or act on it.
    struct stat info;
    if (files.stat(matched.c_str(), &info) != 0 || !is_writable_regular(info)) return -1;
    const int fd = files.open(matched.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    // The name may have changed hands since the check.
    if (files.fstat(fd, &info) != 0 || !is_writable_regular(info)) {
        close_quietly(files, fd);
        return -1;
    }
    return fd;
}

long read_fully(FileOps& files, int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = files.read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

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
    EndingSignalsHeld held;
    // A symlink keeps pointing where it did: the file it names is the one replaced.
    const auto resolved = files.real_path(match_file_name(files, name).c_str());
    if (!resolved) return false;
    const std::string& target = *resolved;

    struct stat info;
    if (files.stat(target.c_str(), &info) != 0 || !is_writable_regular(info)) return false;
    int fd = files.open(target.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    if (files.fstat(fd, &info) != 0 || !is_writable_regular(info)) {
        close_quietly(files, fd);
        return false;
    }
    // A rename would split hard links apart and drop setuid or setgid: write in place.
    if (info.st_nlink > 1 || (info.st_mode & (S_ISUID | S_ISGID)) != 0) {
        return write_in_place(files, fd, offset, bytes, size);
    }

    std::vector<std::uint8_t> content;
    try {
        if (!read_all(files, fd, content, info.st_size)) {
            close_quietly(files, fd);
            return false;
        }
        if (size > 0) {
            if (content.size() < offset + size) content.resize(offset + size, 0);
            std::copy(bytes, bytes + size, content.begin() + static_cast<std::ptrdiff_t>(offset));
        }
    } catch (const std::exception&) {  // no memory for a copy of the file
        files.close(fd);
        errno = ENOMEM;
        return false;
    }

    const Replacement outcome = replace_by_rename(files, target, fd, info, content, lock);
    if (outcome == Replacement::write_in_place) {
        return write_in_place(files, fd, offset, bytes, size);
    }
    if (fd >= 0) close_quietly(files, fd);
    return outcome == Replacement::done;
}

bool create_file_exclusive(FileOps& files, const std::string& name, const std::uint8_t* bytes,
                           std::size_t size) {
    if (size > 0 && bytes == nullptr) {
        errno = EINVAL;
        return false;
    }
    const NameParts parts = split_name(name);
    if (parts.base.empty()) {
        errno = EINVAL;
        return false;
    }
    // MS-DOS knows one file per name whatever its case; without a listing that cannot be
    // told, so nothing is created.
    const auto entries = files.list_directory(parts.directory.c_str());
    if (!entries) return false;
    for (const std::string& entry : *entries) {
        if (equal_ignoring_case(entry, parts.base)) {
            errno = EEXIST;
            return false;
        }
    }

    EndingSignalsHeld held;
    // Mode 0666: the umask (or a default ACL) makes it that of any new file.
    std::string temporary;
    int fd = create_temporary(files, parts.prefix, parts.base, 0666, temporary);
    if (fd < 0) return false;
    auto abandon = [&] {
        const int error = errno;
        if (fd >= 0) files.close(fd);
        files.unlink(temporary.c_str());
        errno = error;
        return false;
    };
    if (!write_all(files, fd, bytes, size) || files.fsync(fd) != 0) return abandon();
    const int closed = files.close(fd);
    fd = -1;
    if (closed != 0) return abandon();
    // Neither replaces a name that has appeared meanwhile. The rename leaves no second name
    // behind even if the program is killed here; link is for the file systems that cannot
    // rename without replacing.
    if (files.rename_noreplace(temporary.c_str(), name.c_str()) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return abandon();
    if (files.link(temporary.c_str(), name.c_str()) != 0) return abandon();
    if (files.unlink(temporary.c_str()) != 0) {
        // The file would stay hard-linked to a hidden twin: take the new name back.
        const int error = errno;
        files.unlink(name.c_str());
        errno = error;
        return false;
    }
    return true;
}

}  // namespace orbiconf::files
