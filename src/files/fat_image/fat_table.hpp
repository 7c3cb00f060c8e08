#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "files/fat_image/boot_sector.hpp"
#include "files/fat_image/sector_store.hpp"

namespace orbiconf::files::fat {

// The file allocation table of a volume: its entries read from the FAT in use and written to
// every copy (the FSInfo counts kept with them on FAT32), chains walked with their faults
// named, free clusters handed out first-free, as DOS does.
class FatTable {
public:
    FatTable(SectorStore& store, const VolumeGeometry& geometry)
        : store_(store), geometry_(geometry) {}

    bool valid_cluster(std::uint32_t cluster) const {
        return cluster >= 2 && cluster <= geometry_.cluster_count + 1;
    }
    // An entry's value; nullopt on a read error.
    std::optional<std::uint32_t> entry(std::uint32_t cluster);
    [[nodiscard]] bool set_entry(std::uint32_t cluster, std::uint32_t value);
    bool is_end_of_chain(std::uint32_t value) const;
    std::uint32_t end_of_chain() const;

    // The clusters of the chain from first, in order; nullopt (errno EIO) when it loops,
    // leaves the volume, reaches a free or bad cluster or cannot be read. An empty chain for
    // first 0.
    std::optional<std::vector<std::uint32_t>> chain(std::uint32_t first);

    // Appends count clusters taken first-free to the chain whose last cluster is last (0
    // for a new chain); the new clusters, or nullopt (ENOSPC, EIO) with nothing changed.
    std::optional<std::vector<std::uint32_t>> extend(std::uint32_t last, std::size_t count);
    // Frees every cluster of chain from index keep on, ending the chain at keep - 1.
    [[nodiscard]] bool truncate(const std::vector<std::uint32_t>& chain, std::size_t keep);

    // Calls visit(first, values) over every data cluster, in order, piece by piece: values[i]
    // is the entry of cluster first + i, the FAT in use read in large pieces; false (errno)
    // when it cannot be read.
    [[nodiscard]] bool for_each_piece(
        const std::function<void(std::uint32_t first, const std::vector<std::uint32_t>& values)>&
            visit);

    // FAT16 and FAT32 keep a "cleanly unmounted" bit in the entry of cluster 1.
    bool marked_dirty();

private:
    std::uint64_t fat_offset(std::uint32_t copy) const;
    std::uint32_t active_copy() const { return geometry_.mirrored ? 0 : geometry_.active_fat; }
    // Where the entry of cluster lies from the start of a FAT copy, and its value among the
    // bytes read from there.
    std::uint64_t entry_byte(std::uint32_t cluster) const;
    std::uint32_t decode(const std::uint8_t* at, std::uint32_t cluster) const;
    // The entries of clusters first, first + 1... into values, from the bytes of the first.
    void decode_piece(const std::uint8_t* bytes, std::uint32_t first,
                      std::vector<std::uint32_t>& values) const;
    [[nodiscard]] bool adjust_free_count(long delta, std::uint32_t last_allocated);

    SectorStore& store_;
    VolumeGeometry geometry_;
};

}  // namespace orbiconf::files::fat
