#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/fat_image/boot_sector.hpp"
#include "files/fat_image/directory_entry.hpp"
#include "files/fat_image/fat_table.hpp"
#include "files/fat_image/sector_store.hpp"

namespace orbiconf::files::fat {

// A directory by its first cluster; 0 is the fixed root directory of FAT12 and FAT16.
struct DirectoryPlace {
    std::uint32_t first_cluster = 0;
    bool operator==(const DirectoryPlace&) const = default;
};

// An entry of a directory as listed: the name it is known by (its long name when it has a
// whole one, else its 8.3 name), its fields, and where its slots lie.
struct ListedEntry {
    std::string name;
    DirectoryEntry entry;
    std::uint64_t offset = 0;                    // of the short entry, in the volume
    std::vector<std::uint64_t> long_name_slots;  // of the long-name entries before it
};

// One FAT volume: its geometry, its sectors and its allocation table.
struct Volume {
    Volume(SectorStore&& sectors, const VolumeGeometry& shape)
        : geometry(shape), store(std::move(sectors)), fat(store, geometry) {}
    ~Volume() = default;
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;
    Volume(Volume&&) = delete;
    Volume& operator=(Volume&&) = delete;

    VolumeGeometry geometry;
    SectorStore store;
    FatTable fat;
    // Directories as last listed, by first cluster, with the store's generation then: while
    // nothing changes, each is read and decoded once however many lookups cross it.
    struct Listing {
        std::uint64_t generation = 0;
        std::vector<ListedEntry> entries;
    };
    std::map<std::uint32_t, Listing> listings;
};

DirectoryPlace root_directory(const Volume& volume);

// Every file and subdirectory of a directory ("." "..", labels and deleted slots left out);
// nullopt (errno EIO) when its clusters or sectors are faulty.
std::optional<std::vector<ListedEntry>> list_entries(Volume& volume, DirectoryPlace directory);

// The entry a name stands for, matched without regard to case against its long or its 8.3
// name (the exact spelling first); nullopt when none (errno ENOENT) or on a fault (EIO).
std::optional<ListedEntry> find_entry(Volume& volume, DirectoryPlace directory,
                                      const std::string& name);

// Writes a new short entry in the first free slot, the directory grown by a cluster where
// it is full (a fixed root cannot grow: ENOSPC); the offset of the slot.
std::optional<std::uint64_t> add_entry(Volume& volume, DirectoryPlace directory,
                                       const DirectoryEntry& entry);

// Reads and writes back the short entry at offset.
std::optional<DirectoryEntry> read_entry(Volume& volume, std::uint64_t offset);
[[nodiscard]] bool write_entry(Volume& volume, std::uint64_t offset, const DirectoryEntry& entry);

// Marks the entry and its long-name entries deleted; the last entry of a directory gives
// its slots back to the end of the directory instead.
[[nodiscard]] bool remove_entry(Volume& volume, DirectoryPlace directory,
                                const ListedEntry& listed);

}  // namespace orbiconf::files::fat
