#include "files/interrupted_writes.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/file_reading.hpp"
#include "files/journal.hpp"
#include "files/journal_place.hpp"
#include "files/leftover_names.hpp"
#include "files/write_steps.hpp"

namespace orbiconf::files {
namespace {

// A journal or temporary left by a killed run on a file system without locks: older than
// any save takes.
constexpr std::time_t kAbandonedAfterSeconds = 60;

// The program's leftover of a file, told by its name: the stem and then "journal" or the
// letters of a temporary.
enum class Leftover { none, journal, temporary };

Leftover leftover_kind(const std::string& entry, const std::string& stem) {
    if (entry.size() <= stem.size() || !equal_ignoring_case(entry.substr(0, stem.size()), stem)) {
        return Leftover::none;
    }
    const std::string rest = entry.substr(stem.size());
    if (rest == kJournalWord) return Leftover::journal;
    return rest.size() == kTemporaryLetters ? Leftover::temporary : Leftover::none;
}

RecoveryReport report(Recovery outcome, int error = 0) {
    return {outcome, outcome == Recovery::nothing || outcome == Recovery::rolled_back ? 0 : error};
}

// The outcome that says most: a live run's hold first, then what stops the load, then a
// rollback; a later leftover never hides an earlier one's.
int weight(Recovery outcome) {
    switch (outcome) {
        case Recovery::busy:
            return 4;
        case Recovery::needs_repair:
            return 3;
        case Recovery::failed:
            return 2;
        case Recovery::rolled_back:
            return 1;
        case Recovery::nothing:
            break;
    }
    return 0;
}

void merge(RecoveryReport& total, const RecoveryReport& one) {
    if (weight(one.outcome) > weight(total.outcome)) total = one;
}

// A descriptor holding the leftover's lock, taken so that no other run works on it at the
// same time; not open when a live run holds it (or it is gone).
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

// The data file's own lock, held while its journal is acted on: a live run that holds it
// may be between closing its journal and removing it. Not open (busy set) when another run
// holds it; not open either when the file cannot be opened for writing (it may be missing).
[[nodiscard]] FileHandle lock_data_file(FileOps& files, const std::string& path, bool& busy) {
    busy = false;
    FileHandle file(files, files.open(path.c_str(), O_RDWR | O_NOCTTY));
    if (!file.is_open()) return {};
    if (lock_for_editing(files, file.get()) == LockOutcome::busy) {
        busy = true;
        return {};
    }
    return file;
}

// Whether now (the file as found) is what the cut save left: each 512-byte piece of its
// region holds the old bytes or the new ones. A journal of an earlier version, without the
// new bytes' sums, is taken at its word.
bool left_by_the_save(const std::vector<std::uint8_t>& now, const JournalRecord& record) {
    if (record.new_sums.empty()) return true;
    const std::size_t offset = static_cast<std::size_t>(record.offset);
    const std::size_t region_end = offset + static_cast<std::size_t>(record.region_size);
    const std::size_t old_length = static_cast<std::size_t>(record.old_length);
    for (std::size_t i = 0; i < record.new_sums.size(); ++i) {
        const JournalPiece piece = journal_piece(offset, region_end - offset, i);
        const auto start = static_cast<std::size_t>(piece.start);
        const auto end = static_cast<std::size_t>(piece.end);
        // The piece as the file holds it now, and as the old file held it.
        const std::size_t now_size = std::min(end, std::max(now.size(), start)) - start;
        const std::size_t old_size = std::min(end, std::max(old_length, start)) - start;
        const auto now_start =
            now.begin() + static_cast<std::ptrdiff_t>(std::min(start, now.size()));
        const bool old_piece =
            now_size == old_size &&
            std::equal(now_start, now_start + static_cast<std::ptrdiff_t>(now_size),
                       record.bytes.begin() + static_cast<std::ptrdiff_t>(start - offset));
        const bool new_piece =
            now_size == end - start &&
            region_sector_sum(now.data() + start, now_size) == record.new_sums[i];
        if (!old_piece && !new_piece) return false;
    }
    return true;
}

// Reads the file as found and says (stale) whether it holds bytes the save never wrote;
// false when it cannot be read.
[[nodiscard]] bool check_left_by_the_save(FileOps& files, const std::string& path,
                                          const JournalRecord& record, bool& stale) {
    FileHandle reading(files, files.open(path.c_str(), O_RDONLY | O_NOCTTY));
    std::vector<std::uint8_t> found;
    if (!reading.is_open() || !read_whole_file(files, reading.get(), found)) return false;
    stale = !left_by_the_save(found, record);
    return true;
}

// Puts a save's old bytes back through a descriptor of its own, cuts the file back to its
// old length, syncs it, and checks what is on disk. stale: the file holds bytes the save
// never wrote (another program's since, or another disk under the same name), and was left
// alone.
[[nodiscard]] bool roll_back_save(FileOps& files, const std::string& path,
                                  const JournalRecord& record, bool& stale) {
    stale = false;
    if (record.offset + record.bytes.size() > record.old_length) {
        errno = EINVAL;  // a journal that names bytes past the file it had
        return false;
    }
    FileHandle file(files, files.open(path.c_str(), O_RDWR | O_NOCTTY));
    if (!file.is_open()) return false;
    struct stat info;
    if (files.fstat(file.get(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (!record.new_sums.empty()) {
        if (!check_left_by_the_save(files, path, record, stale)) return false;
        if (stale) return true;
    }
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
    if (now.size() != record.old_length ||
        !std::equal(record.bytes.begin(), record.bytes.end(),
                    now.begin() + static_cast<std::ptrdiff_t>(record.offset))) {
        errno = EIO;
        return false;
    }
    return true;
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

// The journal's bytes, read whole through the descriptor that holds its lock; false when
// a read fails or gives fewer bytes than the file has.
[[nodiscard]] bool read_journal(FileOps& files, int fd, std::vector<std::uint8_t>& bytes) {
    struct stat info;
    if (files.fstat(fd, &info) != 0 || !read_whole_file(files, fd, bytes)) return false;
    if (bytes.size() != static_cast<std::uint64_t>(info.st_size)) {
        errno = EIO;
        return false;
    }
    return true;
}

// Closes the journal (FUSE would keep a removed file that is still open), unlinks it and
// syncs its directory.
[[nodiscard]] bool remove_journal(FileOps& files, FileHandle& held, const std::string& journal,
                                  const std::string& directory) {
    FileHandle listing(files, files.open(directory.c_str(), O_RDONLY | O_DIRECTORY));
    held.reset();
    if (files.unlink(journal.c_str()) != 0 && errno != ENOENT) return false;
    return !listing.is_open() || sync_directory_entries(files, listing.get());
}

// A journal of the data file at path, held (its lock taken): acted on, then removed.
[[nodiscard]] RecoveryReport settle_journal(FileOps& files, FileHandle& held,
                                            const std::string& journal,
                                            const std::string& directory, const std::string& path,
                                            const JournalRecord* record) {
    Recovery outcome = Recovery::nothing;
    if (record != nullptr) {
        bool busy = false;
        FileHandle data_lock = lock_data_file(files, path, busy);
        if (busy) return report(Recovery::busy);
        struct stat info;
        if (record->kind == JournalKind::creation) {
            if (!undo_creation(files, path, *record)) return report(Recovery::failed, errno);
        } else if (files.stat(path.c_str(), &info) == 0) {
            bool stale = false;
            if (!roll_back_save(files, path, *record, stale)) {
                return report(Recovery::failed, errno);
            }
            if (!stale) outcome = Recovery::rolled_back;
        }
    }
    if (!remove_journal(files, held, journal, directory)) return report(Recovery::failed, errno);
    return report(outcome);
}

// A journal that cannot be read back whole: its file was never touched, so it goes. Where
// the read failed and the file's volume now refuses writing, the driver has turned it
// read-only after a faulty chain: only a check of the disk helps.
[[nodiscard]] RecoveryReport remove_unreadable(FileOps& files, FileHandle& held,
                                               const std::string& journal,
                                               const std::string& directory,
                                               const std::string& path, bool read_failed) {
    const int read_error = errno;
    const bool removed = remove_journal(files, held, journal, directory);
    const int remove_error = errno;
    if (read_failed) {
        FileHandle probe(files, files.open(path.c_str(), O_RDWR | O_NOCTTY));
        if (!probe.is_open() && errno == EROFS) return report(Recovery::needs_repair, read_error);
    }
    return removed ? report(Recovery::nothing) : report(Recovery::failed, remove_error);
}

// Reads and acts on a journal that no live run holds; path names the data file it is for
// when known (a journal of the state directory), else the record's name beside it says.
[[nodiscard]] RecoveryReport act_on_journal(FileOps& files, FileHandle& held,
                                            const std::string& journal, const JournalPlace& place,
                                            const NameParts& parts) {
    std::vector<std::uint8_t> bytes;
    const std::string named = parts.prefix + parts.base;
    if (!read_journal(files, held.get(), bytes)) {
        return remove_unreadable(files, held, journal, place.directory, named, true);
    }
    const auto record = decode_journal(bytes);
    if (!record) return remove_unreadable(files, held, journal, place.directory, named, false);
    // Another file's journal under the same hashed name: not ours to touch.
    if (record->identity != place.identity) return report(Recovery::nothing);
    const std::string path = place.identity.empty() ? parts.prefix + record->name : named;
    return settle_journal(files, held, journal, place.directory, path, &*record);
}

// The leftovers beside the file: its temporaries, and journals where no state directory
// could be written (or an earlier version wrote them).
RecoveryReport recover_beside(FileOps& files, const NameParts& parts) {
    RecoveryReport outcome;
    const auto entries = files.list_directory(parts.directory.c_str());
    if (!entries) return outcome;
    const std::string stem = leftover_stem(parts.base);
    for (const std::string& entry : *entries) {
        const Leftover kind = leftover_kind(entry, stem);
        if (kind == Leftover::none) continue;
        const std::string path = parts.prefix + entry;
        FileHandle held = take_abandoned(files, path);
        if (!held.is_open()) {
            if (kind == Leftover::journal) merge(outcome, report(Recovery::busy));
            continue;
        }
        if (kind == Leftover::temporary) {
            held.reset();
            files.unlink(path.c_str());
            continue;
        }
        merge(outcome, act_on_journal(files, held, path, journal_place_beside(parts), parts));
    }
    return outcome;
}

// The journal of the file in the state directory, named after the file's identity.
RecoveryReport recover_from_state_directory(FileOps& files, const NameParts& parts) {
    if (!files.state_directory()) return {};
    // The file's real path (symlinks resolved), as the save names it; a missing file (a
    // creation cut short) by its name in its directory.
    const std::string named = parts.prefix + parts.base;
    const auto real = files.real_path(named.c_str());
    const NameParts target = real ? split_name(*real) : parts;
    const auto place = journal_place(files, target);
    if (!place || place->identity.empty()) return {};
    struct stat info;
    if (files.stat(place->path.c_str(), &info) != 0) return {};
    FileHandle held = take_abandoned(files, place->path);
    if (!held.is_open()) return report(Recovery::busy);
    return act_on_journal(files, held, place->path, *place, target);
}

}  // namespace

RecoveryReport recover_interrupted_writes(FileOps& files, const std::string& name) {
    const NameParts named = split_name(name);
    if (named.base.empty()) return {};
    const NameParts parts = split_name(match_file_name(files, name));
    RecoveryReport outcome = recover_from_state_directory(files, parts);
    merge(outcome, recover_beside(files, named));
    return outcome;
}

}  // namespace orbiconf::files
