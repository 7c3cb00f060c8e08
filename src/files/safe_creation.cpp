#include "files/safe_creation.hpp"

#include <fcntl.h>

#include <cerrno>
#include <new>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_reading.hpp"
#include "files/journal.hpp"
#include "files/temporary_file.hpp"
#include "files/write_steps.hpp"
#include "platform/ending_signals.hpp"

namespace orbiconf::files {
namespace {

// MS-DOS knows one file per name whatever its case; without a listing that cannot be told,
// so the name is free only when the directory lists and holds no entry of that name in any
// case (errno EEXIST when it does).
[[nodiscard]] bool name_free_in_any_case(FileOps& files, const NameParts& parts) {
    const auto entries = files.list_directory(parts.directory.c_str());
    if (!entries) return false;
    for (const std::string& entry : *entries) {
        if (equal_ignoring_case(entry, parts.base)) {
            errno = EEXIST;
            return false;
        }
    }
    return true;
}

// The bytes content gives, written into the temporary, synced and read back; the
// temporary stays open, and so locked, until it is in place.
// A new file made durable. On FAT the file's own fsync writes its directory entry before
// the FAT sectors of its clusters: a cut between them leaves an entry whose chain the FAT
// calls free, which the kernel's driver refuses (the volume turned read-only) when the
// entry is read or removed. The whole file system synced first writes its sectors in their
// order on the disk, the FAT before the directory.
[[nodiscard]] bool sync_new_file(FileOps& files, int fd) {
    if (files.file_system_family(fd) == FileSystemFamily::fat && files.sync_file_system(fd) != 0) {
        return false;
    }
    return files.fsync(fd) == 0;
}

[[nodiscard]] CreationOutcome write_new_file(
    FileOps& files, FileHandle& file, const std::string& path,
    const std::function<bool(std::vector<std::uint8_t>&)>& content,
    std::vector<std::uint8_t>& bytes) {
    try {
        if (!content(bytes)) return CreationOutcome::no_content;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return CreationOutcome::no_content;
    }
    if (!write_all(files, file.get(), bytes.data(), bytes.size()) ||
        !sync_new_file(files, file.get()) || !file_holds(files, path, bytes)) {
        return CreationOutcome::not_written;
    }
    return CreationOutcome::created;
}

CreationOutcome taken_or_failed(int error) {
    return error == EEXIST ? CreationOutcome::not_created : CreationOutcome::not_written;
}

// Where neither a rename without replacing nor a hard link exists (FAT through FUSE, some
// shares), the new name itself is made with O_EXCL, which never replaces anything either,
// filled, synced and read back; a name that cannot be completed is removed again. A
// journal naming the file and what it is to hold is written first, so that a kill at any
// step leaves, once the name is next looked at, no file rather than a partial one. The
// temporary goes next, so that success leaves nothing hidden behind.
[[nodiscard]] CreationOutcome write_under_new_name(FileOps& files, Temporary& temporary,
                                                   const std::string& name, int directory,
                                                   const std::vector<std::uint8_t>& bytes) {
    const NameParts parts = split_name(name);
    JournalRecord record;
    record.kind = JournalKind::creation;
    record.name = parts.base;
    record.bytes = bytes;
    Journal journal(files);
    if (!journal.write(parts, std::move(record))) {
        return CreationOutcome::not_written;
    }
    if (!temporary.discard()) return CreationOutcome::not_written;
    FileHandle file(files, files.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666));
    if (!file.is_open()) {
        const CreationOutcome outcome = taken_or_failed(errno);
        const int error = errno;
        // The name is another's: the journal must not undo it.
        if (!journal.remove() && journal.held()) journal.release();
        errno = error;
        return outcome;
    }
    if (!write_all(files, file.get(), bytes.data(), bytes.size()) || files.fsync(file.get()) != 0 ||
        file.reset() != 0 || !file_holds(files, name, bytes) ||
        !sync_directory_entries(files, directory) || !journal.remove()) {
        const int error = errno;
        file.reset();
        if (files.unlink(name.c_str()) == 0 && journal.held()) (void)journal.remove();
        errno = error;
        return CreationOutcome::not_written;
    }
    return CreationOutcome::created;
}

// The file under its new name synced once more: on FAT the renamed entry gets its first
// cluster and size only when the file itself is written back. A name whose file might not
// survive a power cut is taken back.
[[nodiscard]] CreationOutcome synced_in_place(FileOps& files, Temporary& temporary,
                                              const std::string& name) {
    if (files.fsync(temporary.handle().get()) == 0) return CreationOutcome::created;
    const int error = errno;
    files.unlink(name.c_str());
    errno = error;
    return CreationOutcome::not_written;
}

// Gives the complete temporary the new name. None of the ways replaces a name that has
// appeared meanwhile. renameat2 first: the file systems of DOS disks have no hard links.
// link only where the rename is refused as unsupported (an older kernel, or a file system
// without RENAME_NOREPLACE); the new name written directly where both are.
[[nodiscard]] CreationOutcome put_into_place(FileOps& files, Temporary& temporary,
                                             const std::string& name, int directory,
                                             const std::vector<std::uint8_t>& bytes) {
    if (files.rename_noreplace(temporary.path().c_str(), name.c_str()) == 0) {
        temporary.keep();
        return synced_in_place(files, temporary, name);
    }
    if (!unsupported_call(errno)) return taken_or_failed(errno);
    if (files.link(temporary.path().c_str(), name.c_str()) != 0) {
        // EPERM: this file system makes no hard links.
        if (refused_call(errno)) {
            return write_under_new_name(files, temporary, name, directory, bytes);
        }
        return taken_or_failed(errno);
    }
    if (files.unlink(temporary.path().c_str()) != 0) {
        // The file would stay hard-linked to a hidden twin: take the new name back.
        const int error = errno;
        temporary.keep();
        files.unlink(name.c_str());
        errno = error;
        return CreationOutcome::not_written;
    }
    temporary.keep();
    return synced_in_place(files, temporary, name);
}

// What a name that no directory could take is refused as (errno EINVAL): no name at all, or
// one DOS keeps for a device; created for any other.
CreationOutcome refusal_of_name(const NameParts& parts) {
    if (!parts.base.empty() && !is_dos_device_name(parts.base)) return CreationOutcome::created;
    errno = EINVAL;
    return parts.base.empty() ? CreationOutcome::not_created : CreationOutcome::device_name;
}

}  // namespace

CreationOutcome create_file_with(FileOps& files, const std::string& name,
                                 const std::function<bool(std::vector<std::uint8_t>&)>& content) {
    const NameParts parts = split_name(name);
    if (const CreationOutcome refused = refusal_of_name(parts);
        refused != CreationOutcome::created) {
        return refused;
    }
    if (!name_free_in_any_case(files, parts)) return CreationOutcome::not_created;

    platform::EndingSignalsHeld held;
    // Opened first, so that the new name can be made durable once it is in place.
    FileHandle directory(files, files.open(parts.directory.c_str(), O_RDONLY | O_DIRECTORY));
    if (!directory.is_open()) return CreationOutcome::not_created;
    if (files.file_system_family(directory.get()) == FileSystemFamily::fat_without_dos_names) {
        return CreationOutcome::no_dos_names;
    }
    // Mode 0666: the umask (or a default ACL) makes it that of any new file.
    Temporary temporary(files);
    if (!temporary.create(parts, 0666)) return CreationOutcome::not_created;
    std::vector<std::uint8_t> bytes;
    CreationOutcome outcome =
        write_new_file(files, temporary.handle(), temporary.path(), content, bytes);
    if (outcome == CreationOutcome::created) {
        outcome = put_into_place(files, temporary, name, directory.get(), bytes);
    }
    if (outcome != CreationOutcome::created) {
        temporary.remove();
        return outcome;
    }
    // The temporary's descriptor, open until now to hold its lock, is the new file's; and
    // a new name that might not survive a power cut is not a created file: taken back.
    if (temporary.handle().reset() != 0 || !sync_directory(files, directory)) {
        const int error = errno;
        files.unlink(name.c_str());
        errno = error;
        return CreationOutcome::not_written;
    }
    return outcome;
}

}  // namespace orbiconf::files
