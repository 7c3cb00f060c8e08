#include "files/temporary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>

#include "files/file_opening.hpp"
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

}  // namespace

bool Temporary::create(const NameParts& parts, mode_t mode) {
    std::string path;
    handle_ = FileHandle(files_, create_temporary(files_, parts.prefix, parts.base, mode, path));
    if (handle_.is_open()) path_ = std::move(path);
    return handle_.is_open();
}

bool Temporary::lock(FileHandle& lock) {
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

bool Temporary::rename_to(const std::string& target) {
    if (files_.rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
}

bool Temporary::discard() {
    handle_.reset();
    if (files_.unlink(path_.c_str()) != 0) return false;
    path_.clear();
    return true;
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
