// The power-loss model of the test file system: what reaches the disk, and what a power cut
// leaves of what did not.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/power_loss_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Fate = PowerLossFileOps::Fate;
using Personality = MemoryFileOps::Personality;

Bytes filled(std::size_t size, std::uint8_t value) {
    return Bytes(size, value);
}

std::string text(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

// An fsync of the returned descriptor is what makes new, renamed and removed names in that
// directory durable; the files' contents need their own.
int open_directory(PowerLossFileOps& files, const char* path) {
    return files.open(path, O_RDONLY | O_DIRECTORY);
}

TEST(PowerLossModel, AWriteIsOnTheDiskOnlyOnceItsFileIsSynced) {
    PowerLossFileOps files;
    // What put_file stores counts as already on the disk: the pending list below holds the pwrite
    // alone, shown as its offset and length, 0+3.
    files.put_file("f", Bytes{'o', 'l', 'd'});
    const int fd = files.open("f", O_WRONLY);
    ASSERT_EQ(files.pwrite(fd, "new", 3, 0), 3);
    ASSERT_EQ(files.pending(), std::vector<std::string>{"write /scratch/f 0+3"});
    // The number is a seed: 0 loses every pending change and 1 keeps them all. The result is a
    // separate file system, so the live one can be cut again with another seed and then carry on.
    EXPECT_EQ(text(files.after_power_loss(0u)->contents("f")), "old");
    EXPECT_EQ(text(files.after_power_loss(1u)->contents("f")), "new");
    ASSERT_EQ(files.fsync(fd), 0);
    EXPECT_TRUE(files.pending().empty());
    EXPECT_EQ(text(files.after_power_loss(0u)->contents("f")), "new");
}

TEST(PowerLossModel, ASyncOfAnotherFileOrOfTheDirectoryLeavesTheWritePending) {
    PowerLossFileOps files;
    files.put_file("f", Bytes{'o'});
    files.put_file("g", Bytes{'o'});
    const int f = files.open("f", O_WRONLY);
    const int g = files.open("g", O_WRONLY);
    const int directory = open_directory(files, ".");
    ASSERT_EQ(files.write(f, "n", 1), 1);
    ASSERT_EQ(files.write(g, "n", 1), 1);
    // Neither this sync nor the directory's covers the contents of f, so its write is still lost
    // while g keeps its new byte.
    ASSERT_EQ(files.fsync(g), 0);
    ASSERT_EQ(files.fsync(directory), 0);
    const auto after = files.after_power_loss(0u);
    EXPECT_EQ(text(after->contents("f")), "o");
    EXPECT_EQ(text(after->contents("g")), "n");
}

TEST(PowerLossModel, AnySyncedDescriptorOnTheFileMakesItsWritesDurable) {
    PowerLossFileOps files;
    files.put_file("f", Bytes{'o'});
    const int writer = files.open("f", O_WRONLY);
    const int reader = files.open("f", O_RDONLY);
    ASSERT_EQ(files.write(writer, "n", 1), 1);
    // A close is no sync, so the write is still pending here. It belongs to the file and not to
    // the descriptor, which is why the sync of a read-only descriptor settles it after the writer
    // has gone.
    ASSERT_EQ(files.close(writer), 0);
    ASSERT_EQ(files.fsync(reader), 0);
    EXPECT_EQ(text(files.after_power_loss(0u)->contents("f")), "n");
}

TEST(PowerLossModel, ATruncationIsPendingLikeAWrite) {
    PowerLossFileOps files;
    files.put_file("f", Bytes{'a', 'b', 'c'});
    const int fd = files.open("f", O_WRONLY);
    ASSERT_EQ(files.ftruncate(fd, 1), 0);
    EXPECT_EQ(text(files.after_power_loss(0u)->contents("f")), "abc");
    EXPECT_EQ(text(files.after_power_loss(1u)->contents("f")), "a");
    // Truncating at open adds a second pending change after the ftruncate. Fates are matched in
    // the order of the calls, so kept then lost stops at length 1, "a", and not at the empty file.
    ASSERT_GE(files.open("f", O_WRONLY | O_TRUNC), 0);
    EXPECT_EQ(text(files.contents("f")), "");
    EXPECT_EQ(
        text(files.after_power_loss(std::vector<Fate>{Fate::kept, Fate::lost})->contents("f")),
        "a");
}

TEST(PowerLossModel, ANewFileNeedsItsDirectorySyncedAndItsOwnSync) {
    struct Case {
        bool sync_file;
        bool sync_directory;
        // The file's sync alone saves bytes that no name leads to, and the directory's alone saves
        // a name with no bytes behind it. Only both together bring back "data".
        const char* survives;  // after every pending change is lost
    } const cases[] = {
        {false, false, "<none>"},
        {true, false, "<none>"},
        {false, true, ""},
        {true, true, "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("file synced ") + (c.sync_file ? "yes" : "no") +
                     ", directory synced " + (c.sync_directory ? "yes" : "no"));
        PowerLossFileOps files;
        const int fd = files.open("new", O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_EQ(files.write(fd, "data", 4), 4);
        if (c.sync_file) {
            ASSERT_EQ(files.fsync(fd), 0);
        }
        if (c.sync_directory) {
            const int directory = open_directory(files, "/scratch");
            ASSERT_EQ(files.fsync(directory), 0);
        }
        const auto after = files.after_power_loss(0u);
        EXPECT_EQ(text(after->contents("new")), c.survives);
        if (c.sync_file && c.sync_directory) {
            EXPECT_TRUE(files.pending().empty());
            struct stat info {};
            ASSERT_EQ(after->stat("new", &info), 0);
            // The mask drops the file type bits of st_mode, leaving the permissions, which must
            // survive along with the entry.
            EXPECT_EQ(info.st_mode & 07777, 0600u);
        }
    }
}

TEST(PowerLossModel, OnFatTheFilesSyncWritesItsEntryToo) {
    for (const Personality& personality :
         {MemoryFileOps::fat_through_kernel(), MemoryFileOps::fat_through_fuse()}) {
        SCOPED_TRACE(personality.name);
        PowerLossFileOps files("/scratch", personality);
        const int fd = files.open("NEW", O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_EQ(files.write(fd, "data", 4), 4);
        // No directory sync follows. On the default personality the same calls leave no file, as
        // the case {true, false} of the test above shows.
        ASSERT_EQ(files.fsync(fd), 0);
        EXPECT_EQ(text(files.after_power_loss(0u)->contents("NEW")), "data");
    }
}

TEST(PowerLossModel, ALostCreationTakesTheFileAndEveryLaterChangeOfItAway) {
    PowerLossFileOps files;
    files.put_file("target", Bytes{'o', 'l', 'd'});
    const int fd = files.open(".tmp", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_EQ(files.write(fd, "new", 3), 3);
    // Syncing before the rename settles the contents, so just the entry and the rename are left
    // pending. The target then holds all of the old bytes or all of the new ones in the four
    // outcomes below, never a part.
    ASSERT_EQ(files.fsync(fd), 0);
    ASSERT_EQ(files.close(fd), 0);
    ASSERT_EQ(files.rename(".tmp", "target"), 0);
    ASSERT_EQ(files.pending(), (std::vector<std::string>{"entry /scratch/.tmp",
                                                         "rename /scratch/.tmp -> "
                                                         "/scratch/target"}));
    struct Case {
        std::vector<Fate> fates;
        const char* target;
        bool temporary_left;
    } const cases[] = {
        {{Fate::lost, Fate::lost}, "old", false},
        {{Fate::kept, Fate::lost}, "old", true},
        {{Fate::lost, Fate::kept}, "old", false},  // nothing to rename: the creation was lost
        {{Fate::kept, Fate::kept}, "new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(PowerLossFileOps::fate_name(c.fates[0])) + ", " +
                     PowerLossFileOps::fate_name(c.fates[1]));
        // The fates go by position in the pending list, the entry first and the rename second.
        // With the entry kept and the rename lost, the temporary stays beside the old target, a
        // leftover that a save has to reckon with.
        const auto after = files.after_power_loss(c.fates);
        EXPECT_EQ(text(after->contents("target")), c.target);
        EXPECT_EQ(after->contents(".tmp").has_value(), c.temporary_left);
    }
}

TEST(PowerLossModel, AnUnlinkOrARenameWaitsForItsDirectory) {
    PowerLossFileOps files;
    files.put_file("a", Bytes{'a'});
    files.put_file("b", Bytes{'b'});
    ASSERT_EQ(files.unlink("a"), 0);
    ASSERT_EQ(files.rename("b", "c"), 0);
    // With both changes lost the two old names are back and c was never there. Keeping just the
    // first takes a away and leaves b under its old name.
    auto after = files.after_power_loss(0u);
    EXPECT_EQ(after->all_paths(),
              (std::vector<std::string>{"/", "/scratch", "/scratch/a", "/scratch/b"}));
    after = files.after_power_loss(std::vector<Fate>{Fate::kept, Fate::lost});
    EXPECT_EQ(after->all_paths(), (std::vector<std::string>{"/", "/scratch", "/scratch/b"}));
    const int directory = open_directory(files, ".");
    // One sync of the directory settles both changes, so even the seed that loses everything now
    // finds c alone.
    ASSERT_EQ(files.fsync(directory), 0);
    after = files.after_power_loss(0u);
    EXPECT_EQ(after->all_paths(), (std::vector<std::string>{"/", "/scratch", "/scratch/c"}));
}

TEST(PowerLossModel, TheSyncOfOneDirectoryLeavesAnothersChangesPending) {
    PowerLossFileOps files;
    // Like put_file, make_directory is on the disk at once: the directory survives below although
    // /scratch itself isn't synced.
    ASSERT_TRUE(files.make_directory("/scratch/state"));
    ASSERT_GE(files.open("/scratch/state/journal", O_WRONLY | O_CREAT | O_EXCL, 0600), 0);
    ASSERT_GE(files.open("/scratch/beside", O_WRONLY | O_CREAT | O_EXCL, 0600), 0);
    const int state = open_directory(files, "/scratch/state");
    ASSERT_EQ(files.fsync(state), 0);
    const auto after = files.after_power_loss(0u);
    // The entry alone is asked for: the sync was of the directory, and the file was never written
    // to.
    EXPECT_TRUE(after->contents("/scratch/state/journal").has_value());
    EXPECT_FALSE(after->contents("/scratch/beside").has_value());
}

// A write of two sectors and a half starting mid-sector: 100+1200 crosses 512 and 1024.
TEST(PowerLossModel, ATornWriteKeepsOneSideOfASectorBoundary) {
    PowerLossFileOps files;
    files.put_file("f", filled(2048, 'o'));
    const int fd = files.open("f", O_WRONLY);
    const Bytes region = filled(1200, 'n');
    ASSERT_EQ(files.pwrite(fd, region.data(), region.size(), 100), 1200);
    struct Case {
        Fate fate;
        // The range is half open, and 0 to 0 stands for no new bytes at all. A torn write splits
        // at 1024: the head keeps 924 bytes, 100 to 1023, and the tail 276, 1024 to 1299.
        std::size_t new_from, new_to;  // the bytes that hold 'n' afterwards
    } const cases[] = {
        {Fate::kept, 100, 1300},
        {Fate::lost, 0, 0},
        {Fate::torn_head, 100, 1024},  // the middle boundary of 512 and 1024
        {Fate::torn_tail, 1024, 1300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PowerLossFileOps::fate_name(c.fate));
        const Bytes after = *files.after_power_loss(std::vector<Fate>{c.fate})->contents("f");
        // The write ends at 1300, inside the file, so the length must stay 2048 whatever its fate.
        ASSERT_EQ(after.size(), 2048u);
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool fresh = i >= c.new_from && i < c.new_to;
            ASSERT_EQ(after[i], fresh ? 'n' : 'o') << "byte " << i;
        }
    }
}

TEST(PowerLossModel, AWriteInsideOneSectorCannotTear) {
    PowerLossFileOps files;
    files.put_file("f", filled(1024, 'o'));
    const int fd = files.open("f", O_WRONLY);
    // A tear needs a multiple of 512 strictly inside the write. Bytes 511 and 512 have one between
    // them, while 600 and 601 share a sector, so a torn fate there amounts to a lost one.
    ASSERT_EQ(files.pwrite(fd, "nn", 2, 511), 2);
    ASSERT_EQ(files.pwrite(fd, "mm", 2, 600), 2);
    const Bytes torn =
        *files.after_power_loss(std::vector<Fate>{Fate::torn_head, Fate::torn_tail})->contents("f");
    EXPECT_EQ(torn[511], 'n');  // 511+2 crosses 512: its head stays
    EXPECT_EQ(torn[512], 'o');
    EXPECT_EQ(torn[600], 'o');  // 600+2 lies inside one sector: lost, not torn
    EXPECT_EQ(torn[601], 'o');
}

TEST(PowerLossModel, AGrowingWriteLostLeavesTheOldLength) {
    PowerLossFileOps files;
    files.put_file("f", filled(10, 'o'));
    const int fd = files.open("f", O_WRONLY);
    // One byte at offset 1023 grows the file from 10 to 1024 bytes. The new length is part of the
    // same pending change, so losing the write takes the growth back too.
    ASSERT_EQ(files.pwrite(fd, "n", 1, 1023), 1);
    EXPECT_EQ(files.after_power_loss(0u)->contents("f")->size(), 10u);
    EXPECT_EQ(files.after_power_loss(1u)->contents("f")->size(), 1024u);
}

TEST(PowerLossModel, FromTheCrashingCallOnNothingHappensAndEveryCallFails) {
    PowerLossFileOps files;
    files.put_file("f", Bytes{'o'});
    // Calls are numbered from 1, and the numbered call itself already fails. Setting up with
    // put_file doesn't count.
    files.crash_at_call(3);
    const int fd = files.open("f", O_RDWR);  // call 1
    ASSERT_GE(fd, 0);
    ASSERT_EQ(files.write(fd, "n", 1), 1);  // call 2
    EXPECT_FALSE(files.crashed());
    errno = 0;
    EXPECT_EQ(files.fsync(fd), -1);  // call 3: the power is gone
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(files.crashed());
    EXPECT_EQ(files.pwrite(fd, "m", 1, 0), -1);
    EXPECT_EQ(files.unlink("f"), -1);
    EXPECT_EQ(files.open("g", O_WRONLY | O_CREAT, 0600), -1);
    // Refused calls are counted as well: open, write, the fsync that meets the cut, then pwrite,
    // unlink and open make 6. The queries, such as crashed(), are not.
    EXPECT_EQ(files.calls(), 6);
    // The refused pwrite and unlink left no trace, neither in the pending list nor in the live
    // bytes below.
    EXPECT_EQ(files.pending(), std::vector<std::string>{"write /scratch/f 0+1"});
    EXPECT_EQ(text(files.contents("f")), "n");  // the live bytes, never synced
    EXPECT_EQ(text(files.after_power_loss(0u)->contents("f")), "o");
}

TEST(PowerLossModel, TheNextRunStartsAfreshWithTheSamePersonality) {
    PowerLossFileOps files("/scratch", MemoryFileOps::fat_through_kernel());
    files.put_file("f", Bytes{'o'});
    const int fd = files.open("f", O_RDWR);
    ASSERT_EQ(files.lock_exclusive(fd), 0);
    // The crash is set for a call that is not made before the cut is taken: after_power_loss
    // doesn't need a crash to have happened, and the survivor must not inherit the plan, or its
    // first open would fail.
    files.crash_at_call(files.calls() + 1);
    const auto after = files.after_power_loss(0u);
    EXPECT_EQ(after->open_descriptors(), 0);
    EXPECT_EQ(after->calls(), 0);
    EXPECT_FALSE(after->crashed());
    const int again = after->open("f", O_RDWR);
    EXPECT_EQ(after->lock_exclusive(again), 0);  // the lock died with the power
    EXPECT_EQ(after->file_system_family(again), files::FileSystemFamily::fat);
    ASSERT_EQ(after->make_directory("/scratch/sub"), true);
    EXPECT_EQ(after->link("f", "sub/g"), -1);  // FAT's quirks hold on the survivor too
}

TEST(PowerLossModel, OnFatATornCreationLeavesAnEntryWhoseChainCannotBeRead) {
    // On the default personality a torn entry is simply a lost one. On FAT the entry stays but its
    // contents can't be read, and through the kernel that failed read also turns the disk
    // read-only.
    struct Case {
        Personality personality;
        bool entry_left;
        bool read_only_after_reading;
    } const cases[] = {
        {Personality{}, false, false},
        {MemoryFileOps::fat_through_kernel(), true, true},
        {MemoryFileOps::fat_through_fuse(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.personality.name);
        PowerLossFileOps files("/scratch", c.personality);
        const int fd = files.open("JOURNAL", O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_EQ(files.write(fd, filled(700, 'j').data(), 700), 700);
        ASSERT_EQ(files.pending().size(), 2u);
        // The fates are for the entry and for the 700-byte write, in that order.
        const auto after = files.after_power_loss(std::vector<Fate>{Fate::torn_head, Fate::lost});
        struct stat info {};
        ASSERT_EQ(after->stat("JOURNAL", &info) == 0, c.entry_left);
        if (!c.entry_left) continue;
        // The entry shows the full length although the write was lost, so a size check alone can't
        // tell such a file from a whole one.
        EXPECT_EQ(info.st_size, 700);
        const int reader = after->open("JOURNAL", O_RDONLY);
        char byte = 0;
        errno = 0;
        EXPECT_EQ(after->pread(reader, &byte, 1, 0), -1);
        EXPECT_EQ(errno, EIO);
        errno = 0;
        // This has to come after the pread, since it is the failed read that turns the kernel's
        // FAT read-only. Creating another file shows that the whole disk is affected, not just the
        // torn one.
        const int writer = after->open("OTHER", O_WRONLY | O_CREAT, 0644);
        EXPECT_EQ(writer < 0, c.read_only_after_reading);
        if (writer < 0) {
            EXPECT_EQ(errno, EROFS);
        }
        // Where the disk went read-only the unreadable file can't be removed either; through FUSE
        // it can.
        EXPECT_EQ(after->unlink("JOURNAL") == 0, !c.read_only_after_reading);
    }
}

// An empty file has no cluster chain: its entry torn or not, it reads as empty.
TEST(PowerLossModel, OnFatATornCreationOfAnEmptyFileLeavesItReadable) {
    PowerLossFileOps files("/scratch", MemoryFileOps::fat_through_kernel());
    ASSERT_GE(files.open("JOURNAL", O_WRONLY | O_CREAT | O_EXCL, 0600), 0);
    // Seed 2 tears every pending change at its head; here the entry is the only one.
    const auto after = files.after_power_loss(2u);
    const int reader = after->open("JOURNAL", O_RDONLY);
    char byte = 0;
    // Zero is the end of the file, where the longer file of the test above gives -1 and EIO.
    EXPECT_EQ(after->read(reader, &byte, 1), 0);
}

TEST(PowerLossModel, FuseHidesAFileUnlinkedWhileOpenUntilItsLastClose) {
    PowerLossFileOps files("/scratch", MemoryFileOps::fat_through_fuse());
    files.put_file("J", Bytes{'j'});
    const int directory = open_directory(files, ".");
    const int fd = files.open("J", O_RDONLY);
    // The descriptor is still open, so the name is swapped for a hidden one and the directory
    // keeps one entry.
    ASSERT_EQ(files.unlink("J"), 0);
    const auto listed = files.list_directory(".");
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(listed->front().rfind(".fuse_hidden", 0), 0u) << listed->front();
    ASSERT_EQ(files.fsync(directory), 0);
    // A power cut before the close leaves the hidden file for good.
    const auto cut = files.after_power_loss(0u);
    EXPECT_EQ(cut->list_directory(".")->size(), 1u);
    // The last close removes the hidden file. That is a new change of the directory, so the
    // earlier sync doesn't cover it and a second one is needed before a cut finds the directory
    // empty.
    ASSERT_EQ(files.close(fd), 0);
    EXPECT_TRUE(files.list_directory(".")->empty());
    ASSERT_EQ(files.fsync(directory), 0);
    EXPECT_TRUE(files.after_power_loss(0u)->list_directory(".")->empty());
}

TEST(PowerLossModel, TheImageHostFileIsAFileLikeAnyOther) {
    PowerLossFileOps files;
    files.put_file("disk.img", filled(4096, 0));
    const int fd = files.open("disk.img", O_RDWR);
    const Bytes sector = filled(512, 's');
    ASSERT_EQ(files.pwrite(fd, sector.data(), 512, 1024), 512);
    ASSERT_EQ(files.fsync(fd), 0);
    // This second write comes after the sync and stays pending, so the cut keeps the sector at
    // 1024 and loses the one at 2048.
    ASSERT_EQ(files.pwrite(fd, sector.data(), 512, 2048), 512);
    const Bytes after = *files.after_power_loss(0u)->contents("disk.img");
    EXPECT_EQ(after[1024], 's');
    EXPECT_EQ(after[2048], 0);
}

// A FAT disk mounted on the server's directory, the state directory on the host's own
// file system: each keeps its quirks, across the power cut too.
TEST(PowerLossModel, EachMountKeepsItsOwnQuirks) {
    PowerLossFileOps files("/server");
    ASSERT_TRUE(files.make_directory("/state"));
    // The directory has to exist before it is mounted on, which the refused /missing below shows.
    ASSERT_TRUE(files.mount("/server", MemoryFileOps::fat_through_kernel()));
    EXPECT_FALSE(files.mount("/missing", MemoryFileOps::fat_through_kernel()));
    files.put_file("/server/F", Bytes{'f'});
    files.put_file("/state/J", Bytes{'j'});
    struct stat on_fat {};
    struct stat on_host {};
    ASSERT_EQ(files.stat("/server/F", &on_fat), 0);
    ASSERT_EQ(files.stat("/state/J", &on_host), 0);
    // Different device numbers let code tell that two paths lie on different mounts, as on a real
    // system.
    EXPECT_NE(on_fat.st_dev, on_host.st_dev);
    EXPECT_EQ(files.link("/server/F", "/server/G"), -1);  // FAT has no links
    EXPECT_EQ(files.link("/state/J", "/state/K"), 0);
    errno = 0;
    // A rename can't cross from one mount to the other, so a file in the state directory can't be
    // moved into place on the server's disk this way.
    EXPECT_EQ(files.rename("/state/J", "/server/J"), -1);
    EXPECT_EQ(errno, EXDEV);
    // A new file's own sync writes its entry on FAT only.
    for (const char* path : {"/server/NEW", "/state/NEW"}) {
        const int fd = files.open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_EQ(files.write(fd, "n", 1), 1);
        ASSERT_EQ(files.fsync(fd), 0);
        EXPECT_EQ(files.file_system_family(fd), std::string(path) == "/server/NEW"
                                                    ? files::FileSystemFamily::fat
                                                    : files::FileSystemFamily::other);
    }
    const auto after = files.after_power_loss(0u);
    EXPECT_TRUE(after->contents("/server/NEW").has_value());
    EXPECT_FALSE(after->contents("/state/NEW").has_value());
    EXPECT_FALSE(after->contents("/state/K").has_value());  // the link was never synced
    EXPECT_EQ(after->link("/server/F", "/server/G"), -1);
    // This works just because the first link was lost in the cut: had /state/K survived, the name
    // would be taken.
    EXPECT_EQ(after->link("/state/J", "/state/K"), 0);
}

TEST(PowerLossModel, SeedsGiveUniformFatesFirstThenDrawnOnes) {
    using P = PowerLossFileOps;
    EXPECT_EQ(P::fates_for_seed(0, 2), (std::vector<Fate>{Fate::lost, Fate::lost}));
    EXPECT_EQ(P::fates_for_seed(1, 2), (std::vector<Fate>{Fate::kept, Fate::kept}));
    EXPECT_EQ(P::fates_for_seed(2, 1), std::vector<Fate>{Fate::torn_head});
    EXPECT_EQ(P::fates_for_seed(3, 1), std::vector<Fate>{Fate::torn_tail});
    // The same seed and count give the same list, so a failure found with a drawn seed can be run
    // again.
    EXPECT_EQ(P::fates_for_seed(17, 40), P::fates_for_seed(17, 40));
    const std::vector<Fate> drawn = P::fates_for_seed(17, 40);
    for (Fate fate : {Fate::kept, Fate::lost, Fate::torn_head, Fate::torn_tail}) {
        // All four fates must turn up among the 40 drawn. This rests on what seed 17 happens to
        // give, so a change in how fates are drawn may call for another seed here.
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), fate), 0) << P::fate_name(fate);
    }
    const auto all = P::every_fate_combination(2);
    // Four fates for each of two changes make 4 * 4 = 16 lists, and the set shows that none is
    // repeated. The number grows fourfold with each further change: five already give 1024.
    ASSERT_EQ(all.size(), 16u);
    EXPECT_EQ(std::set<std::vector<Fate>>(all.begin(), all.end()).size(), 16u);
}

}  // namespace
}  // namespace orbiconf::testing
