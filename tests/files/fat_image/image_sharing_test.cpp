// An image shared with other programs: one that another program writes (an emulator that
// has it mounted, QEMU's locks) is consulted only; an edited one carries the locks that keep
// an emulator off it.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "files/fat_image/disk_image.hpp"
#include "files/fat_image/rollback_journal.hpp"
#include "files/file_reading.hpp"
#include "files/safe_save.hpp"
#include "support/fat_image_fixture.hpp"
#include "support/faulty_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Type = FatImageBuilder::Type;
using Op = FaultyFileOps::Op;

constexpr const char* kJournal = ".disk.img.orbiconf-journal";

bool save(files::FileOps& files, const std::string& name, const std::string& region) {
    return files::save_region(files, name, 0, reinterpret_cast<const std::uint8_t*>(region.data()),
                              region.size());
}

FatImageBuilder image_with_a_file() {
    FatImageBuilder fat(Type::fat12_floppy);
    fat.add_file(0, "OC3     DAT", pattern(732, 1));
    return fat;
}

// Consulted only: the file reads, nothing writes, the image stays as it was.
void expect_consulted_only(ImageOnMemory& disk, FatImageBuilder& fat) {
    files::FileOps* files = disk.image->files.get();
    ASSERT_NE(files, nullptr) << disk.image->error;
    EXPECT_TRUE(disk.image->read_only);
    EXPECT_TRUE(disk.image->held_elsewhere);
    EXPECT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 1));
    EXPECT_EQ(files->open("OC3.DAT", O_RDWR), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_FALSE(save(*files, "OC3.DAT", "x"));
    disk.close();
    EXPECT_EQ(disk.bytes(), fat.bytes());
    EXPECT_FALSE(disk.host.contents(kJournal));
}

TEST(FatImageSharing, ImageAnotherProgramHoldsOpenForWritingIsConsultedOnly) {
    FatImageBuilder fat = image_with_a_file();
    ImageOnMemory disk(fat.bytes());
    // DOSBox with the image mounted holds it so, and locks nothing.
    const int emulator = disk.host.open("disk.img", O_RDWR);
    ASSERT_GE(emulator, 0);
    disk.open();
    expect_consulted_only(disk, fat);
    disk.host.close(emulator);
    ASSERT_NE(disk.open(), nullptr);
    EXPECT_FALSE(disk.image->read_only);
    EXPECT_FALSE(disk.image->held_elsewhere);
}

TEST(FatImageSharing, ImageUnderAnEmulatorsLocksIsConsultedOnly) {
    FatImageBuilder fat = image_with_a_file();
    ImageOnMemory disk(fat.bytes());
    disk.host.hold_as_emulator("disk.img");
    disk.open();
    expect_consulted_only(disk, fat);
}

TEST(FatImageSharing, EditedImageHoldsLocksThatKeepAnEmulatorOff) {
    FatImageBuilder fat = image_with_a_file();
    ImageOnMemory disk(fat.bytes());
    ASSERT_NE(disk.open(), nullptr) << disk.image->error;
    const int emulator = disk.host.open("disk.img", O_RDWR);
    EXPECT_EQ(disk.host.lock_image_bytes(emulator), -1);
    EXPECT_EQ(errno, EAGAIN);
    disk.close();
    EXPECT_EQ(disk.host.lock_image_bytes(emulator), 0);
    disk.host.close(emulator);
}

TEST(FatImageSharing, ReadOnlyImageTakesNoEmulatorLocks) {
    FatImageBuilder fat = image_with_a_file();
    ImageOnMemory disk(fat.bytes(), 0444);
    ASSERT_NE(disk.open(), nullptr) << disk.image->error;
    EXPECT_FALSE(disk.image->held_elsewhere);
    const int emulator = disk.host.open("disk.img", O_RDONLY);
    EXPECT_EQ(disk.host.lock_image_bytes(emulator), 0);
    disk.host.close(emulator);
}

// Where the system cannot tell (no lease for a user who does not own the image, a file
// system without such locks), the run's own lock still guards the image, which is edited.
TEST(FatImageSharing, NoAnswerFromTheSystemLeavesTheImageEditable) {
    struct Case {
        const char* why;
        Op op;
        int error;
    };
    const Case cases[] = {
        {"lease refused to a user who does not own the image", Op::written_elsewhere, EACCES},
        {"no leases on this file system", Op::written_elsewhere, EINVAL},
        {"no byte-range locks on this file system", Op::lock_image_bytes, ENOLCK},
        {"byte-range locks too old a kernel for", Op::lock_image_bytes, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FatImageBuilder fat = image_with_a_file();
        ImageOnMemory disk(fat.bytes());
        FaultyFileOps faulty(&disk.host);
        faulty.fail_call(c.op, 1, c.error);
        files::FileOps* files = disk.open(&faulty);
        ASSERT_NE(files, nullptr) << disk.image->error;
        EXPECT_TRUE(faulty.fault_fired());
        EXPECT_FALSE(disk.image->read_only);
        EXPECT_TRUE(save(*files, "OC3.DAT", "x"));
        disk.close();
        EXPECT_NE(disk.bytes(), fat.bytes());
    }
}

// A cut run's journal cannot be put right while another program writes the image: the image
// is refused whole, the journal kept for a later start.
TEST(FatImageSharing, JournalOnAnImageAnotherProgramWritesRefusesIt) {
    FatImageBuilder fat = image_with_a_file();
    ImageOnMemory disk(fat.bytes());
    const std::vector<std::uint8_t> journal =
        files::fat::encode_journal({{fat.cluster_offset(2), std::vector<std::uint8_t>(512, 7)}});
    disk.host.put_file(kJournal, journal);
    disk.host.hold_as_emulator("disk.img");
    EXPECT_EQ(disk.open(), nullptr);
    EXPECT_EQ(disk.image->error, files::fat::kImageHeldElsewhere);
    disk.close();
    EXPECT_EQ(disk.bytes(), fat.bytes());
    EXPECT_EQ(disk.host.contents(kJournal), journal);
}

// Another program (mtools) writing the image between two calls: what it wrote is what the
// next call reads, and a save then keeps it.
TEST(FatImageSharing, WhatAnotherProgramWritesBetweenCallsIsReadAfresh) {
    FatImageBuilder fat = image_with_a_file();
    ImageOnMemory disk(fat.bytes());
    files::FileOps* files = disk.open();
    ASSERT_NE(files, nullptr) << disk.image->error;
    ASSERT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 1));
    // Its bytes changed in place, and a new file's entry beside it.
    const int other = disk.host.open("disk.img", O_RDWR);
    const std::string changed = pattern(732, 2);
    ASSERT_EQ(disk.host.pwrite(other, changed.data(), changed.size(),
                               static_cast<off_t>(fat.cluster_offset(2))),
              static_cast<ssize_t>(changed.size()));
    FatImageBuilder with_new_entry = image_with_a_file();
    with_new_entry.add_file(0, "OTHER   TXT", "");
    const std::size_t slot = with_new_entry.root_offset() + 32;
    ASSERT_EQ(
        disk.host.pwrite(other, with_new_entry.bytes().data() + slot, 32, static_cast<off_t>(slot)),
        32);
    disk.host.close(other);
    EXPECT_EQ(read_all(*files, "OC3.DAT"), changed);
    struct stat info;
    EXPECT_EQ(files->stat("OTHER.TXT", &info), 0);
    EXPECT_TRUE(save(*files, "OC3.DAT", "x"));
    EXPECT_EQ(files->stat("OTHER.TXT", &info), 0) << "the save's entry sector dropped it";
    disk.close();
    ImageOnMemory after(disk.bytes());
    files = after.open();
    ASSERT_NE(files, nullptr) << after.image->error;
    EXPECT_EQ(read_all(*files, "OC3.DAT"), "x" + changed.substr(1));
    EXPECT_EQ(files->stat("OTHER.TXT", &info), 0);
}

// An image file changed too recently for a later write to show in its times: its sectors
// are read again at each call; once its times have settled, the sectors read are kept.
TEST(FatImageSharing, SectorsKeptOnlyWhileTheImagesTimesTellAWrite) {
    class RecentImage : public FaultyFileOps {
    public:
        using FaultyFileOps::FaultyFileOps;
        bool recent = true;
        int fstat(int fd, struct stat* info) override {
            const int result = FaultyFileOps::fstat(fd, info);
            if (result == 0 && recent) info->st_mtime = info->st_ctime = std::time(nullptr);
            return result;
        }
    };
    for (const bool recent : {true, false}) {
        SCOPED_TRACE(recent ? "changed a moment ago" : "settled");
        FatImageBuilder fat = image_with_a_file();
        ImageOnMemory disk(fat.bytes());
        RecentImage host(&disk.host);
        host.recent = recent;
        files::FileOps* files = disk.open(&host);
        ASSERT_NE(files, nullptr) << disk.image->error;
        ASSERT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 1));
        const int before = host.calls(Op::pread);
        ASSERT_EQ(read_all(*files, "OC3.DAT"), pattern(732, 1));
        EXPECT_EQ(host.calls(Op::pread) > before, recent);
        disk.close();
    }
}

// A cut save's journal put back only over sectors that still hold its old bytes or those
// the save wrote: anything else another program wrote since, which a rollback would undo.
TEST(FatImageSharing, RollbackOnlyWhereTheImageHoldsTheOldOrTheCutSavesBytes) {
    struct Case {
        const char* why;
        int holds;  // the seed of the pattern the sector holds at the start
        bool rolled_back;
    };
    const Case cases[] = {
        {"the cut save's bytes", 2, true},
        {"the old bytes: the save was cut before it", 1, true},
        {"another program's bytes", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FatImageBuilder fat(Type::fat12_floppy);
        fat.add_file(0, "OC3     DAT", pattern(512, 1));
        const std::size_t sector = fat.cluster_offset(2);
        const std::string old_bytes = pattern(512, 1);
        const std::string written = pattern(512, 2);
        files::fat::SavedSpan span{
            sector, std::vector<std::uint8_t>(old_bytes.begin(), old_bytes.end()),
            files::fat::span_checksum(reinterpret_cast<const std::uint8_t*>(written.data()),
                                      written.size())};
        const std::vector<std::uint8_t> journal = files::fat::encode_journal({span});
        std::vector<std::uint8_t> cut = fat.bytes();
        const std::string held = pattern(512, c.holds);
        std::copy(held.begin(), held.end(), cut.begin() + static_cast<std::ptrdiff_t>(sector));
        ImageOnMemory disk(cut);
        disk.host.put_file(kJournal, journal);
        files::FileOps* files = disk.open();
        if (c.rolled_back) {
            ASSERT_NE(files, nullptr) << disk.image->error;
            EXPECT_EQ(disk.image->recovery, files::fat::Recovery::rolled_back);
            EXPECT_FALSE(disk.host.contents(kJournal));
            disk.close();
            EXPECT_EQ(disk.bytes(), fat.bytes());
        } else {
            EXPECT_EQ(files, nullptr);
            EXPECT_NE(disk.image->error.find("fsck.vfat"), std::string::npos) << disk.image->error;
            EXPECT_NE(disk.image->error.find(kJournal), std::string::npos) << disk.image->error;
            disk.close();
            EXPECT_EQ(disk.bytes(), cut);
            EXPECT_EQ(disk.host.contents(kJournal), journal);
        }
    }
}

}  // namespace
}  // namespace orbiconf::testing
