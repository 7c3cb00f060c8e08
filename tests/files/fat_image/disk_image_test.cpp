#include "files/fat_image/disk_image.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "files/fat_image/rollback_journal.hpp"
#include "files/file_reading.hpp"
#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "support/fat_image_fixture.hpp"
#include "support/faulty_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Type = FatImageBuilder::Type;

bool save(files::FileOps& files, const std::string& name, std::size_t offset,
          const std::string& region) {
    return files::save_region(files, name, offset,
                              reinterpret_cast<const std::uint8_t*>(region.data()), region.size());
}

constexpr const char* kJournal = ".disk.img.orbiconf-journal";

TEST(FatDiskImage, JournalLiesBesideTheImage) {
    const std::pair<const char*, const char*> cases[] = {
        {"disk.img", ".disk.img.orbiconf-journal"},
        {"/srv/pc/disk.img", "/srv/pc/.disk.img.orbiconf-journal"},
        {"C:\\images\\serveur.img", "C:\\images\\.serveur.img.orbiconf-journal"},
        {"C:serveur.img", "C:.serveur.img.orbiconf-journal"},
    };
    for (const auto& [image, journal] : cases) {
        SCOPED_TRACE(image);
        EXPECT_EQ(files::fat::journal_path_for(image), journal);
    }
}

TEST(FatDiskImage, RefusedWhenMarkedDirtyAndNothingWritten) {
    struct Case {
        const char* why;
        std::size_t at;
        std::uint8_t value;
    };
    FatImageBuilder reference(Type::fat16);
    const std::size_t clean_byte = reference.fat_offset(0) + 3;  // top byte of cluster 1's entry
    const Case cases[] = {
        {"boot sector's dirty bit", 37, 0x01},
        {"FAT16 clean bit cleared", clean_byte, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FatImageBuilder fat(Type::fat16);
        fat.add_file(0, "OC3     DAT", pattern(732, 1));
        fat.bytes()[c.at] = c.value;
        ImageOnMemory disk(fat.bytes());
        EXPECT_EQ(disk.open(), nullptr);
        EXPECT_NE(disk.image->error.find("non d\xc3\xa9mont\xc3\xa9 proprement"), std::string::npos)
            << disk.image->error;
        disk.close();
        EXPECT_EQ(disk.bytes(), fat.bytes());
        EXPECT_FALSE(disk.host.contents(kJournal));
    }
}

// An image put behind an MBR whose one partition (type 0x06, from sector 1) holds sectors
// sectors.
std::vector<std::uint8_t> behind_an_mbr(const std::vector<std::uint8_t>& volume,
                                        std::uint32_t sectors) {
    std::vector<std::uint8_t> disk(512 + volume.size(), 0);
    disk[446 + 4] = 0x06;
    disk[446 + 8] = 1;
    for (std::size_t b = 0; b < 4; ++b) {
        disk[446 + 12 + b] = static_cast<std::uint8_t>(sectors >> (8 * b));
    }
    disk[510] = 0x55;
    disk[511] = 0xAA;
    std::copy(volume.begin(), volume.end(), disk.begin() + 512);
    return disk;
}

// What cannot be edited is named by its reason, and the image stays as it was.
TEST(FatDiskImage, RefusalsNameTheirReasonAndLeaveTheImage) {
    FatImageBuilder floppy(Type::fat12_floppy);
    floppy.add_file(0, "OC3     DAT", pattern(732, 1));
    std::vector<std::uint8_t> truncated = floppy.bytes();
    truncated.resize(1000000);
    FatImageBuilder fat16(Type::fat16);
    std::vector<std::uint8_t> exfat(4096, 0);
    exfat[0] = 0xEB;
    std::memcpy(exfat.data() + 3, "EXFAT   ", 8);
    struct Case {
        const char* why;
        std::vector<std::uint8_t> bytes;
        int partition;
        std::string error;
    };
    const Case cases[] = {
        {"truncated floppy", truncated, 0,
         "image tronqu\xc3\xa9"
         "e : 1000000 octets, son volume FAT en compte 1474560"},
        {"volume larger than its partition", behind_an_mbr(fat16.bytes(), 16000), 1,
         "image d\xc3\xa9"
         "fectueuse : volume FAT de 8388608 octets dans la partition 1 de 8192000"},
        {"exFAT", exfat, 0, "volume exFAT : orbiconf ne lit que FAT12, FAT16 et FAT32"},
        {"logical drive asked of a disk without any", behind_an_mbr(fat16.bytes(), 16384), 5,
         "partition 5 absente : le disque a les partitions 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ImageOnMemory disk(c.bytes);
        EXPECT_EQ(disk.open(nullptr, c.partition), nullptr);
        EXPECT_EQ(disk.image->error, c.error);
        disk.close();
        EXPECT_EQ(disk.bytes(), c.bytes);
        EXPECT_FALSE(disk.host.contents(kJournal));
    }
    // The same volume in a partition of its size opens.
    ImageOnMemory whole(behind_an_mbr(fat16.bytes(), 16384));
    EXPECT_NE(whole.open(nullptr, 1), nullptr) << whole.image->error;
}

TEST(FatDiskImage, SecondRunOnTheImageIsBusy) {
    FatImageBuilder fat(Type::fat12_floppy);
    ImageOnMemory disk(fat.bytes());
    ASSERT_NE(disk.open(), nullptr);
    const auto second = files::fat::open_disk_image(disk.host, "disk.img", 0, test_clock);
    EXPECT_EQ(second->files, nullptr);
    EXPECT_EQ(second->error, files::fat::kImageBusy);
    disk.close();
    EXPECT_NE(files::fat::open_disk_image(disk.host, "disk.img", 0, test_clock)->files, nullptr);
}

TEST(FatDiskImage, ReadOnlyImageFileIsConsultedOnly) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 2));
    ImageOnMemory disk(fat.bytes(), 0444);
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr) << disk.image->error;
    EXPECT_TRUE(disk.image->read_only);
    EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 2));
    EXPECT_EQ(files->open("OC3.DAT", O_RDWR), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(files->open("NEW.DAT", O_WRONLY | O_CREAT | O_EXCL, 0666), -1);
    EXPECT_FALSE(save(*files, "OC3.DAT", 0, "x"));
    disk.close();
    EXPECT_EQ(disk.bytes(), fat.bytes());
    EXPECT_FALSE(disk.host.contents(kJournal));
}

TEST(FatDiskImage, JournalLeftByACutRunIsRolledBackOrRemoved) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 3));
    const std::size_t data = fat.cluster_offset(2);
    // The cut run had written its new bytes over the file's first cluster.
    std::vector<std::uint8_t> cut = fat.bytes();
    std::fill(cut.begin() + static_cast<long>(data), cut.begin() + static_cast<long>(data + 512),
              0x55);
    const std::vector<std::uint8_t> old_cluster(
        fat.bytes().begin() + static_cast<long>(data),
        fat.bytes().begin() + static_cast<long>(data + 512));
    const std::vector<std::uint8_t> whole =
        files::fat::encode_journal({{static_cast<std::uint64_t>(data), old_cluster}});

    struct Case {
        const char* why;
        std::vector<std::uint8_t> journal;
        files::fat::Recovery recovery;
        bool image_restored;
    };
    std::vector<std::uint8_t> torn(whole.begin(), whole.end() - 3);
    std::vector<std::uint8_t> wrong_sum = whole;
    wrong_sum[20] ^= 1;
    std::vector<std::uint8_t> past_the_end =
        files::fat::encode_journal({{fat.bytes().size() - 10, old_cluster}});
    const Case cases[] = {
        {"whole journal", whole, files::fat::Recovery::rolled_back, true},
        {"torn journal", torn, files::fat::Recovery::torn_removed, false},
        {"checksum wrong", wrong_sum, files::fat::Recovery::torn_removed, false},
        {"span past the image", past_the_end, files::fat::Recovery::torn_removed, false},
        {"empty journal", {}, files::fat::Recovery::torn_removed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ImageOnMemory disk(cut);
        disk.host.put_file(kJournal, c.journal);
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr) << disk.image->error;
        EXPECT_EQ(disk.image->recovery, c.recovery);
        EXPECT_FALSE(disk.host.contents(kJournal));
        disk.close();
        EXPECT_EQ(disk.bytes() == fat.bytes(), c.image_restored);
        EXPECT_EQ(disk.bytes() == cut, !c.image_restored);
    }
}

TEST(FatDiskImage, JournalOnAReadOnlyImageRefusesIt) {
    FatImageBuilder fat(Type::fat12_floppy);
    ImageOnMemory disk(fat.bytes(), 0444);
    disk.host.put_file(kJournal, files::fat::encode_journal({}));
    EXPECT_EQ(disk.open(), nullptr);
    EXPECT_NE(disk.image->error.find("modification interrompue"), std::string::npos);
    EXPECT_TRUE(disk.host.contents(kJournal));
}

// A write that fails half-way (a read of the image failing while the file grows) is taken
// back whole: the end of the run commits nothing of it, no cluster is left taken.
TEST(FatDiskImage, WriteFailingHalfWayLeavesNothingToCommit) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "PRINTER SYS", pattern(500, 9));
    const std::string region = pattern(1024, 10);
    // Writes the region, the reads of the image from the nth on failing (0: none); the
    // number of reads the write made, or -1 when it failed.
    auto grow = [&](ImageOnMemory& disk, int failing_read) {
        FaultyFileOps faulty(&disk.host);
        files::FileOps* files = disk.open(&faulty);
        EXPECT_NE(files, nullptr);
        const int fd = files->open("PRINTER.SYS", O_RDWR);
        const int before = faulty.calls(FaultyFileOps::Op::pread);
        if (failing_read > 0) {
            faulty.fail_calls_from(FaultyFileOps::Op::pread, before + failing_read);
        }
        const ssize_t written = files->pwrite(fd, region.data(), region.size(), 0);
        const int reads = faulty.calls(FaultyFileOps::Op::pread) - before;
        faulty.reset();
        files->close(fd);
        disk.close();  // whatever is still held goes to the image
        return written < 0 ? -1 : reads;
    };
    ImageOnMemory probe(fat.bytes());
    const int reads = grow(probe, 0);
    ASSERT_GT(reads, 1);
    for (int k = 1; k <= reads; ++k) {
        SCOPED_TRACE("read " + std::to_string(k) + " fails");
        ImageOnMemory disk(fat.bytes());
        EXPECT_EQ(grow(disk, k), -1);
        EXPECT_EQ(disk.bytes(), fat.bytes());
    }
}

// A save and a growth, cut by a kill at each call the layer makes to the system: at the
// next start the image is the old one or the new one, byte for byte.
TEST(FatDiskImage, KillAtAnyCallLeavesTheOldOrTheNewImage) {
    for (const Type type : {Type::fat12_floppy, Type::fat16}) {
        SCOPED_TRACE(type == Type::fat12_floppy ? "FAT12" : "FAT16");
        FatImageBuilder fat(type);
        fat.add_file(0, "PRINTER SYS", pattern(700, 4));
        fat.add_file(0, "OC3     DAT", pattern(732, 5));
        const std::string region = pattern(2100, 6);  // grows the file past its clusters
        auto run = [&](ImageOnMemory& disk, files::FileOps* through) {
            files::FileOps* files = disk.open(through);
            if (files != nullptr) save(*files, "PRINTER.SYS", 0, region);
            disk.close();
        };
        ImageOnMemory reference(fat.bytes());
        FaultyFileOps probe(&reference.host);
        run(reference, &probe);
        const std::vector<std::uint8_t> saved = reference.bytes();
        ASSERT_NE(saved, fat.bytes());
        ASSERT_EQ(read_all(*reference.open(), "PRINTER.SYS"), region);
        const int calls = probe.total_calls();

        for (int k = 1; k <= calls; ++k) {
            SCOPED_TRACE(probe.describe(k));
            ImageOnMemory disk(fat.bytes());
            FaultyFileOps killed(&disk.host);
            killed.fail_every_call_from(k);
            run(disk, &killed);
            ASSERT_NE(disk.open(), nullptr) << disk.image->error;
            disk.close();
            EXPECT_TRUE(disk.bytes() == fat.bytes() || disk.bytes() == saved);
            EXPECT_FALSE(disk.host.contents(kJournal));
        }
    }
}

// Runs change on old_image with each call the layer makes to the system failing in
// turn (a full disk, an I/O error): at once the image is the old one, or the one a change
// without faults makes when change says it succeeded.
void expect_old_image_or_success(const std::vector<std::uint8_t>& old_image,
                                 const std::function<bool(files::FileOps&)>& change) {
    ImageOnMemory reference(old_image);
    ASSERT_NE(reference.open(), nullptr);
    FaultyFileOps probe(&reference.host);
    reference.close();
    files::FileOps* files = reference.open(&probe);
    probe.reset();
    ASSERT_TRUE(change(*files));
    const int calls = probe.total_calls();
    reference.close();
    const std::vector<std::uint8_t> changed = reference.bytes();
    ASSERT_NE(changed, old_image);

    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE(probe.describe(k));
        ImageOnMemory disk(old_image);
        FaultyFileOps faulty(&disk.host);
        files::FileOps* layer = disk.open(&faulty);
        ASSERT_NE(layer, nullptr);
        faulty.reset();
        faulty.fail_any_call(k);
        const bool succeeded = change(*layer);
        EXPECT_EQ(disk.bytes(), succeeded ? changed : old_image);
        disk.close();
        EXPECT_FALSE(disk.host.contents(kJournal));
    }
}

// A single failing call anywhere in a save leaves the old or the new image at once, and the
// save says which.
TEST(FatDiskImage, FailedCallLeavesTheOldImageOrASuccessfulSave) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 7));
    const std::string region = pattern(732, 8);
    expect_old_image_or_success(
        fat.bytes(), [&](files::FileOps& files) { return save(files, "OC3.DAT", 0, region); });
}

// The same for a creation: the image without the new file, or with all of it.
TEST(FatDiskImage, FailedCallLeavesTheOldImageOrACreatedFile) {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 7));
    const std::string content = pattern(1500, 9);
    expect_old_image_or_success(fat.bytes(), [&](files::FileOps& files) {
        return files::create_file_with(files, "NEW.DAT", [&](std::vector<std::uint8_t>& bytes) {
                   bytes.assign(content.begin(), content.end());
                   return true;
               }) == files::CreationOutcome::created;
    });
}

// A creation that finds no room fails and leaves the image byte for byte as it was, the
// deleted entry it had taken for the new file's included.
TEST(FatDiskImage, CreationOnAFullVolumeLeavesTheImageAsItWas) {
    FatImageBuilder fat(Type::fat12_tiny);
    fat.add_file(0, "OC3     DAT", pattern(732, 7));  // two clusters
    const std::size_t clusters = (fat.bytes().size() - fat.data_offset()) / fat.cluster_bytes();
    fat.add_file(0, "FILL    BIN", pattern((clusters - 3) * fat.cluster_bytes(), 8));
    // Deleted as DOS deletes: the first byte of its slot, the directory's last, and its one
    // cluster, the only one free.
    const std::size_t gone = fat.add_file(0, "GONE    TXT", pattern(10, 9));
    const auto gone_cluster =
        static_cast<std::uint32_t>(fat.bytes()[gone + 26] | (fat.bytes()[gone + 27] << 8));
    fat.bytes()[gone] = 0xE5;
    fat.set_fat(gone_cluster, 0);
    const std::string content = pattern(1500, 10);  // three clusters
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "bytes made at once" : "written piece by piece");
        ImageOnMemory disk(fat.bytes());
        files::FileOps* files = disk.open();
        ASSERT_NE(files, nullptr) << disk.image->error;
        if (whole) {
            EXPECT_EQ(files::create_file_with(*files, "NEW.DAT",
                                              [&](std::vector<std::uint8_t>& bytes) {
                                                  bytes.assign(content.begin(), content.end());
                                                  return true;
                                              }),
                      files::CreationOutcome::not_written);
        } else {
            const int fd = files->open("NEW.DAT", O_WRONLY | O_CREAT | O_EXCL, 0666);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(files->write(fd, content.data(), content.size()), -1);
            EXPECT_EQ(errno, ENOSPC);
            files->close(fd);
            EXPECT_EQ(files->unlink("NEW.DAT"), 0);
        }
        disk.close();
        EXPECT_EQ(disk.bytes(), fat.bytes());
    }
}

}  // namespace
}  // namespace orbiconf::testing
