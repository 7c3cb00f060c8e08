#pragma once

#include <sys/types.h>

#include <string>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files {

// A hidden temporary beside a target, named like ".PRINTER.SYS.orbiconf-a1B2c3", removed
// again unless it was renamed into place.
class Temporary {
public:
    explicit Temporary(FileOps& files) : files_(files) {}
    ~Temporary() { remove(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    Temporary(Temporary&&) = delete;
    Temporary& operator=(Temporary&&) = delete;

    // Makes a new one beside parts' target, trying other names while one exists.
    [[nodiscard]] bool create(const NameParts& parts, mode_t mode);
    FileHandle& handle() { return handle_; }

    // A second descriptor on the temporary holding its lock (flock), so that the file is
    // locked before it takes the target's name and stays so after the first is closed.
    // Opened for writing: NFS turns flock into a write lock, which needs it.
    // On a file system without locks the new file goes in place unlocked, as the old one was.
    [[nodiscard]] bool lock(FileHandle& lock);

    [[nodiscard]] bool rename_to(const std::string& target);

    const std::string& path() const { return path_; }
    // The file is no longer ours to remove: it has another name now, or could not be unlinked.
    void keep() { path_.clear(); }

    // Closes and unlinks it; false (errno set) when it is still there.
    [[nodiscard]] bool discard();

    // Closes and unlinks it, keeping errno.
    void remove();

private:
    FileOps& files_;
    std::string path_;
    FileHandle handle_;
};

}  // namespace orbiconf::files
