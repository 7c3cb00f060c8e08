/*
 * Checks that creating a file either puts the whole content under a free name or puts nothing
 * there. The tests work in temporary directories through relative names, then compare result,
 * errno, bytes and directory listing. Plain FileOps reach the real system, while FaultyFileOps log
 * the calls and fail chosen ones. Three ways of placing the file are followed: a rename that
 * refuses to replace, a hard link where that is unsupported, and an exclusive open of the new name
 * where neither works.
 */
#include "files/safe_creation.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/faulty_file_ops.hpp"
#include "support/file_creation.hpp"
#include "support/file_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;

TEST(SafeCreation, NewFileHasTheBytesAndTheUmaskMode) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{3000}}) {
        SCOPED_TRACE(size);
        ScopedTempDir dir;
        // A new file gets 0666 less the umask: 0666 without the bits of 027 is 0640. Setting the
        // umask here keeps the result independent of the caller's.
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

// A name DOS keeps for a device is never created, whatever the system: DOS would open the
// device. Only the last component counts: a folder of such a name holds files.
TEST(SafeCreation, DosDeviceNamesAreNeverCreated) {
    // A device name counts in either case and with an extension. The last name sits in a folder,
    // so the check has to look past the slash.
    for (const char* name : {"AUX.DAT", "con.mo5", "Com1.TO7", "CLOCK$.DAT", "sub/LPT1.DAT"}) {
        SCOPED_TRACE(name);
        ScopedTempDir dir;
        ASSERT_EQ(::mkdir("sub", 0755), 0);
        const auto before = directory_listing("."), before_sub = directory_listing("sub");
        files::FileOps files;
        bool asked = false;
        EXPECT_EQ(files::create_file_with(files, name,
                                          [&](std::vector<std::uint8_t>& bytes) {
                                              asked = true;
                                              bytes.assign(10, 'x');
                                              return true;
                                          }),
                  files::CreationOutcome::device_name);
        // errno is read before the listings, whose own system calls could change it.
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(asked);
        EXPECT_EQ(directory_listing("."), before);
        EXPECT_EQ(directory_listing("sub"), before_sub);
    }
    ScopedTempDir dir;
    ASSERT_EQ(::mkdir("PRN", 0755), 0);
    files::FileOps files;
    const std::string bytes = pattern(100, 36);
    EXPECT_TRUE(create_file_holding(files, "PRN/NEW.DAT", data(bytes), bytes.size()));
    EXPECT_EQ(read_file("PRN/NEW.DAT"), bytes);
}

// Names are compared without regard to case. Where the system tells new.dat from NEW.DAT, an
// exclusive open alone would accept the second, so the refusal has to come from looking at the
// directory's entries.
TEST(SafeCreation, NeverReplacesAnExistingName) {
    struct Case {
        const char* why;
        const char* existing;
        mode_t mode;
        const char* name;
    };
    // The 0444 row shows that the existing file's mode plays no part, the last row that the search
    // is made in the directory named in the path and not in the current one.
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
        // Cleared so that an EEXIST left by the setup cannot pass for the one expected from the
        // creation.
        errno = 0;
        EXPECT_FALSE(create_file_holding(files, c.name, data(bytes), bytes.size()));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(read_file(c.existing), "old");
        EXPECT_EQ(directory_listing("."), before);
        EXPECT_EQ(directory_listing("sub"), before_sub);
    }
}

// Whatever holds the name blocks it, not just a regular file. The link's target does not exist, so
// a check that followed the link would find the name free, and an open through it would create the
// target.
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

// Runs the creation once to record its calls, then repeats it with each of them failing in turn.
// This works because a trial follows the recorded sequence up to the call that fails.
TEST(SafeCreation, FailedCopyLeavesNoFile) {
    const std::string bytes = pattern(732, 37);
    FaultyFileOps probe;
    {
        ScopedTempDir dir;
        ASSERT_TRUE(create_file_holding(probe, "NEW.DAT", data(bytes), bytes.size()));
    }
    for (int k = 1; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        const auto& failed = probe.log()[static_cast<std::size_t>(k - 1)];
        // Asking the file system's family cannot fail; it is answered as an ordinary one.
        if (failed.op == Op::file_system_family) continue;
        ScopedTempDir dir;
        FaultyFileOps files;
        files.fail_any_call(k, EIO);
        EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        if (failed.op == Op::unlink) {
            // The temporary's own removal failed: it is all that stays.
            ASSERT_EQ(directory_listing(".").size(), 1u);
            // rfind with position 0 can match only at the start, so the result 0 means that the
            // name begins with this prefix. The size check before it keeps the index valid.
            EXPECT_EQ(directory_listing(".")[0].rfind(".NEW.DAT.orbiconf-", 0), 0u);
        } else {
            EXPECT_TRUE(directory_listing(".").empty());
        }
    }
}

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

// A new name is sure to survive a crash only once its directory is synced too. When a sync fails
// the creation reports failure, so the name must not stay.
TEST(SafeCreation, NewNameIsSyncedOrTakenBack) {
    ScopedTempDir dir;
    const std::string bytes = pattern(732, 42);
    {
        FaultyFileOps files;
        ASSERT_TRUE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        // The last fsync comes after the name is in place: the directory's.
        const auto& log = files.log();
        // Positions are kept as index plus one, so 0 means that the call was not seen. A rename at
        // index 5 gives placed 6, an fsync at index 7 gives synced 8. Later matches overwrite
        // earlier ones, which leaves the last of each.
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
    // A second creation in the same directory, with the name freed again. Were NEW.DAT still
    // there, it would be refused before reaching the fsync that is to fail.
    FaultyFileOps files;
    files.fail_call(Op::fsync, 2, EIO);  // the file's own fsync, then the directory's
    EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{});
}

// These errors mean that a rename without replacing is not available, not that the placement
// failed. A hard link can take over because link also refuses a name that exists.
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
        // link gives the file a second name beside the temporary's, so the count is back at 1 only
        // once the temporary is removed.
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
    // not_created means that the name was taken, not_written that the placement failed for another
    // reason. links is 1 only where the rename answered ENOSYS and the link was therefore tried;
    // EIO, EEXIST and EACCES on the rename end the creation at once.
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
        // This way has to give the same mode as an ordinary creation: 0666 without the bits of 022
        // is 0644.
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
    // Set for the probe and for every trial alike, so that both make the same calls up to the
    // k-th.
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
    // first is the link's index in the log, so its call number is first + 1. With the link at
    // index 6 it is call 7, and the trials start at call 8.
    for (int k = static_cast<int>(first) + 2; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        ScopedTempDir dir;
        FaultyFileOps files;
        fat(files);
        files.fail_any_call(k, EIO);
        EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
        // Shows that the trial really reached call k; otherwise the expectations below would say
        // nothing about it.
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
        // Makes the name as another program would, once the earlier checks and the rename are
        // over, then lets the base class give the armed EPERM. A real link would answer EEXIST and
        // end the creation there; EPERM sends it on to the exclusive open, the step under test.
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
    // The other bytes must survive: cleaning up after the refused open must not remove a name that
    // this creation did not make.
    EXPECT_EQ(read_file("NEW.DAT"), "other");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"NEW.DAT"});
}

// A name that appears between the check and the placement, as another program may make it.
class NameAppearsBeforePlacement : public files::FileOps {
public:
    // With true the name appears just before the real rename. With false the rename is refused and
    // the name appears before the real link, so one class covers both placements.
    explicit NameAppearsBeforePlacement(bool rename_supported)
        : rename_supported_(rename_supported) {}
    int rename_noreplace(const char* from, const char* to) override {
        if (!rename_supported_) {
            // The name is not written on this path, so that the link is the first call to meet it.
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
                                          // Runs while the creation is under way: new.dat and the
                                          // temporary make two entries, so the temporary exists
                                          // before the content is asked for.
                                          EXPECT_EQ(directory_listing(".").size(), 2u);
                                          return false;
                                      }),
              files::CreationOutcome::no_content);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"new.dat"});
}

}  // namespace
}  // namespace orbiconf::testing
