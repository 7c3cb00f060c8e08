#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_ops.hpp"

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
};

// The journal's bytes: a marker, the record, and a checksum over both.
std::vector<std::uint8_t> encode_journal(const JournalRecord& record);
// The record of a whole journal; nullopt for a torn or foreign one.
std::optional<JournalRecord> decode_journal(const std::vector<std::uint8_t>& bytes);

// ".PRINTER.SYS.orbiconf-journal" beside parts' file; a long name is cut as the
// temporaries' are, so that the journal's name still fits.
std::string journal_path(const NameParts& parts);

// A rollback journal beside a file, which makes one write to it undoable after a kill or a
// power cut.
//
// States and moves:
//   none    --write()--> held: on disk whole and synced, its directory entry synced, and
//                        locked (flock) by this run for as long as it is held;
//   held    --remove()--> none: unlinked, then the directory synced; the write it guarded
//                        stands;
//   held    --release()--> left: closed and kept on disk, so that the next look at the
//                        file rolls the write back (the write could not be undone now);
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

    // Writes the record beside parts' file, made with O_EXCL (a journal already there is
    // another run's, or one still to recover: EEXIST), syncs it, reads it back and syncs
    // directory.
    [[nodiscard]] bool write(const NameParts& parts, const JournalRecord& record, int directory);
    // Unlinks it and syncs directory. False (errno set) when the unlink failed, and it is
    // still held, or when only the sync failed.
    [[nodiscard]] bool remove(int directory);
    // Closes it and leaves it on disk.
    void release() {
        handle_.reset();
        path_.clear();
    }
    // Written and not yet removed or released.
    bool held() const { return !path_.empty(); }

private:
    FileOps& files_;
    std::string path_;
    FileHandle handle_;
};

}  // namespace orbiconf::files
