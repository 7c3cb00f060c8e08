/*
 * Reads and changes the file allocation table straight through the sector store; no entry is
 * cached here. Lookups turn a cluster number into a byte offset in the FAT copy in use and decode
 * 12, 16 or 28 bits there. Chain walking, allocation and freeing are built on those single-entry
 * reads and writes, while a scan of the whole table decodes large pieces at once. Changes go to
 * each copy when the volume mirrors them, otherwise only to the active one. Allocating and freeing
 * both end by updating the FAT32 FSInfo hints.
 */
#include "files/fat_image/fat_table.hpp"

#include <algorithm>
#include <cerrno>

#include "files/fat_image/little_endian.hpp"

namespace orbiconf::files::fat {
namespace {

// FAT32 entries keep their top four bits; only the low 28 are the cluster.
constexpr std::uint32_t kFat32Mask = 0x0FFFFFFF;
// The bits of the entry of cluster 1 that say the volume was cleanly unmounted.
constexpr std::uint32_t kFat16CleanBit = 0x8000;
// Bit 27 lies within kFat32Mask, so it survives the masking that decode applies.
constexpr std::uint32_t kFat32CleanBit = 0x08000000;

// The FSInfo sector of FAT32: its signatures and the two hints it keeps.
namespace fs_info {
// Each field is a byte offset in the sector and a width in bytes.
constexpr Field lead_signature{0, 4};
constexpr Field struct_signature{484, 4};
constexpr Field free_count{488, 4};
constexpr Field next_free{492, 4};
constexpr std::uint32_t kLead = 0x41615252;
constexpr std::uint32_t kStruct = 0x61417272;
// A free count of all ones means that nobody knows it; adjust_free_count leaves such a count
// alone.
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
}  // namespace fs_info

bool fail(int error) {
    errno = error;
    return false;
}

}  // namespace

// With 32 reserved sectors, 1000 sectors per FAT and 512-byte sectors, copy 1 starts at (32 +
// 1000) * 512 = 528384. The widening comes before the multiplications so that they cannot wrap at
// 32 bits.
std::uint64_t FatTable::fat_offset(std::uint32_t copy) const {
    return (static_cast<std::uint64_t>(geometry_.reserved_sectors) +
            static_cast<std::uint64_t>(copy) * geometry_.fat_sectors) *
           geometry_.bytes_per_sector;
}

// A FAT12 entry takes a byte and a half: cluster 2 starts at byte 3 and cluster 3 at byte 4, the
// two sharing byte 4.
std::uint64_t FatTable::entry_byte(std::uint32_t cluster) const {
    switch (geometry_.type) {
        case FatType::fat12:
            return std::uint64_t{cluster} + cluster / 2;
        case FatType::fat16:
            return std::uint64_t{cluster} * 2;
        case FatType::fat32:
            break;
    }
    return std::uint64_t{cluster} * 4;
}

// The caller must supply two bytes, or four on FAT32. For FAT12 an even cluster has the low 12
// bits of the pair and an odd one the high 12: a pair of 0x5123 gives 0x123 or 0x512.
std::uint32_t FatTable::decode(const std::uint8_t* at, std::uint32_t cluster) const {
    switch (geometry_.type) {
        case FatType::fat12: {
            const std::uint32_t pair = get_le(at, 2);
            return (cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
        }
        case FatType::fat16:
            return get_le(at, 2);
        case FatType::fat32:
            break;
    }
    return get_le(at, 4) & kFat32Mask;
}

// The size of values, set by the caller, says how many entries to decode.
void FatTable::decode_piece(const std::uint8_t* bytes, std::uint32_t first,
                            std::vector<std::uint32_t>& values) const {
    // One loop per type, the type's test out of it: the whole FAT goes through here.
    switch (geometry_.type) {
        case FatType::fat12:
            for (std::size_t i = 0; i < values.size(); ++i) {
                const auto cluster = static_cast<std::uint32_t>(first + i);
                // Offsets count from the piece's first byte: with first 2, cluster 5 is at 7 - 3 =
                // 4.
                values[i] = decode(bytes + (entry_byte(cluster) - entry_byte(first)), cluster);
            }
            return;
        // Written out so that the compiler makes each a single load, whatever the host's order.
        case FatType::fat16:
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::uint8_t* at = bytes + 2 * i;
                values[i] = std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8);
            }
            return;
        case FatType::fat32:
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::uint8_t* at = bytes + 4 * i;
                values[i] = (std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) |
                             (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24)) &
                            kFat32Mask;
            }
            return;
    }
}

std::optional<std::uint32_t> FatTable::entry(std::uint32_t cluster) {
    std::uint8_t bytes[4] = {};
    // FAT12 also needs two bytes, since its 12 bits always cross a byte boundary.
    const std::size_t width = geometry_.type == FatType::fat32 ? 4 : 2;
    if (!store_.read(fat_offset(active_copy()) + entry_byte(cluster), bytes, width)) {
        return std::nullopt;
    }
    return decode(bytes, cluster);
}

// Both buffers are reused from piece to piece, so visit must copy whatever it wants to keep. A
// failed read ends the scan after earlier pieces have already been visited.
bool FatTable::for_each_piece(
    const std::function<void(std::uint32_t first, const std::vector<std::uint32_t>& values)>&
        visit) {
    // Pieces of an even number of clusters, so that FAT12's pairs of entries never straddle
    // two of them.
    constexpr std::uint32_t kPiece = 16384;
    const std::size_t width = geometry_.type == FatType::fat32 ? 4 : 2;
    // Data clusters are numbered from 2, so this is one past the last.
    const std::uint32_t end = geometry_.cluster_count + 2;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> values;
    for (std::uint32_t first = 2; first < end; first += kPiece) {
        const std::uint32_t last = std::min(end, first + kPiece) - 1;
        const std::uint64_t start = entry_byte(first);
        // Runs through the last entry's final byte: FAT12 clusters 2 to 5 need 7 + 2 - 3 = 6
        // bytes.
        bytes.resize(static_cast<std::size_t>(entry_byte(last) + width - start));
        if (!store_.read(fat_offset(active_copy()) + start, bytes.data(), bytes.size())) {
            return false;
        }
        values.resize(last - first + 1);
        decode_piece(bytes.data(), first, values);
        visit(first, values);
    }
    return true;
}

// The cluster is not range-checked here. Copies are written in ascending order, and a failure
// stops before the later ones.
bool FatTable::set_entry(std::uint32_t cluster, std::uint32_t value) {
    for (std::uint32_t copy = 0; copy < geometry_.fat_count; ++copy) {
        if (!geometry_.mirrored && copy != geometry_.active_fat) continue;
        std::uint8_t bytes[4] = {};
        switch (geometry_.type) {
            case FatType::fat12: {
                const std::uint64_t at = fat_offset(copy) + cluster + cluster / 2;
                if (!store_.read(at, bytes, 2)) return false;
                std::uint32_t pair = get_le(bytes, 2);
                // Keeps the four bits that belong to the neighbouring entry. Storing 0xABC over a
                // pair of 0x5123 gives 0xABC3 for an odd cluster and 0x5ABC for an even one.
                pair = (cluster & 1) != 0 ? (pair & 0x000F) | ((value & 0x0FFF) << 4)
                                          : (pair & 0xF000) | (value & 0x0FFF);
                put_le(bytes, 2, pair);
                if (!store_.write(at, bytes, 2)) return false;
                break;
            }
            case FatType::fat16:
                put_le(bytes, 2, value & 0xFFFF);
                if (!store_.write(fat_offset(copy) + std::uint64_t{cluster} * 2, bytes, 2)) {
                    return false;
                }
                break;
            case FatType::fat32: {
                const std::uint64_t at = fat_offset(copy) + std::uint64_t{cluster} * 4;
                if (!store_.read(at, bytes, 4)) return false;
                // The old entry is read for its top four bits: 0x30000005 set to the end mark
                // becomes 0x3FFFFFFF.
                put_le(bytes, 4, (get_le(bytes, 4) & ~kFat32Mask) | (value & kFat32Mask));
                if (!store_.write(at, bytes, 4)) return false;
                break;
            }
        }
    }
    return true;
}

// Any of the eight highest values ends a chain. The bad-cluster mark just below them does not, so
// chain goes on to test it as a cluster number.
bool FatTable::is_end_of_chain(std::uint32_t value) const {
    switch (geometry_.type) {
        case FatType::fat12:
            return value >= 0x0FF8;
        case FatType::fat16:
            return value >= 0xFFF8;
        case FatType::fat32:
            return value >= 0x0FFFFFF8;
    }
    return true;
}

// The highest value of the range that is_end_of_chain accepts.
std::uint32_t FatTable::end_of_chain() const {
    switch (geometry_.type) {
        case FatType::fat12:
            return 0x0FFF;
        case FatType::fat16:
            return 0xFFFF;
        case FatType::fat32:
            return 0x0FFFFFFF;
    }
    return 0x0FFF;
}

std::optional<std::vector<std::uint32_t>> FatTable::chain(std::uint32_t first) {
    std::vector<std::uint32_t> clusters;
    if (first == 0) return clusters;
    std::uint32_t cluster = first;
    for (;;) {
        // A chain longer than the volume has clusters goes round in a loop.
        if (!valid_cluster(cluster) || clusters.size() >= geometry_.cluster_count) {
            errno = EIO;
            return std::nullopt;
        }
        clusters.push_back(cluster);
        const auto next = entry(cluster);
        if (!next) return std::nullopt;
        if (is_end_of_chain(*next)) return clusters;
        // A free entry's 0 is no end mark either; the next round rejects it as an invalid cluster.
        cluster = *next;
    }
}

// Finds all the clusters before writing anything, so a full volume or a failed search leaves the
// table as it was. A count of 0 gives an empty list and writes nothing.
std::optional<std::vector<std::uint32_t>> FatTable::extend(std::uint32_t last, std::size_t count) {
    std::vector<std::uint32_t> taken;
    const std::uint32_t highest = geometry_.cluster_count + 1;
    // First free from the start of the volume, as DOS allocates.
    for (std::uint32_t cluster = 2; cluster <= highest && taken.size() < count; ++cluster) {
        const auto value = entry(cluster);
        if (!value) return std::nullopt;
        if (*value == 0) taken.push_back(cluster);
    }
    if (taken.size() < count) {
        errno = ENOSPC;
        return std::nullopt;
    }
    // Links the new clusters among themselves: 5, 8 and 9 become 5 to 8, 8 to 9, and 9 the end.
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const std::uint32_t next = i + 1 < taken.size() ? taken[i + 1] : end_of_chain();
        if (!set_entry(taken[i], next)) return std::nullopt;
    }
    // The old chain is joined on only once the new part is complete, so it never leads into
    // entries still marked free.
    if (!taken.empty() && last != 0 && !set_entry(last, taken.front())) return std::nullopt;
    if (!taken.empty() && !adjust_free_count(-static_cast<long>(taken.size()), taken.back())) {
        return std::nullopt;
    }
    return taken;
}

// The caller passes the whole chain, since zeroing an entry loses its link to the next. Keeping 2
// of 5, 8, 9, 12 makes 8 the end, frees 9 and 12 and adds 2 to the free count.
bool FatTable::truncate(const std::vector<std::uint32_t>& clusters, std::size_t keep) {
    if (keep >= clusters.size()) return true;
    // Ending the kept part first means it never points at a freed cluster.
    if (keep > 0 && !set_entry(clusters[keep - 1], end_of_chain())) return false;
    for (std::size_t i = keep; i < clusters.size(); ++i) {
        if (!set_entry(clusters[i], 0)) return false;
    }
    return adjust_free_count(static_cast<long>(clusters.size() - keep), 0);
}

// delta is negative for clusters taken and positive for clusters freed; a last_allocated of 0
// leaves the next-free hint alone. Volumes without an FSInfo sector succeed with nothing written.
bool FatTable::adjust_free_count(long delta, std::uint32_t last_allocated) {
    if (geometry_.type != FatType::fat32 || geometry_.fs_info_sector == 0) return true;
    const std::uint64_t at =
        static_cast<std::uint64_t>(geometry_.fs_info_sector) * geometry_.bytes_per_sector;
    std::uint8_t sector[512];
    if (!store_.read(at, sector, sizeof sector)) return false;
    if (get(sector, fs_info::lead_signature) != fs_info::kLead ||
        get(sector, fs_info::struct_signature) != fs_info::kStruct) {
        return true;  // no FSInfo to keep
    }
    const std::uint32_t free_count = get(sector, fs_info::free_count);
    if (free_count != fs_info::kUnknown) {
        // A count that would fall below zero was wrong already, so it becomes unknown: 3 free with
        // 5 taken gives -2, stored as kUnknown.
        const long updated = static_cast<long>(free_count) + delta;
        put(sector, fs_info::free_count,
            updated < 0 ? fs_info::kUnknown : static_cast<std::uint32_t>(updated));
    }
    if (last_allocated != 0) put(sector, fs_info::next_free, last_allocated);
    return store_.write(at, sector, sizeof sector) || fail(errno);
}

// FAT12 has no such bit and answers false, as does a failed read.
bool FatTable::marked_dirty() {
    if (geometry_.type == FatType::fat12) return false;
    const auto value = entry(1);
    if (!value) return false;
    const std::uint32_t clean_bit =
        geometry_.type == FatType::fat16 ? kFat16CleanBit : kFat32CleanBit;
    // The bit is set while the volume is clean: on FAT16, 0xFFFF is clean and 0x7FFF is dirty.
    return (*value & clean_bit) == 0;
}

}  // namespace orbiconf::files::fat
