#pragma once

#include <cstdint>
#include <string>

namespace orbiconf::files::fat {

enum class FatType { fat12, fat16, fat32 };

// What the boot sector says of a volume, checked for sense, in sectors and bytes from the
// volume's start.
struct VolumeGeometry {
    FatType type = FatType::fat12;
    std::uint32_t bytes_per_sector = 512;
    std::uint32_t sectors_per_cluster = 1;
    std::uint32_t reserved_sectors = 1;
    std::uint32_t fat_count = 2;
    std::uint32_t root_entries = 0;  // FAT12/16: entries of the fixed root directory
    std::uint32_t total_sectors = 0;
    std::uint32_t fat_sectors = 0;     // sectors of one FAT copy
    std::uint32_t root_cluster = 0;    // FAT32: first cluster of the root directory
    std::uint32_t fs_info_sector = 0;  // FAT32: 0 when none
    std::uint32_t active_fat = 0;      // FAT32 with mirroring off: the one FAT in use
    bool mirrored = true;              // every FAT copy is kept equal
    bool marked_dirty = false;         // the boot sector's "not cleanly unmounted" bit
    std::uint32_t root_sector = 0;     // FAT12/16: first sector of the root directory
    std::uint32_t data_sector = 0;     // first sector of cluster 2
    std::uint32_t cluster_count = 0;   // data clusters: numbered 2 .. cluster_count + 1
    // The volume's serial number, where the kernel's vfat driver reads it too (whether or
    // not the extended block announces it).
    std::uint32_t volume_serial = 0;

    std::uint32_t cluster_bytes() const { return bytes_per_sector * sectors_per_cluster; }
    std::uint64_t cluster_offset(std::uint32_t cluster) const {
        return (static_cast<std::uint64_t>(data_sector) +
                static_cast<std::uint64_t>(cluster - 2) * sectors_per_cluster) *
               bytes_per_sector;
    }
    std::uint64_t volume_bytes() const {
        return static_cast<std::uint64_t>(total_sectors) * bytes_per_sector;
    }
};

// The sector read as a boot sector: the geometry, or the French reason it is not one.
struct BootSectorReading {
    bool ok = false;
    VolumeGeometry geometry;
    std::string error;
};

// Reads the BIOS parameter block of the first 512 bytes of a volume; volume_bytes is the
// room the image gives it, which the volume must not claim to exceed.
BootSectorReading read_boot_sector(const std::uint8_t* sector, std::uint64_t volume_bytes);

}  // namespace orbiconf::files::fat
