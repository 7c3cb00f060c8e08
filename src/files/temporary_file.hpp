#pragma once

#include <sys/types.h>

#include <string>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files {

// A hidden temporary beside a target, named like ".PRINTER.SYS.orbiconf-a1B2c3".
//
// States and moves:
//   none    --create()--> open: made with O_EXCL, mode given, locked (flock) through
//                        handle() for as long as that descriptor is open;
//   open    --rename_to()--> placed: it is the target now; keep() hands it over, and the
//                        caller may take handle() along as the new file's lock;
//   open    --discard() or remove()--> none: closed and unlinked;
//   (kill)  open --> left: unlocked on disk, removed by the next look at the target
//                        (recover_interrupted_writes).
// The destructor removes one that was not placed.
class Temporary {
public:
    explicit Temporary(FileOps& files) : files_(files) {}
    ~Temporary() { remove(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    Temporary(Temporary&&) = delete;
    Temporary& operator=(Temporary&&) = delete;

    // Makes a new one beside parts' target, trying other names while one exists, and locks
    // it (a file system without locks leaves it unlocked).
    [[nodiscard]] bool create(const NameParts& parts, mode_t mode);
    FileHandle& handle() { return handle_; }
    // Whether handle() holds its lock (not on a file system without locks).
    bool locked() const { return locked_; }

    [[nodiscard]] bool rename_to(const std::string& target);

    const std::string& path() const { return path_; }
    // The file is no longer ours to remove: it has another name now, or could not be unlinked.
    void keep() { path_.clear(); }

    // Closes and unlinks it; false (errno set) when it is still there or its close failed.
    [[nodiscard]] bool discard();

    // Closes and unlinks it, keeping errno.
    void remove();

private:
    FileOps& files_;
    std::string path_;
    FileHandle handle_;
    bool locked_ = false;
};

}  // namespace orbiconf::files
