// The three FAT types as the image layer reads and writes them: the type the cluster count
// gives, the ends of chain of each, FAT32's high word of a first cluster and its one active
// FAT when mirroring is off.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "support/fat_image_fixture.hpp"

namespace orbiconf::testing {
namespace {

using Layout = FatImageBuilder::Layout;

bool save(files::FileOps& files, const std::string& name, std::size_t offset,
          const std::string& region) {
    return files::save_region(files, name, offset,
                              reinterpret_cast<const std::uint8_t*>(region.data()), region.size());
}

std::uint32_t read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
}

std::string bytes_at(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
    return {bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size)};
}

// A FAT32 volume of 65600 one-sector clusters: clusters past 65535 exist.
Layout fat32_layout() {
    return FatImageBuilder::layout_for_clusters(32, 65600);
}

// Volumes on each side of the two limits, with FATs of the width their count gives: a file
// of three clusters reads back only when its chain is decoded with that width.
TEST(FatTypes, ClusterCountGivesTheEntryWidth) {
    struct Case {
        int bits;
        std::uint32_t clusters;
    };
    const Case cases[] = {{12, 4084}, {16, 4085}, {16, 65524}, {32, 65525}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clusters) + " clusters");
        FatImageBuilder fat(FatImageBuilder::layout_for_clusters(c.bits, c.clusters));
        fat.add_file(0, "OC3     DAT", pattern(1500, 1));
        ImageOnMemory disk(fat.bytes());
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr) << disk.image->error;
        EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(1500, 1));
        ASSERT_TRUE(save(*files, "OC3.DAT", 0, pattern(1500, 2)));
        disk.close();
        ASSERT_NE(disk.open(), nullptr);
        EXPECT_EQ(read_all(*disk.image->files, "OC3.DAT"), pattern(1500, 2));
    }
}

// Every value from the first end-of-chain mark up ends a chain; a save of the same length
// leaves the mark as it was.
TEST(FatTypes, EveryEndOfChainMarkEndsAChain) {
    struct Case {
        const char* why;
        Layout layout;
        std::uint32_t mark;
    };
    const Layout fat12 = Layout{};
    const Layout fat16 = FatImageBuilder::layout_for_clusters(16, 5000);
    const Case cases[] = {
        {"FAT12 0xFF8", fat12, 0xFF8},
        {"FAT12 0xFFB", fat12, 0xFFB},
        {"FAT12 0xFFE", fat12, 0xFFE},
        {"FAT16 0xFFF8", fat16, 0xFFF8},
        {"FAT16 0xFFFE", fat16, 0xFFFE},
        {"FAT32 0x0FFFFFF8", fat32_layout(), 0x0FFFFFF8},
        {"FAT32 0x0FFFFFFE", fat32_layout(), 0x0FFFFFFE},
        {"FAT32 top bits set", fat32_layout(), 0xFFFFFFF8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FatImageBuilder fat(c.layout);
        const std::size_t entry = fat.add_file(0, "XMENU   MO5", pattern(700, 3));
        fat.add_file(0, "OC3     DAT", pattern(100, 4));  // right after it
        const std::uint32_t first = read16(fat.bytes(), entry + 26);
        fat.set_fat(first + 1, c.mark);
        ImageOnMemory disk(fat.bytes());
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr) << disk.image->error;
        EXPECT_EQ(read_all(*files, "XMENU.MO5"), pattern(700, 3));
        ASSERT_TRUE(save(*files, "XMENU.MO5", 0, pattern(700, 5)));
        disk.close();
        FatImageBuilder reread(c.layout);
        reread.bytes() = disk.bytes();
        EXPECT_EQ(reread.fat(0, first + 1), c.mark);
        EXPECT_EQ(reread.fat(1, first + 1), c.mark);
        ASSERT_NE(disk.open(), nullptr);
        EXPECT_EQ(read_all(*disk.image->files, "XMENU.MO5"), pattern(700, 5));
        EXPECT_EQ(read_all(*disk.image->files, "OC3.DAT"), pattern(100, 4));
    }
}

// A file whose first cluster is past 65535 is found by both words of its entry: read, saved
// in its own clusters (the file whose clusters its low word names untouched), and found
// again by the entry written back.
TEST(FatTypes, Fat32FilePastCluster65535IsReadAndSavedInItsOwnClusters) {
    FatImageBuilder fat(fat32_layout());
    fat.add_file(0, "DECOY   DAT", pattern(732, 6));  // clusters 3 and 4
    fat.skip_to(0x10003);                             // its low word names DECOY.DAT's cluster
    const std::size_t entry = fat.add_file(0, "OC3     DAT", pattern(732, 7));
    ASSERT_EQ(read16(fat.bytes(), entry + 20), 1u);
    ASSERT_EQ(read16(fat.bytes(), entry + 26), 3u);
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr) << disk.image->error;
    EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 7));
    ASSERT_TRUE(save(*files, "OC3.DAT", 0, pattern(732, 8)));
    disk.close();

    const std::vector<std::uint8_t> after = disk.bytes();
    EXPECT_EQ(bytes_at(after, fat.cluster_offset(0x10003), 732), pattern(732, 8));
    EXPECT_EQ(bytes_at(after, fat.cluster_offset(3), 732), pattern(732, 6));
    EXPECT_EQ(read16(after, entry + 20), 1u);
    EXPECT_EQ(read16(after, entry + 26), 3u);
    ASSERT_NE(disk.open(), nullptr);
    EXPECT_EQ(read_all(*disk.image->files, "OC3.DAT"), pattern(732, 8));
    EXPECT_EQ(read_all(*disk.image->files, "DECOY.DAT"), pattern(732, 6));
}

// A new file whose first free cluster is past 65535 gets both words in its entry.
TEST(FatTypes, Fat32NewFilePastCluster65535GetsTheHighWord) {
    FatImageBuilder fat(fat32_layout());
    for (std::uint32_t cluster = 3; cluster < 0x10040; ++cluster) fat.set_fat(cluster, 0x0FFFFFFF);
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr) << disk.image->error;
    const std::string content = pattern(1000, 9);
    ASSERT_EQ(files::create_file_with(*files, "NEW.DAT",
                                      [&](std::vector<std::uint8_t>& bytes) {
                                          bytes.assign(content.begin(), content.end());
                                          return true;
                                      }),
              files::CreationOutcome::created);
    disk.close();
    const std::vector<std::uint8_t> after = disk.bytes();
    const std::size_t entry = fat.root_offset();
    EXPECT_EQ(bytes_at(after, entry, 11), "NEW     DAT");
    EXPECT_EQ(read16(after, entry + 20), 1u);
    EXPECT_EQ(read16(after, entry + 26), 0x40u);
    EXPECT_EQ(bytes_at(after, fat.cluster_offset(0x10040), 1000), content.substr(0, 1000));
    ASSERT_NE(disk.open(), nullptr);
    EXPECT_EQ(read_all(*disk.image->files, "NEW.DAT"), content);
}

// The FAT is read in pieces, decoded by its type: a chain from far in it that runs into a
// file's chain is found on FAT16 and FAT32; and on FAT32 the root directory is a chain too,
// cross-linked with a file given its cluster.
TEST(FatTypes, CrossLinksFoundOnEveryType) {
    struct Case {
        const char* why;
        Layout layout;
        std::function<void(FatImageBuilder&)> spoil;
    };
    // OC3.DAT in clusters from `at` on (0: the first free), and a chain from `from` that
    // runs into its second cluster.
    const auto far_chain = [](std::uint32_t from, std::uint32_t at = 0) {
        return [from, at](FatImageBuilder& f) {
            if (at != 0) f.skip_to(at);
            const std::size_t entry = f.add_file(0, "OC3     DAT", pattern(1500, 14));
            const std::uint32_t first =
                read16(f.bytes(), entry + 26) | (read16(f.bytes(), entry + 20) << 16);
            f.set_fat(from, first + 1);
        };
    };
    const Case cases[] = {
        {"FAT16, a chain from cluster 4000", FatImageBuilder::layout_for_clusters(16, 5000),
         far_chain(4000)},
        {"FAT32, a chain from cluster 60000", fat32_layout(), far_chain(60000)},
        {"FAT32, into a chain past cluster 65535", fat32_layout(), far_chain(60000, 0x10010)},
        {"FAT32, the root's cluster", fat32_layout(),
         [](FatImageBuilder& f) { f.add_entry(0, "OC3     DAT", 0x20, 2, 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FatImageBuilder fat(c.layout);
        c.spoil(fat);
        ImageOnMemory disk(fat.bytes());
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr) << disk.image->error;
        EXPECT_EQ(files->open("OC3.DAT", O_RDWR), -1);
        EXPECT_EQ(errno, EIO);
        EXPECT_FALSE(save(*files, "OC3.DAT", 0, "new"));
        disk.close();
        EXPECT_EQ(disk.bytes(), fat.bytes());
    }
}

// FAT12 and FAT16 leave bytes 20 and 21 of an entry to other uses: a value there is no part
// of the first cluster, and a save keeps it.
TEST(FatTypes, Fat16KeepsBytes20And21OutOfTheCluster) {
    FatImageBuilder fat(FatImageBuilder::Type::fat16);
    const std::size_t entry = fat.add_file(0, "OC3     DAT", pattern(732, 10));
    fat.bytes()[entry + 20] = 0x34;  // an OS/2 extended-attribute handle
    fat.bytes()[entry + 21] = 0x12;
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr) << disk.image->error;
    EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 10));
    ASSERT_TRUE(save(*files, "OC3.DAT", 0, pattern(732, 11)));
    disk.close();
    EXPECT_EQ(read16(disk.bytes(), entry + 20), 0x1234u);
    ASSERT_NE(disk.open(), nullptr);
    EXPECT_EQ(read_all(*disk.image->files, "OC3.DAT"), pattern(732, 11));
}

// With mirroring off (extended flags 0x81) FAT 1 is the one in use: chains are read there,
// and a file that grows is given clusters there alone, FAT 0 left as it was.
TEST(FatTypes, Fat32WithoutMirroringUsesTheActiveFatOnly) {
    FatImageBuilder fat(fat32_layout());
    fat.add_file(0, "OC3     DAT", pattern(732, 12));  // clusters 3 and 4
    fat.bytes()[40] = 0x81;
    fat.set_fat_copy(0, 3, 0);  // FAT 0, out of use, says the file's clusters are free
    fat.set_fat_copy(0, 4, 0);
    const std::string fat0 = bytes_at(fat.bytes(), fat.fat_offset(0), 4096);
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr) << disk.image->error;
    EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 12));
    ASSERT_TRUE(save(*files, "OC3.DAT", 0, pattern(1500, 13)));  // a third cluster
    disk.close();

    FatImageBuilder reread(fat32_layout());
    reread.bytes() = disk.bytes();
    EXPECT_EQ(reread.fat(1, 4), 5u);
    EXPECT_EQ(reread.fat(1, 5), 0x0FFFFFFFu);
    EXPECT_EQ(bytes_at(reread.bytes(), fat.fat_offset(0), 4096), fat0);
    ASSERT_NE(disk.open(), nullptr);
    EXPECT_EQ(read_all(*disk.image->files, "OC3.DAT"), pattern(1500, 13));
}

}  // namespace
}  // namespace orbiconf::testing
