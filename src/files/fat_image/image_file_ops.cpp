/*
 * Serves POSIX-style file calls from a FAT volume inside an image, which needs no mount. Paths are
 * resolved by locate, descriptors live in a table of the object, and changes gather in the
 * volume's SectorStore until a commit. A change to the volume calls changing first, then works
 * under a WholeChange, so that it goes in whole or is taken back. Names that scratch_key
 * recognises stay out of the volume and live in memory. From begin_guarded_change to its commit or
 * drop, fsync and unlink write nothing to the image and the store is not read afresh.
 */
#include "files/fat_image/image_file_ops.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "files/fat_image/cross_links.hpp"
#include "files/fat_image/file_data.hpp"
#include "files/file_names.hpp"
#include "files/leftover_names.hpp"

namespace orbiconf::files::fat {
namespace {

// Directories show every permission, files all but execute: DOS has no owners.
constexpr mode_t kDirectoryMode = 0777;
constexpr mode_t kFileMode = 0666;
constexpr mode_t kWriteBits = 0222;
// Descriptors and inodes of the image are told apart from the host's by these.
constexpr dev_t kDevice = 0x0FA7;
constexpr ino_t kRootInode = 1;

int fail(int error) {
    errno = error;
    return -1;
}

bool writes(int flags) {
    // The access mode is one field, not a set of bits: O_RDONLY is commonly 0, so it can be found
    // only by masking and comparing.
    const int access = flags & O_ACCMODE;
    return access == O_WRONLY || access == O_RDWR;
}

bool reads(int flags) {
    const int access = flags & O_ACCMODE;
    return access == O_RDONLY || access == O_RDWR;
}

// Takes a change that fails half-way back out of the transaction, errno kept.
class WholeChange {
public:
    // The mark is taken at construction, so the guard has to exist before the first step of the
    // change. Steps made earlier are not taken back.
    explicit WholeChange(SectorStore& store) : store_(store), mark_(store.mark()) {}
    ~WholeChange() {
        // Each early return of a caller ends here with kept_ still false, which undoes the steps
        // already made. The rollback may touch errno, and the caller needs the error of the step
        // that failed.
        if (kept_) return;
        const int error = errno;
        store_.return_to(std::move(mark_));
        errno = error;
    }
    WholeChange(const WholeChange&) = delete;
    WholeChange& operator=(const WholeChange&) = delete;
    WholeChange(WholeChange&&) = delete;
    WholeChange& operator=(WholeChange&&) = delete;
    // The value of a change that succeeded (a count, 0 or a descriptor), kept.
    template <typename T>
    T keep(T result) {
        // A negative result counts as a failure and leaves the rollback armed; 0 counts as
        // success, as for a truncation.
        kept_ = result >= 0;
        return result;
    }

private:
    SectorStore& store_;
    SectorStore::Mark mark_;
    bool kept_ = false;
};

// Numbers an entry by its place in the volume. With FAT's entries of 32 bytes, offset 64 gives 64
// / 32 + 2 = 4. The lowest result is 2, which leaves 1 to the root, as the root has no entry of
// its own.
ino_t inode_of(std::uint64_t entry_offset) {
    return static_cast<ino_t>(entry_offset / kEntryBytes + 2);
}

}  // namespace

ImageFileOps::ImageFileOps(std::unique_ptr<Volume> volume, std::function<DosTimestamp()> clock)
    : volume_(std::move(volume)), clock_(std::move(clock)) {}

// Changes still pending outside a guarded change are written here as a last chance. A destructor
// cannot report a failure, so a caller that must know the outcome calls fsync first.
ImageFileOps::~ImageFileOps() {
    const int error = errno;
    if (guarded_) {
        volume_->store.discard();  // a save cut short: its journal keeps the old bytes
    } else if (volume_->store.has_pending()) {
        (void)commit_now();
    }
    errno = error;
}

// Inside a guarded change this reports success without writing anything. An fsync or unlink made
// there is therefore only as lasting as the later commit_guarded_change.
bool ImageFileOps::commit() {
    return guarded_ || commit_now();
}

// A second call while one is begun changes nothing, so guarded changes do not nest: the first
// commit or drop ends them all. If the earlier changes cannot be written, none is begun.
bool ImageFileOps::begin_guarded_change() {
    if (guarded_) return true;
    // What came before is a change of its own.
    if (!commit_now()) return false;
    // The change reads afresh what it depends on, then holds it to its commit.
    volume_->store.read_afresh();
    // Set last: from here on afresh does nothing, so the reads of the change all rest on the same
    // state of the image.
    guarded_ = true;
    return true;
}

bool ImageFileOps::commit_guarded_change() {
    guarded_ = false;
    if (commit_now()) return true;
    // With the flag set again, the destructor discards what is pending instead of trying to commit
    // it.
    guarded_ = true;  // still begun: the journal stays, and so does the change's guard
    return false;
}

// Forgets the dates owed and the creation mark along with the pending sectors, since both describe
// changes that no longer exist. Without a guarded change it does nothing, and ordinary pending
// changes stay.
void ImageFileOps::drop_guarded_change() {
    if (!guarded_) return;
    // Left for the next load to roll back: what it guards never reaches the image.
    volume_->store.discard();
    written_.clear();
    creation_.reset();
    guarded_ = false;
}

// Writes what is pending, whether guarded or not; the callers decide that. Dating comes first
// because it alters entries, which have to go out in the same commit as the data.
bool ImageFileOps::commit_now() {
    // The mark in creation_ belongs to the change that ends here. A file made in it is afterwards
    // removed like any other, by freeing its clusters and its entry.
    creation_.reset();
    const bool dated = date_changed_files();
    written_.clear();
    if (!dated) {
        const int error = errno;
        // An entry that could not be dated gives up the whole pending change, not just that file.
        // The errno of the dating is what the caller sees.
        volume_->store.discard();
        errno = error;
        return false;
    }
    return volume_->store.commit();
}

bool ImageFileOps::date_changed_files() {
    for (const auto& [offset, name] : written_) {
        auto entry = read_entry(*volume_, offset);
        if (!entry) return false;
        // The offset alone does not prove that the file is still there: it may have been removed,
        // or its slot given to another name. Such an entry is passed over, and so is a file that
        // was written but has no change to commit.
        if (entry->name != name || entry->is_directory() || !file_changed(offset, *entry)) {
            continue;
        }
        // DOS dates the entry of a file it wrote with the moment its changes are written, and
        // marks it for the next backup; nothing else of the entry changes.
        const DosTimestamp now = clock_();
        entry->written_date = now.date;
        entry->written_time = now.time;
        entry->attributes |= attribute::archive;
        if (!write_entry(*volume_, offset, *entry)) return false;
    }
    return true;
}

// Compares in the order of cost: the entry is one small range, the data a walk along the cluster
// chain. A chain that cannot be read counts as changed, so the file is dated rather than missed.
bool ImageFileOps::file_changed(std::uint64_t entry_offset, const DirectoryEntry& entry) {
    // Its length or its first cluster, then its data.
    if (volume_->store.changed(entry_offset, kEntryBytes)) return true;
    const auto chain = volume_->fat.chain(entry.first_cluster);
    if (!chain) return true;
    const std::uint32_t cluster_bytes = volume_->geometry.cluster_bytes();
    return std::any_of(chain->begin(), chain->end(), [&](std::uint32_t cluster) {
        return volume_->store.changed(volume_->geometry.cluster_offset(cluster), cluster_bytes);
    });
}

// Called at the start of the operations that look at the volume, so that they see what others
// wrote to the image. In a guarded change it must not happen, as the change relies on what it has
// already read.
void ImageFileOps::afresh() {
    if (!guarded_) volume_->store.read_afresh();
}

// Keeps track of whether a new file is still the only thing changed since its creation. If A is
// created and B then written, alone becomes false, and unlinking A may no longer go back to the
// mark, which would undo B's write too.
void ImageFileOps::changing(std::uint64_t entry_offset) {
    if (creation_ && creation_->entry_offset != entry_offset) creation_->alone = false;
}

bool ImageFileOps::change_directory(const std::string& path) {
    afresh();
    const auto located = locate(*volume_, current_, path);
    if (!located) return false;
    if (!located->exists || !located->is_directory) {
        errno = located->exists ? ENOTDIR : ENOENT;
        return false;
    }
    current_ = located->components;
    return true;
}

std::string ImageFileOps::current_directory() const {
    return joined_path(current_);
}

ImageFileOps::Descriptor* ImageFileOps::descriptor(int fd) {
    const auto found = descriptors_.find(fd);
    if (found == descriptors_.end()) {
        errno = EBADF;
        return nullptr;
    }
    return &found->second;
}

// Numbers only count up and are not given out again after a close. A stale descriptor thus gets
// EBADF instead of reaching a file opened later.
int ImageFileOps::new_descriptor(Descriptor descriptor) {
    const int fd = next_fd_++;
    descriptors_[fd] = std::move(descriptor);
    return fd;
}

// Tells the helper files from those of the image: the last component must start with a dot and
// contain kLeftoverMarker. An empty result means an ordinary path. It is also returned when the
// directory cannot be found, and the caller's own locate then reports the error.
std::string ImageFileOps::scratch_key(const std::string& path) {
    const std::vector<std::string> components = path_components(current_, path);
    if (components.empty()) return "";
    const std::string& base = components.back();
    if (base.size() < 2 || base[0] != '.' || base.find(kLeftoverMarker) == std::string::npos) {
        return "";
    }
    // Keyed by the directory as the volume spells it, so that any spelling finds it.
    const std::vector<std::string> parent(components.begin(), components.end() - 1);
    // The components already include the current directory, so the search starts from the root.
    const auto located = locate(*volume_, {}, joined_path(parent));
    if (!located || !located->exists || !located->is_directory) return "";
    std::vector<std::string> key = located->components;
    key.push_back(base);
    return joined_path(key);
}

// Reads the entry anew for each operation instead of keeping a copy in the descriptor. Two
// descriptors of one file therefore agree on its size and first cluster after either has changed
// them.
std::optional<DirectoryEntry> ImageFileOps::file_entry(const Descriptor& file) {
    auto entry = read_entry(*volume_, file.entry_offset);
    if (!entry) return std::nullopt;
    if (entry->name != file.short_name || entry->is_directory()) {
        errno = EIO;  // removed since it was opened
        return std::nullopt;
    }
    return entry;
}

int ImageFileOps::open_scratch(const std::string& key, int flags, mode_t mode) {
    auto found = scratch_.find(key);
    if (found != scratch_.end() && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
        return fail(EEXIST);
    }
    // Checked before the file is made, so a refused open leaves no empty scratch file behind. A
    // read-only image refuses writing to helpers as well, although their data is only in memory.
    if (writes(flags) && !volume_->store.writable()) return fail(EROFS);
    if (found == scratch_.end()) {
        if ((flags & O_CREAT) == 0) return fail(ENOENT);
        auto scratch = std::make_shared<Scratch>();
        scratch->mode = mode & 0777;
        found = scratch_.emplace(key, std::move(scratch)).first;
    }
    if ((flags & O_TRUNC) != 0 && writes(flags)) found->second->data.clear();
    Descriptor file;
    file.kind = Kind::scratch;
    file.flags = flags;
    // The table and the descriptors share ownership: after an unlink or a replacing rename, an
    // open descriptor still reaches the old data.
    file.scratch = found->second;
    return new_descriptor(std::move(file));
}

// Adds an empty file to the parent directory and opens it. The caller must have found that the
// name does not exist, and sets the flags of the descriptor afterwards.
int ImageFileOps::create_file(const Located& located) {
    const std::string& base = located.components.back();
    if (is_dos_device_name(base)) return fail(EINVAL);  // DOS would open the device
    const auto short_name = to_short_name(base);
    if (!short_name) {
        // 12 is the longest 8.3 name: 8 + 1 + 3. The dotted name settings1.ini has 13 characters
        // and gives ENAMETOOLONG; so does abcdefghi.c, with only 11, because its dot is at index
        // 9.
        const bool too_long = base.size() > 12 || base.find('.') > 8;
        return fail(too_long ? ENAMETOOLONG : EINVAL);
    }
    if (!volume_->store.writable()) return fail(EROFS);
    DirectoryEntry entry;
    entry.name = *short_name;
    entry.attributes = attribute::archive;
    const DosTimestamp now = clock_();
    entry.created_date = entry.written_date = entry.accessed_date = now.date;
    entry.created_time = entry.written_time = now.time;
    // 0 stands for no existing entry, so an earlier creation still pending stops being alone.
    changing(0);
    // This mark outlives the function: unlink returns to it when the file is removed again in the
    // same change. The one inside WholeChange serves only a failure of add_entry.
    SectorStore::Mark before = volume_->store.mark();
    WholeChange change(volume_->store);
    const auto offset = add_entry(*volume_, located.parent, entry);
    if (!offset) return -1;
    change.keep(0);
    creation_ = Creation{*offset, std::move(before), true};
    Descriptor file;
    file.entry_offset = *offset;
    file.short_name = entry.name;
    file.path = joined_path(located.components);
    return new_descriptor(std::move(file));
}

// Refuses a file when a cluster of its chain also belongs to something else, since writing or
// freeing it would damage the other owner. A chain or a check that fails to read also gives false.
bool ImageFileOps::shares_no_cluster(const ListedEntry& listed) {
    auto chain = volume_->fat.chain(listed.entry.first_cluster);
    if (!chain) return false;
    // The same file, the image unchanged by this run since: the verdict stands.
    const SharesNothing now{listed.offset, *chain, volume_->store.bytes_written()};
    // The verdict is neither used nor stored while changes are pending, because it would then rest
    // on sectors that are not yet in the image.
    if (!volume_->store.has_pending() && shares_nothing_ == now) return true;
    const auto crossed = is_cross_linked(*volume_, listed.offset, *chain);
    if (!crossed) return false;
    if (*crossed) {
        errno = EIO;  // defective, as fsck reports it
        return false;
    }
    if (!volume_->store.has_pending()) shares_nothing_ = now;
    return true;
}

int ImageFileOps::open_located(const Located& located, int flags) {
    if (located.is_directory) {
        if (writes(flags)) return fail(EISDIR);
        Descriptor directory;
        directory.kind = Kind::directory;
        directory.flags = flags;
        directory.directory = located.directory;
        // The root has no entry, and fstat takes the offset 0 as its sign.
        directory.entry_offset = located.listed ? located.listed->offset : 0;
        directory.path = joined_path(located.components);
        return new_descriptor(std::move(directory));
    }
    const ListedEntry& listed = *located.listed;
    if ((flags & O_DIRECTORY) != 0) return fail(ENOTDIR);
    if (writes(flags)) {
        if (!volume_->store.writable()) return fail(EROFS);
        if ((listed.entry.attributes & attribute::read_only) != 0) return fail(EACCES);
    }
    Descriptor file;
    file.flags = flags;
    file.entry_offset = listed.offset;
    file.short_name = listed.entry.name;
    // The path is fixed at the open, in the form locate gives it, and fat_volume_place later hands
    // it out as the file's place in the volume.
    file.path = joined_path(located.components);
    // A file whose clusters do not hold its size, or that shares them, is refused at the open.
    std::uint8_t probe = 0;
    if (!read_file_data(*volume_, listed.entry, 0, &probe, 0)) return -1;
    if (!shares_no_cluster(listed)) return -1;
    if ((flags & O_TRUNC) != 0 && writes(flags)) {
        changing(listed.offset);
        WholeChange change(volume_->store);
        DirectoryEntry entry = listed.entry;
        // The order matters: resize_file_data updates the entry object, and write_entry then
        // stores it. Without the second step the directory would still point at freed clusters.
        if (!resize_file_data(*volume_, entry, 0) || !write_entry(*volume_, listed.offset, entry)) {
            return -1;
        }
        change.keep(0);
    }
    return new_descriptor(std::move(file));
}

int ImageFileOps::open(const char* path, int flags, mode_t mode) {
    afresh();
    if (const std::string key = scratch_key(path); !key.empty()) {
        return open_scratch(key, flags, mode);
    }
    const auto located = locate(*volume_, current_, path);
    if (!located) return -1;
    if (located->exists) {
        if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return fail(EEXIST);
        return open_located(*located, flags);
    }
    if ((flags & O_CREAT) == 0) return fail(ENOENT);
    const int fd = create_file(*located);
    // create_file knows nothing of the flags, and reads and writes test them, so they must be set
    // before the descriptor is handed out.
    if (fd >= 0) descriptors_[fd].flags = flags;
    return fd;
}

ssize_t ImageFileOps::read_at(Descriptor& file, void* buffer, size_t size, std::uint64_t offset) {
    if (!reads(file.flags)) return fail(EBADF);
    if (file.kind == Kind::directory) return fail(EISDIR);
    if (file.kind == Kind::scratch) {
        const std::vector<std::uint8_t>& data = file.scratch->data;
        // Answers the end of the file and also protects the subtraction below, which is unsigned
        // and would wrap. With 10 bytes of data, a read of 5 at offset 8 gets min(5, 10 - 8) = 2
        // bytes, and one at offset 12 gets 0.
        if (offset >= data.size()) return 0;
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size() - offset));
        std::memcpy(buffer, data.data() + offset, count);
        return static_cast<ssize_t>(count);
    }
    const auto entry = file_entry(file);
    if (!entry) return -1;
    const auto count = read_file_data(*volume_, *entry, offset, buffer, size);
    return count ? static_cast<ssize_t>(*count) : -1;
}

ssize_t ImageFileOps::write_at(Descriptor& file, const void* buffer, size_t size,
                               std::uint64_t offset) {
    if (!writes(file.flags) || file.kind == Kind::directory) return fail(EBADF);
    // Testing the offset first keeps the subtraction from wrapping, and subtracting instead of
    // adding keeps a huge size from overflowing. Past this line offset + size is at most
    // kLargestFile.
    if (offset > kLargestFile || size > kLargestFile - offset) return fail(EFBIG);
    if (file.kind == Kind::scratch) {
        std::vector<std::uint8_t>& data = file.scratch->data;
        // A gap is filled with zeros: writing 2 bytes at offset 6 of a 4-byte file makes it 8
        // bytes long, with bytes 4 and 5 zero.
        if (data.size() < offset + size) data.resize(static_cast<std::size_t>(offset + size), 0);
        if (size > 0) std::memcpy(data.data() + offset, buffer, size);
        return static_cast<ssize_t>(size);
    }
    auto entry = file_entry(file);
    if (!entry) return -1;
    if (size == 0) return 0;
    changing(file.entry_offset);
    WholeChange change(volume_->store);
    if (!write_file_data(*volume_, *entry, offset, buffer, size) ||
        !write_entry(*volume_, file.entry_offset, *entry)) {
        return -1;
    }
    // The dates are not set here but once at the commit, however many writes the file gets before
    // it.
    written_.emplace(file.entry_offset, file.short_name);
    return change.keep(static_cast<ssize_t>(size));
}

ssize_t ImageFileOps::read(int fd, void* buffer, size_t size) {
    afresh();
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    const ssize_t n = read_at(*file, buffer, size, file->offset);
    if (n > 0) file->offset += static_cast<std::uint64_t>(n);
    return n;
}

ssize_t ImageFileOps::write(int fd, const void* buffer, size_t size) {
    afresh();
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    // The end is looked up for each write, since another descriptor may have made the file longer
    // in the meantime.
    if ((file->flags & O_APPEND) != 0) {
        struct stat info;
        if (fstat(fd, &info) != 0) return -1;
        file->offset = static_cast<std::uint64_t>(info.st_size);
    }
    const ssize_t n = write_at(*file, buffer, size, file->offset);
    if (n > 0) file->offset += static_cast<std::uint64_t>(n);
    return n;
}

ssize_t ImageFileOps::pread(int fd, void* buffer, size_t size, off_t offset) {
    afresh();
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    // Tested before the cast, which would turn a negative offset into a huge unsigned one.
    if (offset < 0) return fail(EINVAL);
    return read_at(*file, buffer, size, static_cast<std::uint64_t>(offset));
}

ssize_t ImageFileOps::pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    afresh();
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    if (offset < 0) return fail(EINVAL);
    return write_at(*file, buffer, size, static_cast<std::uint64_t>(offset));
}

off_t ImageFileOps::lseek(int fd, off_t offset, int whence) {
    afresh();
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off_t>(file->offset);
    } else if (whence == SEEK_END) {
        struct stat info;
        if (fstat(fd, &info) != 0) return -1;
        base = info.st_size;
    } else if (whence != SEEK_SET) {
        return fail(EINVAL);
    }
    // Both limits are checked without forming the sum. From base 100, an offset of -100 gives
    // position 0 and -101 is refused. A position past the end of the file is allowed up to
    // kLargestFile.
    if (offset < -base || offset > static_cast<off_t>(kLargestFile) - base) return fail(EINVAL);
    file->offset = static_cast<std::uint64_t>(base + offset);
    return base + offset;
}

void ImageFileOps::describe_entry(const DirectoryEntry& entry, std::uint64_t entry_offset,
                                  struct stat* info) const {
    *info = {};
    info->st_dev = kDevice;
    info->st_ino = inode_of(entry_offset);
    mode_t mode = entry.is_directory() ? (S_IFDIR | kDirectoryMode) : (S_IFREG | kFileMode);
    if ((entry.attributes & attribute::read_only) != 0) mode &= static_cast<mode_t>(~kWriteBits);
    info->st_mode = mode;
    info->st_nlink = 1;
    // FAT records no length for a directory in its entry, so 0 is reported.
    info->st_size = entry.is_directory() ? 0 : static_cast<off_t>(entry.size);
    info->st_mtime = from_dos_timestamp({entry.written_date, entry.written_time});
    // FAT keeps only a day for the last access, hence the time of 0. It has no time of a status
    // change either, and the time of writing stands in for it.
    info->st_atime = from_dos_timestamp({entry.accessed_date, 0});
    info->st_ctime = info->st_mtime;
#ifndef _WIN32  // a Windows stat has no block size
    info->st_blksize = static_cast<blksize_t>(volume_->geometry.cluster_bytes());
#endif
}

void ImageFileOps::describe_root(struct stat* info) const {
    *info = {};
    info->st_dev = kDevice;
    info->st_ino = kRootInode;
    info->st_mode = S_IFDIR | kDirectoryMode;
    info->st_nlink = 1;
}

// The inode is derived from the address of the Scratch object, so it differs between live helpers
// and stays the same over a rename, which moves only the pointer.
void ImageFileOps::describe_scratch(const Scratch& scratch, struct stat* info) const {
    *info = {};
    info->st_dev = kDevice;
    // Far above any entry's inode: a helper file is never taken for a file of the image.
    info->st_ino = static_cast<ino_t>(reinterpret_cast<std::uintptr_t>(&scratch) | 1u);
    info->st_mode = S_IFREG | scratch.mode;
    info->st_nlink = 1;
    info->st_size = static_cast<off_t>(scratch.data.size());
}

int ImageFileOps::fstat(int fd, struct stat* info) {
    afresh();
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    switch (file->kind) {
        case Kind::scratch:
            describe_scratch(*file->scratch, info);
            return 0;
        case Kind::directory:
            if (file->entry_offset == 0) {
                describe_root(info);
                return 0;
            }
            if (const auto entry = read_entry(*volume_, file->entry_offset)) {
                describe_entry(*entry, file->entry_offset, info);
                return 0;
            }
            return -1;
        case Kind::file:
            break;
    }
    const auto entry = file_entry(*file);
    if (!entry) return -1;
    describe_entry(*entry, file->entry_offset, info);
    return 0;
}

int ImageFileOps::stat(const char* path, struct stat* info) {
    afresh();
    if (const std::string key = scratch_key(path); !key.empty()) {
        const auto found = scratch_.find(key);
        if (found == scratch_.end()) return fail(ENOENT);
        describe_scratch(*found->second, info);
        return 0;
    }
    const auto located = locate(*volume_, current_, path);
    if (!located) return -1;
    if (!located->exists) return fail(ENOENT);
    if (!located->listed) {
        describe_root(info);
    } else {
        describe_entry(located->listed->entry, located->listed->offset, info);
    }
    return 0;
}

// The descriptor is only checked for validity: the commit covers all pending changes of the
// volume, not just this file's.
int ImageFileOps::fsync(int fd) {
    if (descriptor(fd) == nullptr) return -1;
    return commit() ? 0 : -1;
}

// Releases the locks this descriptor holds, but commits nothing; changes still pending wait for
// the next commit or the destructor.
int ImageFileOps::close(int fd) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    if (file->kind == Kind::scratch && file->scratch->locked_by == fd) {
        file->scratch->locked_by = -1;
    }
    const auto lock = locks_.find(file->entry_offset);
    // Descriptors of other kinds have an entry_offset too, so the kind is tested before a lock
    // found under it is dropped.
    if (file->kind == Kind::file && lock != locks_.end() && lock->second == fd) {
        locks_.erase(lock);
    }
    descriptors_.erase(fd);
    return 0;
}

int ImageFileOps::rename(const char* from, const char* to) {
    // Only the program's helpers move, in memory; a file of the image keeps its entry.
    const std::string source = scratch_key(from);
    const std::string target = scratch_key(to);
    if (source.empty() || target.empty()) return fail(EPERM);
    const auto found = scratch_.find(source);
    if (found == scratch_.end()) return fail(ENOENT);
    // The local pointer keeps the data alive between the erase and the new place, which also makes
    // a rename to the same name work. A helper already at the target is replaced.
    auto moved = found->second;
    scratch_.erase(found);
    scratch_[target] = std::move(moved);
    return 0;
}

int ImageFileOps::link(const char*, const char*) {
    return fail(EPERM);  // FAT has no hard links
}

int ImageFileOps::rename_noreplace(const char*, const char*) {
    return fail(ENOTSUP);
}

int ImageFileOps::unlink(const char* path) {
    afresh();
    if (const std::string key = scratch_key(path); !key.empty()) {
        if (scratch_.count(key) == 0) return fail(ENOENT);
        scratch_.erase(key);
        return 0;
    }
    const auto located = locate(*volume_, current_, path);
    if (!located) return -1;
    if (!located->exists) return fail(ENOENT);
    if (located->is_directory) return fail(EISDIR);
    if (!volume_->store.writable()) return fail(EROFS);
    const ListedEntry& listed = *located->listed;
    if ((listed.entry.attributes & attribute::read_only) != 0) return fail(EACCES);
    if (creation_ && creation_->alone && creation_->entry_offset == listed.offset) {
        // A file made and removed in the same change leaves the image as it found it.
        volume_->store.return_to(std::move(creation_->before));
        written_.erase(listed.offset);
        creation_.reset();
        return commit() ? 0 : -1;
    }
    changing(listed.offset);
    WholeChange change(volume_->store);
    DirectoryEntry entry = listed.entry;
    // The clusters are freed while the entry still names them, then the entry goes. The altered
    // copy needs no write_entry, as the slot is given up anyway.
    if (!resize_file_data(*volume_, entry, 0) || !remove_entry(*volume_, located->parent, listed))
        return -1;
    change.keep(0);
    return commit() ? 0 : -1;
}

int ImageFileOps::fchown(int fd, uid_t, gid_t) {
    return descriptor(fd) == nullptr ? -1 : fail(ENOSYS);
}

int ImageFileOps::fchmod(int fd, mode_t) {
    return descriptor(fd) == nullptr ? -1 : fail(ENOSYS);
}

// Not 1, the only answer claim_image takes to mean that another program is writing.
int ImageFileOps::written_elsewhere(const char*) {
    return fail(ENOSYS);
}

int ImageFileOps::lock_image_bytes(int fd) {
    return descriptor(fd) == nullptr ? -1 : fail(ENOSYS);
}

std::optional<std::string> ImageFileOps::loop_backing_file(int) {
    return std::nullopt;
}

int ImageFileOps::ftruncate(int fd, off_t length) {
    afresh();
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    // The sign is tested before the cast to unsigned in the next check.
    if (length < 0 || !writes(file->flags) || file->kind == Kind::directory) return fail(EINVAL);
    if (static_cast<std::uint64_t>(length) > kLargestFile) return fail(EFBIG);
    if (file->kind == Kind::scratch) {
        file->scratch->data.resize(static_cast<std::size_t>(length), 0);
        return 0;
    }
    auto entry = file_entry(*file);
    if (!entry) return -1;
    changing(file->entry_offset);
    WholeChange change(volume_->store);
    if (!resize_file_data(*volume_, *entry, static_cast<std::uint64_t>(length)) ||
        !write_entry(*volume_, file->entry_offset, *entry)) {
        return -1;
    }
    written_.emplace(file->entry_offset, file->short_name);
    return change.keep(0);
}

FileSystemFamily ImageFileOps::file_system_family(int fd) {
    // The return value cannot tell an unknown descriptor from a known one: the family is fat in
    // both cases, and only errno differs.
    if (descriptor(fd) == nullptr) errno = EBADF;
    return FileSystemFamily::fat;
}

// These locks are kept in this object and exclude only its own descriptors. A holder may lock
// again without effect; any other descriptor of the same file gets EWOULDBLOCK at once, without
// waiting.
int ImageFileOps::lock_exclusive(int fd) {
    Descriptor* file = descriptor(fd);
    if (file == nullptr) return -1;
    if (file->kind == Kind::scratch) {
        if (file->scratch->locked_by != -1 && file->scratch->locked_by != fd) {
            return fail(EWOULDBLOCK);
        }
        file->scratch->locked_by = fd;
        return 0;
    }
    if (file->kind == Kind::directory) return fail(EINVAL);
    // emplace leaves an existing holder in place and returns it. If descriptor 5 has the lock and
    // 6 asks, taken is false and held->second is 5, so 6 is refused.
    const auto [held, taken] = locks_.emplace(file->entry_offset, fd);
    return taken || held->second == fd ? 0 : fail(EWOULDBLOCK);
}

// Gives the volume's serial number and the file's path inside it, the pair by which a journal is
// named. A helper has no place in the volume, hence ENOTTY.
std::optional<FatVolumePlace> ImageFileOps::fat_volume_place(int fd) {
    const Descriptor* file = descriptor(fd);
    if (file == nullptr) return std::nullopt;
    if (file->kind == Kind::scratch) {
        errno = ENOTTY;
        return std::nullopt;
    }
    return FatVolumePlace{volume_->geometry.volume_serial, file->path};
}

std::optional<std::string> ImageFileOps::state_directory() {
    return std::nullopt;  // the program's own files stay in memory, beside the file
}

std::optional<std::string> ImageFileOps::real_path(const char* path) {
    afresh();
    if (const std::string key = scratch_key(path); !key.empty()) {
        if (scratch_.count(key) == 0) {
            errno = ENOENT;
            return std::nullopt;
        }
        // The key already holds the directory as the volume spells it, so it serves as the real
        // path.
        return key;
    }
    const auto located = locate(*volume_, current_, path);
    if (!located) return std::nullopt;
    if (!located->exists) {
        errno = ENOENT;
        return std::nullopt;
    }
    return joined_path(located->components);
}

std::optional<std::vector<std::string>> ImageFileOps::list_directory(const char* path) {
    afresh();
    const auto located = locate(*volume_, current_, path);
    if (!located) return std::nullopt;
    if (!located->exists || !located->is_directory) {
        errno = located->exists ? ENOTDIR : ENOENT;
        return std::nullopt;
    }
    const auto entries = list_entries(*volume_, located->directory);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (const ListedEntry& listed : *entries) names.push_back(listed.name);
    const std::string prefix = joined_path(located->components);
    // The closing slash keeps /DOS from also matching keys under /DOS2. The root already ends in
    // one and must not get a second.
    const std::string inside = prefix == "/" ? prefix : prefix + "/";
    for (const auto& [key, scratch] : scratch_) {
        // Adds the helpers lying directly in the directory. For /DOS/, a key with another slash
        // after that prefix belongs to a subdirectory and is left out.
        if (key.compare(0, inside.size(), inside) == 0 &&
            key.find('/', inside.size()) == std::string::npos) {
            names.push_back(key.substr(inside.size()));
        }
    }
    return names;
}

}  // namespace orbiconf::files::fat
