/*
 * Turns the boot sector of a FAT volume into its geometry, or into a reason in French to refuse
 * it. Three steps fill one geometry in a fixed order, the first fault ending the work: the units,
 * the regions counted in those units, then the fields that depend on the FAT type. That type comes
 * from the cluster count found in the second step, so the third cannot run earlier. Nothing is
 * read from the image here: the caller passes the sector and the number of bytes the volume may
 * take.
 */
#include "files/fat_image/boot_sector.hpp"

#include "files/fat_image/little_endian.hpp"

namespace orbiconf::files::fat {
namespace {

// The BIOS parameter block: the fields of every FAT volume, then those of FAT12/16 and of
// FAT32 after it.
namespace bpb {
constexpr Field jump{0, 1};
constexpr Field bytes_per_sector{11, 2};
constexpr Field sectors_per_cluster{13, 1};
constexpr Field reserved_sectors{14, 2};
constexpr Field fat_count{16, 1};
constexpr Field root_entries{17, 2};
constexpr Field total_sectors_16{19, 2};
constexpr Field media{21, 1};
constexpr Field fat_sectors_16{22, 2};
constexpr Field total_sectors_32{32, 4};
// FAT12/16 extended block.
constexpr Field state_16{37, 1};
// These share their bytes with FAT32 fields: the serial at 39 to 42 runs over the end of FAT32's
// FAT size, its flags and the start of its version. They mean something only once the type is
// known.
constexpr Field signature_16{38, 1};
constexpr Field serial_16{39, 4};
// FAT32 extended block.
constexpr Field fat_sectors_32{36, 4};
constexpr Field extended_flags{40, 2};
constexpr Field version{42, 2};
constexpr Field root_cluster{44, 4};
constexpr Field fs_info_sector{48, 2};
constexpr Field state_32{65, 1};
constexpr Field signature_32{66, 1};
constexpr Field serial_32{67, 4};
}  // namespace bpb

constexpr std::uint32_t kDirtyBit = 0x01;     // the state byte's "volume in use" bit
constexpr std::uint32_t kNoMirroring = 0x80;  // FAT32 extended flags: one active FAT
constexpr std::uint32_t kDirectoryEntryBytes = 32;

// The state byte means something only in an extended block, which this byte announces.
bool has_extended_block(const std::uint8_t* sector, Field signature) {
    const std::uint32_t value = get(sector, signature);
    return value == 0x28 || value == 0x29;
}

bool power_of_two(std::uint32_t value) {
    // Taking 1 away flips the lowest set bit and those below it: 4096 & 4095 is 0, but 3072 & 3071
    // leaves 2048. Zero would pass that test, so it is ruled out first.
    return value != 0 && (value & (value - 1)) == 0;
}

BootSectorReading refused(const char* reason) {
    BootSectorReading reading;
    reading.error = std::string("image défectueuse : ") + reason;
    return reading;
}

// The units: sector and cluster sizes, reserved sectors, FAT copies, media byte. The fault,
// or nullptr.
const char* read_units(const std::uint8_t* sector, VolumeGeometry& g) {
    const std::uint32_t jump = get(sector, bpb::jump);
    // The opcodes of the x86 short and near jumps, one of which starts a FAT boot sector.
    if (jump != 0xEB && jump != 0xE9) return "pas de secteur de démarrage FAT";
    g.bytes_per_sector = get(sector, bpb::bytes_per_sector);
    // Also rules out 0, by which lay_out_regions would otherwise divide; the same goes for the
    // sectors per cluster below.
    if (!power_of_two(g.bytes_per_sector) || g.bytes_per_sector < 512 ||
        g.bytes_per_sector > 4096) {
        return "taille de secteur invalide";
    }
    g.sectors_per_cluster = get(sector, bpb::sectors_per_cluster);
    if (!power_of_two(g.sectors_per_cluster) || g.cluster_bytes() > 64u * 1024) {
        return "taille de cluster invalide";
    }
    g.reserved_sectors = get(sector, bpb::reserved_sectors);
    if (g.reserved_sectors == 0) return "aucun secteur réservé";
    g.fat_count = get(sector, bpb::fat_count);
    if (g.fat_count == 0 || g.fat_count > 4) return "nombre de FAT invalide";
    const std::uint32_t media = get(sector, bpb::media);
    if (media != 0xF0 && media < 0xF8) return "octet de support invalide";
    return nullptr;
}

// The regions: FATs, fixed root, data clusters, and the type their count gives.
const char* lay_out_regions(const std::uint8_t* sector, std::uint64_t volume_bytes,
                            VolumeGeometry& g) {
    g.root_entries = get(sector, bpb::root_entries);
    g.total_sectors = get(sector, bpb::total_sectors_16);
    // A volume with too many sectors for the 16-bit field leaves it at 0 and uses the 32-bit one.
    if (g.total_sectors == 0) g.total_sectors = get(sector, bpb::total_sectors_32);
    const std::uint32_t fat_sectors_16 = get(sector, bpb::fat_sectors_16);
    // FAT32 leaves the 16-bit FAT size at 0. This is only what the layout claims; it is compared
    // with the type further down.
    const bool fat32_layout = fat_sectors_16 == 0;
    g.fat_sectors = fat32_layout ? get(sector, bpb::fat_sectors_32) : fat_sectors_16;
    if (g.fat_sectors == 0) return "FAT de taille nulle";
    // The volume may be smaller than the space given, never larger.
    if (g.total_sectors == 0 || g.volume_bytes() > volume_bytes) {
        return "volume plus grand que l'image";
    }
    // Rounded up to whole sectors: 224 entries of 32 bytes fill 14 sectors of 512, while 100
    // entries need 7. With no fixed root this is 0.
    const std::uint64_t root_sectors =
        (std::uint64_t{g.root_entries} * kDirectoryEntryBytes + g.bytes_per_sector - 1) /
        g.bytes_per_sector;
    // Summed in 64 bits, as the FAT copies times their size can pass 32. The check below then
    // makes the casts and the subtraction from total_sectors sound.
    const std::uint64_t data_start = std::uint64_t{g.reserved_sectors} +
                                     std::uint64_t{g.fat_count} * g.fat_sectors + root_sectors;
    if (data_start >= g.total_sectors) return "aucune zone de données";
    // On a floppy with 1 reserved sector, 2 FATs of 9 and 14 root sectors, the root starts at 19
    // and the data at 33. Of 2880 sectors 2847 remain, one per cluster, hence FAT12.
    g.root_sector = static_cast<std::uint32_t>(data_start - root_sectors);
    g.data_sector = static_cast<std::uint32_t>(data_start);
    // Sectors left over at the end, too few for a cluster, belong to none.
    g.cluster_count =
        static_cast<std::uint32_t>((g.total_sectors - data_start) / g.sectors_per_cluster);
    // The type follows from the number of clusters alone, as every FAT driver decides it.
    if (g.cluster_count < 4085) {
        g.type = FatType::fat12;
    } else if (g.cluster_count < 65525) {
        g.type = FatType::fat16;
    } else {
        g.type = FatType::fat32;
    }
    if ((g.type == FatType::fat32) != fat32_layout) return "type de FAT incohérent";
    // The FAT must hold an entry for every cluster.
    const std::uint64_t bits_per_entry =
        g.type == FatType::fat12 ? 12 : (g.type == FatType::fat16 ? 16 : 32);
    const std::uint64_t fat_bits = std::uint64_t{g.fat_sectors} * g.bytes_per_sector * 8;
    // The 2 stands for entries 0 and 1, which no cluster uses. The floppy above needs 2849 x 12 =
    // 34188 bits and its FAT has 36864.
    if (fat_bits < (std::uint64_t{g.cluster_count} + 2) * bits_per_entry) return "FAT trop petite";
    return nullptr;
}

// FAT32's own fields (root cluster, mirroring, FSInfo) and the dirty bit of each type.
const char* read_extended_block(const std::uint8_t* sector, VolumeGeometry& g) {
    // FAT12 and FAT16 keep their root in the fixed region, so it must have entries; FAT32 keeps it
    // in clusters and must have none there.
    if (g.type != FatType::fat32) {
        if (g.root_entries == 0) return "racine sans entrée";
        g.marked_dirty = has_extended_block(sector, bpb::signature_16) &&
                         (get(sector, bpb::state_16) & kDirtyBit) != 0;
        g.volume_serial = get(sector, bpb::serial_16);
        return nullptr;
    }
    if (g.root_entries != 0) return "FAT32 avec racine fixe";
    if (get(sector, bpb::version) != 0) return "version FAT32 inconnue";
    g.root_cluster = get(sector, bpb::root_cluster);
    // Clusters are numbered from 2, so the last one is cluster_count + 1.
    if (g.root_cluster < 2 || g.root_cluster > g.cluster_count + 1) {
        return "cluster de la racine hors du volume";
    }
    const std::uint32_t flags = get(sector, bpb::extended_flags);
    g.mirrored = (flags & kNoMirroring) == 0;
    g.active_fat = flags & 0x0F;
    if (g.active_fat >= g.fat_count) return "FAT active inexistante";
    g.fs_info_sector = get(sector, bpb::fs_info_sector);
    // A missing or misplaced FSInfo sector does not refuse the volume: it is set to 0, the boot
    // sector's own number, which thus stands for none.
    if (g.fs_info_sector == 0xFFFF || g.fs_info_sector >= g.reserved_sectors) {
        g.fs_info_sector = 0;
    }
    g.marked_dirty = has_extended_block(sector, bpb::signature_32) &&
                     (get(sector, bpb::state_32) & kDirtyBit) != 0;
    g.volume_serial = get(sector, bpb::serial_32);
    return nullptr;
}

}  // namespace

BootSectorReading read_boot_sector(const std::uint8_t* sector, std::uint64_t volume_bytes) {
    VolumeGeometry g;
    const char* fault = read_units(sector, g);
    if (fault == nullptr) fault = lay_out_regions(sector, volume_bytes, g);
    if (fault == nullptr) fault = read_extended_block(sector, g);
    // A refusal is built afresh, so the half-filled geometry never reaches the caller.
    if (fault != nullptr) return refused(fault);
    BootSectorReading reading;
    reading.ok = true;
    reading.geometry = g;
    return reading;
}

}  // namespace orbiconf::files::fat
