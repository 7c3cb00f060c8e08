#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::files::fat {

// The sectors of a volume inside an image file, read and written by byte offset from the
// volume's start, never past its end. Writes are held in memory as a transaction; commit()
// makes them durable all at once or not at all. Its states:
//   clean -> (write) pending -> (commit) the journal written and synced, then the sectors
//   written, synced and read back, then the journal removed -> clean; a failure on the way
//   puts the old bytes back (or leaves the journal for the next start to do it), drops the
//   pending sectors and answers false -> clean.
class SectorStore {
public:
    SectorStore(FileOps& host, int image_fd, std::string journal_path, std::uint64_t volume_offset,
                std::uint64_t volume_bytes, std::uint32_t sector_bytes, bool writable);

    std::uint64_t volume_bytes() const { return volume_bytes_; }
    bool writable() const { return writable_; }

    // false with errno EIO for a range outside the volume or a failed read.
    [[nodiscard]] bool read(std::uint64_t offset, void* out, std::size_t size);
    // Held until commit; false (EROFS, EIO) when it cannot be.
    [[nodiscard]] bool write(std::uint64_t offset, const void* bytes, std::size_t size);
    [[nodiscard]] bool commit();
    bool has_pending() const { return !pending_.empty(); }
    // Whether the transaction holds bytes over the range other than the image's.
    bool changed(std::uint64_t offset, std::size_t size) const;
    // Puts the image's bytes back over the range in the transaction (a cluster freed again).
    void take_back(std::uint64_t offset, std::size_t size);
    // Drops the transaction: the image keeps what it holds.
    void discard() { forget_transaction(); }
    // Outside a transaction, forgets the clean sectors when another program may have
    // written the image since they were read: the image file's size, change and
    // modification times differ from those seen then, or were too recent then to tell a
    // later write by (a device shows none: its sectors are always read again).
    void read_afresh();

    // The transaction as it stands, and a return to it: a change of several sectors that
    // fails half-way is taken back whole, never committed in part.
    struct Mark {
        std::map<std::uint64_t, std::vector<std::uint8_t>> pending;
        std::map<std::uint64_t, std::vector<std::uint8_t>> original;
    };
    Mark mark() const { return {pending_, original_}; }
    void return_to(Mark mark) {
        pending_ = std::move(mark.pending);
        original_ = std::move(mark.original);
        ++generation_;
    }

    // Changes whenever what a read answers may change (a write, a transaction committed,
    // dropped or taken back, sectors forgotten): what was worked out from reads made at the
    // same generation still holds.
    std::uint64_t generation() const { return generation_; }

    // Bytes written to the host (journal and image) since the store was made.
    std::uint64_t bytes_written() const { return bytes_written_; }

private:
    using Sector = std::vector<std::uint8_t>;
    // The sector as the transaction sees it: pending, cached or read from the image.
    const Sector* sector(std::uint64_t index);
    // Reads the sectors first to last that are neither pending nor cached in one call, and
    // keeps them.
    bool cache_run(std::uint64_t first, std::uint64_t last);
    bool write_pending_sectors();
    bool read_back_pending_sectors();
    void forget_transaction();

    FileOps& host_;
    int image_fd_;
    std::string journal_path_;
    std::uint64_t volume_offset_;
    std::uint64_t volume_bytes_;
    std::uint32_t sector_bytes_;
    bool writable_;
    // What the image file looked like when the clean sectors were read, and whether a later
    // write by another program would show in it.
    struct Stamp {
        off_t size = 0;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp_;
    bool stamp_tells_ = false;
    std::map<std::uint64_t, Sector> cache_;     // clean sectors, as on the image
    std::map<std::uint64_t, Sector> pending_;   // the transaction's new sectors
    std::map<std::uint64_t, Sector> original_;  // their bytes on the image before it
    std::uint64_t bytes_written_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace orbiconf::files::fat
