/*
 * Exercises file operations inside FAT12 and FAT16 disk images held in memory: name lookup, saving
 * in place, growth, creation, removal, locks and guarded changes. A builder lays out an image, a
 * memory disk opens its own copy of those bytes, and the test then acts through the file
 * operations that opening returns. Results are judged in two ways: by what the operations report,
 * and by the raw bytes of the image, compared with the builder's untouched ones or parsed again by
 * a second builder. Offsets and cluster numbers in the checks follow from the order in which
 * entries were added, so moving an add call shifts them.
 */
#include "files/fat_image/image_file_ops.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "files/file_opening.hpp"
#include "files/file_reading.hpp"
#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "support/fat_image_fixture.hpp"

namespace orbiconf::testing {
namespace {

using Type = FatImageBuilder::Type;

// The offsets at which two images differ, as runs [first, last].
std::vector<std::pair<std::size_t, std::size_t>> differences(const std::vector<std::uint8_t>& a,
                                                             const std::vector<std::uint8_t>& b) {
    // Neighbouring offsets are merged into one run: images that differ at 5, 6 and 9 give [5, 6]
    // and [9, 9]. The comparison stops at the end of the shorter image, so a change of length
    // alone yields no run.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) continue;
        if (!runs.empty() && runs.back().second + 1 == i) {
            runs.back().second = i;
        } else {
            runs.emplace_back(i, i);
        }
    }
    return runs;
}

// The end is exclusive: with start 18 and size 8, offset 25 is inside and 26 is not.
bool inside(std::size_t at, std::size_t start, std::size_t size) {
    return at >= start && at < start + size;
}

TEST(FatImageFiles, NamesMatchedAsDosDoes) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "PRINTER SYS", pattern(1024, 1));
    // The long name goes in just before its short entry, as FAT stores them; the short name is the
    // raw 11-byte form, eight characters and three without the dot.
    fat.add_long_name(0, "Reseau de la salle.dat", "RESEAU~1DAT");
    fat.add_file(0, "RESEAU~1DAT", pattern(732, 2));
    // The returned value stands for the new directory as the parent of later entries, where 0
    // means the root.
    const std::uint32_t orbi = fat.add_directory(0, "ORBI       ");
    fat.add_file(orbi, "XMENU   MO5", pattern(2600, 3));
    ImageOnMemory disk(fat.bytes());
    files::fat::ImageFileOps* files = disk.open();
    ASSERT_NE(files, nullptr) << disk.image->error;

    // The expected text is either the file's content or, for a path that must fail, the errno
    // between angle brackets, the form in which read_all gives a failure. XMENU.MO5 without its
    // directory must give ENOENT, and a path going through a plain file ENOTDIR.
    struct Case {
        const char* path;
        std::string expected;
    };
    const Case cases[] = {
        {"PRINTER.SYS", pattern(1024, 1)},
        {"printer.sys", pattern(1024, 1)},
        {"/Printer.Sys", pattern(1024, 1)},
        {"Reseau de la salle.dat", pattern(732, 2)},
        {"RESEAU DE LA SALLE.DAT", pattern(732, 2)},
        {"reseau~1.dat", pattern(732, 2)},
        {"ORBI/XMENU.MO5", pattern(2600, 3)},
        {"orbi\\xmenu.mo5", pattern(2600, 3)},
        {"/orbi/../ORBI/./xmenu.mo5", pattern(2600, 3)},
        {"XMENU.MO5", "<" + std::to_string(ENOENT) + ">"},
        {"PRINTER.SYS/X", "<" + std::to_string(ENOTDIR) + ">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(read_all(*files, c.path), c.expected);
    }
    auto names = files->list_directory(".");
    ASSERT_TRUE(names);
    // Sorted so that the check does not depend on the order of the slots, in which ORBI comes
    // last.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"ORBI", "PRINTER.SYS", "Reseau de la salle.dat"}));

    // The directory is entered in lower case but reported as its entry spells it, and relative
    // names are then looked up from there.
    ASSERT_TRUE(files->change_directory("orbi"));
    EXPECT_EQ(files->current_directory(), "/ORBI");
    EXPECT_EQ(read_all(*files, "xmenu.mo5"), pattern(2600, 3));
    EXPECT_EQ(files->real_path("xmenu.mo5"), std::optional<std::string>("/ORBI/XMENU.MO5"));
    struct stat info;
    ASSERT_EQ(files->stat(".", &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(FatImageFiles, SaveWritesOnlyTheFileClustersAndItsEntryDate) {
    for (const Type type : {Type::fat12_floppy, Type::fat16}) {
        SCOPED_TRACE(type == Type::fat12_floppy ? "FAT12" : "FAT16");
        FatImageBuilder fat(type);
        fat.add_file(0, "OC3     DAT", pattern(300, 4));
        // Attributes 0x26 are archive (0x20), system (0x04) and hidden (0x02). The value returned
        // is the byte offset of the entry in the image, from which the fields below are reached.
        const std::size_t entry = fat.add_file(0, "PRINTER SYS", pattern(1024, 5), 0x26);
        // Bytes 26 and 27 of an entry hold its first cluster, low byte first. The file's clusters
        // follow one another here, so its data is the 1024 bytes from this offset.
        const std::size_t data = fat.cluster_offset(
            static_cast<std::uint32_t>(fat.bytes()[entry + 26] | (fat.bytes()[entry + 27] << 8)));
        ImageOnMemory disk(fat.bytes());
        const std::vector<std::uint8_t> before = disk.bytes();
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr) << disk.image->error;

        // 88 + 936 = 1024: the region ends exactly where the file does, so neither the size nor
        // the cluster chain has a reason to change.
        const std::string region = pattern(936, 9);
        ASSERT_TRUE(files::save_region(*files, "printer.sys", 88,
                                       reinterpret_cast<const std::uint8_t*>(region.data()),
                                       region.size()));
        std::string expected = pattern(1024, 5);
        expected.replace(88, region.size(), region);
        EXPECT_EQ(read_all(*files, "PRINTER.SYS"), expected);
        // Closed before the bytes are taken, so that anything written on closing is compared too.
        disk.close();

        const std::vector<std::uint8_t> after = disk.bytes();
        // Both ends of a run must lie in the same permitted area; a run that starts in the data
        // and spills past it fails.
        for (const auto& [first, last] : differences(before, after)) {
            SCOPED_TRACE("changed " + std::to_string(first) + ".." + std::to_string(last));
            // The file's data, or the access and write dates of its entry (bytes 18 to 25).
            EXPECT_TRUE((inside(first, data, 1024) && inside(last, data, 1024)) ||
                        (inside(first, entry + 18, 8) && inside(last, entry + 18, 8)));
        }
        // Name, attributes (hidden, system, archive) and creation kept;
        // the write date is the clock's.
        EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(entry),
                               before.begin() + static_cast<long>(entry + 18),
                               after.begin() + static_cast<long>(entry)));
        // The image was opened with a fixed clock, so the stored words can be compared exactly:
        // time in bytes 22 and 23, date in 24 and 25, low byte first.
        const files::fat::DosTimestamp now = test_clock();
        EXPECT_EQ(after[entry + 22] | (after[entry + 23] << 8), now.time);
        EXPECT_EQ(after[entry + 24] | (after[entry + 25] << 8), now.date);
        // The image's own journal on the host must be gone once the save is complete.
        EXPECT_FALSE(disk.host.contents(".disk.img.orbiconf-journal"));
    }
}

TEST(FatImageFiles, GrowingFileTakesTheFirstFreeClusterInBothFats) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "PRINTER SYS", pattern(500, 6));  // cluster 2
    fat.add_file(0, "OC3     DAT", pattern(732, 7));  // clusters 3 and 4
    fat.add_file(0, "XMENU   MO5", pattern(100, 8));  // cluster 5
    fat.set_fat(3, 0);                                // a hole left by a file removed long ago...
    fat.set_fat(4, 0);
    // Entries are 32 bytes long, so this is the first byte of the second root slot, that of
    // OC3.DAT. Clusters 3 and 4 are now free while 5 is still in use.
    fat.bytes()[fat.root_offset() + 32] = 0xE5;  // ...whose entry is deleted
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr);
    // 1024 bytes need two clusters of 512 and the file owns one. The second must come from the
    // hole at 3, not from the untouched space after cluster 5.
    const std::string region = pattern(1024, 10);
    ASSERT_TRUE(files::save_region(*files, "PRINTER.SYS", 0,
                                   reinterpret_cast<const std::uint8_t*>(region.data()),
                                   region.size()));
    disk.close();
    FatImageBuilder reread(Type::fat12_floppy);
    reread.bytes() = disk.bytes();
    // Each copy of the FAT must tell the same story: 2 leads to 3, 3 ends the chain (0xFFF), 4
    // stays free and the chain of XMENU.MO5 is left alone.
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(reread.fat(copy, 2), 3u);
        EXPECT_EQ(reread.fat(copy, 3), 0xFFFu);
        EXPECT_EQ(reread.fat(copy, 4), 0u);
        EXPECT_EQ(reread.fat(copy, 5), 0xFFFu);
    }
    const std::vector<std::uint8_t> bytes = disk.bytes();
    // The low half of the size field, at byte 28 of the first root entry, has gone from 500 to
    // 1024.
    EXPECT_EQ(bytes[fat.root_offset() + 28] | (bytes[fat.root_offset() + 29] << 8), 1024);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(fat.cluster_offset(3)),
                          bytes.begin() + static_cast<long>(fat.cluster_offset(3) + 512)),
              region.substr(512));
}

TEST(FatImageFiles, CreationMakesANewShortEntryAndNeverReplaces) {
    FatImageBuilder fat(Type::fat16);
    fat.add_file(0, "XMENU   MO5", pattern(2600, 11));
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr);
    const std::string content = pattern(2600, 12);
    // The callback supplies the whole content of the new file; returning true lets the creation go
    // on.
    const auto fill = [&](std::vector<std::uint8_t>& bytes) {
        bytes.assign(content.begin(), content.end());
        return true;
    };
    EXPECT_EQ(files::create_file_with(*files, "new.mo5", fill), files::CreationOutcome::created);
    // Another spelling of XMENU.MO5 counts as the same name, so the creation must refuse it rather
    // than add a twin entry.
    EXPECT_EQ(files::create_file_with(*files, "Xmenu.Mo5", fill),
              files::CreationOutcome::not_created);
    EXPECT_EQ(files->open("XMENU.MO5", O_WRONLY | O_CREAT | O_EXCL, 0666), -1);
    EXPECT_EQ(errno, EEXIST);
    // Thirteen characters before the dot do not fit the eight of a short name, and creation
    // refuses instead of cutting the name or making a long one.
    EXPECT_EQ(files->open("TOO_LONG_NAME.MO5", O_WRONLY | O_CREAT | O_EXCL, 0666), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    // A colon cannot stand in a DOS file name, hence EINVAL rather than a length error.
    EXPECT_EQ(files->open("A:PROG.MO5", O_WRONLY | O_CREAT | O_EXCL, 0666), -1);
    EXPECT_EQ(errno, EINVAL);
    disk.close();

    const std::vector<std::uint8_t> bytes = disk.bytes();
    // The second root slot: XMENU.MO5 holds the first.
    const std::size_t entry = fat.root_offset() + 32;
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(entry),
                          bytes.begin() + static_cast<long>(entry + 11)),
              "NEW     MO5");
    EXPECT_EQ(bytes[entry + 11], 0x20);  // archive, as DOS makes a new file
    // The clusters after XMENU.MO5's three (1 KiB each): 5, 6 and 7.
    EXPECT_EQ(bytes[entry + 26], 5);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(fat.cluster_offset(5)),
                          bytes.begin() + static_cast<long>(fat.cluster_offset(5) + 2600)),
              content);
    EXPECT_EQ(bytes[entry + 32], 0x00);  // nothing else: no helper file reached the image
    // Opened again, so the content is read from the stored image and not from what the earlier run
    // had in memory.
    disk.open();
    EXPECT_EQ(read_all(*disk.image->files, "NEW.MO5"), content);
}

TEST(FatImageFiles, FullSubdirectoryGrowsByAClusterForANewEntry) {
    FatImageBuilder fat(Type::fat12_floppy);
    const std::uint32_t orbi = fat.add_directory(0, "ORBI       ");  // cluster 2: 16 slots
    // The directory's "." and ".." entries take two of the 16 slots, so 14 more fill its single
    // cluster.
    for (int i = 0; i < 14; ++i) {
        const std::string name = "FILE" + std::to_string(10 + i) + "  DAT";
        // Empty files own no cluster: the next free one is still 3.
        fat.add_entry(orbi, name.c_str(), 0x20, 0, 0);
    }
    // The free cluster 3 is filled with 0x77 beforehand. If the directory took it over without
    // clearing it, those bytes would read as entries.
    std::fill(fat.bytes().begin() + static_cast<long>(fat.cluster_offset(3)),
              fat.bytes().begin() + static_cast<long>(fat.cluster_offset(4)), 0x77);
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr);
    // Creating the entry is what makes the directory grow, before any data is written; that is why
    // the directory gets cluster 3 and the data cluster 4.
    const int fd = files->open("ORBI/NEW.DAT", O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files->write(fd, "abc", 3), 3);
    EXPECT_EQ(files->fsync(fd), 0);
    files->close(fd);
    disk.close();
    FatImageBuilder reread(Type::fat12_floppy);
    reread.bytes() = disk.bytes();
    for (int copy = 0; copy < 2; ++copy) {
        EXPECT_EQ(reread.fat(copy, 2), 3u);  // the directory's chain goes on in cluster 3
        EXPECT_EQ(reread.fat(copy, 3), 0xFFFu);
        EXPECT_EQ(reread.fat(copy, 4), 0xFFFu);  // the new file's one cluster
    }
    const std::size_t slot = fat.cluster_offset(3);
    EXPECT_EQ(std::string(reread.bytes().begin() + static_cast<long>(slot),
                          reread.bytes().begin() + static_cast<long>(slot + 11)),
              "NEW     DAT");
    // The rest of the new cluster is zero: no stale byte reads as an entry.
    EXPECT_TRUE(std::all_of(reread.bytes().begin() + static_cast<long>(slot + 32),
                            reread.bytes().begin() + static_cast<long>(fat.cluster_offset(4)),
                            [](std::uint8_t b) { return b == 0; }));
    // 14 old files and the new one make 15; "." and ".." are not listed.
    const auto names = disk.open()->list_directory("ORBI");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), 15u);
    EXPECT_EQ(read_all(*disk.image->files, "orbi/new.dat"), "abc");
}

TEST(FatImageFiles, CreationWithoutRoomLeavesNothing) {
    struct Case {
        const char* why;
        std::size_t files_before;  // of one cluster each, in a root of 16 entries
        std::size_t new_size;
    };
    // The first case asks for 63488 bytes, more than the volume has left beside two files. The
    // second needs little space but finds all 16 root slots taken, and the root of a FAT12 volume
    // has a fixed size.
    const Case cases[] = {
        {"no free cluster for its bytes", 2, 124 * 512},
        {"root directory full", 16, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FatImageBuilder fat(Type::fat12_tiny);
        for (std::size_t i = 0; i < c.files_before; ++i) {
            const std::string name = "FILE" + std::to_string(10 + i) + "  DAT";
            fat.add_file(0, name.c_str(), pattern(100, static_cast<int>(i)));
        }
        ImageOnMemory disk(fat.bytes());
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr);
        const auto outcome =
            files::create_file_with(*files, "NEW.DAT", [&](std::vector<std::uint8_t>& bytes) {
                bytes.assign(c.new_size, 0x5A);
                return true;
            });
        // Whichever way the creation reports its failure is accepted; what counts is that the name
        // does not open and that the image is unchanged, FATs and directory included.
        EXPECT_NE(outcome, files::CreationOutcome::created);
        EXPECT_EQ(files->open("NEW.DAT", O_RDONLY), -1);
        disk.close();
        EXPECT_EQ(disk.bytes(), fat.bytes());
    }
}

TEST(FatImageFiles, CreationAtTheEndMarkerKeepsWhatLiesPastItHidden) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(100, 18));
    // Past the end marker (slot 1), bytes that would read as an entry.
    const std::size_t stale = fat.root_offset() + 64;
    // This entry only fills slot 1 so that the next one lands in slot 2; it is then zeroed, which
    // puts the end marker in front of the leftover entry.
    fat.add_entry(0, "SLOT    ONE", 0x20, 0, 0);
    fat.add_entry(0, "OC3     DAT", 0x20, 2, 100);
    std::fill(fat.bytes().begin() + static_cast<long>(fat.root_offset() + 32),
              fat.bytes().begin() + static_cast<long>(fat.root_offset() + 64), 0);
    // Makes sure the leftover is really there: without it the test would pass for nothing.
    ASSERT_EQ(fat.bytes()[stale], 'O');
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr);
    // The new entry takes slot 1 and so overwrites the end marker. Unless slot 2 becomes the new
    // end, the directory runs on into the leftover and OC3.DAT is listed twice.
    const int fd = files->open("NEW.DAT", O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files->close(fd), 0);
    auto names = files->list_directory("/");
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"NEW.DAT", "OC3.DAT"}));
}

TEST(FatImageFiles, ReadOnlyAttributeRefusesWriting) {
    FatImageBuilder fat(Type::fat12_floppy);
    // Attributes 0x21 are archive (0x20) and read-only (0x01).
    fat.add_file(0, "OC3     DAT", pattern(732, 13), 0x21);
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr);
    struct stat info;
    ASSERT_EQ(files->stat("OC3.DAT", &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_EQ(files->open("OC3.DAT", O_RDWR), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(files::is_read_only_file(*files, "oc3.dat"));
    // Removal is refused as well as writing, and the file must still read whole afterwards.
    EXPECT_EQ(files->unlink("OC3.DAT"), -1);
    EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 13));
}

TEST(FatImageFiles, FaultyChainsAreRefusedAndNothingWritten) {
    struct Case {
        const char* why;
        // Applied once the builder has laid out a sound file, so each case carries a single fault.
        std::function<void(FatImageBuilder&)> spoil;
    };
    // The sound chain is 2, 3, 4, end. The loop case turns it into 2, 3, 2; 0xFF7 is the FAT12
    // mark of a bad cluster. In the last case the size goes from 1500 (0x05DC) to 0x09DC, 2524
    // bytes, where three clusters hold 1536.
    const Case cases[] = {
        {"chain loops", [](FatImageBuilder& f) { f.set_fat(3, 2); }},
        {"chain leaves the volume", [](FatImageBuilder& f) { f.set_fat(2, 0xF00); }},
        {"free cluster in the chain", [](FatImageBuilder& f) { f.set_fat(2, 0); }},
        {"bad cluster in the chain", [](FatImageBuilder& f) { f.set_fat(3, 0xFF7); }},
        {"first cluster out of range",
         [](FatImageBuilder& f) {
             // Low byte first, the two bytes make 0x0FFF, 4095, as the first cluster.
             f.bytes()[f.root_offset() + 26] = 0xFF;
             f.bytes()[f.root_offset() + 27] = 0x0F;
         }},
        {"size beyond the chain", [](FatImageBuilder& f) { f.bytes()[f.root_offset() + 29] = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FatImageBuilder fat(Type::fat12_floppy);
        fat.add_file(0, "XMENU   MO5", pattern(1500, 14));  // clusters 2, 3, 4
        c.spoil(fat);
        ImageOnMemory disk(fat.bytes());
        files::FileOps* files = disk.open();
        // The volume itself still opens: the fault is met when the file is opened, for reading as
        // well as for writing.
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->open("XMENU.MO5", O_RDWR), -1);
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(files::open_read_only(*files, "XMENU.MO5"), -1);
        const std::string region = "new";
        EXPECT_FALSE(files::save_region(*files, "XMENU.MO5", 0,
                                        reinterpret_cast<const std::uint8_t*>(region.data()),
                                        region.size()));
        disk.close();
        EXPECT_EQ(disk.bytes(), fat.bytes());
    }
}

TEST(FatImageFiles, RemovalFreesTheClustersAndTheEntry) {
    for (const bool followed : {true, false}) {
        SCOPED_TRACE(followed ? "an entry after it" : "the last entry");
        FatImageBuilder fat(Type::fat12_floppy);
        // The name fits in one long-name slot, so the file takes two root slots: the long name at
        // 0 and the short entry at 32.
        fat.add_long_name(0, "nouveau.mo5", "NOUVEAU MO5");
        fat.add_file(0, "NOUVEAU MO5", pattern(700, 15));  // clusters 2 and 3
        if (followed) fat.add_file(0, "OC3     DAT", pattern(100, 16));
        ImageOnMemory disk(fat.bytes());
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr);
        ASSERT_EQ(files->unlink("NOUVEAU.MO5"), 0);
        EXPECT_EQ(files->open("nouveau.mo5", O_RDONLY), -1);
        disk.close();
        FatImageBuilder reread(Type::fat12_floppy);
        reread.bytes() = disk.bytes();
        // One cluster is looked up in the first FAT and the other in the second, so a removal that
        // updated a single copy is caught.
        EXPECT_EQ(reread.fat(0, 2), 0u);
        EXPECT_EQ(reread.fat(1, 3), 0u);
        // Marked deleted as DOS marks it, or, as the last entry, the end of the directory.
        const std::uint8_t mark = followed ? 0xE5 : 0x00;
        EXPECT_EQ(reread.bytes()[fat.root_offset()], mark);       // the long name's slot
        EXPECT_EQ(reread.bytes()[fat.root_offset() + 32], mark);  // the short entry
        const auto names = disk.open()->list_directory("/");
        ASSERT_TRUE(names);
        EXPECT_EQ(*names,
                  followed ? std::vector<std::string>{"OC3.DAT"} : std::vector<std::string>{});
    }
}

TEST(FatImageFiles, HelperFilesStayInMemory) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 16));
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr);
    // A name of this length would be refused for a file on the image, as the creation test shows;
    // a helper file is accepted because it never gets an entry there.
    const int fd = files->open(".OC3.DAT.orbiconf-journal", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files->write(fd, "journal", 7), 7);
    EXPECT_EQ(files->fsync(fd), 0);
    EXPECT_EQ(files->lock_exclusive(fd), 0);
    // The same helper through an absolute path: the lock belongs to the file, so a second
    // descriptor cannot take it while the first holds it.
    const int other = files->open("/.OC3.DAT.orbiconf-journal", O_RDWR);
    EXPECT_EQ(files->lock_exclusive(other), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    auto names = files->list_directory("/");
    ASSERT_TRUE(names);
    EXPECT_NE(std::find(names->begin(), names->end(), ".OC3.DAT.orbiconf-journal"), names->end());
    EXPECT_EQ(files->close(fd), 0);
    EXPECT_EQ(files->close(other), 0);
    disk.close();
    EXPECT_EQ(disk.bytes(), fat.bytes());
}

// Under the program's journal a file's writes and fsyncs stay off the image: the journal's
// removal writes them, a journal closed and left behind drops them.
TEST(FatImageFiles, AGuardedChangeReachesTheImageOnlyWhenCommitted) {
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "dropped");
        FatImageBuilder fat(Type::fat12_floppy);
        fat.add_file(0, "OC3     DAT", pattern(732, 20));
        ImageOnMemory disk(fat.bytes());
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(files->begin_guarded_change());
        const int fd = files->open("OC3.DAT", O_RDWR);
        ASSERT_GE(fd, 0);
        // As long as the old content, so the data changes but the cluster chain does not.
        const std::string region = pattern(732, 21);
        EXPECT_EQ(files->pwrite(fd, region.data(), region.size(), 0), 732);
        EXPECT_EQ(files->fsync(fd), 0);
        EXPECT_EQ(files->close(fd), 0);
        // Write, fsync and close have all succeeded, yet the image must still be byte for byte the
        // one built.
        EXPECT_EQ(disk.bytes(), fat.bytes());
        EXPECT_EQ(read_all(*files, "OC3.DAT"), region);  // the run reads what it wrote
        if (committed) {
            EXPECT_TRUE(files->commit_guarded_change());
        } else {
            files->drop_guarded_change();
        }
        // The image must differ exactly when the change was committed; the same check after
        // closing shows that closing does not write out a dropped change.
        EXPECT_EQ(disk.bytes() != fat.bytes(), committed);
        EXPECT_EQ(read_all(*files, "OC3.DAT"), committed ? region : pattern(732, 20));
        disk.close();
        EXPECT_EQ(disk.bytes() != fat.bytes(), committed);
    }
}

// A save of the bytes the file holds changes nothing on the image, its entry's date
// included; so does a write taken back by the old bytes before its commit.
TEST(FatImageFiles, BytesPutBackLeaveTheEntryAsItWas) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 22));
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr);
    const std::string old_bytes = pattern(732, 22);
    ASSERT_TRUE(files::save_region(*files, "OC3.DAT", 0,
                                   reinterpret_cast<const std::uint8_t*>(old_bytes.data()),
                                   old_bytes.size()));
    EXPECT_EQ(disk.bytes(), fat.bytes());
    const int fd = files->open("OC3.DAT", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files->pwrite(fd, "new", 3, 100), 3);
    // The file grows from two clusters to four and comes back to two, so the clusters taken on the
    // way must be given back without a trace in the FATs.
    EXPECT_EQ(files->ftruncate(fd, 2000), 0);
    EXPECT_EQ(files->ftruncate(fd, 732), 0);
    // Restores offsets 100 to 102, the three bytes overwritten above; from here the content equals
    // the original and the fsync has nothing to put on the image.
    EXPECT_EQ(files->pwrite(fd, old_bytes.data() + 100, 3, 100), 3);
    EXPECT_EQ(files->fsync(fd), 0);
    EXPECT_EQ(files->close(fd), 0);
    disk.close();
    EXPECT_EQ(disk.bytes(), fat.bytes());
}

TEST(FatImageFiles, OneLockPerFileAmongDescriptors) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 17));
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr);
    const int first = files->open("OC3.DAT", O_RDWR);
    // The other spelling leads to the same file, so both descriptors compete for one lock.
    const int second = files->open("oc3.dat", O_RDWR);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(files->lock_exclusive(first), 0);
    EXPECT_EQ(files->lock_exclusive(second), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    // Closing the holder's descriptor releases the lock, with no separate unlocking call, and the
    // second can then take it.
    files->close(first);
    EXPECT_EQ(files->lock_exclusive(second), 0);
    files->close(second);
    EXPECT_EQ(files->file_system_family(second), files::FileSystemFamily::fat);
}

}  // namespace
}  // namespace orbiconf::testing
