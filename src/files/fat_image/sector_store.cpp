/*
 * Serves byte-range reads and writes on a volume in an image file by splitting them into whole
 * sectors. Each lookup goes through sector(), which prefers the transaction's copy, then the clean
 * cache, then the image itself. write() changes memory alone, and pending_ and original_ hold the
 * same set of sector numbers, so there are old bytes to compare with, take back or journal for
 * whatever is pending. commit() is where the image changes, and it needs the journal durable
 * first. Failures come back as false or a null pointer with errno set.
 */
#include "files/fat_image/sector_store.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "files/fat_image/rollback_journal.hpp"
#include "files/write_steps.hpp"

namespace orbiconf::files::fat {
namespace {

// Clean sectors kept for the FAT and the directories; dropped whole when past this.
constexpr std::size_t kCachedSectors = 16384;
// A file's times are whole seconds on some systems, two seconds on FAT: a write in the same
// tick as the one seen leaves them as they were. Times at least this old were not made in
// the tick of any later write.
constexpr std::int64_t kSettledSeconds = 3;

bool fail(int error) {
    errno = error;
    return false;
}

// pread until size bytes have come; a short image is an I/O error.
bool pread_exactly(FileOps& host, int fd, std::uint8_t* out, std::size_t size,
                   std::uint64_t offset) {
    // A pread may deliver fewer bytes than asked, so each turn asks for the rest at the advanced
    // offset. An interrupted call is simply repeated, while end of file leaves errno unset and so
    // gets EIO here.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            host.pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n == 0 ? EIO : errno);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The volume is cut down to whole sectors: 1300 bytes with 512-byte sectors give 1024, so no
// sector read can run past the volume's end. sector_bytes must not be zero, since it divides here
// and in every lookup.
SectorStore::SectorStore(FileOps& host, int image_fd, std::string journal_path,
                         std::uint64_t volume_offset, std::uint64_t volume_bytes,
                         std::uint32_t sector_bytes, bool writable)
    : host_(host),
      image_fd_(image_fd),
      journal_path_(std::move(journal_path)),
      volume_offset_(volume_offset),
      volume_bytes_(volume_bytes - volume_bytes % sector_bytes),
      sector_bytes_(sector_bytes),
      writable_(writable) {}

void SectorStore::read_afresh() {
    // While a transaction is open, its original_ bytes and the cache must go on describing the
    // same image, so nothing is forgotten until it ends.
    if (!pending_.empty()) return;
    struct stat info;
    const bool known = host_.fstat(image_fd_, &info) == 0 && S_ISREG(info.st_mode);
    const Stamp now{known ? info.st_size : 0, known ? static_cast<std::int64_t>(info.st_mtime) : 0,
                    known ? static_cast<std::int64_t>(info.st_ctime) : 0};
    if (known && stamp_tells_ && now == stamp_) return;
    cache_.clear();
    ++generation_;
    stamp_ = now;
    const auto settled = static_cast<std::int64_t>(std::time(nullptr)) - kSettledSeconds;
    // With the clock at 100 the limit is 97: a file last changed at 96 can be recognised by its
    // stamp next time, one changed at 97 cannot, and the cache is then dropped on the next call
    // even if the stamp is equal.
    stamp_tells_ = known && now.modified < settled && now.changed < settled;
}

// The pointer goes into one of the maps and is good only until the cache is next cleared or the
// sector dropped, so callers copy from it before asking for another sector.
const SectorStore::Sector* SectorStore::sector(std::uint64_t index) {
    if (const auto found = pending_.find(index); found != pending_.end()) return &found->second;
    if (const auto found = cache_.find(index); found != cache_.end()) return &found->second;
    Sector bytes(sector_bytes_);
    if (!pread_exactly(host_, image_fd_, bytes.data(), bytes.size(),
                       volume_offset_ + index * sector_bytes_)) {
        return nullptr;
    }
    if (cache_.size() >= kCachedSectors) cache_.clear();
    return &(cache_[index] = std::move(bytes));
}

bool SectorStore::cache_run(std::uint64_t first, std::uint64_t last) {
    // Only the two ends of the run are trimmed. Known sectors in the middle are read along with
    // the rest, which keeps it to one request, and are skipped when storing.
    const auto known = [&](std::uint64_t index) {
        return pending_.count(index) != 0 || cache_.count(index) != 0;
    };
    while (first <= last && known(first)) ++first;
    while (last > first && known(last)) --last;
    if (first > last) return true;
    const std::uint64_t count = last - first + 1;
    const auto size = static_cast<std::size_t>(count * sector_bytes_);
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);  // all read over
    if (!pread_exactly(host_, image_fd_, bytes.get(), size,
                       volume_offset_ + first * sector_bytes_)) {
        return false;
    }
    // Clearing may also drop sectors trimmed off the ends above; sector() reads those again
    // singly. A run longer than the limit is still kept whole.
    if (cache_.size() + count > kCachedSectors) cache_.clear();
    for (std::uint64_t index = first; index <= last; ++index) {
        if (known(index)) continue;
        const std::uint8_t* start = bytes.get() + (index - first) * sector_bytes_;
        cache_[index] = Sector(start, start + sector_bytes_);
    }
    return true;
}

bool SectorStore::read(std::uint64_t offset, void* out, std::size_t size) {
    // Compared by subtraction so that a huge size cannot wrap round: in a volume of 1024 bytes,
    // offset 1000 leaves 24, so a size of 100 is refused.
    if (offset > volume_bytes_ || size > volume_bytes_ - offset) return fail(EIO);
    auto* bytes = static_cast<std::uint8_t*>(out);
    // A long read (file data, a directory's cluster) reaches the image in one call.
    if (size > std::size_t{2} * sector_bytes_ &&
        !cache_run(offset / sector_bytes_, (offset + size - 1) / sector_bytes_)) {
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const Sector* current = sector(at / sector_bytes_);
        if (current == nullptr) return false;
        const std::size_t within = static_cast<std::size_t>(at % sector_bytes_);
        // With 512-byte sectors, 4 bytes at offset 510 take 2 from the end of sector 0, then 2
        // from the start of sector 1.
        const std::size_t count = std::min<std::size_t>(size - done, sector_bytes_ - within);
        std::memcpy(bytes + done, current->data() + within, count);
        done += count;
    }
    return true;
}

// A failure part-way leaves the sectors already changed pending; a caller that needs all or
// nothing takes a mark() first and goes back to it.
bool SectorStore::write(std::uint64_t offset, const void* in, std::size_t size) {
    if (!writable_) return fail(EROFS);
    if (offset > volume_bytes_ || size > volume_bytes_ - offset) return fail(EIO);
    ++generation_;
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const std::uint64_t index = at / sector_bytes_;
        const Sector* current = sector(index);
        if (current == nullptr) return false;
        Sector changed = *current;
        // Saved on the first write to a sector only. On a later one, current is already the
        // transaction's copy, and saving it would lose the image's bytes that a rollback needs.
        if (pending_.count(index) == 0) original_[index] = changed;
        const std::size_t within = static_cast<std::size_t>(at % sector_bytes_);
        const std::size_t count = std::min<std::size_t>(size - done, sector_bytes_ - within);
        std::memcpy(changed.data() + within, bytes + done, count);
        pending_[index] = std::move(changed);
        done += count;
    }
    return true;
}

// Compares contents, so a range overwritten with the same bytes it had counts as unchanged.
bool SectorStore::changed(std::uint64_t offset, std::size_t size) const {
    for (auto it = pending_.lower_bound(offset / sector_bytes_);
         it != pending_.end() && it->first * sector_bytes_ < offset + size; ++it) {
        const std::uint64_t start = std::max(offset, it->first * sector_bytes_) % sector_bytes_;
        const std::uint64_t end =
            std::min(offset + size, (it->first + 1) * sector_bytes_) - it->first * sector_bytes_;
        const Sector& old = original_.at(it->first);
        if (!std::equal(it->second.begin() + static_cast<std::ptrdiff_t>(start),
                        it->second.begin() + static_cast<std::ptrdiff_t>(end),
                        old.begin() + static_cast<std::ptrdiff_t>(start))) {
            return true;
        }
    }
    return false;
}

void SectorStore::take_back(std::uint64_t offset, std::size_t size) {
    ++generation_;
    for (auto it = pending_.lower_bound(offset / sector_bytes_);
         it != pending_.end() && it->first * sector_bytes_ < offset + size;) {
        const std::uint64_t sector_start = it->first * sector_bytes_;
        // For 100 bytes at offset 1000 in 512-byte sectors, sector 1 gets back its bytes 488 to
        // 511 and sector 2 its bytes 0 to 75.
        const auto start =
            static_cast<std::ptrdiff_t>(std::max(offset, sector_start) - sector_start);
        const auto end = static_cast<std::ptrdiff_t>(
            std::min(offset + size, sector_start + sector_bytes_) - sector_start);
        const Sector& old = original_.at(it->first);
        std::copy(old.begin() + start, old.begin() + end, it->second.begin() + start);
        // A sector equal to its old bytes leaves both maps, so commit neither journals nor writes
        // it. original_ goes first because its key is read through the iterator that the next line
        // erases.
        if (it->second == old) {
            original_.erase(it->first);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

bool SectorStore::write_pending_sectors() {
    for (const auto& [index, bytes] : pending_) {
        if (!pwrite_all(host_, image_fd_, bytes.data(), bytes.size(),
                        static_cast<std::size_t>(volume_offset_ + index * sector_bytes_))) {
            return false;
        }
        bytes_written_ += bytes.size();
    }
    // One sync covers all the sectors; until it succeeds, the journal has to stay.
    return host_.fsync(image_fd_) == 0;
}

bool SectorStore::read_back_pending_sectors() {
    Sector read_back(sector_bytes_);
    for (const auto& [index, bytes] : pending_) {
        if (!pread_exactly(host_, image_fd_, read_back.data(), read_back.size(),
                           volume_offset_ + index * sector_bytes_)) {
            return false;
        }
        if (read_back != bytes) return fail(EIO);
    }
    return true;
}

void SectorStore::forget_transaction() {
    ++generation_;
    // What the image now holds for these sectors is read again when next needed.
    for (const auto& entry : pending_) cache_.erase(entry.first);
    pending_.clear();
    original_.clear();
}

bool SectorStore::commit() {
    if (pending_.empty()) return true;
    std::vector<SavedSpan> spans;
    spans.reserve(original_.size());
    for (const auto& [index, bytes] : original_) {
        const Sector& written = pending_.at(index);
        spans.push_back(SavedSpan{volume_offset_ + index * sector_bytes_, bytes,
                                  span_checksum(written.data(), written.size())});
    }
    // The image is still untouched if this fails, so dropping the pending sectors is all the
    // undoing needed. errno is saved around the cleanup so that the caller sees the first cause.
    if (!write_journal(host_, journal_path_, spans)) {
        const int error = errno;
        forget_transaction();
        return fail(error);
    }
    bytes_written_ += encode_journal(spans).size();
    // The order matters: the journal is the only durable copy of the old bytes, so it goes last,
    // after the new ones are synced and compared.
    if (write_pending_sectors() && read_back_pending_sectors() &&
        remove_journal(host_, journal_path_)) {
        // The new bytes have just been verified on the image, so they become clean sectors without
        // another read.
        for (auto& [index, bytes] : pending_) cache_[index] = std::move(bytes);
        pending_.clear();
        original_.clear();
        return true;
    }
    const int error = errno;
    // The old bytes back now if the image takes them; otherwise the journal stays for the
    // next start to put them back.
    if (restore_spans(host_, image_fd_, spans)) remove_journal(host_, journal_path_);
    forget_transaction();
    return fail(error);
}

}  // namespace orbiconf::files::fat
