/*
 * Runs an in-memory file system next to a model of its disk, so a test can cut the power at a
 * chosen call and look at what survives. Public calls pass through enter, which counts them and
 * fails them after the cut, then go to MemoryFileOps; the changes made there come back through the
 * protected hooks and queue in pending_. An fsync replays its share of the queue onto disk_
 * through apply, and after_power_loss replays the rest onto a copy under the given fates. Both
 * keep the queue's order, because a later change may depend on an earlier one.
 */
#include "support/power_loss_file_ops.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <random>

namespace orbiconf::testing {
namespace {

constexpr std::size_t kSector = 512;

// An entry of the root, such as "/a", gives "/" instead of an empty string. The result is compared
// as plain text with the path recorded when a directory was opened.
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The middle 512-byte boundary of the file strictly inside [offset, offset + size), or 0
// when the write lies inside one sector.
std::size_t tear_point(std::size_t offset, std::size_t size) {
    // The first boundary after offset, even when offset is itself on one, so the head of a torn
    // write is never empty. It is at least 512, which leaves 0 free to mean that no boundary is
    // crossed.
    const std::size_t first = (offset / kSector + 1) * kSector;
    const std::size_t end = offset + size;
    if (first >= end) return 0;
    // A write of 1000 bytes at 300 ends at 1300 and crosses 512 and 1024: (1299 - 512) / 512 + 1 =
    // 2 boundaries. With an even count the upper middle one is taken, here 1024. A boundary equal
    // to the end does not count, since nothing would lie after it.
    const std::size_t boundaries = (end - 1 - first) / kSector + 1;
    return first + boundaries / 2 * kSector;
}

// Grows the file when the write ends past it and fills any gap with zeros. A torn tail needs this:
// its bytes can land beyond a file whose head never arrived.
void store(std::vector<std::uint8_t>& data, std::size_t offset, const std::uint8_t* bytes,
           std::size_t size) {
    if (data.size() < offset + size) data.resize(offset + size, 0);
    std::copy(bytes, bytes + size, data.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

// Keeps the absolute form of the current directory, so that after_power_loss can build its
// successor in the same place.
PowerLossFileOps::PowerLossFileOps(const std::string& current_directory,
                                   const Personality& personality)
    : MemoryFileOps(current_directory), current_directory_(absolute(current_directory)) {
    set_personality(personality);
}

const char* PowerLossFileOps::fate_name(Fate fate) {
    switch (fate) {
        case Fate::kept:
            return "kept";
        case Fate::lost:
            return "lost";
        case Fate::torn_head:
            return "torn (head)";
        case Fate::torn_tail:
            return "torn (tail)";
    }
    return "?";
}

std::vector<PowerLossFileOps::Fate> PowerLossFileOps::fates_for_seed(std::uint32_t seed,
                                                                     std::size_t count) {
    // Indexed by seed, so its order is what seeds 0 to 3 mean; it differs from the order of the
    // enum.
    constexpr Fate kUniform[] = {Fate::lost, Fate::kept, Fate::torn_head, Fate::torn_tail};
    if (seed < 4) return std::vector<Fate>(count, kUniform[seed]);
    std::mt19937 random(seed);
    // The same seed repeats its fates with one standard library, but the standard leaves this
    // distribution's algorithm open, so another library may draw others.
    std::uniform_int_distribution<int> pick(0, 3);
    std::vector<Fate> fates;
    for (std::size_t i = 0; i < count; ++i) fates.push_back(kUniform[pick(random)]);
    return fates;
}

std::vector<std::vector<PowerLossFileOps::Fate>> PowerLossFileOps::every_fate_combination(
    std::size_t count) {
    // Starts from one empty list, so a count of 0 gives one combination, the empty one. Each round
    // makes four copies of every list: 4, 16, 64 and so on, with the last change's fate varying
    // fastest. Memory grows at the same rate.
    std::vector<std::vector<Fate>> all{{}};
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::vector<Fate>> longer;
        for (const auto& start : all) {
            for (Fate fate : {Fate::kept, Fate::lost, Fate::torn_head, Fate::torn_tail}) {
                longer.push_back(start);
                longer.back().push_back(fate);
            }
        }
        all = std::move(longer);
    }
    return all;
}

// A move between two directories belongs to both, so syncing either one carries out the whole
// rename. Writes and resizes have no path and belong to none.
bool PowerLossFileOps::Change::in_directory(const std::string& directory) const {
    return names_entry() && (directory_of(path) == directory ||
                             (kind == Kind::move && directory_of(to) == directory));
}

bool PowerLossFileOps::enter(const char* call) {
    // Counts before comparing, so with crash_at_ = 3 calls 1 and 2 run and call 3 is the first to
    // fail. Calls after the cut are still counted, but the name is taken only at the exact match.
    ++calls_;
    if (calls_ == crash_at_) crashing_call_ = call;
    if (!crashed()) return true;
    errno = EIO;
    return false;
}

// Any family but "other" counts as FAT here; read is where the kernel's driver is told apart.
bool PowerLossFileOps::on_fat(const std::string& path) const {
    return personality_of(path).family != files::FileSystemFamily::other;
}

// --- what the live file system did, recorded as pending -------------------------------

void PowerLossFileOps::stored(ino_t inode, std::size_t offset, const std::uint8_t* bytes,
                              std::size_t size) {
    ++events_;
    Change change;
    change.kind = Change::Kind::write;
    change.inode = inode;
    change.offset = offset;
    // The bytes are copied because the change may be replayed long after the caller has reused its
    // buffer.
    change.bytes.assign(bytes, bytes + size);
    pending_.push_back(std::move(change));
    std::size_t& length = live_lengths_[inode];
    // A write inside the file must not shorten it: 100 bytes at 200 in a file of 1000 leave the
    // length at 1000. Only resized can lower it.
    length = std::max(length, offset + size);
}

void PowerLossFileOps::resized(ino_t inode, std::size_t length) {
    ++events_;
    Change change;
    change.kind = Change::Kind::resize;
    change.inode = inode;
    // A resize keeps its new length in offset, where apply and describe read it.
    change.offset = length;
    pending_.push_back(std::move(change));
    live_lengths_[inode] = length;
}

void PowerLossFileOps::entry_added(const std::string& path, ino_t inode, mode_t mode) {
    ++events_;
    // The mode goes to the disk at once, while the name waits in pending_. Without a name the file
    // is not rebuilt after a cut. An inode already known, as when a file gains a second name,
    // keeps its bytes and mode.
    if (disk_.files.count(inode) == 0) disk_.files[inode].mode = mode;
    Change change;
    change.kind = Change::Kind::add;
    change.inode = inode;
    change.path = path;
    pending_.push_back(std::move(change));
    last_names_[inode] = path;
}

// last_names_ is left alone, so traces can still name the writes made to a file that was unlinked.
void PowerLossFileOps::entry_removed(const std::string& path, ino_t inode) {
    ++events_;
    Change change;
    change.kind = Change::Kind::remove;
    change.inode = inode;
    change.path = path;
    pending_.push_back(std::move(change));
}

void PowerLossFileOps::entry_moved(const std::string& from, const std::string& to, ino_t inode) {
    ++events_;
    Change change;
    change.kind = Change::Kind::move;
    change.inode = inode;
    change.path = from;
    change.to = to;
    pending_.push_back(std::move(change));
    last_names_[inode] = to;
}

// Goes around pending_ and sets both sides, disk and live length, so no later fate can undo the
// fixture.
void PowerLossFileOps::placed(const std::string& path, ino_t inode, mode_t mode,
                              const std::vector<std::uint8_t>& bytes) {
    ++events_;
    disk_.files[inode] = DiskFile{bytes, mode};
    disk_.names[path] = inode;
    live_lengths_[inode] = bytes.size();
    last_names_[inode] = path;
}

// --- the disk -------------------------------------------------------------------------

void PowerLossFileOps::apply(Disk& disk, const Change& change, Fate fate) const {
    // Works on the disk it is given, so the same rules serve disk_ itself in make_durable and the
    // copy in after_power_loss.
    if (fate == Fate::lost) return;
    const bool torn = fate == Fate::torn_head || fate == Fate::torn_tail;
    switch (change.kind) {
        case Change::Kind::write: {
            std::size_t from = 0;
            std::size_t to = change.bytes.size();
            if (torn) {
                // The point is a file offset, so change.offset is taken off to index the buffer.
                // For 1000 bytes at 300 the point is 1024: the head is the first 724 bytes, the
                // tail the other 276.
                const std::size_t point = tear_point(change.offset, change.bytes.size());
                if (point == 0) return;
                (fate == Fate::torn_head ? to : from) = point - change.offset;
            }
            store(disk.files[change.inode].bytes, change.offset + from, change.bytes.data() + from,
                  to - from);
            return;
        }
        case Change::Kind::resize:
            if (!torn) disk.files[change.inode].bytes.resize(change.offset, 0);
            return;
        case Change::Kind::add: {
            if (torn && !on_fat(change.path)) return;
            disk.names[change.path] = change.inode;
            const auto live = live_lengths_.find(change.inode);
            // This is the file's length now, not when it was created, so a file created and then
            // filled with 1000 bytes tears as an entry of length 1000.
            const std::size_t length = live == live_lengths_.end() ? 0 : live->second;
            if (torn && length > 0) {
                // The entry says the live length; the clusters it names are free in the FAT.
                disk.files[change.inode].bytes.assign(length, 0);
                disk.broken.insert(change.inode);
            }
            return;
        }
        case Change::Kind::remove: {
            if (torn) return;
            const auto entry = disk.names.find(change.path);
            // The name may belong to another file when an earlier change was lost. Say b is inode
            // 7, inode 5 is renamed onto b, then b is unlinked: with the rename lost and the
            // unlink kept, b still names 7 and must stay.
            if (entry != disk.names.end() && entry->second == change.inode) disk.names.erase(entry);
            return;
        }
        case Change::Kind::move: {
            if (torn) return;
            const auto entry = disk.names.find(change.path);
            if (entry == disk.names.end() || entry->second != change.inode) return;
            // Erased before the new name is set, so a move onto its own name keeps the entry. A
            // file that change.to named before loses that name.
            disk.names.erase(entry);
            disk.names[change.to] = change.inode;
            return;
        }
    }
}

// picked must have one element per pending change. Changes not picked keep their relative order,
// which the next replay relies on. The event is counted even when nothing was picked.
void PowerLossFileOps::make_durable(const std::vector<bool>& picked) {
    ++events_;
    std::vector<Change> still;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (picked[i]) {
            apply(disk_, pending_[i], Fate::kept);
        } else {
            still.push_back(std::move(pending_[i]));
        }
    }
    pending_ = std::move(still);
}

// Picks the file's writes and resizes, then, on FAT, the entry changes its directory sector would
// carry. Suppose the queue is: add /d/a, write to it, add /d/b, rename /d/a to /d/c. An fsync of
// that file picks all four on FAT, but only the write elsewhere.
void PowerLossFileOps::sync_file(ino_t inode) {
    std::vector<bool> picked(pending_.size(), false);
    // The queue's size stands for "no pending change names this file". Removals are passed over,
    // since they leave no entry to write.
    std::size_t last_naming = pending_.size();
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].inode != inode) continue;
        if (!pending_[i].names_entry()) {
            picked[i] = true;
        } else if (pending_[i].kind != Change::Kind::remove) {
            last_naming = i;
        }
    }
    if (last_naming < pending_.size()) {
        // On FAT the entry is written in its directory's sector, with what that sector
        // already held.
        const Change& naming = pending_[last_naming];
        const std::string& path = naming.kind == Change::Kind::move ? naming.to : naming.path;
        if (on_fat(path)) {
            const std::string directory = directory_of(path);
            for (std::size_t i = 0; i <= last_naming; ++i) {
                if (pending_[i].in_directory(directory)) picked[i] = true;
            }
        }
    }
    make_durable(picked);
}

// Takes entry changes only. Bytes written to a new file stay pending, so after a cut its name can
// be there with the contents missing.
void PowerLossFileOps::sync_directory(const std::string& directory) {
    std::vector<bool> picked(pending_.size(), false);
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        picked[i] = pending_[i].in_directory(directory);
    }
    make_durable(picked);
}

// Uses the file's latest name, so a write made before a rename is listed under the new one. "write
// /scratch/a 512+100" means 100 bytes at offset 512.
std::string PowerLossFileOps::describe(const Change& change) const {
    const auto name = last_names_.find(change.inode);
    const std::string file = name == last_names_.end() ? "?" : name->second;
    switch (change.kind) {
        case Change::Kind::write:
            return "write " + file + " " + std::to_string(change.offset) + "+" +
                   std::to_string(change.bytes.size());
        case Change::Kind::resize:
            return "truncate " + file + " to " + std::to_string(change.offset);
        case Change::Kind::add:
            return "entry " + change.path;
        case Change::Kind::remove:
            return "unlink " + change.path;
        case Change::Kind::move:
            return "rename " + change.path + " -> " + change.to;
    }
    return "?";
}

std::vector<std::string> PowerLossFileOps::pending() const {
    std::vector<std::string> described;
    for (const Change& change : pending_) described.push_back(describe(change));
    return described;
}

std::unique_ptr<PowerLossFileOps> PowerLossFileOps::after_power_loss(
    const std::vector<Fate>& fates) {
    // A copy, so the same cut can be replayed with many sets of fates; disk_ and pending_ stay as
    // they are.
    Disk disk = disk_;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        apply(disk, pending_[i], i < fates.size() ? fates[i] : Fate::lost);
    }
    auto next = std::make_unique<PowerLossFileOps>(current_directory_, personality());
    for (const std::string& path : all_paths()) {
        struct stat info {};
        // Calls the base class directly: this object's own stat would fail once the power is gone,
        // and the successor's would count as one of its calls. Directories are taken from the live
        // file system, since creating one is not a pending change.
        if (MemoryFileOps::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            next->MemoryFileOps::stat(path.c_str(), &info) != 0) {
            next->make_directory(path, info.st_mode & 07777);
        }
    }
    for (const auto& [directory, personality] : mounts()) next->mount(directory, personality);
    if (const auto state = MemoryFileOps::state_directory()) next->set_state_directory(*state);
    if (fat_volume()) next->set_fat_volume(fat_volume()->serial, fat_volume()->path);
    // Goes by names, so a file left without an entry does not come back.
    for (const auto& [path, inode] : disk.names) {
        const DiskFile& file = disk.files[inode];
        if (!next->put_file(path, file.bytes, file.mode)) continue;
        if (disk.broken.count(inode) == 0) continue;
        struct stat info {};
        next->MemoryFileOps::stat(path.c_str(), &info);
        // The mark is moved to the inode number the file has in the new file system; the old
        // number means nothing there.
        next->broken_.insert(info.st_ino);
    }
    return next;
}

// --- the calls --------------------------------------------------------------------------

bool PowerLossFileOps::broken(int fd) const {
    const auto open = opens_.find(fd);
    return open != opens_.end() && broken_.count(open->second.inode) != 0;
}

int PowerLossFileOps::open(const char* path, int flags, mode_t mode) {
    if (!enter("open")) return -1;
    const int fd = MemoryFileOps::open(path, flags, mode);
    if (fd < 0) return fd;
    struct stat info {};
    // The base version is used so that one open counts as one call. The absolute path is kept
    // because fsync on a directory compares it with the paths of pending changes.
    MemoryFileOps::fstat(fd, &info);
    opens_[fd] = Open{info.st_ino, S_ISDIR(info.st_mode), absolute(path)};
    return fd;
}

ssize_t PowerLossFileOps::read(int fd, void* buffer, size_t size) {
    if (!enter("read")) return -1;
    if (broken(fd)) {
        const std::string& path = opens_[fd].path;
        if (personality_of(path).family == files::FileSystemFamily::fat) {
            // Changes a copy of the volume's personality and sets it back, so the effect outlasts
            // this read and this descriptor.
            Personality remounted = personality_of(path);
            remounted.read_only_mount = true;
            set_personality_of(path, remounted);
        }
        // Set last, after the remount, so that the caller sees EIO.
        errno = EIO;
        return -1;
    }
    return MemoryFileOps::read(fd, buffer, size);
}

ssize_t PowerLossFileOps::pread(int fd, void* buffer, size_t size, off_t offset) {
    if (!enter("pread")) return -1;
    if (broken(fd)) {
        --calls_;  // counted once, by read
        return read(fd, buffer, size);
    }
    return MemoryFileOps::pread(fd, buffer, size, offset);
}

int PowerLossFileOps::fsync(int fd) {
    if (!enter("fsync")) return -1;
    // Runs first: when the base class refuses the fsync, nothing becomes durable.
    const int result = MemoryFileOps::fsync(fd);
    if (result != 0) return result;
    const Open& open = opens_[fd];
    if (open.directory) {
        sync_directory(open.path);
    } else {
        sync_file(open.inode);
    }
    return 0;
}

// Closing syncs nothing; the file's pending changes stay in the queue. The entry is dropped so
// that a later descriptor with the same number starts afresh.
int PowerLossFileOps::close(int fd) {
    if (!enter("close")) return -1;
    opens_.erase(fd);
    return MemoryFileOps::close(fd);
}

int PowerLossFileOps::fchown(int fd, uid_t owner, gid_t group) {
    return enter("fchown") ? MemoryFileOps::fchown(fd, owner, group) : -1;
}

int PowerLossFileOps::fchmod(int fd, mode_t mode) {
    if (!enter("fchmod")) return -1;
    const int result = MemoryFileOps::fchmod(fd, mode);
    // Done only after success, when the descriptor is known to be open. It changes the disk
    // directly, so the new mode survives a cut without an fsync.
    if (result == 0) disk_.files[opens_[fd].inode].mode = mode & 07777;
    return result;
}

// Nothing is recorded here or in the calls below: the base class reports what it really stored,
// resized or renamed through the hooks, so a failed call leaves no pending change.
ssize_t PowerLossFileOps::write(int fd, const void* buffer, size_t size) {
    return enter("write") ? MemoryFileOps::write(fd, buffer, size) : -1;
}
ssize_t PowerLossFileOps::pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return enter("pwrite") ? MemoryFileOps::pwrite(fd, buffer, size, offset) : -1;
}
off_t PowerLossFileOps::lseek(int fd, off_t offset, int whence) {
    return enter("lseek") ? MemoryFileOps::lseek(fd, offset, whence) : -1;
}
int PowerLossFileOps::fstat(int fd, struct stat* info) {
    return enter("fstat") ? MemoryFileOps::fstat(fd, info) : -1;
}
int PowerLossFileOps::stat(const char* path, struct stat* info) {
    return enter("stat") ? MemoryFileOps::stat(path, info) : -1;
}
int PowerLossFileOps::rename(const char* from, const char* to) {
    return enter("rename") ? MemoryFileOps::rename(from, to) : -1;
}
int PowerLossFileOps::link(const char* from, const char* to) {
    return enter("link") ? MemoryFileOps::link(from, to) : -1;
}
int PowerLossFileOps::rename_noreplace(const char* from, const char* to) {
    return enter("rename_noreplace") ? MemoryFileOps::rename_noreplace(from, to) : -1;
}
int PowerLossFileOps::unlink(const char* path) {
    return enter("unlink") ? MemoryFileOps::unlink(path) : -1;
}
int PowerLossFileOps::lock_exclusive(int fd) {
    return enter("lock_exclusive") ? MemoryFileOps::lock_exclusive(fd) : -1;
}
int PowerLossFileOps::ftruncate(int fd, off_t length) {
    return enter("ftruncate") ? MemoryFileOps::ftruncate(fd, length) : -1;
}
// There is no error value to return, so after the cut the answer is "other", with errno set to
// EIO.
files::FileSystemFamily PowerLossFileOps::file_system_family(int fd) {
    return enter("file_system_family") ? MemoryFileOps::file_system_family(fd)
                                       : files::FileSystemFamily::other;
}
std::optional<std::string> PowerLossFileOps::real_path(const char* path) {
    if (!enter("real_path")) return std::nullopt;
    return MemoryFileOps::real_path(path);
}
std::optional<std::vector<std::string>> PowerLossFileOps::list_directory(const char* path) {
    if (!enter("list_directory")) return std::nullopt;
    return MemoryFileOps::list_directory(path);
}

}  // namespace orbiconf::testing
