/*
 * Builds small partitioned or bare disk images in memory and checks which volume is chosen from
 * them, or why none is. An image is a sparse map of 512-byte sectors; the code under test sees it
 * through a reader callback and its byte size alone. Tests write a master boot record, then any
 * extended records or boot sectors, and ask for partition 0 (let the code choose) or a given
 * number. Positions in the tables are in sectors while the map's keys and the results are in
 * bytes, hence the repeated factor of 512.
 */
#include "files/fat_image/partition_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/fat_image_builder.hpp"

namespace orbiconf::testing {
namespace {

using files::fat::Partition;
using Slots = std::vector<std::array<std::uint32_t, 3>>;  // (type, first sector, sectors)

// An image of image_bytes whose sectors are zero but those put in it.
struct SparseImage {
    // 100 MiB, or 104857600 bytes (204800 sectors): the size quoted in the truncated-image message
    // expected below. Changing it changes that text.
    std::uint64_t bytes = 100u << 20;
    std::map<std::uint64_t, std::vector<std::uint8_t>> sectors;

    // The callback keeps a pointer to this image, so it must not outlive the image or be used
    // after a move.
    files::fat::SectorReader reader() const {
        return [this](std::uint64_t offset, std::uint8_t* out) {
            // The order matters: once offset is known not to exceed bytes, the unsigned
            // subtraction cannot wrap, while offset + 512 could. An image of 300 bytes fails even
            // at offset 0.
            if (offset > bytes || bytes - offset < 512) return false;
            // Keys are byte offsets of sector starts. A read at an offset that is not a key gives
            // zeros, so a sector stored under its number instead of number * 512 would go unseen.
            const auto found = sectors.find(offset);
            if (found == sectors.end()) {
                std::memset(out, 0, 512);
            } else {
                // A stored sector must hold at least 512 bytes, since its size is not checked
                // here.
                std::memcpy(out, found->second.data(), 512);
            }
            return true;
        };
    }
    files::fat::VolumeChoice choose(int partition) const {
        return files::fat::choose_volume(reader(), bytes, partition);
    }
};

// A partition record (the MBR, or an extended boot record at a sector) with its slots.
std::vector<std::uint8_t> record(const Slots& slots) {
    // Takes at most four slots: the table runs from byte 446 to 509, and a fifth entry would fall
    // on the signature and past the end of the vector.
    std::vector<std::uint8_t> sector(512, 0);
    sector[0] = 0xFA;  // boot code, not a jump
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // For i = 1 the entry starts at byte 462: its type is at 466, its first sector at 470 to
        // 473, its count at 474 to 477. The remaining bytes, the status and the
        // cylinder/head/sector addresses, stay zero.
        std::uint8_t* entry = sector.data() + 446 + 16 * i;
        entry[4] = static_cast<std::uint8_t>(slots[i][0]);
        // Little-endian whatever the host: 2048 (0x800) is stored as 00 08 00 00.
        for (int b = 0; b < 4; ++b) {
            entry[8 + b] = static_cast<std::uint8_t>(slots[i][1] >> (8 * b));
            entry[12 + b] = static_cast<std::uint8_t>(slots[i][2] >> (8 * b));
        }
    }
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return sector;
}

// Only the first sector is filled. The partitions themselves read as zeros, so a case that
// succeeds on such a disk does so on the strength of its table.
SparseImage disk_with(const Slots& mbr) {
    SparseImage image;
    image.sectors[0] = record(mbr);
    return image;
}

TEST(FatPartitionTable, ChoosesThePrimaryPartition) {
    struct Case {
        const char* why;
        Slots slots;
        int partition;
        bool ok;
        std::uint64_t offset;  // in sectors, when ok
        // Looked for anywhere in the error, so a case can give just the telling part.
        const char* reason;    // when refused
    };
    // In the case past the image, 2048 + 0x7FFFFFFF sectors is 2147485695, and times 512 that is
    // 1099512675840: the end must be computed in 64 bits to be refused and quoted correctly.
    const Case cases[] = {
        {"first FAT partition", {{0x83, 2048, 1000}, {0x06, 4096, 1000}}, 0, true, 4096, ""},
        {"FAT32 LBA", {{0x0C, 2048, 1000}}, 0, true, 2048, ""},
        {"each FAT type", {{0x07, 63, 10}, {0x0E, 100, 10}}, 0, true, 100, ""},
        {"partition asked by number", {{0x0C, 2048, 1000}, {0x06, 4096, 1000}}, 2, true, 4096, ""},
        {"no FAT partition, each named",
         {{0x83, 2048, 1000}, {0x07, 4096, 1000}},
         0,
         false,
         0,
         "aucune partition FAT (1 : type 0x83, 2 : type 0x07)"},
        {"empty slot asked",
         {{0x0C, 2048, 1000}},
         3,
         false,
         0,
         "partition 3 absente : le disque a les partitions 1"},
        {"table without partitions",
         {},
         1,
         false,
         0,
         "partition 1 absente : le disque n'a aucune partition"},
        {"partition past the image",
         {{0x0C, 2048, 0x7FFFFFFF}},
         0,
         false,
         0,
         "image tronqu\xc3\xa9"
         "e : 104857600 octets, la partition 1 va jusqu'\xc3\xa0 l'octet 1099512675840"},
        {"GPT's protective partition", {{0xEE, 1, 0xFFFFFFFF}}, 0, false, 0, "disque GPT"},
        {"GPT, partition asked", {{0xEE, 1, 0xFFFFFFFF}}, 1, false, 0, "disque GPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto choice = disk_with(c.slots).choose(c.partition);
        EXPECT_EQ(choice.ok, c.ok) << choice.error;
        if (c.ok) {
            EXPECT_EQ(choice.place.offset, c.offset * 512);
        } else {
            EXPECT_NE(choice.error.find(c.reason), std::string::npos) << choice.error;
        }
    }
}

// A disk as DOS FDISK makes it: a primary partition, then an extended one whose chain of
// records holds two logical drives (DOS's D: and E:), numbered 5 and 6 as Linux does.
SparseImage disk_with_logical_drives(std::uint32_t first_type = 0x06) {
    SparseImage image = disk_with({{first_type, 63, 9000}, {0x05, 10000, 100000}});
    // Each slot of a record is relative to that record; the next record is relative to the
    // extended partition's start.
    image.sectors[10000 * 512] = record({{0x06, 63, 20000}, {0x05, 30000, 40000}});
    // This record sits at 10000 + 30000 = 40000, so its drive starts at 40000 + 63 = 40063. It has
    // no link slot, which ends the chain.
    image.sectors[40000 * 512] = record({{0x0B, 63, 30000}});
    return image;
}

TEST(FatPartitionTable, LogicalDrivesAreNumberedFromFive) {
    struct Case {
        const char* why;
        int partition;
        bool ok;
        std::uint64_t offset;  // in sectors, when ok
        std::uint64_t sectors;
        const char* reason;
    };
    // Number 2 belongs to the extended partition and 3 and 4 stay unused, yet logical drives still
    // start at 5. Refusals are compared in full here, list of numbers included.
    const Case cases[] = {
        {"first logical drive", 5, true, 10063, 20000, ""},
        {"second logical drive", 6, true, 40063, 30000, ""},
        {"primary", 1, true, 63, 9000, ""},
        {"past the last", 7, false, 0, 0,
         "partition 7 absente : le disque a les partitions 1, 2, 5 et 6"},
        {"the extended partition itself", 2, false, 0, 0,
         "partition 2 \xc3\xa9tendue : ses lecteurs logiques sont les partitions 5 et 6"},
    };
    const SparseImage image = disk_with_logical_drives();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto choice = image.choose(c.partition);
        ASSERT_EQ(choice.ok, c.ok) << choice.error;
        if (c.ok) {
            EXPECT_EQ(choice.place.offset, c.offset * 512);
            EXPECT_EQ(choice.place.bytes, c.sectors * 512);
            EXPECT_EQ(choice.partition, c.partition);
        } else {
            EXPECT_EQ(choice.error, c.reason);
        }
    }
    // With no FAT primary, the first FAT logical drive is the default.
    const auto first_fat = disk_with_logical_drives(0x83).choose(0);
    ASSERT_TRUE(first_fat.ok) << first_fat.error;
    // Slot 1 is now type 0x83 and slot 2 is the extended partition, so the search has to go on
    // into the chain.
    EXPECT_EQ(first_fat.partition, 5);
}

// Chains of extended boot records that loop, leave the image, lose their signature or run
// on without end: each record is read once, the walk stops, the drives found until then
// are kept.
TEST(FatPartitionTable, ExtendedChainsEndWhateverTheyHold) {
    struct Case {
        const char* why;
        // The keys are absolute sectors, but the links inside the slots count from 1000: a link of
        // 400 leads to key 1400, and a link of 0 back to the first record.
        std::map<std::uint64_t, Slots> records;  // by sector, from the extended start 1000
        std::vector<int> numbers;
    };
    std::map<std::uint64_t, Slots> endless;
    // Record i is at 1000 + 10 * i and links to (i + 1) * 10, the next one. No record repeats, so
    // remembering those already read cannot stop this walk; only a limit on its length can.
    for (std::uint32_t i = 0; i < 150; ++i) {
        endless[1000 + i * 10] = {{0x06, 1, 5}, {0x05, (i + 1) * 10, 10}};
    }
    // The primary, then 5 to 104: one hundred logical drives are expected from the 150 records.
    std::vector<int> hundred{1};
    for (int n = 5; n < 105; ++n) hundred.push_back(n);
    const Case cases[] = {
        {"a record naming itself", {{1000, {{0x06, 63, 100}, {0x05, 0, 500}}}}, {1, 5}},
        {"two records naming each other",
         {{1000, {{0x06, 63, 100}, {0x05, 400, 500}}}, {1400, {{0x0B, 63, 100}, {0x0F, 0, 500}}}},
         {1, 5, 6}},
        {"a record past the image", {{1000, {{0x06, 63, 100}, {0x05, 0x7FFFFFF0, 5}}}}, {1, 5}},
        {"a record without its signature", {{1000, {{0x06, 63, 100}, {0x05, 400, 500}}}}, {1, 5}},
        {"garbage in the last two slots",
         {{1000, {{0x06, 63, 100}, {0, 0, 0}, {0x06, 63, 0x7FFFFFFF}, {0x06, 0x7FFFFFFF, 9}}}},
         {1, 5}},
        {"a chain that never ends", endless, hundred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The extended partition claims 1 << 20 sectors, 512 MiB, more than the image holds. It is
        // still listed as number 1, since listing does not require a partition to fit.
        SparseImage image = disk_with({{0x05, 1000, 1u << 20}});
        for (const auto& [sector, slots] : c.records) image.sectors[sector * 512] = record(slots);
        // Picked by the case's text, so the two strings must stay equal. Without this sector the
        // link would lead to zeros; here it leads to a drive that would be number 6 if the
        // signature were not checked.
        if (std::string(c.why) == "a record without its signature") {
            image.sectors[1400 * 512] = record({{0x06, 63, 100}});
            image.sectors[1400 * 512][511] = 0;
        }
        const auto partitions =
            files::fat::list_partitions(image.sectors[0].data(), image.reader(), image.bytes);
        std::vector<int> numbers;
        for (const Partition& p : partitions) numbers.push_back(p.number);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// A file system that is not FAT is named, on a bare volume or in a partition; a truncated
// floppy is named by its size.
TEST(FatPartitionTable, OtherVolumesAndShortImagesNamed) {
    // oem must have at least 8 characters, padded with spaces: exactly 8 are copied to bytes 3 to
    // 10, without the terminator.
    auto boot_sector_of = [](const char* oem) {
        std::vector<std::uint8_t> sector(512, 0);
        sector[0] = 0xEB;
        sector[1] = 0x76;
        sector[2] = 0x90;
        std::memcpy(sector.data() + 3, oem, 8);
        sector[510] = 0x55;
        sector[511] = 0xAA;
        return sector;
    };
    struct Case {
        const char* why;
        SparseImage image;
        const char* error;
    };
    SparseImage exfat;
    exfat.sectors[0] = boot_sector_of("EXFAT   ");
    SparseImage ntfs;
    ntfs.sectors[0] = boot_sector_of("NTFS    ");
    // Byte 446 would be the first slot's status, normally 0 or 0x80.
    ntfs.sectors[0][446] = 0x12;  // boot code where a table would be
    // Type 0x07 is shared by NTFS and exFAT, so the name in the message has to come from the
    // partition's own boot sector. When that sector is blank, as in the first test, the bare type
    // is reported instead.
    SparseImage ntfs_partition = disk_with({{0x07, 2048, 100000}});
    ntfs_partition.sectors[2048 * 512] = boot_sector_of("NTFS    ");
    SparseImage exfat_partition = disk_with({{0x83, 63, 100}, {0x07, 2048, 100000}});
    exfat_partition.sectors[2048 * 512] = boot_sector_of("EXFAT   ");
    FatImageBuilder floppy(FatImageBuilder::Type::fat12_floppy);
    SparseImage truncated;
    // Less than the 1474560 bytes (2880 sectors of 512) that the floppy's boot sector declares.
    // The first sector is enough to find this out.
    truncated.bytes = 1000000;
    truncated.sectors[0] =
        std::vector<std::uint8_t>(floppy.bytes().begin(), floppy.bytes().begin() + 512);
    SparseImage tiny;
    tiny.bytes = 300;
    const Case cases[] = {
        {"bare exFAT", exfat, "volume exFAT : orbiconf ne lit que FAT12, FAT16 et FAT32"},
        {"bare NTFS", ntfs, "volume NTFS : orbiconf ne lit que FAT12, FAT16 et FAT32"},
        {"NTFS partition", ntfs_partition,
         "image d\xc3\xa9"
         "fectueuse : aucune partition FAT (1 : NTFS)"},
        {"exFAT partition", exfat_partition,
         "image d\xc3\xa9"
         "fectueuse : aucune partition FAT (1 : type 0x83, 2 : exFAT)"},
        {"truncated floppy", truncated,
         "image tronqu\xc3\xa9"
         "e : 1000000 octets, son volume FAT en compte 1474560"},
        {"shorter than a sector", tiny,
         "image tronqu\xc3\xa9"
         "e : 300 octets, pas m\xc3\xaame un secteur de d\xc3\xa9marrage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto choice = c.image.choose(0);
        EXPECT_FALSE(choice.ok);
        EXPECT_EQ(choice.error, c.error);
    }
}

TEST(FatPartitionTable, BareVolumeHasNoPartitions) {
    FatImageBuilder floppy(FatImageBuilder::Type::fat12_floppy);
    SparseImage image;
    // The full size, although only the boot sector is stored: the volume has to fit in the image
    // to be accepted.
    image.bytes = floppy.bytes().size();
    image.sectors[0] =
        std::vector<std::uint8_t>(floppy.bytes().begin(), floppy.bytes().begin() + 512);
    const auto whole = image.choose(0);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.place.offset, 0u);
    EXPECT_EQ(whole.place.bytes, floppy.bytes().size());
    // 0 stands for the whole image, as opposed to a numbered partition.
    EXPECT_EQ(whole.partition, 0);
    const auto numbered = image.choose(1);
    EXPECT_FALSE(numbered.ok);
    EXPECT_NE(numbered.error.find("pas de table de partitions"), std::string::npos);
}

}  // namespace
}  // namespace orbiconf::testing
