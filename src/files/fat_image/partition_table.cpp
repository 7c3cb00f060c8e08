/*
 * Finds the byte range of a disk image that holds the FAT volume. choose_volume reads the first
 * sector and takes the whole image when that is an acceptable boot sector and no partition was
 * asked for; otherwise it judges whether the sector carries a partition table. From there
 * partition_from_table lists the primary slots and the logical drives, and whichever partition it
 * picks goes through partition_asked, which checks it against the image's size. A refusal travels
 * back as a VolumeChoice whose ok stays false and whose error is a French message. Nothing is kept
 * between calls, and sectors are read only through the SectorReader.
 */
#include "files/fat_image/partition_table.hpp"

#include <cstdio>
#include <set>

#include "files/fat_image/boot_sector.hpp"
#include "files/fat_image/little_endian.hpp"

namespace orbiconf::files::fat {
namespace {

// The MBR, and every extended boot record: four 16-byte entries from byte 446, then the
// signature 0x55 0xAA.
constexpr std::size_t kSectorBytes = 512;
constexpr std::size_t kFirstEntry = 446;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kSlots = 4;
constexpr Field kSignature{510, 2};
// Bytes 0x55 and 0xAA at 510 and 511, read low byte first, give 0xAA55.
constexpr std::uint32_t kSignatureValue = 0xAA55;
namespace entry {
constexpr Field status{0, 1};
constexpr Field type{4, 1};
constexpr Field first_sector{8, 4};
constexpr Field sectors{12, 4};
}  // namespace entry

// Used only to pick a partition when none was asked for; one asked for by number is not held to
// this list.
constexpr std::uint8_t kFatTypes[] = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E};
// One type byte for two file systems, so described() looks into the partition's first sector to
// tell which it is.
constexpr std::uint32_t kNtfsOrExfat = 0x07;
constexpr std::uint32_t kGptProtective = 0xEE;
constexpr int kFirstLogical = 5;
constexpr int kMostRecords = 100;  // as Linux, a chain longer than this is taken as a loop

bool is_fat_type(std::uint32_t type) {
    for (const std::uint8_t fat : kFatTypes) {
        if (type == fat) return true;
    }
    return false;
}

// CHS, LBA and Linux's own extended partitions.
bool is_extended(std::uint32_t type) {
    return type == 0x05 || type == 0x0F || type == 0x85;
}

struct Slot {
    std::uint32_t status;
    std::uint32_t type;
    std::uint64_t first;  // in bytes, from the record that holds the slot or its base
    std::uint64_t bytes;
};

// Sector counts are widened before they are multiplied: sector 0x800000 starts at byte 2^32, which
// 32 bits would turn into 0.
Slot slot_of(const std::uint8_t* sector, std::size_t index) {
    const std::uint8_t* at = sector + kFirstEntry + index * kEntrySize;
    return {get(at, entry::status), get(at, entry::type),
            std::uint64_t{get(at, entry::first_sector)} * kSectorBytes,
            std::uint64_t{get(at, entry::sectors)} * kSectorBytes};
}

// For an image whose content is at fault; said() gives its text without this prefix.
VolumeChoice refused(const std::string& reason) {
    VolumeChoice choice;
    choice.error = "image défectueuse : " + reason;
    return choice;
}

VolumeChoice said(const std::string& text) {
    VolumeChoice choice;
    choice.error = text;
    return choice;
}

std::string truncated(std::uint64_t image_bytes, const std::string& needs) {
    return "image tronquée : " + std::to_string(image_bytes) + " octets, " + needs;
}

// "1, 2, 5 et 6".
std::string numbers_of(const std::vector<Partition>& partitions) {
    std::string text;
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        if (i > 0) text += i + 1 == partitions.size() ? " et " : ", ";
        text += std::to_string(partitions[i].number);
    }
    return text;
}

// What a partition holds, for the message that finds no FAT one: "2 : NTFS", "1 : type 0x83".
std::string described(const Partition& partition, const SectorReader& read) {
    std::string what;
    std::uint8_t sector[kSectorBytes];
    // When the sector cannot be read or shows no known file system, what stays empty and the type
    // number is given instead.
    if (partition.type == kNtfsOrExfat && read(partition.offset, sector)) {
        if (const char* other = other_file_system(sector)) what = other;
    }
    if (what.empty()) {
        char type[16];
        std::snprintf(type, sizeof type, "type 0x%02X", static_cast<unsigned>(partition.type));
        what = type;
    }
    return std::to_string(partition.number) + " : " + what;
}

// The logical drives of the extended partition at base: each record's data slots, then the
// next record that its first extended slot names, relative to base.
void walk_extended(const Partition& extended, const SectorReader& read, std::uint64_t image_bytes,
                   std::vector<Partition>& partitions, int& next_number) {
    std::uint64_t record = extended.offset;
    std::uint64_t record_bytes = extended.bytes;
    std::set<std::uint64_t> seen;
    std::uint8_t sector[kSectorBytes];
    for (int count = 0; count < kMostRecords; ++count) {
        // Subtracting after the first test keeps the sum record + 512 from ever being formed, so a
        // huge offset cannot wrap around.
        if (record > image_bytes || image_bytes - record < kSectorBytes) return;
        // A record met twice ends the walk, as does an unreadable one; the drives found so far are
        // kept.
        if (!seen.insert(record).second || !read(record, sector)) return;
        if (get(sector, kSignature) != kSignatureValue) return;
        for (std::size_t i = 0; i < kSlots; ++i) {
            const Slot slot = slot_of(sector, i);
            if (slot.bytes == 0 || is_extended(slot.type)) continue;
            // The last two slots of a record often hold garbage: only one that fits is taken.
            if (i >= 2 && (slot.first > record_bytes || slot.bytes > record_bytes - slot.first)) {
                continue;
            }
            // The drive is numbered even when it runs past the image: partition_asked refuses it
            // if it is chosen, and the numbers of later drives do not shift.
            partitions.push_back({next_number++, slot.type, record + slot.first, slot.bytes});
        }
        bool chained = false;
        for (std::size_t i = 0; i < kSlots && !chained; ++i) {
            const Slot slot = slot_of(sector, i);
            if (slot.bytes == 0 || !is_extended(slot.type)) continue;
            // Links count from the extended partition, data slots from their own record. With the
            // extended partition at byte 1048576, a link to sector 4096 leads to the record at
            // 3145728, and a data slot there starting at sector 63 gives a drive at 3177984.
            record = extended.offset + slot.first;
            record_bytes = slot.bytes;
            chained = true;
        }
        if (!chained) return;
    }
}

// The partition asked for by number, checked to lie within the image.
VolumeChoice partition_asked(const std::vector<Partition>& partitions, int number,
                             std::uint64_t image_bytes) {
    const Partition* found = nullptr;
    std::vector<Partition> logical;
    for (const Partition& partition : partitions) {
        if (partition.number == number) found = &partition;
        if (partition.number >= kFirstLogical) logical.push_back(partition);
    }
    const std::string name = "partition " + std::to_string(number);
    if (found == nullptr) {
        if (partitions.empty()) return said(name + " absente : le disque n'a aucune partition");
        return said(name + " absente : le disque a les partitions " + numbers_of(partitions));
    }
    // An extended partition only contains others, so the message offers the numbers of the logical
    // drives instead.
    if (is_extended(found->type)) {
        if (logical.empty()) return said(name + " étendue, sans lecteur logique");
        return said(name + " étendue : ses lecteurs logiques sont les partitions " +
                    numbers_of(logical));
    }
    if (found->offset == 0) return refused(name + " au secteur 0, sur la table elle-même");
    // Compared by subtraction, so that no sum can overflow. In an image of 1474560 bytes, a
    // partition at 1048576 has 425984 bytes of room; one of 512000 is refused, as reaching byte
    // 1560576.
    if (found->offset > image_bytes || found->bytes > image_bytes - found->offset) {
        return said(truncated(image_bytes, "la " + name + " va jusqu'à l'octet " +
                                               std::to_string(found->offset + found->bytes)));
    }
    VolumeChoice choice;
    choice.ok = true;
    choice.place = {found->offset, found->bytes};
    choice.partition = number;
    return choice;
}

}  // namespace

std::vector<Partition> list_partitions(const std::uint8_t* mbr, const SectorReader& read,
                                       std::uint64_t image_bytes) {
    std::vector<Partition> partitions;
    for (std::size_t i = 0; i < kSlots; ++i) {
        const Slot slot = slot_of(mbr, i);
        if (slot.type == 0 || slot.bytes == 0) continue;
        // The number is the slot's position, not a running count: with slots 1 and 3 in use, the
        // partitions are 1 and 3, and the first logical drive is still 5.
        partitions.push_back({static_cast<int>(i) + 1, slot.type, slot.first, slot.bytes});
    }
    int next_number = kFirstLogical;
    // A copy, because walk_extended appends to partitions, which may move its elements while the
    // loop runs.
    const std::vector<Partition> primaries = partitions;
    for (const Partition& primary : primaries) {
        if (is_extended(primary.type)) {
            walk_extended(primary, read, image_bytes, partitions, next_number);
        }
    }
    return partitions;
}

namespace {

// The volume the MBR names: the partition asked for, or the first of a FAT type; a GPT disk
// and a disk without FAT partitions are named as such.
VolumeChoice partition_from_table(const std::uint8_t* mbr, const SectorReader& read,
                                  std::uint64_t image_bytes, int partition) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        // Tested before the number asked for is looked at, so a GPT disk is refused whichever
        // partition is wanted.
        if (slot_of(mbr, i).type == kGptProtective) {
            return said("disque GPT : orbiconf ne lit que les tables de partitions MBR");
        }
    }
    const std::vector<Partition> partitions = list_partitions(mbr, read, image_bytes);
    if (partition != 0) return partition_asked(partitions, partition, image_bytes);
    for (const Partition& candidate : partitions) {
        if (is_fat_type(candidate.type)) {
            // The first FAT type decides: if that partition does not fit in the image, its refusal
            // is returned and no later one is tried.
            return partition_asked(partitions, candidate.number, image_bytes);
        }
    }
    if (partitions.empty()) return refused("aucune partition FAT, table de partitions vide");
    std::string found;
    for (const Partition& other : partitions) {
        if (!found.empty()) found += ", ";
        found += described(other, read);
    }
    return refused("aucune partition FAT (" + found + ")");
}

}  // namespace

VolumeChoice choose_volume(const SectorReader& read, std::uint64_t image_bytes, int partition) {
    std::uint8_t first[kSectorBytes];
    if (image_bytes < kSectorBytes || !read(0, first)) {
        return said(truncated(image_bytes, "pas même un secteur de démarrage"));
    }
    const BootSectorReading boot = read_boot_sector(first, image_bytes);
    if (boot.ok && partition == 0) {
        VolumeChoice choice;
        choice.ok = true;
        choice.place = {0, image_bytes};
        return choice;
    }
    // A boot sector may end with the same signature, so that alone proves no table. When the boot
    // sector is good but a partition was asked for, this is false and the request ends in the
    // refusal below.
    bool table_sound = get(first, kSignature) == kSignatureValue && !boot.ok;
    bool any_slot = false;
    for (std::size_t i = 0; i < kSlots && table_sound; ++i) {
        const Slot slot = slot_of(first, i);
        // Status is 0x00 or 0x80 in a real table; one slot with another value means these bytes
        // are something else, and the loop stops.
        table_sound = slot.status == 0x00 || slot.status == 0x80;
        any_slot = any_slot || (slot.type != 0 && slot.bytes != 0);
    }
    // With every slot empty and a boot sector that names a volume, the table is passed over so
    // that the message tells what is wrong with the boot sector.
    if (table_sound && !(boot.names_a_volume && !any_slot)) {
        return partition_from_table(first, read, image_bytes, partition);
    }
    // A volume's own boot sector with no table of partitions beside it: its own fault.
    if (partition != 0) return refused("pas de table de partitions");
    if (boot.larger_than_room) {
        return said(truncated(image_bytes,
                              "son volume FAT en compte " + std::to_string(boot.claimed_bytes)));
    }
    return said(boot.error);
}

}  // namespace orbiconf::files::fat
