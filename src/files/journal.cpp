/*
 * Turns the record of an undoable write into bytes and back, and keeps those bytes on disk while
 * that write is under way. The encoder and the decoder must agree field for field, since the
 * layout carries lengths but no field names. Writing a journal encodes the record, then creates,
 * locks, syncs and reads back the file; only when all of that holds is path_ set, which is what
 * marks the journal as held. Removing or releasing it then ends the guarded change and closes both
 * descriptors.
 */
#include "files/journal.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "files/file_opening.hpp"
#include "files/file_reading.hpp"
#include "files/journal_place.hpp"
#include "files/write_steps.hpp"

namespace orbiconf::files {
namespace {

constexpr char kFirstMarker[] = "OCJRNL1\n";
constexpr char kMarker[] = "OCJRNL2\n";
// The terminating zero is left out: 9 - 1 = 8 bytes. Both markers have this length, so
// decode_journal compares either one with it.
constexpr std::size_t kMarkerSize = sizeof kMarker - 1;
// Longer than any data file and its name: a larger count is a torn journal, not a request
// for gigabytes.
constexpr std::uint64_t kLargestPart = 16u << 20;

// FNV-1a: enough to tell a journal cut short or overwritten from a whole one.
std::uint32_t checksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// Lowest byte first, whatever the machine's own order: 0x0102 in 2 bytes gives 02 01. The value
// must fit in size bytes, as higher ones are dropped.
void put_number(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads the journal's fields in order; any read past the end makes it torn.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool number(std::uint64_t& value, int size) {
        // at_ never passes the end, so the subtraction cannot wrap; at_ + size > bytes_.size()
        // would be open to overflow. A refused read leaves value and position as they were.
        if (bytes_.size() - at_ < static_cast<std::size_t>(size)) return false;
        value = 0;
        for (int i = 0; i < size; ++i) {
            value |= static_cast<std::uint64_t>(bytes_[at_ + static_cast<std::size_t>(i)])
                     << (8 * i);
        }
        at_ += static_cast<std::size_t>(size);
        return true;
    }
    // Hands out a pointer into the vector, not a copy, so it is good only while that vector lives
    // unchanged. The size comes from the journal itself and is checked at its full 64 bits before
    // it is narrowed.
    bool piece(std::uint64_t size, const std::uint8_t*& start) {
        if (size > kLargestPart || bytes_.size() - at_ < size) return false;
        start = bytes_.data() + at_;
        at_ += static_cast<std::size_t>(size);
        return true;
    }
    std::size_t position() const { return at_; }
    bool at_end() const { return at_ == bytes_.size(); }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

void put_text(std::vector<std::uint8_t>& out, const std::string& text) {
    put_number(out, text.size(), 2);
    out.insert(out.end(), text.begin(), text.end());
}

bool take_text(Reader& reader, std::string& text) {
    std::uint64_t size = 0;
    const std::uint8_t* start = nullptr;
    if (!reader.number(size, 2) || !reader.piece(size, start)) return false;
    text.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(size));
    return true;
}

// The region's length and the sums of its new bytes: a count, then each, one a piece.
bool take_region_sums(Reader& reader, JournalRecord& record) {
    // The stored count must be the one that offset and length give: offset 500 and length 100
    // cover bytes 500 to 599, so 599 / 512 - 500 / 512 + 1 = 2 sums. A length of 0 needs a count
    // of 0.
    std::uint64_t count = 0;
    if (!reader.number(record.region_size, 8) || record.region_size > kLargestPart ||
        !reader.number(count, 4) ||
        count != journal_piece_count(record.offset, record.region_size)) {
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t sum = 0;
        if (!reader.number(sum, 4)) return false;
        record.new_sums.push_back(static_cast<std::uint32_t>(sum));
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_journal(const JournalRecord& record) {
    std::vector<std::uint8_t> out(kMarker, kMarker + kMarkerSize);
    out.push_back(static_cast<std::uint8_t>(record.kind));
    put_text(out, record.name);
    put_text(out, record.identity);
    put_text(out, record.path);
    put_number(out, record.offset, 8);
    put_number(out, record.old_length, 8);
    put_number(out, record.bytes.size(), 8);
    out.insert(out.end(), record.bytes.begin(), record.bytes.end());
    put_number(out, record.region_size, 8);
    put_number(out, record.new_sums.size(), 4);
    for (const std::uint32_t sum : record.new_sums) put_number(out, sum, 4);
    // The sum is taken before its own four bytes are appended, so it covers everything from the
    // marker to the last piece's sum.
    put_number(out, checksum(out.data(), out.size()), 4);
    return out;
}

std::uint32_t region_sector_sum(const std::uint8_t* bytes, std::size_t size) {
    return checksum(bytes, size);
}

std::optional<JournalRecord> decode_journal(const std::vector<std::uint8_t>& bytes) {
    // A journal of the first layout (no identity, no path) is still read: it may be left
    // beside a file by an earlier version.
    const bool first_layout =
        bytes.size() >= kMarkerSize && std::memcmp(bytes.data(), kFirstMarker, kMarkerSize) == 0;
    if (!first_layout &&
        (bytes.size() < kMarkerSize || std::memcmp(bytes.data(), kMarker, kMarkerSize) != 0)) {
        return std::nullopt;
    }
    Reader reader(bytes);
    const std::uint8_t* skipped = nullptr;
    std::uint64_t kind = 0;
    std::uint64_t size = 0;
    const std::uint8_t* content = nullptr;
    JournalRecord record;
    if (!reader.piece(kMarkerSize, skipped) || !reader.number(kind, 1) ||
        !take_text(reader, record.name) ||
        (!first_layout &&
         (!take_text(reader, record.identity) || !take_text(reader, record.path))) ||
        !reader.number(record.offset, 8) || !reader.number(record.old_length, 8) ||
        !reader.number(size, 8) || !reader.piece(size, content)) {
        return std::nullopt;
    }
    // A journal of the first layout keeps new_sums empty and region_size 0.
    if (!first_layout && !take_region_sums(reader, record)) return std::nullopt;
    // Noted before the stored sum is read, so that the checksum runs over the same bytes as in
    // encode_journal. Bytes after the sum make the journal invalid too.
    const std::size_t covered = reader.position();
    std::uint64_t sum = 0;
    if (!reader.number(sum, 4) || !reader.at_end() || sum != checksum(bytes.data(), covered)) {
        return std::nullopt;
    }
    // Checked as a number before the cast, so that a JournalKind other than the two known ones
    // never gets out.
    if (kind != static_cast<std::uint64_t>(JournalKind::save) &&
        kind != static_cast<std::uint64_t>(JournalKind::creation)) {
        return std::nullopt;
    }
    if (record.name.empty() || record.offset > kLargestPart || record.old_length > kLargestPart) {
        return std::nullopt;
    }
    record.kind = static_cast<JournalKind>(kind);
    // Copied here, because content points into the caller's bytes and the record may outlive them.
    record.bytes.assign(content, content + size);
    return record;
}

bool Journal::write(const NameParts& parts, JournalRecord record) {
    const auto place = journal_place(files_, parts);
    if (!place) return false;
    record.identity = place->identity;
    record.path = parts.prefix + parts.base;
    // Encoded only after identity and path are filled in, as both are part of the bytes; the
    // identity the caller passed is replaced.
    const std::vector<std::uint8_t> bytes = encode_journal(record);
    // Opened first, so that the syncs of its entry cannot fail for want of a descriptor.
    FileHandle directory(files_, files_.open(place->directory.c_str(), O_RDONLY | O_DIRECTORY));
    if (!directory.is_open()) return false;
    if (!files_.begin_guarded_change()) return false;
    FileHandle file(files_,
                    files_.open(place->path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0600));
    if (!file.is_open()) {
        // Nothing is unlinked here: with EEXIST the file at that path is not this run's. errno is
        // saved because dropping the change may overwrite it.
        const int error = errno;
        files_.drop_guarded_change();
        errno = error;
        return false;
    }
    // Locked from the start: a run that looks at the file meanwhile leaves it alone.
    const LockOutcome locked = lock_for_editing(files_, file.get());
    // A file system without locks is accepted; any other outcome but a lock gained ends in the
    // cleanup below. The order matters: the contents are synced and read back before the directory
    // entry is made durable.
    if ((locked == LockOutcome::locked || locked == LockOutcome::unavailable) &&
        write_all(files_, file.get(), bytes.data(), bytes.size()) &&
        files_.fsync(file.get()) == 0 && file_holds(files_, place->path, bytes) &&
        sync_directory_entries(files_, directory.get())) {
        path_ = place->path;
        // Moved rather than closed, since closing the descriptor would give up the lock.
        handle_ = std::move(file);
        directory_ = std::move(directory);
        return true;
    }
    // From here the file is this run's own, made with O_EXCL, so it may be unlinked. The first
    // error is kept for the caller over those of the cleanup.
    const int error = errno;
    file.reset();
    files_.unlink(place->path.c_str());
    (void)sync_directory_entries(files_, directory.get());
    files_.drop_guarded_change();
    errno = error;
    return false;
}

// When the commit fails, nothing has been closed or unlinked yet, and the journal is still held.
bool Journal::remove() {
    if (!files_.commit_guarded_change()) return false;
    // Closed before it goes: FUSE keeps a removed file that is still open as ".fuse_hidden".
    const bool closed = handle_.reset() == 0;
    if (files_.unlink(path_.c_str()) != 0) return false;
    // Cleared as soon as the name is gone, so a false result with held() false means that only a
    // close or the directory sync failed.
    path_.clear();
    const bool synced = sync_directory_entries(files_, directory_.get());
    // The reset stands first so that the directory is closed even when an earlier step failed.
    return directory_.reset() == 0 && synced && closed;
}

// Also run by the destructor: after a successful remove() the path is empty, so a committed change
// is not dropped. The path is cleared last because held() reads it.
void Journal::release() {
    if (held()) files_.drop_guarded_change();
    handle_.reset();
    directory_.reset();
    path_.clear();
}

}  // namespace orbiconf::files
