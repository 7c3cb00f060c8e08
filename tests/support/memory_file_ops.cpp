/*
 * Implements a small POSIX-like file system in memory: a sorted map from absolute path to shared
 * node, and a table of descriptors that hold the same nodes, so an open file outlives its name.
 * Path calls first resolve their argument with absolute, then check the personality of the mount
 * it lies on, then permissions, and fail with errno set as the system calls do. Writes pass
 * through personal_write, which may shorten, refuse or lose them, before transfer_out stores the
 * bytes. Data and entry changes are also passed to the virtual hooks after the maps hold the new
 * state, so a subclass can mirror them.
 */
#include "support/memory_file_ops.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orbiconf::testing {
namespace {

// Far more than any data file, room for a FAT32 volume past cluster 65535; keeps a fuzzed
// offset from asking for gigabytes.
constexpr std::size_t kLargestFile = 64u << 20;
// Counted in bytes on the last component when open checks it: a name of 255 bytes passes, one of
// 256 gives ENAMETOOLONG.
constexpr std::size_t kLongestName = 255;

// Lets a caller set errno and return -1 in one statement.
int fail(int error) {
    errno = error;
    return -1;
}

// "/a/b" gives "/a", and both "/a" and "/" give "/", so the root is its own parent. An empty path
// gives an empty parent, which matches no entry.
std::string parent_path(const std::string& absolute_path) {
    const std::size_t slash = absolute_path.rfind('/');
    return slash == 0 ? "/" : absolute_path.substr(0, slash);
}

// "/a/b" gives "b"; the root gives an empty string.
std::string last_component(const std::string& absolute_path) {
    return absolute_path.substr(absolute_path.rfind('/') + 1);
}

// The access mode is a field to be compared whole, not a set of bits: O_RDONLY is usually 0, so
// testing it with & would tell nothing.
bool writes(int flags) {
    const int access = flags & O_ACCMODE;
    return access == O_WRONLY || access == O_RDWR;
}

bool reads(int flags) {
    const int access = flags & O_ACCMODE;
    return access == O_RDONLY || access == O_RDWR;
}

}  // namespace

// The root entry and a provisional current directory of "/" must be in place before absolute runs,
// because it resolves a relative argument against the one and looks up ".." in the other.
MemoryFileOps::MemoryFileOps(const std::string& current_directory) {
    entries_["/"] = make_node(true, 0555);
    current_directory_.assign(1, '/');
    const std::string wanted = absolute(current_directory);
    // Every directory on the way to the current one, writable only at its end.
    std::string path;
    // Starting at 1 skips the leading slash. For "/a/b" the loop makes "/a" with mode 0555, then
    // "/a/b" with 0755; for "/" it does not run and the root stays read-only.
    std::size_t start = 1;
    while (start < wanted.size()) {
        const std::size_t slash = wanted.find('/', start);
        const std::size_t end = slash == std::string::npos ? wanted.size() : slash;
        path += '/';
        path.append(wanted, start, end - start);
        if (entries_.count(path) == 0) {
            entries_[path] = make_node(true, path == wanted ? 0755 : 0555);
        }
        start = end + 1;
    }
    current_directory_ = wanted;
}

// A non-zero error field makes the matching call fail with that errno, so callers tested on this
// personality must manage without fchown, fchmod, link and rename_noreplace.
MemoryFileOps::Personality MemoryFileOps::fat_through_fuse() {
    Personality fuse;
    fuse.name = "FAT through FUSE";
    fuse.family = files::FileSystemFamily::fat_without_dos_names;
    fuse.owner_error = ENOSYS;
    fuse.link_error = EPERM;
    fuse.noreplace_error = EINVAL;
    fuse.loses_write_after_reading_to_end = true;
    fuse.hides_open_unlinked = true;
    return fuse;
}

// Unlike the FUSE personality, noreplace_error stays 0, so rename_noreplace works here, and writes
// and unlinks follow the ordinary rules.
MemoryFileOps::Personality MemoryFileOps::fat_through_kernel() {
    Personality kernel;
    kernel.name = "FAT through the kernel";
    kernel.family = files::FileSystemFamily::fat;
    kernel.owner_error = EPERM;
    kernel.link_error = EPERM;
    return kernel;
}

MemoryFileOps::Personality MemoryFileOps::read_only() {
    Personality mount;
    mount.name = "read-only mount";
    mount.read_only_mount = true;
    return mount;
}

// Entries under the directory stay in the same map; a mount changes only the personality and
// device number they are given. Mounting again on the same directory replaces its personality.
bool MemoryFileOps::mount(const std::string& directory, const Personality& personality) {
    const std::string full = absolute(directory);
    const auto node = find(full);
    if (node == nullptr || !node->directory || full == "/") return false;
    mounts_[full] = personality;
    return true;
}

// Picks the longest mount point that contains the path, so with mounts on "/a" and "/a/b" the path
// "/a/b/c" belongs to "/a/b".
std::string MemoryFileOps::mount_of(const std::string& absolute_path) const {
    std::string found;
    for (const auto& [directory, personality] : mounts_) {
        // The character after the prefix must be a slash or the end of the path; otherwise a mount
        // on "/mnt" would also claim "/mnt2/file".
        if (absolute_path.compare(0, directory.size(), directory) == 0 &&
            (absolute_path.size() == directory.size() || absolute_path[directory.size()] == '/') &&
            directory.size() > found.size()) {
            found = directory;
        }
    }
    return found;
}

// The result refers to the stored personality, not a copy, so a later set_personality or remount
// shows through it.
const MemoryFileOps::Personality& MemoryFileOps::personality_of(
    const std::string& absolute_path) const {
    const std::string mount = mount_of(absolute_path);
    return mount.empty() ? personality_ : mounts_.at(mount);
}

void MemoryFileOps::set_personality_of(const std::string& absolute_path,
                                       const Personality& personality) {
    const std::string mount = mount_of(absolute_path);
    (mount.empty() ? personality_ : mounts_[mount]) = personality;
}

// The root file system is device 1 and mounts count from 2 in path order, not in the order they
// were made. With "/b" mounted alone it is 2; mounting "/a" as well makes "/a" 2 and "/b" 3, so
// compare device numbers only once the mounts are settled.
dev_t MemoryFileOps::device_of(const std::string& absolute_path) const {
    const std::string mount = mount_of(absolute_path);
    if (mount.empty()) return 1;
    return static_cast<dev_t>(2 + std::distance(mounts_.begin(), mounts_.find(mount)));
}

// The mask keeps the permission, set-id and sticky bits; the file type lives in the directory flag
// and is added back by describe. Inode numbers only count up, so a removed file's number is not
// given out again.
std::shared_ptr<MemoryFileOps::Node> MemoryFileOps::make_node(bool directory, mode_t mode) {
    auto node = std::make_shared<Node>();
    node->directory = directory;
    node->mode = mode & 07777;
    node->inode = next_inode_++;
    node->links = 1;
    return node;
}

// Splits the path at slashes, drops empty parts and ".", and lets ".." take away the part before
// it. In "/scratch", "a//b/./c/" becomes "/scratch/a/b/c". The last name need not exist, which
// lets open and rename use it for new files.
std::string MemoryFileOps::absolute(const std::string& path) const {
    if (path.empty()) return "";
    std::vector<std::string> parts;
    std::string full = path;
    if (path[0] != '/') {
        full = current_directory_;
        full += '/';
        full += path;
    }
    std::size_t start = 0;
    // The bound includes full.size() so that the loop ends by start passing the end, after the
    // last part was taken; a trailing slash just yields an empty part.
    while (start <= full.size()) {
        std::size_t slash = full.find('/', start);
        if (slash == std::string::npos) slash = full.size();
        const std::string part = full.substr(start, slash - start);
        if (part == "..") {
            // Only an existing directory can be stepped out of: "missing/.." names nothing.
            std::string walked;
            for (const std::string& p : parts) {
                walked += '/';
                walked += p;
            }
            const auto node = find(walked.empty() ? "/" : walked);
            if (node == nullptr || !node->directory) return "";
            // At the root there is nothing to take away, so "/.." is "/".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts) {
        result += '/';
        result += part;
    }
    return result.empty() ? "/" : result;
}

// Matches the exact key, so the path must come from absolute. The empty string absolute returns on
// failure is no entry's key, so callers may pass it straight in and get null.
std::shared_ptr<MemoryFileOps::Node> MemoryFileOps::find(const std::string& absolute_path) const {
    const auto entry = entries_.find(absolute_path);
    return entry == entries_.end() ? nullptr : entry->second;
}

// Sets error only when it returns null: ENOENT for a missing parent, ENOTDIR when the parent is a
// regular file.
std::shared_ptr<MemoryFileOps::Node> MemoryFileOps::parent_of(const std::string& absolute_path,
                                                              int& error) const {
    auto parent = find(parent_path(absolute_path));
    if (parent == nullptr) {
        error = ENOENT;
    } else if (!parent->directory) {
        error = ENOTDIR;
        parent = nullptr;
    }
    return parent;
}

// The pointer leads into the map and stays good while other descriptors come and go, but not past
// the close of this one. On an unknown number errno is already set, so callers just return their
// failure value.
MemoryFileOps::Descriptor* MemoryFileOps::descriptor(int fd) {
    const auto entry = descriptors_.find(fd);
    if (entry == descriptors_.end()) {
        errno = EBADF;
        return nullptr;
    }
    return &entry->second;
}

bool MemoryFileOps::make_directory(const std::string& path, mode_t mode) {
    const std::string full = absolute(path);
    int error = 0;
    if (full.empty() || find(full) != nullptr || parent_of(full, error) == nullptr) return false;
    entries_[full] = make_node(true, mode);
    return true;
}

// Fixture set-up ignores directory modes and read-only mounts and leaves changed_ alone, so a
// test's own files do not count as touched.
bool MemoryFileOps::put_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                             mode_t mode) {
    const std::string full = absolute(path);
    int error = 0;
    if (full.empty() || parent_of(full, error) == nullptr) return false;
    auto existing = find(full);
    if (existing != nullptr && existing->directory) return false;
    // An existing file gets a new node instead of new bytes, so descriptors already open on it
    // keep reading the old content.
    auto node = make_node(false, mode);
    node->data = bytes;
    if (existing != nullptr) --existing->links;
    entries_[full] = node;
    placed(full, node->inode, node->mode, node->data);
    return true;
}

std::optional<std::vector<std::uint8_t>> MemoryFileOps::contents(const std::string& path) const {
    const auto node = find(absolute(path));
    if (node == nullptr || node->directory) return std::nullopt;
    return node->data;
}

std::vector<std::string> MemoryFileOps::all_paths() const {
    std::vector<std::string> paths;
    for (const auto& entry : entries_) paths.push_back(entry.first);
    return paths;
}

// Compares nodes, not paths, so a descriptor opened through another hard link or before a rename
// is counted too. A path that names nothing gives 0, since every descriptor has a node.
int MemoryFileOps::descriptors_on(const std::string& path) const {
    const auto node = find(absolute(path));
    return static_cast<int>(
        std::count_if(descriptors_.begin(), descriptors_.end(),
                      [&](const auto& open) { return open.second.node == node; }));
}

int MemoryFileOps::open(const char* path, int flags, mode_t mode) {
    const std::string full = absolute(path);
    if (full.empty()) return fail(ENOENT);
    // Tested before anything is looked up: on a read-only mount O_CREAT gives EROFS even when the
    // file exists and is only to be read.
    if (personality_of(full).read_only_mount && (writes(flags) || (flags & O_CREAT) != 0)) {
        return fail(EROFS);
    }
    if (last_component(full).size() > kLongestName) return fail(ENAMETOOLONG);
    int error = 0;
    const auto parent = parent_of(full, error);
    if (parent == nullptr && full != "/") return fail(error);
    auto node = find(full);
    if (node != nullptr && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return fail(EEXIST);
    if (node == nullptr) {
        if ((flags & O_CREAT) == 0) return fail(ENOENT);
        // Permission checks look at the owner's bits alone, whatever owner the node has.
        if ((parent->mode & S_IWUSR) == 0) return fail(EACCES);
        // The new file's mode is taken as given, with no umask. It does not limit this open: a
        // file created with 0400 can be written through the descriptor that created it, as POSIX
        // has it.
        node = make_node(false, mode);
        entries_[full] = node;
        changed_.insert(full);
        entry_added(full, node->inode, node->mode);
    } else if (node->directory) {
        if (writes(flags)) return fail(EISDIR);
    } else {
        if ((flags & O_DIRECTORY) != 0) return fail(ENOTDIR);
        if (writes(flags) && (node->mode & S_IWUSR) == 0) return fail(EACCES);
        if (reads(flags) && (node->mode & S_IRUSR) == 0) return fail(EACCES);
        // O_TRUNC without write access is ignored here, so a read-only open leaves the data as it
        // is.
        if ((flags & O_TRUNC) != 0 && writes(flags)) {
            node->data.clear();
            ++node->data_changes;
            changed_.insert(full);
            resized(node->inode, 0);
        }
    }
    // Numbers start at 3 and are not reused, so using a descriptor after its close gives EBADF
    // instead of reaching another file. The path stored with it is the one it was opened by and is
    // not updated by a rename.
    const int fd = next_fd_++;
    descriptors_[fd] = Descriptor{node, full, flags, 0};
    return fd;
}

ssize_t MemoryFileOps::transfer_in(Descriptor& file, void* buffer, size_t size,
                                   std::size_t offset) {
    if (file.node->directory) return fail(EISDIR);
    if (!reads(file.flags)) return fail(EBADF);
    const std::vector<std::uint8_t>& data = file.node->data;
    if (offset >= data.size() || size == 0) {
        // Asking for no bytes proves nothing about the end, so it does not set the mark.
        if (size > 0) file.read_to_end = true;
        return 0;
    }
    const std::size_t count = std::min(size, data.size() - offset);
    // Reaching the last byte is enough, without a further read that returns 0: on a 10-byte file a
    // read of 10 from the start sets the mark, a read of 9 does not. Nothing clears it while the
    // descriptor is open.
    if (offset + count == data.size()) file.read_to_end = true;
    std::memcpy(buffer, data.data() + offset, count);
    return static_cast<ssize_t>(count);
}

ssize_t MemoryFileOps::transfer_out(Descriptor& file, const void* buffer, size_t size,
                                    std::size_t offset) {
    if (file.node->directory || !writes(file.flags)) return fail(EBADF);
    // Subtracting after the first test keeps offset + size from wrapping round for a huge size.
    if (offset > kLargestFile || size > kLargestFile - offset) return fail(EFBIG);
    std::vector<std::uint8_t>& data = file.node->data;
    // A write past the end leaves a gap of zeros: 2 bytes at offset 10 of a 4-byte file make it 12
    // long, with bytes 4 to 9 zero.
    if (data.size() < offset + size) data.resize(offset + size, 0);
    if (size > 0) std::memcpy(data.data() + offset, buffer, size);
    ++file.node->data_changes;
    changed_.insert(file.path);
    stored(file.node->inode, offset, static_cast<const std::uint8_t*>(buffer), size);
    return static_cast<ssize_t>(size);
}

// Here -1 is not an error but means the write goes on to transfer_out, which repeats the access
// test and sets errno. 0 means nothing was written, and a positive count comes with lost set. A
// short write is made by lowering size in place, so the caller must pass on the changed value.
ssize_t MemoryFileOps::personal_write(Descriptor& file, size_t& size, bool& lost) {
    lost = false;
    if (file.node->directory || !writes(file.flags)) return -1;
    // Counted over all descriptors and mounts, but not for descriptors that cannot write. Counting
    // comes first, so the first write is number 1 and a lost_write of 0 matches none.
    ++writes_;
    if (size == 0) return -1;
    const Personality& personality = personality_of(file.path);
    if (personality.writes_return_zero) return 0;
    size = std::min(size, personality.largest_write);
    lost = writes_ == personality.lost_write ||
           (personality.loses_write_after_reading_to_end && file.read_to_end);
    return lost ? static_cast<ssize_t>(size) : -1;
}

ssize_t MemoryFileOps::read(int fd, void* buffer, size_t size) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    const ssize_t n = transfer_in(*file, buffer, size, file->offset);
    // A failure or the end of the file leaves the offset where it was.
    if (n > 0) file->offset += static_cast<std::size_t>(n);
    return n;
}

ssize_t MemoryFileOps::write(int fd, const void* buffer, size_t size) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    // With O_APPEND each write starts at the end of the file as it is now, wherever reads or seeks
    // left the offset.
    const std::size_t at = (file->flags & O_APPEND) != 0 ? file->node->data.size() : file->offset;
    bool lost = false;
    const ssize_t personal = personal_write(*file, size, lost);
    if (personal == 0) return 0;
    const ssize_t n = lost ? personal : transfer_out(*file, buffer, size, at);
    // A lost write moves the offset as well, since the caller was told it was done; the next write
    // then leaves a gap where the lost bytes belonged.
    if (n > 0) file->offset = at + static_cast<std::size_t>(n);
    return n;
}

ssize_t MemoryFileOps::pread(int fd, void* buffer, size_t size, off_t offset) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    if (offset < 0) return fail(EINVAL);
    return transfer_in(*file, buffer, size, static_cast<std::size_t>(offset));
}

// Writes at the given offset even with O_APPEND, and neither uses nor moves the descriptor's own
// offset.
ssize_t MemoryFileOps::pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    if (offset < 0) return fail(EINVAL);
    bool lost = false;
    const ssize_t personal = personal_write(*file, size, lost);
    if (personal == 0 || lost) return personal;
    return transfer_out(*file, buffer, size, static_cast<std::size_t>(offset));
}

off_t MemoryFileOps::lseek(int fd, off_t offset, int whence) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off_t>(file->offset);
    } else if (whence == SEEK_END) {
        base = static_cast<off_t>(file->node->data.size());
    } else if (whence != SEEK_SET) {
        return fail(EINVAL);
    }
    // Tested before the addition: from offset 10, SEEK_CUR by -10 reaches 0 and by -11 fails.
    // Seeking past the end is allowed and does not change the file's size.
    if (offset < -base || offset > static_cast<off_t>(kLargestFile)) return fail(EINVAL);
    file->offset = static_cast<std::size_t>(base + offset);
    return base + offset;
}

// Only data_changes moves the times, so a new mode, owner or name leaves them as they were. A
// directory's data stays empty, so its size is 0.
void MemoryFileOps::describe(const Node& node, dev_t device, struct stat* info) {
    *info = {};
    info->st_dev = device;
    info->st_ino = node.inode;
    info->st_mode = (node.directory ? S_IFDIR : S_IFREG) | node.mode;
    info->st_nlink = node.links;
    info->st_uid = node.owner;
    info->st_gid = node.group;
    info->st_size = static_cast<off_t>(node.data.size());
    // Every change of the data a second later, from the epoch on: long settled, each seen.
    info->st_mtime = info->st_ctime = static_cast<time_t>(node.data_changes);
#ifndef _WIN32  // a Windows stat has no block size
    info->st_blksize = 4096;
#endif
}

int MemoryFileOps::fstat(int fd, struct stat* info) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    describe(*file->node, device_of(file->path), info);
    return 0;
}

int MemoryFileOps::stat(const char* path, struct stat* info) {
    const std::string full = absolute(path);
    const auto node = find(full);
    if (node == nullptr) return fail(ENOENT);
    describe(*node, device_of(full), info);
    return 0;
}

// Writes reach the node at once, so there is nothing to flush; only the descriptor is checked.
int MemoryFileOps::fsync(int fd) {
    return descriptor(fd) == nullptr ? -1 : 0;
}

int MemoryFileOps::close(int fd) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    // Keeps the node alive and reachable, because erasing the descriptor below destroys what file
    // points to.
    const std::shared_ptr<Node> node = file->node;
    if (node->locked_by == fd) node->locked_by = -1;
    node->byte_locks.erase(fd);
    descriptors_.erase(fd);
    const auto hidden = hidden_.find(node.get());
    // The closed descriptor must already be gone from the table here, or the count would never
    // reach 0 and the hidden file would stay for good.
    if (hidden != hidden_.end() && descriptors_on(hidden->second) == 0) {
        --node->links;
        entries_.erase(hidden->second);
        // The hook needs the hidden name, so it is called before the record that holds the name is
        // erased.
        entry_removed(hidden->second, node->inode);
        hidden_.erase(hidden);
    }
    return 0;
}

int MemoryFileOps::move(const char* from, const char* to, bool replace) {
    const std::string source = absolute(from);
    const std::string target = absolute(to);
    const Personality& personality = personality_of(source);
    if (personality.read_only_mount) return fail(EROFS);
    // Answered before the paths are looked up, so a personality without this rename reports its
    // own error even for a missing source.
    if (!replace && personality.noreplace_error != 0) return fail(personality.noreplace_error);
    if (source.empty() || target.empty()) return fail(ENOENT);
    if (mount_of(source) != mount_of(target)) return fail(EXDEV);
    const auto node = find(source);
    if (node == nullptr) return fail(ENOENT);
    // Entries below a directory are keyed by their full paths and this call moves a single key, so
    // a directory cannot be renamed.
    if (node->directory) return fail(EPERM);
    int error = 0;
    const auto source_parent = parent_of(source, error);
    const auto target_parent = parent_of(target, error);
    if (target_parent == nullptr) return fail(error);
    if ((source_parent->mode & S_IWUSR) == 0 || (target_parent->mode & S_IWUSR) == 0) {
        return fail(EACCES);
    }
    const auto existing = find(target);
    // Both names lead to one file, either the same path or two hard links. As POSIX asks of
    // rename, it succeeds and leaves both in place.
    if (existing == node) return 0;
    if (existing != nullptr) {
        if (!replace) return fail(EEXIST);
        if (existing->directory) return fail(EISDIR);
        // The replaced file loses this name, but descriptors open on it still hold its node and
        // data.
        --existing->links;
    }
    entries_[target] = node;
    entries_.erase(source);
    changed_.insert(source);
    changed_.insert(target);
    entry_moved(source, target, node->inode);
    return 0;
}

int MemoryFileOps::rename(const char* from, const char* to) {
    return move(from, to, true);
}

int MemoryFileOps::rename_noreplace(const char* from, const char* to) {
    return move(from, to, false);
}

int MemoryFileOps::link(const char* from, const char* to) {
    const std::string target = absolute(to);
    // The personality is that of the new name's file system; a link across two mounts is refused
    // just below with EXDEV.
    const Personality& personality = personality_of(target);
    if (personality.read_only_mount) return fail(EROFS);
    if (personality.link_error != 0) return fail(personality.link_error);
    if (mount_of(absolute(from)) != mount_of(target)) return fail(EXDEV);
    const auto node = find(absolute(from));
    if (node == nullptr || target.empty()) return fail(ENOENT);
    if (node->directory) return fail(EPERM);
    int error = 0;
    const auto parent = parent_of(target, error);
    if (parent == nullptr) return fail(error);
    if (find(target) != nullptr) return fail(EEXIST);
    if ((parent->mode & S_IWUSR) == 0) return fail(EACCES);
    // Both names share one node, so data, mode and locks are the same through either.
    entries_[target] = node;
    ++node->links;
    changed_.insert(target);
    entry_added(target, node->inode, node->mode);
    return 0;
}

int MemoryFileOps::unlink(const char* path) {
    const std::string full = absolute(path);
    if (personality_of(full).read_only_mount) return fail(EROFS);
    const auto node = find(full);
    if (node == nullptr) return fail(ENOENT);
    if (node->directory) return fail(EISDIR);
    int error = 0;
    const auto parent = parent_of(full, error);
    if ((parent->mode & S_IWUSR) == 0) return fail(EACCES);
    changed_.insert(full);
    // A file already hidden is removed in the ordinary way, so unlinking its hidden name does not
    // hide it a second time.
    if (personality_of(full).hides_open_unlinked && descriptors_on(full) > 0 &&
        hidden_.count(node.get()) == 0) {
        hide(full, node);
        return 0;
    }
    --node->links;
    entries_.erase(full);
    entry_removed(full, node->inode);
    return 0;
}

// The file keeps its node and link count, so its descriptors go on working; close drops the hidden
// name later. Inode 10 with nothing hidden yet becomes ".fuse_hidden0000000a00000001", which with
// its slash and final zero takes 30 of the 40 bytes.
void MemoryFileOps::hide(const std::string& full, const std::shared_ptr<Node>& node) {
    char name[40];
    std::snprintf(name, sizeof name, "/.fuse_hidden%08x%08x", static_cast<unsigned>(node->inode),
                  static_cast<unsigned>(hidden_.size() + 1));
    const std::string parent = parent_path(full);
    // The name brings its own slash, so the root's must be left out to avoid "//", which would
    // match no resolved path.
    const std::string hidden = (parent == "/" ? std::string() : parent) + name;
    entries_[hidden] = node;
    entries_.erase(full);
    changed_.insert(hidden);
    hidden_[node.get()] = hidden;
    entry_moved(full, hidden, node->inode);
}

int MemoryFileOps::fchown(int fd, uid_t owner, gid_t group) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    const int refused = personality_of(file->path).owner_error;
    if (refused != 0) return fail(refused);
    file->node->owner = owner;
    file->node->group = group;
    changed_.insert(file->path);
    return 0;
}

// Refused with the same owner_error as fchown. A new mode counts from the next open on;
// descriptors already open keep the access they have.
int MemoryFileOps::fchmod(int fd, mode_t mode) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    const int refused = personality_of(file->path).owner_error;
    if (refused != 0) return fail(refused);
    file->node->mode = mode & 07777;
    changed_.insert(file->path);
    return 0;
}

int MemoryFileOps::ftruncate(int fd, off_t length) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    if (length < 0 || (file->flags & O_ACCMODE) == O_RDONLY) return fail(EINVAL);
    // Growing fills with zeros, and shrinking leaves offsets alone, so a descriptor may then stand
    // past the end.
    file->node->data.resize(static_cast<std::size_t>(length), 0);
    ++file->node->data_changes;
    changed_.insert(file->path);
    resized(file->node->inode, static_cast<std::size_t>(length));
    return 0;
}

files::FileSystemFamily MemoryFileOps::file_system_family(int fd) {
    const Descriptor* file = descriptor(fd);
    if (file == nullptr) return files::FileSystemFamily::other;
    return personality_of(file->path).family;
}

int MemoryFileOps::lock_exclusive(int fd) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    // Does not wait. The lock belongs to the descriptor, so a second open of the same file is
    // refused, while the holder may ask again. close releases it.
    if (file->node->locked_by != -1 && file->node->locked_by != fd) return fail(EWOULDBLOCK);
    file->node->locked_by = fd;
    return 0;
}

int MemoryFileOps::written_elsewhere(const char* path) {
    const auto node = find(absolute(path));
    if (node == nullptr) return fail(ENOENT);
    if (node->directory) return fail(EINVAL);
    // The caller's own descriptor counts if it can write, and so does one opened through another
    // hard link.
    return std::any_of(descriptors_.begin(), descriptors_.end(), [&](const auto& open) {
        return open.second.node == node && writes(open.second.flags);
    });
}

int MemoryFileOps::lock_image_bytes(int fd) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    Node& node = *file->node;
    // A descriptor that already holds the locks may ask again; any other holder refuses it, so at
    // most one is ever in the set.
    const bool others =
        node.emulator_locks || std::any_of(node.byte_locks.begin(), node.byte_locks.end(),
                                           [&](int holder) { return holder != fd; });
    if (others) return fail(EAGAIN);
    node.byte_locks.insert(fd);
    return 0;
}

std::optional<std::string> MemoryFileOps::loop_backing_file(int fd) {
    // Called for its errno: an unknown descriptor leaves EBADF, an open one leaves errno as it
    // was.
    if (descriptor(fd) == nullptr) return std::nullopt;
    return std::nullopt;  // regular files only
}

// The flag sits on the node, so it follows the file through a rename. It refuses lock_image_bytes
// alone; reads and writes still work. A path that names nothing is ignored.
void MemoryFileOps::hold_as_emulator(const std::string& path, bool held) {
    if (const auto node = find(absolute(path))) node->emulator_locks = held;
}

// With no symbolic links to follow, the absolute form is the real path once the entry is known to
// exist.
std::optional<std::string> MemoryFileOps::real_path(const char* path) {
    const std::string full = absolute(path);
    if (full.empty() || find(full) == nullptr) {
        errno = ENOENT;
        return std::nullopt;
    }
    return full;
}

std::optional<std::vector<std::string>> MemoryFileOps::list_directory(const char* path) {
    const std::string full = absolute(path);
    const auto node = find(full);
    if (node == nullptr || !node->directory) {
        errno = node == nullptr ? ENOENT : ENOTDIR;
        return std::nullopt;
    }
    const std::string prefix = full == "/" ? "/" : full + "/";
    std::vector<std::string> names;
    // The map is sorted, so all keys with this prefix stand together and the walk can stop at the
    // first without it. The slash in the prefix keeps "/ab" out of a listing of "/a".
    for (auto entry = entries_.lower_bound(prefix);
         entry != entries_.end() && entry->first.compare(0, prefix.size(), prefix) == 0; ++entry) {
        const std::string rest = entry->first.substr(prefix.size());
        // Drops deeper entries, such as "b/c" under "/a", and the root itself, whose rest is empty
        // when the root is listed.
        if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return names;
}

// Returns the path as it was set, not its absolute form, and only while it names a directory.
std::optional<std::string> MemoryFileOps::state_directory() {
    if (!state_directory_) return std::nullopt;
    const auto node = find(absolute(*state_directory_));
    if (!node || !node->directory) return std::nullopt;
    return state_directory_;
}

std::optional<files::FatVolumePlace> MemoryFileOps::fat_volume_place(int fd) {
    const Descriptor* file = descriptor(fd);
    if (file == nullptr || !fat_volume_) return std::nullopt;
    const std::string& mount = fat_volume_->path;
    const std::string& path = file->path;
    // Paths of descriptors are absolute, so the mount point must be given in that form without a
    // trailing slash. With "/mnt", the file "/mnt/d/f" is reported as "/d/f" and the mount point
    // itself as "/", while "/mnt2/f" fails with ENOTTY.
    if (path.compare(0, mount.size(), mount) != 0 ||
        (path.size() > mount.size() && path[mount.size()] != '/')) {
        errno = ENOTTY;
        return std::nullopt;
    }
    const std::string inside = path.substr(mount.size());
    return files::FatVolumePlace{fat_volume_->serial, inside.empty() ? "/" : inside};
}

}  // namespace orbiconf::testing
