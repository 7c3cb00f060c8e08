/*
 * Serves reads and writes of a virtual disk out of the VHD file that holds it. Opening loads the
 * footer and, for a dynamic disk, the header and the table, each step relying on the values the
 * one before it stored. Afterwards a dynamic disk's request is cut at block boundaries and each
 * piece is looked up in the table, while a fixed disk's request goes to the host at the same
 * offset. The table, the cached bitmaps, the footer's place and the next free place mirror the
 * file: writes update them only after the bytes they describe are written, so a failed step leaves
 * the old view in force.
 */
#include "files/disk_formats/vhd_disk.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "files/disk_formats/big_endian.hpp"
#include "files/file_reading.hpp"
#include "files/write_steps.hpp"
#include "platform/error_text.hpp"

namespace orbiconf::files::disk_formats {
namespace {

// Opens the reasons found in the VHD's own structures; a failed read is told by its errno text
// instead.
constexpr const char* kDefective = "image VHD défectueuse : ";

bool fail(int error) {
    errno = error;
    return false;
}

// True only once the fsync has succeeded: allocate relies on it to keep its steps in order on the
// disk, since otherwise the table's entry could get there before the block it points to.
bool write_synced(FileOps& host, int fd, const std::uint8_t* bytes, std::size_t size,
                  std::uint64_t offset) {
    return pwrite_all(host, fd, bytes, size, static_cast<std::size_t>(offset)) &&
           host.fsync(fd) == 0;
}

bool all_zeros(const std::uint8_t* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

// The highest bit comes first: sector 0 is bit 0x80 of byte 0, and sector 10 is bit 0x80 >> 2 =
// 0x20 of byte 1.
bool sector_present(const std::vector<std::uint8_t>& bitmap, std::uint32_t sector) {
    return (bitmap[sector / 8] & (0x80U >> (sector % 8))) != 0;
}

}  // namespace

std::unique_ptr<VhdDisk> VhdDisk::open(FileOps& host, int fd, std::string& fault) {
    auto disk = std::make_unique<VhdDisk>(host, fd);
    fault = disk->read_structures();
    if (!fault.empty()) return nullptr;
    return disk;
}

std::string VhdDisk::read_structures() {
    const off_t end = host_.lseek(fd_, 0, SEEK_END);
    if (end < 0) return platform::french_error_text(errno);
    const auto file_bytes = static_cast<std::uint64_t>(end);
    // Must come before the subtraction below, which is unsigned and would wrap for a shorter file.
    if (file_bytes < kVhdFooterBytes) return std::string(kDefective) + "fichier trop court";
    footer_offset_ = file_bytes - kVhdFooterBytes;
    // The raw bytes are kept beside the parsed fields: allocate writes them again unchanged at the
    // new end, so their checksum still holds.
    footer_bytes_.resize(kVhdFooterBytes);
    if (!pread_exactly(host_, fd_, footer_bytes_.data(), kVhdFooterBytes, footer_offset_)) {
        return platform::french_error_text(errno);
    }
    const std::string reason = read_vhd_footer(footer_bytes_.data(), footer_);
    if (!reason.empty()) {
        // A dynamic disk whose allocation was cut while its new footer was being written
        // still holds its old footer (the same bytes as the copy at its start).
        if (find_footer_of_cut_allocation(file_bytes)) return "";
        return kDefective + reason;
    }
    disk_bytes_ = footer_.disk_bytes;
    switch (footer_.type) {
        case VhdType::differencing:
            return "image VHD différentielle : son disque parent n'est pas lu ici, fusionnez-la "
                   "d'abord (qemu-img convert -O vpc)";
        case VhdType::fixed:
            // The footer's offset is also the number of bytes before it, which must hold the whole
            // disk. Reads and writes of a fixed disk then stay clear of the footer; spare bytes
            // between the two are accepted.
            if (footer_offset_ < disk_bytes_) {
                return std::string(kDefective) + "fichier plus court que le disque";
            }
            return "";
        case VhdType::dynamic:
            break;
    }
    return read_dynamic_parts();
}

// Works from the copy at offset 0: it gives the header and table, these give the end of the last
// block, and the search for the old footer starts there. On false the fields may be half changed,
// but the caller then reports a fault and open drops the object.
bool VhdDisk::find_footer_of_cut_allocation(std::uint64_t file_bytes) {
    std::vector<std::uint8_t> copy(kVhdFooterBytes);
    if (!pread_exactly(host_, fd_, copy.data(), copy.size(), 0) ||
        !read_vhd_footer(copy.data(), footer_).empty() || footer_.type != VhdType::dynamic) {
        return false;
    }
    disk_bytes_ = footer_.disk_bytes;
    // The footer's place is not known yet, so the file's end stands in as the bound that the
    // header, table and block checks use.
    footer_offset_ = file_bytes;
    if (!read_dynamic_parts().empty()) return false;
    // The old footer lies past every block, before the torn bytes that end the file.
    std::vector<std::uint8_t> sector(kVhdFooterBytes);
    // A candidate must have 512 bytes after it, as the file's last 512 were already refused as a
    // footer. With the blocks ending at 4096 and a file of 5632 bytes, 4096 and 4608 are tried,
    // 5120 is not.
    for (std::uint64_t at = next_block_at_; at + 2 * kVhdFooterBytes <= file_bytes;
         at += kVhdSectorBytes) {
        if (!pread_exactly(host_, fd_, sector.data(), sector.size(), at)) return false;
        if (sector != copy) continue;
        footer_offset_ = at;
        footer_bytes_ = copy;
        // The torn bytes after it go, so that the footer ends the file again (a read-only
        // image keeps them: its footer is known all the same).
        if (host_.ftruncate(fd_, static_cast<off_t>(at + kVhdFooterBytes)) == 0) host_.fsync(fd_);
        return true;
    }
    return false;
}

// Needs footer_, footer_offset_ and disk_bytes_ set; fills header_, from which read_table takes
// the table's place and length.
std::string VhdDisk::read_dynamic_parts() {
    const std::uint64_t header_at = footer_.header_offset;
    // Compared by subtraction because the offset comes from the file: adding 1024 to a huge one
    // would wrap and pass.
    if (header_at > footer_offset_ || footer_offset_ - header_at < kVhdHeaderBytes) {
        return std::string(kDefective) + "en-tête dynamique hors du fichier";
    }
    std::uint8_t header[kVhdHeaderBytes];
    if (!pread_exactly(host_, fd_, header, sizeof header, header_at))
        return platform::french_error_text(errno);
    const std::string reason = read_vhd_header(header, disk_bytes_, header_);
    if (!reason.empty()) return kDefective + reason;
    return read_table();
}

// Loads the table, checks where each allocated block lies, and derives next_block_at_ from the
// highest end found.
std::string VhdDisk::read_table() {
    const std::string defective = kDefective;
    // read_vhd_header caps the entries at 1 << 22, so the table takes 16 MiB at most.
    const std::uint64_t table_bytes = std::uint64_t{header_.table_entries} * 4;
    if (header_.table_offset > footer_offset_ ||
        footer_offset_ - header_.table_offset < table_bytes) {
        return defective + "table d'allocation hors du fichier";
    }
    std::vector<std::uint8_t> table(static_cast<std::size_t>(table_bytes));
    if (!pread_exactly(host_, fd_, table.data(), table.size(), header_.table_offset)) {
        return platform::french_error_text(errno);
    }
    // Every structure's place in the file, none overlapping another: a write into one block
    // must never reach another, the table or the header.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places = {
        {0, kVhdFooterBytes},  // the footer's copy
        {footer_.header_offset, footer_.header_offset + kVhdHeaderBytes},
        {header_.table_offset, header_.table_offset + table_bytes},
    };
    // A block takes its bitmap and its data together: for 2 MiB, 4096 sectors need 512 bitmap
    // bytes, a span of 2097664 bytes.
    const std::uint64_t block_span = std::uint64_t{header_.bitmap_bytes} + header_.block_bytes;
    table_.resize(header_.table_entries);
    for (std::uint32_t i = 0; i < header_.table_entries; ++i) {
        table_[i] = static_cast<std::uint32_t>(get_be(table.data() + std::size_t{i} * 4, 4));
        if (table_[i] == kVhdUnallocated) continue;
        // Widened before the product: sector 0x800000 is already at 4 GiB, past 32 bits.
        const std::uint64_t start = std::uint64_t{table_[i]} * kVhdSectorBytes;
        if (start > footer_offset_ || footer_offset_ - start < block_span) {
            return defective + "bloc " + std::to_string(i) + " hors du fichier";
        }
        places.emplace_back(start, start + block_span);
    }
    // Once sorted by start, comparing neighbours is enough to find an overlap, two entries naming
    // the same sector included. Places that merely touch are accepted.
    std::sort(places.begin(), places.end());
    for (std::size_t i = 1; i < places.size(); ++i) {
        if (places[i].first < places[i - 1].second) {
            return defective + "blocs superposés dans la table d'allocation";
        }
    }
    // With no overlap, the last place in order also has the highest end. It is rounded up to a
    // sector since the table can only name whole sectors: 2000 becomes 2048.
    const std::uint64_t last_end = places.back().second;
    next_block_at_ = (last_end + kVhdSectorBytes - 1) / kVhdSectorBytes * kVhdSectorBytes;
    return "";
}

// The block must be allocated, as its table entry gives the place to read. A failed read caches
// nothing, so the next call tries again. The pointer stays good while other blocks are added,
// because a std::map does not move its elements.
std::vector<std::uint8_t>* VhdDisk::bitmap(std::uint32_t block) {
    if (const auto found = bitmaps_.find(block); found != bitmaps_.end()) return &found->second;
    std::vector<std::uint8_t> bytes(header_.bitmap_bytes);
    if (!pread_exactly(host_, fd_, bytes.data(), bytes.size(),
                       std::uint64_t{table_[block]} * kVhdSectorBytes)) {
        return nullptr;
    }
    return &(bitmaps_[block] = std::move(bytes));
}

bool VhdDisk::read_in_block(std::uint32_t block, std::uint32_t within, std::uint8_t* out,
                            std::uint32_t count) {
    if (block >= table_.size() || table_[block] == kVhdUnallocated) {
        std::memset(out, 0, count);
        return true;
    }
    // The whole range is read at once, and the absent sectors are blanked afterwards.
    if (!pread_exactly(host_, fd_, out, count, block_start(block) + within)) return false;
    const std::vector<std::uint8_t>* present = bitmap(block);
    if (present == nullptr) return false;
    // Sectors the bitmap marks absent read as zeros, whatever the file holds there.
    for (std::uint32_t at = within; at < within + count;) {
        const std::uint32_t sector = at / kVhdSectorBytes;
        const std::uint32_t end = std::min(within + count, (sector + 1) * kVhdSectorBytes);
        if (!sector_present(*present, sector)) std::memset(out + (at - within), 0, end - at);
        at = end;
    }
    return true;
}

// The entry in table_ is set last, so after a failure at any step this object still takes the
// block as unallocated and reads zeros from it.
bool VhdDisk::allocate(std::uint32_t block, std::uint32_t within, const std::uint8_t* in,
                       std::uint32_t count) {
    // The block goes past every other: over the bytes a cut allocation left before the
    // footer when it fits there with a footer after it, else from the footer's sector on,
    // its new footer wholly past the old one (which a footer not on a sector boundary would
    // otherwise overlap).
    const std::uint64_t span = std::uint64_t{header_.bitmap_bytes} + header_.block_bytes;
    std::uint64_t at = next_block_at_;
    // With 2 MiB blocks and both next_block_at_ and the footer at 4096, the block goes to 4096 and
    // the new footer to 2101760. A footer at 4100 would push the block to 4608.
    if (at + span + kVhdFooterBytes > footer_offset_) {
        at = std::max(at,
                      (footer_offset_ + kVhdSectorBytes - 1) / kVhdSectorBytes * kVhdSectorBytes);
    }
    // An entry has 32 bits and its highest value means unallocated, so that sector number cannot
    // be used. Refused before anything is written.
    if (at / kVhdSectorBytes >= kVhdUnallocated) return fail(EFBIG);
    const std::uint64_t new_footer = at + span;
    if (!write_synced(host_, fd_, footer_bytes_.data(), footer_bytes_.size(), new_footer)) {
        return false;
    }
    std::vector<std::uint8_t> bytes(std::size_t{header_.bitmap_bytes} + header_.block_bytes, 0);
    // Every sector is marked present, so the zeros around the new bytes count as data and later
    // writes to this block need no bitmap update.
    std::fill(bytes.begin(), bytes.begin() + header_.bitmap_bytes, std::uint8_t{0xFF});
    std::memcpy(bytes.data() + header_.bitmap_bytes + within, in, count);
    if (!write_synced(host_, fd_, bytes.data(), bytes.size(), at)) return false;
    // When the block filled leftover space, the footer just written lies below the real one, which
    // still ends the file; hence the larger of the two.
    footer_offset_ = std::max(footer_offset_, new_footer);
    // Moved on before the table is touched: if that step fails, the entry may or may not have
    // reached the file, and the next allocation must not land on this block.
    next_block_at_ = new_footer;
    // The table's whole sector, which a disk writes all or nothing, never half an entry.
    const std::uint64_t entry_at = header_.table_offset + std::uint64_t{block} * 4;
    // With the table at 1536, block 200 has its entry at 2336: the sector at 2048 is rewritten,
    // with the entry 288 bytes into it.
    const std::uint64_t sector_at = entry_at / kVhdSectorBytes * kVhdSectorBytes;
    std::uint8_t sector[kVhdSectorBytes];
    // Read back from the file so that whatever else shares the sector is written again as it was.
    if (!pread_exactly(host_, fd_, sector, sizeof sector, sector_at)) return false;
    put_be(sector + (entry_at - sector_at), 4, at / kVhdSectorBytes);
    if (!write_synced(host_, fd_, sector, sizeof sector, sector_at)) return false;
    table_[block] = static_cast<std::uint32_t>(at / kVhdSectorBytes);
    bitmaps_[block].assign(bytes.begin(), bytes.begin() + header_.bitmap_bytes);
    return true;
}

// Takes one of three paths: allocate a missing block, overwrite sectors that are all present, or
// fill in absent sectors and then mark them. The range must lie within the block.
bool VhdDisk::write_in_block(std::uint32_t block, std::uint32_t within, const std::uint8_t* in,
                             std::uint32_t count) {
    if (block >= table_.size()) return fail(ENOSPC);
    if (table_[block] == kVhdUnallocated) {
        // Zeros are what an unallocated block already reads as.
        if (all_zeros(in, count)) return true;
        return allocate(block, within, in, count);
    }
    std::vector<std::uint8_t>* present = bitmap(block);
    if (present == nullptr) return false;
    const std::uint32_t first = within / kVhdSectorBytes;
    // The last sector is included, so count must not be 0, which each_block_piece never passes.
    // For within 1000 and count 100, the sectors are 1 to 2.
    const std::uint32_t last = (within + count - 1) / kVhdSectorBytes;
    bool all_present = true;
    for (std::uint32_t s = first; s <= last; ++s)
        all_present = all_present && sector_present(*present, s);
    if (all_present)
        return pwrite_all(host_, fd_, in, count,
                          static_cast<std::size_t>(block_start(block) + within));
    // Sectors marked absent may hold anything in the file: they are written whole (zeros
    // around the new bytes), then marked present.
    const std::uint32_t start = first * kVhdSectorBytes;
    std::vector<std::uint8_t> sectors(std::size_t{last - first + 1} * kVhdSectorBytes);
    // Gives the present sectors' data and zeros for the absent ones, so the bytes around the new
    // ones keep what the disk showed. In the same example the buffer starts at 512 and the new
    // bytes go in at 488.
    if (!read_in_block(block, start, sectors.data(), static_cast<std::uint32_t>(sectors.size()))) {
        return false;
    }
    std::memcpy(sectors.data() + (within - start), in, count);
    if (!pwrite_all(host_, fd_, sectors.data(), sectors.size(),
                    static_cast<std::size_t>(block_start(block) + start))) {
        return false;
    }
    // The bits are set on a copy, which replaces the cached bitmap only after the file has taken
    // it. If that write fails, the sectors still count as absent here and the next write does both
    // parts again.
    std::vector<std::uint8_t> marked = *present;
    for (std::uint32_t s = first; s <= last; ++s)
        marked[s / 8] |= static_cast<std::uint8_t>(0x80U >> (s % 8));
    if (!pwrite_all(host_, fd_, marked.data(), marked.size(),
                    static_cast<std::size_t>(std::uint64_t{table_[block]} * kVhdSectorBytes))) {
        return false;
    }
    *present = std::move(marked);
    return true;
}

ssize_t VhdDisk::read(void* out, std::size_t size, std::uint64_t offset) {
    if (offset >= disk_bytes_) return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, disk_bytes_ - offset));
    if (footer_.type == VhdType::fixed) {
        return host_.pread(fd_, out, size, static_cast<off_t>(offset));
    }
    auto* bytes = static_cast<std::uint8_t*>(out);
    const bool read = each_block_piece(
        offset, size,
        [&](std::uint32_t block, std::uint32_t within, std::size_t done, std::uint32_t count) {
            return read_in_block(block, within, bytes + done, count);
        });
    // All or nothing: one failed piece gives -1, even if earlier ones have filled part of the
    // buffer.
    return read ? static_cast<ssize_t>(size) : -1;
}

ssize_t VhdDisk::write(const void* in, std::size_t size, std::uint64_t offset) {
    // Unlike a read, a write that crosses the end is refused whole, not shortened. The subtraction
    // cannot wrap, as offset was checked first.
    if (offset > disk_bytes_ || size > disk_bytes_ - offset) {
        errno = ENOSPC;
        return -1;
    }
    if (footer_.type == VhdType::fixed) {
        return host_.pwrite(fd_, in, size, static_cast<off_t>(offset));
    }
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    const bool written = each_block_piece(
        offset, size,
        [&](std::uint32_t block, std::uint32_t within, std::size_t done, std::uint32_t count) {
            return write_in_block(block, within, bytes + done, count);
        });
    return written ? static_cast<ssize_t>(size) : -1;
}

// With 2 MiB blocks, 1000 bytes at 2097000 become 152 bytes at the end of block 0, then 848 at the
// start of block 1. A size of 0 calls nothing and succeeds.
template <typename Piece>
bool VhdDisk::each_block_piece(std::uint64_t offset, std::size_t size, Piece piece) const {
    for (std::size_t done = 0; done < size;) {
        const std::uint64_t at = offset + done;
        const auto block = static_cast<std::uint32_t>(at / header_.block_bytes);
        const auto within = static_cast<std::uint32_t>(at % header_.block_bytes);
        const auto count = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(size - done, header_.block_bytes - within));
        if (!piece(block, within, done, count)) return false;
        done += count;
    }
    return true;
}

}  // namespace orbiconf::files::disk_formats
