/*
 * Checks how read_boot_sector turns the start of a FAT volume into either a geometry or a refusal.
 * Each test builds an image in memory, overwrites bytes of it where the case needs it, and passes
 * the reader a pointer and a length. An accepted image is judged by its geometry, a refused one by
 * its error text, which is French in UTF-8. Images are local to a test or to one pass of its loop,
 * so changed bytes never reach another case.
 */
#include "files/fat_image/boot_sector.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/fat_image_builder.hpp"

namespace orbiconf::testing {
namespace {

using files::fat::FatType;

TEST(FatBootSector, ReadsTheGeometryOfEachType) {
    FatImageBuilder floppy(FatImageBuilder::Type::fat12_floppy);
    const auto fat12 = files::fat::read_boot_sector(floppy.bytes().data(), floppy.bytes().size());
    ASSERT_TRUE(fat12.ok) << fat12.error;
    EXPECT_EQ(fat12.geometry.type, FatType::fat12);
    EXPECT_EQ(fat12.geometry.root_sector, 19u);  // 1 reserved + 2 x 9
    EXPECT_EQ(fat12.geometry.data_sector, 33u);  // + 224 x 32 / 512
    // 2880 sectors less the 33 before the data area, at one sector a cluster, leave 2847.
    EXPECT_EQ(fat12.geometry.cluster_count, 2847u);
    EXPECT_FALSE(fat12.geometry.marked_dirty);

    FatImageBuilder disk(FatImageBuilder::Type::fat16);
    const auto fat16 = files::fat::read_boot_sector(disk.bytes().data(), disk.bytes().size());
    ASSERT_TRUE(fat16.ok) << fat16.error;
    EXPECT_EQ(fat16.geometry.type, FatType::fat16);
    EXPECT_EQ(fat16.geometry.cluster_bytes(), 1024u);
    // FAT numbers its data clusters from 2, so this compares the start of the data area with the
    // builder's own.
    EXPECT_EQ(fat16.geometry.cluster_offset(2), disk.cluster_offset(2));
}

TEST(FatBootSector, RefusesWhatNoFatVolumeHolds) {
    struct Case {
        const char* why;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* reason;
    };
    // Two-byte fields are little-endian: 0x00 then 0x20 at byte 11 is 0x2000, 8192 bytes a sector.
    // A FAT cut to 2 sectors has 1024 bytes, room for 682 entries of 12 bits against more than
    // 2800 clusters. In the last case each FAT takes 0x05FF = 1535 sectors, and 1 + 2 x 1535 =
    // 3071 passes the floppy's 2880.
    const Case cases[] = {
        {"no jump", [](auto& b) { b[0] = 0; }, "pas de secteur"},
        {"sector of 100 bytes", [](auto& b) { b[11] = 100, b[12] = 0; }, "taille de secteur"},
        {"sector of 8 KiB", [](auto& b) { b[11] = 0, b[12] = 0x20; }, "taille de secteur"},
        {"3 sectors a cluster", [](auto& b) { b[13] = 3; }, "taille de cluster"},
        {"no cluster size", [](auto& b) { b[13] = 0; }, "taille de cluster"},
        {"no reserved sector", [](auto& b) { b[14] = 0, b[15] = 0; }, "r\xc3\xa9serv"},
        {"no FAT", [](auto& b) { b[16] = 0; }, "nombre de FAT"},
        {"media byte 0x12", [](auto& b) { b[21] = 0x12; }, "support"},
        {"no root entry", [](auto& b) { b[17] = 0, b[18] = 0; }, "racine sans"},
        {"volume larger than the image", [](auto& b) { b[19] = 0xFF, b[20] = 0xFF; }, "image"},
        {"no sector count", [](auto& b) { b[19] = 0, b[20] = 0; }, "nombre de secteurs nul"},
        {"FAT too small for the clusters", [](auto& b) { b[22] = 2; }, "FAT trop petite"},
        {"FATs cover the disk", [](auto& b) { b[22] = 0xFF, b[23] = 0x05; }, "donn\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new floppy for each case keeps its damage the only one, so the reason found belongs to
        // it.
        FatImageBuilder floppy(FatImageBuilder::Type::fat12_floppy);
        c.spoil(floppy.bytes());
        const auto reading =
            files::fat::read_boot_sector(floppy.bytes().data(), floppy.bytes().size());
        EXPECT_FALSE(reading.ok);
        // The literal is split because a hex escape takes every hex digit after it: the f and e of
        // the next letters would join \xa9. Searching back from position 0 can match only there,
        // which makes this a prefix test.
        EXPECT_EQ(reading.error.rfind("image d\xc3\xa9"
                                      "fectueuse : ",
                                      0),
                  0u)
            << reading.error;
        EXPECT_NE(reading.error.find(c.reason), std::string::npos) << reading.error;
    }
}

// The type follows from the cluster count alone: below 4085 FAT12, below 65525 FAT16, else
// FAT32, whatever the boot sector's other fields would suggest; a FAT sized for another
// type, or a FAT32 layout with a count of FAT16, is refused.
TEST(FatBootSector, TypeFollowsTheClusterCount) {
    struct Case {
        int layout_bits;  // the layout written: FATs sized and fields placed for this type
        std::uint32_t clusters;
        bool ok;
        FatType type;        // when ok
        const char* reason;  // when refused
    };
    // Counts sit on both sides of each limit. With 4085 clusters the volume counts as FAT16 and
    // needs 4087 x 2 = 8174 bytes of FAT, while one sized for 12 bits has about 6131.
    const Case cases[] = {
        {12, 4084, true, FatType::fat12, ""},
        {16, 4085, true, FatType::fat16, ""},
        {12, 4085, false, FatType::fat12, "FAT trop petite"},
        {16, 65524, true, FatType::fat16, ""},
        {32, 65525, true, FatType::fat32, ""},
        {16, 65525, false, FatType::fat12, "type de FAT incoh"},
        {32, 65524, false, FatType::fat12, "type de FAT incoh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout_bits) + "-bit layout, " + std::to_string(c.clusters) +
                     " clusters");
        FatImageBuilder volume(FatImageBuilder::layout_for_clusters(c.layout_bits, c.clusters));
        const auto reading =
            files::fat::read_boot_sector(volume.bytes().data(), volume.bytes().size());
        // ASSERT leaves the whole test, so the geometry or reason below is looked at only when the
        // outcome is the expected one.
        ASSERT_EQ(reading.ok, c.ok) << reading.error;
        if (c.ok) {
            EXPECT_EQ(reading.geometry.cluster_count, c.clusters);
            EXPECT_EQ(reading.geometry.type, c.type);
        } else {
            EXPECT_NE(reading.error.find(c.reason), std::string::npos) << reading.error;
        }
    }
}

TEST(FatBootSector, DirtyBitReadOnlyInAnExtendedBlock) {
    FatImageBuilder floppy(FatImageBuilder::Type::fat12_floppy);
    // Bit 0 of byte 37 is the dirty mark, believed only while byte 38 holds an extended block's
    // signature; it stays set for the second reading, where only byte 38 changes.
    floppy.bytes()[37] = 0x01;
    EXPECT_TRUE(files::fat::read_boot_sector(floppy.bytes().data(), floppy.bytes().size())
                    .geometry.marked_dirty);
    floppy.bytes()[38] = 0x00;  // a DOS 2 boot sector: byte 37 is boot code
    EXPECT_FALSE(files::fat::read_boot_sector(floppy.bytes().data(), floppy.bytes().size())
                     .geometry.marked_dirty);
}

}  // namespace
}  // namespace orbiconf::testing
