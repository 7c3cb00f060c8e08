/*
 * Checks that laying a region of bytes over an existing file gives the whole new content or a
 * reported failure. An ordinary file is replaced: a temporary is written and synced, renamed over
 * the target, and the directory is synced. Where a replacement would lose hard links, or owner and
 * mode cannot be given, or no temporary can be made, the file is written in place, which the tests
 * recognise by its unchanged inode. FaultyFileOps fail single calls to show what each failure
 * leaves behind. The last test raises a signal in mid-save and expects it to wait.
 */
#include "files/safe_save.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/faulty_file_ops.hpp"
#include "support/file_creation.hpp"
#include "support/file_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;

// Short form for tests that do not ask for the lock. The length comes from the string's size, so
// zero bytes in the region count like any others.
bool save(files::FileOps& files, const std::string& name, std::size_t offset,
          const std::string& region) {
    return files::save_region(files, name, offset, data(region), region.size());
}

TEST(SafeSave, RegionLaidOverTheOldBytes) {
    struct Case {
        const char* why;
        std::size_t old_size;
        std::size_t offset;
        std::size_t size;
    };
    const Case cases[] = {
        {"1024-byte file, whole region", 1024, 0, 1024},
        {"bytes after 1024 survive", 1300, 0, 1024},
        {"region inside the file", 1024, 100, 10},
        {"short file grows to the region's end", 500, 0, 1024},
        {"empty file", 0, 0, 1024},
        {"region past the end leaves zeros between", 10, 20, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedTempDir dir;
        const std::string old_bytes = pattern(c.old_size, 3);
        const std::string region = pattern(c.size, 90);
        make_file("PRINTER.SYS", old_bytes);
        // Expected are the old bytes before the region, zeros up to its offset, the region, and
        // the old bytes after it. Old size 10, offset 20 and size 4 give 10 old bytes, 10 zeros
        // and 4 new ones, 24 in all. With 1024, 100 and 10 there are 100 old bytes, no zeros, 10
        // new ones, and the old bytes from 110 on.
        std::string expected = old_bytes.substr(0, std::min(c.offset, c.old_size));
        expected += std::string(c.offset - expected.size(), '\0') + region;
        // A save never shortens the file: in the 1300-byte row the 276 bytes after 1024 stay.
        if (c.offset + c.size < c.old_size) expected += old_bytes.substr(c.offset + c.size);

        files::FileOps files;
        // Asked for in small letters, the file is found as PRINTER.SYS and keeps that spelling.
        EXPECT_TRUE(save(files, "printer.sys", c.offset, region));
        EXPECT_EQ(read_file("PRINTER.SYS"), expected);
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
    }
}

TEST(SafeSave, UnchangedRegionGivesTheSameBytes) {
    ScopedTempDir dir;
    const std::string bytes = pattern(1024, 5);
    make_file("PRINTER.SYS", bytes);
    files::FileOps files;
    EXPECT_TRUE(save(files, "PRINTER.SYS", 0, bytes));
    EXPECT_EQ(read_file("PRINTER.SYS"), bytes);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

TEST(SafeSave, ShortTransfersAndInterruptsStillWriteEverything) {
    ScopedTempDir dir;
    const std::string old_bytes = pattern(1100, 7);
    const std::string region = pattern(1024, 8);
    make_file("PRINTER.SYS", old_bytes);
    FaultyFileOps files;
    // 1100 bytes at 100 a call take at least 11 writes, and the interrupted third one adds
    // another, hence more than 11. Stopping at a short count would cut the file, and taking EINTR
    // for an error would fail a save that can go on.
    files.limit_transfers(100);
    files.fail_call(Op::read, 2, EINTR);
    files.fail_call(Op::write, 3, EINTR);
    EXPECT_TRUE(save(files, "PRINTER.SYS", 0, region));
    EXPECT_EQ(read_file("PRINTER.SYS"), region + old_bytes.substr(1024));
    EXPECT_GT(files.calls(Op::write), 11) << "1100 bytes in writes of at most 100";
}

TEST(SafeSave, NoSingleFailingCallSpoilsTheFile) {
    const std::string old_bytes = pattern(1100, 11);
    const std::string region = pattern(1024, 12);
    const std::string saved = region + old_bytes.substr(1024);

    // An undisturbed save records the order of calls. The rename's place in it divides the trials:
    // up to it the old file stands, after it the new one.
    FaultyFileOps probe;
    {
        ScopedTempDir dir;
        make_file("PRINTER.SYS", old_bytes, 0640);
        ASSERT_TRUE(save(probe, "PRINTER.SYS", 0, region));
    }
    int rename_call = 0;
    for (int k = 1; k <= probe.total_calls(); ++k) {
        if (probe.log()[static_cast<std::size_t>(k - 1)].op == Op::rename) rename_call = k;
    }
    ASSERT_GT(rename_call, 0) << "an ordinary file is replaced, not written in place";

    for (int k = 1; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        // Asking the file system's family cannot fail; it is answered as an ordinary one.
        if (probe.log()[static_cast<std::size_t>(k - 1)].op == Op::file_system_family) continue;
        ScopedTempDir dir;
        make_file("PRINTER.SYS", old_bytes, 0640);
        FaultyFileOps files;
        files.fail_any_call(k, EIO);
        const bool result = save(files, "PRINTER.SYS", 0, region);
        ASSERT_TRUE(files.fault_fired());
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"})
            << "no temporary left";
        // Holds on success as well as on failure: the temporary is made 0600, so the old file's
        // 0640 has to be given to it.
        EXPECT_EQ(lstat_of("PRINTER.SYS").st_mode & 07777, 0640u);
        if (k == 1) {
            // Only asks whether the name exists as given; the listing then finds it.
            EXPECT_TRUE(result);
            EXPECT_EQ(read_file("PRINTER.SYS"), saved);
        } else if (k <= rename_call) {
            // The rename itself belongs to this group, since a rename that fails leaves its target
            // as it was.
            EXPECT_FALSE(result);
            EXPECT_EQ(read_file("PRINTER.SYS"), old_bytes);
        } else {
            // Syncing the directory failed: the new file is whole, but not known to be on disk.
            EXPECT_FALSE(result);
            EXPECT_EQ(read_file("PRINTER.SYS"), saved);
        }
    }
}

// After a failed fsync the kernel may drop the unwritten pages and report success the next time,
// so a second try would prove nothing. The save has to give up before the rename, while the old
// file is still whole.
TEST(SafeSave, FailedSyncIsNotRetried) {
    ScopedTempDir dir;
    const std::string old_bytes = pattern(1024, 13);
    make_file("PRINTER.SYS", old_bytes);
    FaultyFileOps files;
    files.fail_call(Op::fsync, 1, EIO);
    EXPECT_FALSE(save(files, "PRINTER.SYS", 0, pattern(1024, 14)));
    EXPECT_EQ(files.calls(Op::fsync), 1);
    EXPECT_EQ(files.calls(Op::rename), 0);
    EXPECT_EQ(read_file("PRINTER.SYS"), old_bytes);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

TEST(SafeSave, DirectoryThatCannotBeSyncedIsAccepted) {
    ScopedTempDir dir;
    make_file("PRINTER.SYS", pattern(1024, 15));
    const std::string region = pattern(1024, 16);
    FaultyFileOps files;
    files.fail_call(Op::fsync, 2, EINVAL);
    EXPECT_TRUE(save(files, "PRINTER.SYS", 0, region));
    EXPECT_EQ(read_file("PRINTER.SYS"), region);
}

TEST(SafeSave, TakenTemporaryNameIsRetried) {
    ScopedTempDir dir;
    make_file("PRINTER.SYS", pattern(1024, 17));
    const std::string region = pattern(1024, 18);
    FaultyFileOps probe;
    // Saves the bytes that are already there: the content stays the same, while the log still
    // shows the calls of a full save.
    ASSERT_TRUE(save(probe, "PRINTER.SYS", 0, pattern(1024, 17)));
    // Which open, counted among the opens, makes the temporary.
    int temporary_open = 0;
    // fail_call counts calls of one kind, so what is needed is the position among the opens, not
    // in the whole log.
    int opens = 0;
    for (const FaultyFileOps::Call& call : probe.log()) {
        if (call.op != Op::open) continue;
        ++opens;
        // The first such open makes it; a later one reads it back.
        if (temporary_open == 0 && call.detail.find("/.PRINTER.SYS.orbiconf-") != std::string::npos)
            temporary_open = opens;
    }
    ASSERT_GT(temporary_open, 0) << "the temporary is named after the file";

    FaultyFileOps files;
    files.fail_call(Op::open, temporary_open, EEXIST);
    EXPECT_TRUE(save(files, "PRINTER.SYS", 0, region));
    // One open more than in the undisturbed run: the refused one is followed by another try.
    EXPECT_EQ(files.calls(Op::open), probe.calls(Op::open) + 1);
    EXPECT_EQ(read_file("PRINTER.SYS"), region);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

TEST(SafeSave, ReadOnlyFileIsNeverWritten) {
    ScopedTempDir dir;
    const std::string old_bytes = pattern(1024, 19);
    make_file("PRINTER.SYS", old_bytes, 0444);
    FaultyFileOps files;
    EXPECT_FALSE(save(files, "printer.sys", 0, pattern(1024, 20)));
    // Root can open a 0444 file for writing, so the refusal has to come from the mode bits and not
    // from a failed open. That no open was made shows it.
    EXPECT_EQ(files.calls(Op::open), 0);
    EXPECT_EQ(read_file("PRINTER.SYS"), old_bytes);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

TEST(SafeSave, OwnerAndModeKept) {
    ScopedTempDir dir;
    make_file("PRINTER.SYS", pattern(1024, 21), 0640);
    // Ids other than those a temporary gets from the running process, so they are kept only if the
    // save gives them to the new file.
    ASSERT_EQ(::chown("PRINTER.SYS", 1234, 5678), 0) << "the tests run as root";
    const ino_t before = lstat_of("PRINTER.SYS").st_ino;
    const std::string region = pattern(1024, 22);
    files::FileOps files;
    EXPECT_TRUE(save(files, "PRINTER.SYS", 0, region));
    const struct stat after = lstat_of("PRINTER.SYS");
    EXPECT_NE(after.st_ino, before) << "replaced through a temporary";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_EQ(read_file("PRINTER.SYS"), region);
}

TEST(SafeSave, HardLinkedFileStaysHardLinked) {
    ScopedTempDir dir;
    make_file("PRINTER.SYS", pattern(1100, 23));
    // With two names for one inode, a rename would give PRINTER.SYS a new inode and leave the old
    // bytes under BACKUP.SYS. Both names must keep the inode and show the new content.
    ASSERT_EQ(::link("PRINTER.SYS", "BACKUP.SYS"), 0);
    const ino_t before = lstat_of("PRINTER.SYS").st_ino;
    const std::string region = pattern(1024, 24);
    const std::string expected = region + pattern(1100, 23).substr(1024);
    files::FileOps files;
    EXPECT_TRUE(save(files, "PRINTER.SYS", 0, region));
    EXPECT_EQ(lstat_of("PRINTER.SYS").st_ino, before);
    EXPECT_EQ(lstat_of("BACKUP.SYS").st_ino, before);
    EXPECT_EQ(read_file("PRINTER.SYS"), expected);
    EXPECT_EQ(read_file("BACKUP.SYS"), expected);
    EXPECT_EQ(directory_listing("."), (std::vector<std::string>{"BACKUP.SYS", "PRINTER.SYS"}));
}

TEST(SafeSave, SymlinkStaysASymlink) {
    ScopedTempDir dir;
    ASSERT_EQ(::mkdir("data", 0755), 0);
    make_file("data/PRINTER.SYS", pattern(1024, 25));
    // A rename over the link would put a regular file in its place and leave data/PRINTER.SYS old.
    // The save has to follow the link and change the target.
    ASSERT_EQ(::symlink("data/PRINTER.SYS", "PRINTER.SYS"), 0);
    const std::string region = pattern(1024, 26);
    files::FileOps files;
    EXPECT_TRUE(save(files, "printer.sys", 0, region));
    EXPECT_TRUE(S_ISLNK(lstat_of("PRINTER.SYS").st_mode));
    EXPECT_EQ(std::filesystem::read_symlink("PRINTER.SYS"), "data/PRINTER.SYS");
    EXPECT_EQ(read_file("data/PRINTER.SYS"), region);
    EXPECT_EQ(directory_listing("data"), std::vector<std::string>{"PRINTER.SYS"});
    EXPECT_EQ(directory_listing("."), (std::vector<std::string>{"PRINTER.SYS", "data"}));
}

TEST(SafeSave, SetuidAndSetgidFilesWrittenInPlace) {
    // 04755 carries the setuid bit and 02755 the setgid bit. Either one alone has to be enough to
    // rule out a replacement.
    for (const mode_t mode : {04755u, 02755u}) {
        SCOPED_TRACE(mode);
        ScopedTempDir dir;
        make_file("PRINTER.SYS", pattern(500, 27), mode);
        const ino_t before = lstat_of("PRINTER.SYS").st_ino;
        const std::string region = pattern(1024, 28);
        FaultyFileOps files;
        EXPECT_TRUE(save(files, "PRINTER.SYS", 0, region));
        EXPECT_EQ(lstat_of("PRINTER.SYS").st_ino, before);
        EXPECT_EQ(read_file("PRINTER.SYS"), region);
        EXPECT_EQ(files.calls(Op::rename), 0);
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
    }
}

TEST(SafeSave, WrittenInPlaceWhenNoTemporaryCanStand) {
    struct Case {
        const char* why;
        Op op;
        int nth;
        int error;
    };
    // The saving opens the target, then its directory, then the temporary.
    const Case cases[] = {
        {"directory cannot be opened", Op::open, 2, EACCES},
        {"directory refuses a new entry", Op::open, 3, EACCES},
        {"file system full for new entries", Op::open, 3, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedTempDir dir;
        const std::string old_bytes = pattern(1100, 29);
        make_file("PRINTER.SYS", old_bytes);
        const ino_t before = lstat_of("PRINTER.SYS").st_ino;
        const std::string region = pattern(1024, 30);
        FaultyFileOps files;
        // Writing in place needs no new directory entry, so the save can still succeed after any
        // of these errors.
        files.fail_call(c.op, c.nth, c.error);
        EXPECT_TRUE(save(files, "PRINTER.SYS", 0, region));
        EXPECT_TRUE(files.fault_fired());
        EXPECT_EQ(lstat_of("PRINTER.SYS").st_ino, before);
        EXPECT_EQ(read_file("PRINTER.SYS"), region + old_bytes.substr(1024));
        EXPECT_EQ(files.calls(Op::rename), 0);
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
    }
}

// FAT and shares without owners: every file has the mount's owner and mode, and fchown and
// fchmod are refused. Owner and mode are given only where they differ; a refused change
// keeps the file's by writing in place, any other failure fails the save.
TEST(SafeSave, OwnerAndModeGivenOnlyWhereTheyDiffer) {
    struct Case {
        const char* why;
        Op op;
        int error;
        bool owner_differs;  // the target belongs to another user (needs root to set up)
        mode_t mode;         // the target's; the temporary is made 0600
        // in_place means that the old inode is kept and written, saved that the save reports
        // success. Both false means a failed save that left the old file.
        bool in_place;
        bool saved;
    };
    const Case cases[] = {
        {"fchown ENOSYS, same owner", Op::fchown, ENOSYS, false, 0600, false, true},
        {"fchown EPERM, same owner", Op::fchown, EPERM, false, 0600, false, true},
        {"fchown ENOSYS, other owner", Op::fchown, ENOSYS, true, 0600, true, true},
        {"fchown EPERM, other owner", Op::fchown, EPERM, true, 0600, true, true},
        {"fchown EIO, other owner", Op::fchown, EIO, true, 0600, false, false},
        {"fchmod ENOSYS, same mode", Op::fchmod, ENOSYS, false, 0600, false, true},
        {"fchmod EPERM, same mode", Op::fchmod, EPERM, false, 0600, false, true},
        {"fchmod ENOSYS, other mode", Op::fchmod, ENOSYS, false, 0644, true, true},
        {"fchmod EPERM, other mode", Op::fchmod, EPERM, false, 0644, true, true},
        {"fchmod EOPNOTSUPP, other mode", Op::fchmod, EOPNOTSUPP, false, 0644, true, true},
        {"fchmod EIO, other mode", Op::fchmod, EIO, false, 0644, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Giving the fixture to another user needs root; other users run the other rows.
        if (c.owner_differs && ::geteuid() != 0) continue;
        ScopedTempDir dir;
        const std::string old_bytes = pattern(1100, 29);
        make_file("PRINTER.SYS", old_bytes, c.mode);
        if (c.owner_differs) {
            ASSERT_EQ(::chown("PRINTER.SYS", 4321, 4321), 0);
        }
        const struct stat original = lstat_of("PRINTER.SYS");
        const std::string region = pattern(1024, 30);
        FaultyFileOps files;
        files.fail_call(c.op, 1, c.error);
        EXPECT_EQ(save(files, "PRINTER.SYS", 0, region), c.saved);
        // One call where a change was needed, none where owner or mode already matched. In the
        // first row in_place is false and saved true, which gives 0: the armed ENOSYS is never
        // met. In the third in_place is true, which gives 1. The EIO rows are not saved, so they
        // give 1 as well.
        EXPECT_EQ(files.calls(c.op), c.in_place || !c.saved ? 1 : 0);
        const struct stat now = lstat_of("PRINTER.SYS");
        // The inode stays the same in two cases: the file was written in place, or the save failed
        // before replacing it. Only the rename brings a new one.
        EXPECT_EQ(now.st_ino == original.st_ino, c.in_place || !c.saved);
        EXPECT_EQ(now.st_uid, original.st_uid);
        EXPECT_EQ(now.st_mode, original.st_mode);
        EXPECT_EQ(read_file("PRINTER.SYS"), c.saved ? region + old_bytes.substr(1024) : old_bytes);
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
    }
}

// A file system without locks (ENOLCK, ENOSYS, EOPNOTSUPP) still saves by rename; the new
// file is simply not locked. A lock held elsewhere or a failing lock fails the save.
TEST(SafeSave, FileSystemWithoutLocksStillSaves) {
    struct Case {
        int error;
        bool saved;
    };
    const Case cases[] = {{ENOLCK, true}, {ENOSYS, true}, {EOPNOTSUPP, true}, {EIO, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ScopedTempDir dir;
        const std::string old_bytes = pattern(1024, 44);
        make_file("PRINTER.SYS", old_bytes);
        const std::string region = pattern(1024, 45);
        FaultyFileOps files;
        files.fail_call(Op::lock_exclusive, 1, c.error);
        files::FileHandle lock;
        EXPECT_EQ(files::save_region(files, "PRINTER.SYS", 0, data(region), region.size(), &lock),
                  c.saved);
        EXPECT_TRUE(files.fault_fired());
        // The lock itself fails in every row, so the handle stays closed even where the save
        // succeeds: success does not imply a lock.
        EXPECT_FALSE(lock.is_open());
        EXPECT_EQ(read_file("PRINTER.SYS"), c.saved ? region : old_bytes);
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
    }
}

// Some file systems cannot sync a directory at all; a disk error there still fails.
TEST(SafeSave, DirectorySyncUnsupportedIsNoFailure) {
    struct Case {
        int error;
        bool succeeds;
    };
    // EPERM stands with EIO here and fails the sync, although an EPERM from link counts as
    // unsupported when a file is created.
    for (const Case c : {Case{EINVAL, true}, Case{ENOSYS, true}, Case{EOPNOTSUPP, true},
                         Case{EIO, false}, Case{EPERM, false}}) {
        SCOPED_TRACE(c.error);
        ScopedTempDir dir;
        make_file("PRINTER.SYS", pattern(1024, 49));
        const std::string region = pattern(1024, 50);
        FaultyFileOps saving;
        saving.fail_call(Op::fsync, 2, c.error);  // the temporary's, then the directory's
        EXPECT_EQ(save(saving, "PRINTER.SYS", 0, region), c.succeeds);
        EXPECT_TRUE(saving.fault_fired());
        EXPECT_EQ(read_file("PRINTER.SYS"), region);  // in place once renamed, either way

        const std::string bytes = pattern(100, 51);
        FaultyFileOps creating;
        // The new file's, the same file's under its new name, then the directory's.
        creating.fail_call(Op::fsync, 3, c.error);
        EXPECT_EQ(create_file_holding(creating, "NEW.DAT", data(bytes), bytes.size()), c.succeeds);
        EXPECT_TRUE(creating.fault_fired());
        // The same failure ends differently for the two operations. A save has already replaced
        // the old bytes and leaves the new ones, while a creation takes its name back, so a false
        // result goes with no file.
        EXPECT_EQ(file_exists("NEW.DAT"), c.succeeds);
    }
}

TEST(SafeSave, InPlaceWriteReportsEveryFailure) {
    const std::string old_bytes = pattern(1024, 31);
    const std::string region = pattern(1024, 32);
    FaultyFileOps probe;
    {
        ScopedTempDir dir;
        make_file("PRINTER.SYS", old_bytes);
        // The second name forces the write in place, so the probe records the calls of that way.
        ASSERT_EQ(::link("PRINTER.SYS", "OTHER.SYS"), 0);
        ASSERT_TRUE(save(probe, "PRINTER.SYS", 0, region));
    }
    // The first call only probes the name as given; every later one is needed.
    for (int k = 2; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        // Asking the file system's family cannot fail; it is answered as an ordinary one.
        if (probe.log()[static_cast<std::size_t>(k - 1)].op == Op::file_system_family) continue;
        ScopedTempDir dir;
        make_file("PRINTER.SYS", old_bytes);
        ASSERT_EQ(::link("PRINTER.SYS", "OTHER.SYS"), 0);
        FaultyFileOps files;
        files.fail_any_call(k, EIO);
        EXPECT_FALSE(save(files, "PRINTER.SYS", 0, region));
        // The bytes are not compared, as a write in place that fails part way may leave new bytes
        // beside old ones. What must hold is that both names still share one file and no other
        // entry appears.
        EXPECT_EQ(lstat_of("PRINTER.SYS").st_nlink, 2u);
        EXPECT_EQ(directory_listing("."), (std::vector<std::string>{"OTHER.SYS", "PRINTER.SYS"}));
    }
}

}  // namespace
}  // namespace orbiconf::testing

namespace orbiconf::testing {
namespace {

// Shared between the signal handler and the test, hence volatile and of a type that is stored in
// one step.
volatile sig_atomic_t g_terminations = 0;
void count_termination(int) {
    // Another SIGTERM cannot break in between the read and the store: the handler is installed
    // without SA_NODEFER, so the signal is blocked while it runs.
    g_terminations = g_terminations + 1;
}

// Sends SIGTERM to the process while the temporary is being written.
class TerminatedDuringWrite : public files::FileOps {
public:
    // A save may take several writes and so raise the signal more than once. A blocked signal of
    // this kind stays pending only once, so a single delivery can still follow.
    ssize_t write(int fd, const void* buffer, size_t size) override {
        ::kill(::getpid(), SIGTERM);
        // Were the signal not held back, the handler would run before kill returns and the count
        // read here would no longer be 0.
        seen_during_write = g_terminations;
        return files::FileOps::write(fd, buffer, size);
    }
    // Stays -1 until the first write, so a save that never wrote through this class also fails the
    // expectation of 0.
    int seen_during_write = -1;
};

TEST(SafeSave, EndingSignalWaitsUntilTheSaveIsOver) {
    ScopedTempDir dir;
    write_file("PRINTER.SYS", pattern(1024, 1));
    struct sigaction counting {
    }, previous{};
    counting.sa_handler = count_termination;
    sigemptyset(&counting.sa_mask);
    // With the default action, SIGTERM would end the test program as soon as it is let through.
    ASSERT_EQ(sigaction(SIGTERM, &counting, &previous), 0);
    g_terminations = 0;

    TerminatedDuringWrite files;
    const std::string region = pattern(1024, 2);
    const bool saved = save(files, "PRINTER.SYS", 0, region);
    // Read once the save has returned and before the previous action is put back, so it counts a
    // signal released at the end of the save.
    const int after = g_terminations;
    // Comes before the expectations, so the counting handler is gone whatever they find.
    sigaction(SIGTERM, &previous, nullptr);

    EXPECT_TRUE(saved);
    EXPECT_EQ(files.seen_during_write, 0) << "the signal came in the middle of the save";
    EXPECT_EQ(after, 1) << "the signal was lost";
    EXPECT_EQ(read_file("PRINTER.SYS"), region);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

}  // namespace
}  // namespace orbiconf::testing
