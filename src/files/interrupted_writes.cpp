#include "files/interrupted_writes.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/file_reading.hpp"
#include "files/journal.hpp"
#include "files/write_steps.hpp"

namespace orbiconf::files {
namespace {

// A journal or temporary left by a killed run on a file system without locks: older than
// any save takes.
constexpr std::time_t kAbandonedAfterSeconds = 60;

// The program's leftover of a file, told by its name: ".NAME.orbiconf-" and then
// "journal" or six letters of a temporary.
enum class Leftover { none, journal, temporary };

Leftover leftover_kind(const std::string& entry, const std::string& stem) {
    if (entry.size() <= stem.size() || !equal_ignoring_case(entry.substr(0, stem.size()), stem)) {
        return Leftover::none;
    }
    const std::string rest = entry.substr(stem.size());
    if (rest == "journal") return Leftover::journal;
    return rest.size() == 6 ? Leftover::temporary : Leftover::none;
}

// A descriptor holding the leftover's lock, taken so that no other run works on it at the
// same time; not open when a live run holds it.
[[nodiscard]] FileHandle take_abandoned(FileOps& files, const std::string& path) {
    FileHandle file(files, files.open(path.c_str(), O_RDWR | O_NOCTTY));
    if (!file.is_open()) file = FileHandle(files, files.open(path.c_str(), O_RDONLY | O_NOCTTY));
    if (!file.is_open()) return {};
    switch (lock_for_editing(files, file.get())) {
        case LockOutcome::locked:
            return file;
        case LockOutcome::unavailable: {
            struct stat info;
            if (files.fstat(file.get(), &info) != 0) return {};
            const std::time_t age = std::time(nullptr) - info.st_mtime;
            if (age > kAbandonedAfterSeconds || age < -kAbandonedAfterSeconds) return file;
            return {};
        }
        case LockOutcome::busy:
        case LockOutcome::failed:
            break;
    }
    return {};
}

// Puts a save's old bytes back through a descriptor of its own, cuts the file back to its
// old length, syncs it, and checks what is on disk.
[[nodiscard]] bool roll_back_save(FileOps& files, const std::string& path,
                                  const JournalRecord& record) {
    FileHandle file(files, files.open(path.c_str(), O_RDWR | O_NOCTTY));
    if (!file.is_open()) return false;
    struct stat info;
    if (files.fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (!record.bytes.empty() &&
        !pwrite_all(files, file.get(), record.bytes.data(), record.bytes.size(), record.offset)) {
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > record.old_length &&
        files.ftruncate(file.get(), static_cast<off_t>(record.old_length)) != 0) {
        return false;
    }
    if (files.fsync(file.get()) != 0 || file.reset() != 0) return false;
    FileHandle check(files, files.open(path.c_str(), O_RDONLY | O_NOCTTY));
    std::vector<std::uint8_t> now;
    if (!check.is_open() || !read_whole_file(files, check.get(), now)) return false;
    return now.size() == record.old_length &&
           std::equal(record.bytes.begin(), record.bytes.end(),
                      now.begin() + static_cast<std::ptrdiff_t>(record.offset));
}

// A creation cut short: its file goes unless it holds every byte it was to hold.
[[nodiscard]] bool undo_creation(FileOps& files, const std::string& path,
                                 const JournalRecord& record) {
    struct stat info;
    if (files.stat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode)) return true;
    const int error = errno;
    if (file_holds(files, path, record.bytes)) return true;
    errno = error;
    return files.unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Acts on an abandoned journal; the outcome for the file it guards.
[[nodiscard]] Recovery settle_journal(FileOps& files, const NameParts& parts,
                                      const std::string& journal, FileHandle& held) {
    std::vector<std::uint8_t> bytes;
    if (!read_whole_file(files, held.get(), bytes)) return Recovery::failed;
    const auto record = decode_journal(bytes);
    Recovery outcome = Recovery::nothing;
    if (record) {
        const std::string path = parts.prefix + record->name;
        struct stat info;
        if (record->kind == JournalKind::creation) {
            if (!undo_creation(files, path, *record)) return Recovery::failed;
        } else if (files.stat(path.c_str(), &info) == 0) {
            if (record->offset + record->bytes.size() > record->old_length ||
                !roll_back_save(files, path, *record)) {
                return Recovery::failed;
            }
            outcome = Recovery::rolled_back;
        }
    }
    FileHandle directory(files, files.open(parts.directory.c_str(), O_RDONLY | O_DIRECTORY));
    if (files.unlink(journal.c_str()) != 0) return Recovery::failed;
    if (directory.is_open()) (void)sync_directory_entries(files, directory.get());
    return outcome;
}

}  // namespace

Recovery recover_interrupted_writes(FileOps& files, const std::string& name) {
    const NameParts parts = split_name(name);
    if (parts.base.empty()) return Recovery::nothing;
    const auto entries = files.list_directory(parts.directory.c_str());
    if (!entries) return Recovery::nothing;
    const std::string stem = "." + parts.base.substr(0, 200) + ".orbiconf-";
    Recovery outcome = Recovery::nothing;
    for (const std::string& entry : *entries) {
        const Leftover kind = leftover_kind(entry, stem);
        if (kind == Leftover::none) continue;
        const std::string path = parts.prefix + entry;
        FileHandle held = take_abandoned(files, path);
        if (!held.is_open()) {
            if (kind == Leftover::journal) outcome = Recovery::busy;
            continue;
        }
        if (kind == Leftover::temporary) {
            files.unlink(path.c_str());
            continue;
        }
        const Recovery settled = settle_journal(files, parts, path, held);
        if (settled != Recovery::nothing) outcome = settled;
    }
    return outcome;
}

}  // namespace orbiconf::files
