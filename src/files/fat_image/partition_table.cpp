/*
 * Decides which byte range of an image is the FAT volume, judging by its first sector and the
 * image's size. The sector is first read as a FAT boot sector; only when that fails and every
 * status byte is plausible are the four partition slots searched. The result either carries a
 * place that lies inside the image or an error text built by refused().
 */
#include "files/fat_image/partition_table.hpp"

#include "files/fat_image/boot_sector.hpp"
#include "files/fat_image/little_endian.hpp"

namespace orbiconf::files::fat {
namespace {

// The MBR: four 16-byte entries from byte 446, then the signature 0x55 0xAA.
constexpr std::size_t kFirstEntry = 446;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kPartitions = 4;
constexpr Field kSignature{510, 2};
constexpr std::uint32_t kSignatureValue = 0xAA55;
namespace entry {
constexpr Field status{0, 1};
constexpr Field type{4, 1};
constexpr Field first_sector{8, 4};
constexpr Field sectors{12, 4};
}  // namespace entry
constexpr std::uint64_t kMbrSectorBytes = 512;

constexpr std::uint8_t kFatTypes[] = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E};

bool is_fat_type(std::uint32_t type) {
    for (const std::uint8_t fat : kFatTypes) {
        if (type == fat) return true;
    }
    return false;
}

VolumeChoice refused(const std::string& reason) {
    VolumeChoice choice;
    choice.error = "image défectueuse : " + reason;
    return choice;
}

}  // namespace

VolumeChoice choose_volume(const std::uint8_t* first_sector, std::uint64_t image_bytes,
                           int partition) {
    const BootSectorReading boot = read_boot_sector(first_sector, image_bytes);
    // The signature fills bytes 510 and 511, so the caller's buffer must hold at least 512 bytes.
    const bool has_table = get(first_sector, kSignature) == kSignatureValue;
    if (boot.ok && partition == 0) {
        VolumeChoice choice;
        choice.ok = true;
        choice.place = {0, image_bytes};
        return choice;
    }
    // A readable FAT boot sector rules the table out, even with the signature present: asking for
    // partition 1 of a bare volume ends in the "no table" refusal below.
    bool table_sound = has_table && !boot.ok;
    for (std::size_t i = 0; i < kPartitions && table_sound; ++i) {
        const std::uint32_t status =
            get(first_sector + kFirstEntry + i * kEntrySize, entry::status);
        table_sound = status == 0x00 || status == 0x80;
    }
    if (!table_sound) {
        if (partition != 0) return refused("pas de table de partitions");
        return refused(boot.error.substr(boot.error.find(": ") + 2));
    }
    for (std::size_t i = 0; i < kPartitions; ++i) {
        const std::uint8_t* slot = first_sector + kFirstEntry + i * kEntrySize;
        const std::uint32_t type = get(slot, entry::type);
        const bool wanted =
            partition == 0 ? is_fat_type(type) : static_cast<std::size_t>(partition) == i + 1;
        if (!wanted) continue;
        // Only a partition asked for by number gets here with type 0, since 0 is not a FAT type.
        if (type == 0) return refused("partition " + std::to_string(partition) + " vide");
        // The 64-bit constant widens the product, so a large sector number cannot wrap: first
        // sector 2048 gives offset 1048576.
        const std::uint64_t offset = get(slot, entry::first_sector) * kMbrSectorBytes;
        const std::uint64_t bytes = get(slot, entry::sectors) * kMbrSectorBytes;
        // The length is compared with what is left after offset, which avoids a sum that could
        // overflow; the test before it keeps the subtraction from wrapping.
        if (offset == 0 || bytes == 0 || offset > image_bytes || bytes > image_bytes - offset) {
            return refused("partition " + std::to_string(i + 1) + " hors de l'image");
        }
        VolumeChoice choice;
        choice.ok = true;
        choice.place = {offset, bytes};
        return choice;
    }
    // Numbers outside 1 to 4 match no slot and end here; a negative one becomes a huge value in
    // the cast.
    if (partition != 0) return refused("partition " + std::to_string(partition) + " absente");
    return refused("aucune partition FAT");
}

}  // namespace orbiconf::files::fat
