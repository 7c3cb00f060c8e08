#include "files/fat_image/image_claim.hpp"

#include <cerrno>

#include "files/file_opening.hpp"

namespace orbiconf::files::fat {
namespace {

bool refuses_writing(int error) {
    return error == EACCES || error == EROFS || error == EPERM;
}

bool opened(Claim claim) {
    return claim == Claim::editable || claim == Claim::read_only;
}

// Takes the locks of an open image or backing file: the run's own, then the emulators'.
Claim lock(FileOps& host, int fd, bool writing) {
    switch (lock_for_editing(host, fd)) {
        case LockOutcome::locked:
        case LockOutcome::unavailable:
            break;
        case LockOutcome::busy:
            return Claim::busy;
        case LockOutcome::failed:
            return Claim::failed;
    }
    if (!writing) return Claim::read_only;
    // A file system without such locks leaves the lease and the run's lock as the guards.
    if (host.lock_image_bytes(fd) != 0 && errno == EAGAIN) return Claim::held_elsewhere;
    return Claim::editable;
}

Claim open_and_lock(FileOps& host, const std::string& path, int flags, bool writing,
                    FileHandle& handle) {
    handle = FileHandle(host, host.open(path.c_str(), flags | O_NOCTTY));
    if (!handle.is_open())
        return (flags & O_EXCL) != 0 && errno == EBUSY ? Claim::device_in_use : Claim::failed;
    return lock(host, handle.get(), writing);
}

// One try at the image, for writing or not, with a loop device's backing file.
Claim attempt(FileOps& host, const std::string& path, bool device, bool writing,
              ClaimedImage& claimed) {
    claimed.backing.reset();
    claimed.image.reset();
    const int access = writing ? O_RDWR : O_RDONLY;
    const Claim claim =
        open_and_lock(host, path, access | (device ? O_EXCL : 0), writing, claimed.image);
    if (!device || !opened(claim)) return claim;
    const auto backing = host.loop_backing_file(claimed.image.get());
    if (!backing) return claim;
    // Read only: the device does the writing; the descriptor holds the locks.
    const Claim of_backing = open_and_lock(host, *backing, O_RDONLY, writing, claimed.backing);
    return opened(of_backing) ? claim : of_backing;
}

}  // namespace

ClaimedImage claim_image(FileOps& host, const std::string& path, bool editing) {
    ClaimedImage claimed;
    struct stat info;
    if (host.stat(path.c_str(), &info) != 0) return claimed;
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        return claimed;
    }
    if (!editing) {
        // Beside an editor's locks, taking none of its own.
        claimed.image = FileHandle(host, host.open(path.c_str(), O_RDONLY | O_NOCTTY));
        claimed.claim = claimed.image.is_open() ? Claim::read_only : Claim::failed;
        return claimed;
    }
    const bool device = S_ISBLK(info.st_mode);
    const bool writable = (info.st_mode & S_IWUSR) != 0;
    // Asked before this run opens it for writing, which would count as a writer itself. A
    // device has no lease: its mounts are refused by O_EXCL, its emulators by their locks.
    bool held = writable && !device && host.written_elsewhere(path.c_str()) == 1;
    Claim claim = attempt(host, path, device, writable && !held, claimed);
    if (claim == Claim::held_elsewhere) {
        held = true;
        claim = attempt(host, path, device, false, claimed);
    } else if (claim == Claim::failed && writable && !held && refuses_writing(errno)) {
        claim = attempt(host, path, device, false, claimed);
    }
    if (held && claim == Claim::read_only) claim = Claim::held_elsewhere;
    claimed.claim = claim;
    if (!opened(claim) && claim != Claim::held_elsewhere) {
        close_quietly(claimed.backing);
        close_quietly(claimed.image);
    }
    return claimed;
}

}  // namespace orbiconf::files::fat
