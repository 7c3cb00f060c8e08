#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_ops.hpp"
#include "files/journal_place.hpp"

// Durability rules of every write under a journal, for the data file, its journal and a
// disk image. A power cut may come between any two steps; each rule says what is on disk
// before the next step starts, and a later rule never relies on a write not yet synced.
//  1. The journal is made with O_EXCL (never over another run's) and locked before a byte
//     of it is written.
//  2. The journal's bytes are written, synced (fsync) and read back whole through a
//     descriptor of their own; then its directory is synced. Only then is the data file
//     touched: a journal that is not whole, or not there, means the file was not.
//  3. The journal lives in the user's state directory, on the host's own journaled file
//     system, never on the FAT disk of the file (only where no state directory can be
//     written does it go beside the file): a save whose length does not change then
//     writes only the region's own clusters on that disk.
//  4. The data file is written through a descriptor of its own and synced; its length is
//     cut back, where it was longer, before that sync.
//  5. The data file is read back through a descriptor opened afresh and compared with what
//     was meant; a difference is a failure (rule 7).
//  6. Success: the guarded change is committed (a disk image writes it under its own
//     journal, rules 9 to 11), every descriptor on the journal is closed, the journal is
//     unlinked, then its directory is synced. Only then is the save reported done.
//  7. Failure after rule 2: the old bytes are put back (rule 4) and read back (rule 5)
//     before the journal is removed (rule 6); where they cannot be, the journal stays, for
//     the next load to put them back.
//  8. Recovery at the next load, of a journal that no live run holds: a whole one puts the
//     old bytes back (rule 4, rule 5) before it is removed (rule 6); one that cannot be
//     read back whole is removed, the file untouched; nothing else is written.
// A disk image (the image file on the host):
//  9. Each transaction's old sectors and their checksum go to the image's own journal,
//     which is synced with its directory before the image is written.
// 10. The image's sectors are written and the image synced, then read back and compared.
// 11. The image's journal is removed and its directory synced only after rule 10; a
//     failure puts the old sectors back and syncs the image before the journal goes, or
//     else leaves it for the next start.
namespace orbiconf::files {

// What a journal undoes: a region written in place, or a file made under its own name.
enum class JournalKind : std::uint8_t { save = 1, creation = 2 };

struct JournalRecord {
    JournalKind kind = JournalKind::save;
    std::string name;              // the file's own name in its directory
    std::uint64_t offset = 0;      // where the region starts (0 for a creation)
    std::uint64_t old_length = 0;  // the file's length before the write (0 for a creation)
    // save: the bytes the region covered in the old file (fewer than the region where the
    // file was shorter); creation: every byte the new file is to hold.
    std::vector<std::uint8_t> bytes;
    // The file's identity (file_identity) and its path when the journal was written; the
    // identity is empty in a journal beside its file.
    std::string identity;
    std::string path;
    // save: a checksum (region_sector_sum) of each 512-byte piece of the region as the save
    // writes it, so that a rollback puts the old bytes back only over the file the save
    // left, never over one another program or disk put there since; none in a journal of
    // an earlier version.
    std::vector<std::uint32_t> new_sums;
    std::uint64_t region_size = 0;  // save: the region's length, which new_sums covers
};

// The pieces new_sums covers: the region cut at every kJournalSector boundary of the file,
// where a disk's write can tear, so that a cut leaves each piece whole, old or new.
inline constexpr std::size_t kJournalSector = 512;
struct JournalPiece {
    std::uint64_t start = 0;  // offsets in the file
    std::uint64_t end = 0;
};
inline std::uint64_t journal_piece_count(std::uint64_t offset, std::uint64_t size) {
    return size == 0 ? 0 : (offset + size - 1) / kJournalSector - offset / kJournalSector + 1;
}
inline JournalPiece journal_piece(std::uint64_t offset, std::uint64_t size, std::uint64_t i) {
    const std::uint64_t first = offset / kJournalSector + i;
    const std::uint64_t start = i == 0 ? offset : first * kJournalSector;
    const std::uint64_t end = (first + 1) * kJournalSector;
    return {start, end < offset + size ? end : offset + size};
}
std::uint32_t region_sector_sum(const std::uint8_t* bytes, std::size_t size);

// The journal's bytes: a marker, the record, and a checksum over both.
std::vector<std::uint8_t> encode_journal(const JournalRecord& record);
// The record of a whole journal; nullopt for a torn or foreign one.
std::optional<JournalRecord> decode_journal(const std::vector<std::uint8_t>& bytes);

// A rollback journal of one data file, which makes one write to it undoable after a kill
// or a power cut (the rules above).
//
// States and moves:
//   none    --write()--> held: on disk whole and synced, its directory synced, locked
//                        (flock) by this run for as long as its descriptor is open, and
//                        the guarded change begun;
//   held    --remove()--> none: the change committed, the journal closed, unlinked, its
//                        directory synced; the write it guarded stands;
//   held    --release()--> left: the change dropped, the journal closed and kept on disk,
//                        so that the next look at the file rolls the write back;
//   (kill)  held or half-written --> left: the next load of the file rolls a whole one
//                        back and removes a torn one (recover_interrupted_writes).
// A write() that fails leaves none: nothing of it stays on disk.
class Journal {
public:
    explicit Journal(FileOps& files) : files_(files) {}
    ~Journal() { release(); }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    Journal(Journal&&) = delete;
    Journal& operator=(Journal&&) = delete;

    // Writes the record of parts' file where journal_place puts it, made with O_EXCL (a
    // journal already there is another run's, or one still to recover: EEXIST), syncs it,
    // reads it back and syncs its directory.
    [[nodiscard]] bool write(const NameParts& parts, JournalRecord record);
    // Commits the change, closes the journal, unlinks it and syncs its directory. False
    // (errno set) when the commit or the unlink failed, and it is still held, or when only
    // the directory sync failed.
    [[nodiscard]] bool remove();
    // Drops the change, closes the journal and leaves it on disk.
    void release();
    // Written and not yet removed or released.
    bool held() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    FileOps& files_;
    std::string path_;
    FileHandle handle_;
    FileHandle directory_;
};

}  // namespace orbiconf::files
