#include "files/temporary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>

#include "files/file_opening.hpp"
#include "files/leftover_names.hpp"
#include "files/write_steps.hpp"

namespace orbiconf::files {
namespace {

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
    const std::string stem = prefix + leftover_stem(base);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem;
        for (std::size_t i = 0; i < kTemporaryLetters; ++i) path += kLetters[pick(generator)];
        const int fd = files.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool Temporary::create(const NameParts& parts, mode_t mode) {
    std::string path;
    FileHandle file(files_, create_temporary(files_, parts.prefix, parts.base, mode, path));
    if (!file.is_open()) return false;
    // Locked while it lives, so that the next look at the file (recover_interrupted_writes)
    // tells a live run's temporary from a killed one's. Opened for reading and writing: NFS
    // turns flock into a write lock, which needs it. Without locks it goes on unlocked.
    const LockOutcome locked = lock_for_editing(files_, file.get());
    switch (locked) {
        case LockOutcome::locked:
        case LockOutcome::unavailable:
            locked_ = locked == LockOutcome::locked;
            handle_ = std::move(file);
            path_ = std::move(path);
            return true;
        case LockOutcome::busy:
        case LockOutcome::failed:
            break;
    }
    const int error = errno;
    file.reset();
    files_.unlink(path.c_str());
    errno = error;
    return false;
}

bool Temporary::rename_to(const std::string& target) {
    if (files_.rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
}

bool Temporary::discard() {
    const int closed = handle_.reset();
    if (files_.unlink(path_.c_str()) != 0) return false;
    path_.clear();
    return closed == 0;
}

void Temporary::remove() {
    if (path_.empty()) return;
    const int error = errno;
    handle_.reset();
    files_.unlink(path_.c_str());
    path_.clear();
    errno = error;
}

}  // namespace orbiconf::files
