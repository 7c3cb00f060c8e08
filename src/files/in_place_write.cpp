#include "files/in_place_write.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_reading.hpp"
#include "files/journal.hpp"
#include "files/write_steps.hpp"

namespace orbiconf::files {
namespace {

// How many bytes of the region the old file held.
std::size_t old_bytes_in_region(const InPlaceChange& change) {
    if (change.offset >= change.before.size()) return 0;
    return std::min(change.size, change.before.size() - change.offset);
}

// Opens the target afresh for writing: a descriptor that has read nothing, since a FUSE
// FAT driver loses a write made where a read on the same descriptor reached the end. It
// must still be the file the save read.
[[nodiscard]] FileHandle open_same_file(FileOps& files, const InPlaceChange& change) {
    FileHandle file(files, files.open(change.target.c_str(), O_RDWR | O_NOCTTY));
    if (!file.is_open()) return {};
    struct stat now;
    if (files.fstat(file.get(), &now) != 0) {
        close_quietly(file);
        return {};
    }
    if (now.st_dev != change.file.st_dev || now.st_ino != change.file.st_ino) {
        file.reset();
        errno = ENOENT;  // the file read is no longer under the name
        return {};
    }
    return file;
}

// Writes count bytes of content at the region's offset, cuts the file back to length where
// it is longer, syncs and closes it. opened says whether the file read was reached (and so
// may have been written to).
[[nodiscard]] bool write_and_sync(FileOps& files, const InPlaceChange& change,
                                  const std::vector<std::uint8_t>& content, std::size_t count,
                                  std::size_t length, bool& opened) {
    FileHandle file = open_same_file(files, change);
    opened = file.is_open();
    if (!opened) return false;
    const bool written =
        (count == 0 ||
         pwrite_all(files, file.get(), content.data() + change.offset, count, change.offset)) &&
        (change.after.size() <= length ||
         files.ftruncate(file.get(), static_cast<off_t>(length)) == 0) &&
        files.fsync(file.get()) == 0;
    if (!written) {
        close_quietly(file);
        return false;
    }
    return file.reset() == 0;
}

// The old bytes put back and seen on disk again.
[[nodiscard]] bool put_back(FileOps& files, const InPlaceChange& change) {
    bool opened = false;
    return write_and_sync(files, change, change.before, old_bytes_in_region(change),
                          change.before.size(), opened) &&
           file_holds(files, change.target, change.before);
}

}  // namespace

bool write_in_place_under_journal(FileOps& files, const InPlaceChange& change) {
    const NameParts parts = split_name(change.target);
    JournalRecord record;
    record.kind = JournalKind::save;
    record.name = parts.base;
    record.offset = change.offset;
    record.old_length = change.before.size();
    const auto old_start = change.before.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                       change.offset, change.before.size()));
    record.bytes.assign(old_start,
                        old_start + static_cast<std::ptrdiff_t>(old_bytes_in_region(change)));
    record.region_size = change.size;
    for (std::uint64_t i = 0; i < journal_piece_count(change.offset, change.size); ++i) {
        const JournalPiece piece = journal_piece(change.offset, change.size, i);
        record.new_sums.push_back(
            region_sector_sum(change.after.data() + piece.start, piece.end - piece.start));
    }
    Journal journal(files);
    if (!journal.write(parts, std::move(record))) return false;

    bool opened = false;
    if (write_and_sync(files, change, change.after, change.size, change.after.size(), opened) &&
        file_holds(files, change.target, change.after)) {
        if (journal.remove()) return true;
        // Only the journal's directory sync failed: the new bytes stand.
        if (!journal.held()) return false;
    }
    const int error = errno;
    // The journal stays when the old bytes cannot be put back: the next load finishes. It
    // goes at once when the file was never reached: the name may be another file's now,
    // which a rollback would spoil.
    if (!opened || put_back(files, change)) (void)journal.remove();
    journal.release();
    errno = error;
    return false;
}

}  // namespace orbiconf::files
