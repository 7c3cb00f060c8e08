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

bool save(files::FileOps& files, const std::string& name, std::size_t offset,
          const std::string& region) {
    return files::save_region(files, name, offset, data(region), region.size());
}

struct stat lstat_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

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
        std::string expected = old_bytes.substr(0, std::min(c.offset, c.old_size));
        expected += std::string(c.offset - expected.size(), '\0') + region;
        if (c.offset + c.size < c.old_size) expected += old_bytes.substr(c.offset + c.size);

        files::FileOps files;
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
        ScopedTempDir dir;
        make_file("PRINTER.SYS", old_bytes, 0640);
        FaultyFileOps files;
        files.fail_any_call(k, EIO);
        const bool result = save(files, "PRINTER.SYS", 0, region);
        ASSERT_TRUE(files.fault_fired());
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"})
            << "no temporary left";
        EXPECT_EQ(lstat_of("PRINTER.SYS").st_mode & 07777, 0640u);
        if (k == 1) {
            // Only asks whether the name exists as given; the listing then finds it.
            EXPECT_TRUE(result);
            EXPECT_EQ(read_file("PRINTER.SYS"), saved);
        } else if (k <= rename_call) {
            EXPECT_FALSE(result);
            EXPECT_EQ(read_file("PRINTER.SYS"), old_bytes);
        } else {
            // Syncing the directory failed: the new file is whole, but not known to be on disk.
            EXPECT_FALSE(result);
            EXPECT_EQ(read_file("PRINTER.SYS"), saved);
        }
    }
}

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
    ASSERT_TRUE(save(probe, "PRINTER.SYS", 0, pattern(1024, 17)));
    // Which open, counted among the opens, makes the temporary.
    int temporary_open = 0;
    int opens = 0;
    for (const FaultyFileOps::Call& call : probe.log()) {
        if (call.op != Op::open) continue;
        ++opens;
        if (call.detail.find("/.PRINTER.SYS.orbiconf-") != std::string::npos)
            temporary_open = opens;
    }
    ASSERT_GT(temporary_open, 0) << "the temporary is named after the file";

    FaultyFileOps files;
    files.fail_call(Op::open, temporary_open, EEXIST);
    EXPECT_TRUE(save(files, "PRINTER.SYS", 0, region));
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
    EXPECT_EQ(files.calls(Op::open), 0);
    EXPECT_EQ(read_file("PRINTER.SYS"), old_bytes);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

TEST(SafeSave, OwnerAndModeKept) {
    ScopedTempDir dir;
    make_file("PRINTER.SYS", pattern(1024, 21), 0640);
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
        EXPECT_EQ(files.calls(c.op), c.in_place || !c.saved ? 1 : 0);
        const struct stat now = lstat_of("PRINTER.SYS");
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
    for (const Case c :
         {Case{EINVAL, true}, Case{ENOSYS, true}, Case{EOPNOTSUPP, true}, Case{EIO, false}}) {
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
        creating.fail_call(Op::fsync, 2, c.error);  // the new file's, then the directory's
        EXPECT_EQ(create_file_holding(creating, "NEW.DAT", data(bytes), bytes.size()), c.succeeds);
        EXPECT_TRUE(creating.fault_fired());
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
        ASSERT_EQ(::link("PRINTER.SYS", "OTHER.SYS"), 0);
        ASSERT_TRUE(save(probe, "PRINTER.SYS", 0, region));
    }
    // The first call only probes the name as given; every later one is needed.
    for (int k = 2; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        ScopedTempDir dir;
        make_file("PRINTER.SYS", old_bytes);
        ASSERT_EQ(::link("PRINTER.SYS", "OTHER.SYS"), 0);
        FaultyFileOps files;
        files.fail_any_call(k, EIO);
        EXPECT_FALSE(save(files, "PRINTER.SYS", 0, region));
        EXPECT_EQ(lstat_of("PRINTER.SYS").st_nlink, 2u);
        EXPECT_EQ(directory_listing("."), (std::vector<std::string>{"OTHER.SYS", "PRINTER.SYS"}));
    }
}

TEST(SafeCreation, NewFileHasTheBytesAndTheUmaskMode) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{3000}}) {
        SCOPED_TRACE(size);
        ScopedTempDir dir;
        ScopedUmask mask(027);
        const std::string bytes = pattern(size, 33);
        make_file("xmenu.mo5", pattern(100, 34));
        files::FileOps files;
        EXPECT_TRUE(create_file_holding(files, "PROG.MO5", data(bytes), bytes.size()));
        EXPECT_EQ(read_file("PROG.MO5"), bytes);
        const struct stat info = lstat_of("PROG.MO5");
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(directory_listing("."), (std::vector<std::string>{"PROG.MO5", "xmenu.mo5"}));
    }
}

TEST(SafeCreation, NeverReplacesAnExistingName) {
    struct Case {
        const char* why;
        const char* existing;
        mode_t mode;
        const char* name;
    };
    const Case cases[] = {
        {"same name", "NEW.DAT", 0644, "NEW.DAT"},
        {"other case", "new.dat", 0644, "NEW.DAT"},
        {"read-only, other case", "New.Dat", 0444, "NEW.DAT"},
        {"in the named directory", "sub/new.dat", 0644, "sub/NEW.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedTempDir dir;
        ASSERT_EQ(::mkdir("sub", 0755), 0);
        make_file(c.existing, "old", c.mode);
        const auto before = directory_listing("."), before_sub = directory_listing("sub");
        const std::string bytes = pattern(732, 35);
        files::FileOps files;
        errno = 0;
        EXPECT_FALSE(create_file_holding(files, c.name, data(bytes), bytes.size()));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(read_file(c.existing), "old");
        EXPECT_EQ(directory_listing("."), before);
        EXPECT_EQ(directory_listing("sub"), before_sub);
    }
}

TEST(SafeCreation, DirectoryAndDanglingLinkCountAsExisting) {
    ScopedTempDir dir;
    ASSERT_EQ(::mkdir("new.dat", 0755), 0);
    ASSERT_EQ(::symlink("nowhere", "Other.Dat"), 0);
    const std::string bytes = pattern(10, 36);
    files::FileOps files;
    EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
    EXPECT_FALSE(create_file_holding(files, "OTHER.DAT", data(bytes), bytes.size()));
    EXPECT_FALSE(file_exists("nowhere"));
    EXPECT_EQ(directory_listing("."), (std::vector<std::string>{"Other.Dat", "new.dat"}));
}

TEST(SafeCreation, FailedCopyLeavesNoFile) {
    const std::string bytes = pattern(732, 37);
    FaultyFileOps probe;
    {
        ScopedTempDir dir;
        ASSERT_TRUE(create_file_holding(probe, "NEW.DAT", data(bytes), bytes.size()));
    }
    for (int k = 1; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        ScopedTempDir dir;
        FaultyFileOps files;
        files.fail_any_call(k, EIO);
        EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        const auto& failed = probe.log()[static_cast<std::size_t>(k - 1)];
        if (failed.op == Op::unlink) {
            // The temporary's own removal failed: it is all that stays.
            ASSERT_EQ(directory_listing(".").size(), 1u);
            EXPECT_EQ(directory_listing(".")[0].rfind(".NEW.DAT.orbiconf-", 0), 0u);
        } else {
            EXPECT_TRUE(directory_listing(".").empty());
        }
    }
}

}  // namespace
}  // namespace orbiconf::testing

namespace orbiconf::testing {
namespace {

volatile sig_atomic_t g_terminations = 0;
void count_termination(int) {
    g_terminations = g_terminations + 1;
}

// Sends SIGTERM to the process while the temporary is being written.
class TerminatedDuringWrite : public files::FileOps {
public:
    ssize_t write(int fd, const void* buffer, size_t size) override {
        ::kill(::getpid(), SIGTERM);
        seen_during_write = g_terminations;
        return files::FileOps::write(fd, buffer, size);
    }
    int seen_during_write = -1;
};

TEST(SafeSave, EndingSignalWaitsUntilTheSaveIsOver) {
    ScopedTempDir dir;
    write_file("PRINTER.SYS", pattern(1024, 1));
    struct sigaction counting {
    }, previous{};
    counting.sa_handler = count_termination;
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &counting, &previous), 0);
    g_terminations = 0;

    TerminatedDuringWrite files;
    const std::string region = pattern(1024, 2);
    const bool saved = save(files, "PRINTER.SYS", 0, region);
    const int after = g_terminations;
    sigaction(SIGTERM, &previous, nullptr);

    EXPECT_TRUE(saved);
    EXPECT_EQ(files.seen_during_write, 0) << "the signal came in the middle of the save";
    EXPECT_EQ(after, 1) << "the signal was lost";
    EXPECT_EQ(read_file("PRINTER.SYS"), region);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

}  // namespace
}  // namespace orbiconf::testing

namespace orbiconf::testing {
namespace {

TEST(SafeCreation, PutInPlaceByRenameWithoutLink) {
    ScopedTempDir dir;
    const std::string bytes = pattern(3000, 40);
    FaultyFileOps files;
    ASSERT_TRUE(create_file_holding(files, "PROG.MO5", data(bytes), bytes.size()));
    EXPECT_EQ(files.calls(Op::rename_noreplace), 1);
    EXPECT_EQ(files.calls(Op::link), 0);
    EXPECT_EQ(read_file("PROG.MO5"), bytes);
    EXPECT_EQ(lstat_of("PROG.MO5").st_nlink, 1u);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PROG.MO5"});
}

TEST(SafeCreation, NewNameIsSyncedOrTakenBack) {
    ScopedTempDir dir;
    const std::string bytes = pattern(732, 42);
    {
        FaultyFileOps files;
        ASSERT_TRUE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        // The last fsync comes after the name is in place: the directory's.
        const auto& log = files.log();
        std::size_t placed = 0;
        std::size_t synced = 0;
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].op == Op::rename_noreplace) placed = i + 1;
            if (log[i].op == Op::fsync) synced = i + 1;
        }
        EXPECT_GT(placed, 0u);
        EXPECT_GT(synced, placed);
    }
    ::unlink("NEW.DAT");
    FaultyFileOps files;
    files.fail_call(Op::fsync, 2, EIO);  // the file's own fsync, then the directory's
    EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{});
}

TEST(SafeCreation, FallsBackToLinkWhereRenameIsUnsupported) {
    for (const int error : {EINVAL, ENOSYS, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        ScopedTempDir dir;
        const std::string bytes = pattern(732, 41);
        FaultyFileOps files;
        files.fail_call(Op::rename_noreplace, 1, error);
        ASSERT_TRUE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        EXPECT_EQ(files.calls(Op::link), 1);
        EXPECT_EQ(read_file("NEW.DAT"), bytes);
        EXPECT_EQ(lstat_of("NEW.DAT").st_nlink, 1u);
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"NEW.DAT"});
    }
}

TEST(SafeCreation, RefusedPlacementLeavesNoFile) {
    struct Case {
        const char* why;
        int rename_error;
        int link_error;  // 0: link not reached or not failed
        files::CreationOutcome outcome;
        int links;
    };
    const Case cases[] = {
        {"disk error on the rename", EIO, 0, files::CreationOutcome::not_written, 0},
        {"name taken meanwhile", EEXIST, 0, files::CreationOutcome::not_created, 0},
        {"permission", EACCES, 0, files::CreationOutcome::not_written, 0},
        {"taken before the link", ENOSYS, EEXIST, files::CreationOutcome::not_created, 1},
        {"disk error on the link", ENOSYS, EIO, files::CreationOutcome::not_written, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedTempDir dir;
        const std::string bytes = pattern(100, 42);
        FaultyFileOps files;
        files.fail_call(Op::rename_noreplace, 1, c.rename_error);
        if (c.link_error != 0) files.fail_call(Op::link, 1, c.link_error);
        EXPECT_EQ(files::create_file_with(files, "NEW.DAT",
                                          [&](std::vector<std::uint8_t>& content) {
                                              content.assign(bytes.begin(), bytes.end());
                                              return true;
                                          }),
                  c.outcome);
        EXPECT_EQ(files.calls(Op::link), c.links);
        EXPECT_TRUE(directory_listing(".").empty());
    }
}

// FAT through FUSE: renameat2 answers EINVAL and link EPERM. The new name is then made
// with O_EXCL and written; the temporary is gone first.
TEST(SafeCreation, WrittenUnderTheNewNameWhereNeitherRenameNorLinkWorks) {
    for (const int link_error : {EPERM, ENOSYS, EOPNOTSUPP}) {
        SCOPED_TRACE(link_error);
        ScopedTempDir dir;
        ScopedUmask mask(022);
        const std::string bytes = pattern(732, 46);
        FaultyFileOps files;
        files.fail_call(Op::rename_noreplace, 1, EINVAL);
        files.fail_call(Op::link, 1, link_error);
        ASSERT_TRUE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        EXPECT_EQ(read_file("NEW.DAT"), bytes);
        EXPECT_EQ(lstat_of("NEW.DAT").st_mode & 07777, 0644u);
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"NEW.DAT"});
    }
}

TEST(SafeCreation, FailureAtEachStepOfTheNewNameWayLeavesNoFile) {
    const std::string bytes = pattern(732, 47);
    auto fat = [](FaultyFileOps& files) {
        files.fail_call(Op::rename_noreplace, 1, EINVAL);
        files.fail_call(Op::link, 1, EPERM);
    };
    FaultyFileOps probe;
    {
        ScopedTempDir dir;
        fat(probe);
        ASSERT_TRUE(create_file_holding(probe, "NEW.DAT", data(bytes), bytes.size()));
    }
    // Every call from the link on belongs to this way: removing the temporary, making,
    // writing, syncing and closing the new name, then syncing the directory.
    std::size_t first = 0;
    while (probe.log()[first].op != Op::link) ++first;
    for (int k = static_cast<int>(first) + 2; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        ScopedTempDir dir;
        FaultyFileOps files;
        fat(files);
        files.fail_any_call(k, EIO);
        EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        EXPECT_TRUE(files.fault_fired());
        EXPECT_FALSE(file_exists("NEW.DAT"));
        for (const std::string& entry : directory_listing(".")) {
            // Only a temporary whose every removal failed may stay, and never as NEW.DAT.
            EXPECT_EQ(entry.rfind(".NEW.DAT.orbiconf-", 0), 0u) << entry;
        }
    }
}

TEST(SafeCreation, NewNameWayNeverReplacesANameThatAppeared) {
    ScopedTempDir dir;
    const std::string bytes = pattern(100, 48);
    // The name appears just before the O_EXCL open: that open must refuse it.
    class AppearsAtLink : public FaultyFileOps {
    public:
        int link(const char* from, const char* to) override {
            write_file(to, "other");
            return FaultyFileOps::link(from, to);
        }
    };
    AppearsAtLink appearing;
    appearing.fail_call(Op::rename_noreplace, 1, EINVAL);
    appearing.fail_call(Op::link, 1, EPERM);
    errno = 0;
    EXPECT_EQ(files::create_file_with(appearing, "NEW.DAT",
                                      [&](std::vector<std::uint8_t>& content) {
                                          content.assign(bytes.begin(), bytes.end());
                                          return true;
                                      }),
              files::CreationOutcome::not_created);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file("NEW.DAT"), "other");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"NEW.DAT"});
}

// A name that appears between the check and the placement, as another program may make it.
class NameAppearsBeforePlacement : public files::FileOps {
public:
    explicit NameAppearsBeforePlacement(bool rename_supported)
        : rename_supported_(rename_supported) {}
    int rename_noreplace(const char* from, const char* to) override {
        if (!rename_supported_) {
            errno = EINVAL;
            return -1;
        }
        write_file(to, "other");
        return files::FileOps::rename_noreplace(from, to);
    }
    int link(const char* from, const char* to) override {
        write_file(to, "other");
        return files::FileOps::link(from, to);
    }

private:
    bool rename_supported_;
};

TEST(SafeCreation, NameThatAppearsMeanwhileIsNeverReplaced) {
    for (const bool rename_supported : {true, false}) {
        SCOPED_TRACE(rename_supported ? "rename" : "link");
        ScopedTempDir dir;
        const std::string bytes = pattern(100, 43);
        NameAppearsBeforePlacement files(rename_supported);
        errno = 0;
        EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(read_file("NEW.DAT"), "other");
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"NEW.DAT"});
    }
}

TEST(SafeCreation, ContentIsAskedForOnlyOnceTheNameIsFree) {
    ScopedTempDir dir;
    write_file("new.dat", "old");
    files::FileOps files;
    bool asked = false;
    EXPECT_EQ(files::create_file_with(files, "NEW.DAT",
                                      [&](std::vector<std::uint8_t>&) { return asked = true; }),
              files::CreationOutcome::not_created);
    EXPECT_FALSE(asked);

    // A content that fails leaves nothing, not even the temporary made for it.
    EXPECT_EQ(files::create_file_with(files, "OTHER.DAT",
                                      [&](std::vector<std::uint8_t>& content) {
                                          content.assign(10, 0x41);
                                          EXPECT_EQ(directory_listing(".").size(), 2u);
                                          return false;
                                      }),
              files::CreationOutcome::no_content);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"new.dat"});
}

}  // namespace
}  // namespace orbiconf::testing
