/*
 * Checks opening a file for reading and writing, telling whether it is read-only, and locking it
 * for editing. The files are real ones in a temporary directory, while FaultyFileOps counts calls
 * and makes chosen ones fail with a given errno.
 */
#include "files/file_opening.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_handle.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;

TEST(FileOpening, OpensOnlyWritableRegularFiles) {
    struct Case {
        const char* why;
        const char* name;
        bool opens;
        int error;
    };
    // Root may write to a file whatever its mode, so the read-only cases pass only if the mode
    // itself is examined. Directories, FIFOs and missing files each have their own errno.
    const Case cases[] = {
        {"writable file in other case", "PRINTER.SYS", true, 0},
        {"read-only file, even for root", "READONLY.SYS", false, EACCES},
        {"read-only file in other case", "readonly.sys", false, EACCES},
        {"directory", "DIR.SYS", false, EISDIR},
        {"FIFO", "PIPE.SYS", false, EINVAL},
        {"missing file", "MISSING.SYS", false, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedTempDir dir;
        make_file("printer.sys", "abc");
        make_file("READONLY.SYS", "abc", 0444);
        ASSERT_EQ(::mkdir("DIR.SYS", 0755), 0);
        ASSERT_EQ(::mkfifo("PIPE.SYS", 0644), 0);
        FaultyFileOps files;
        // Cleared so that an errno left by the setup cannot pass for the expected one.
        errno = 0;
        const int fd = files::open_read_write(files, c.name);
        if (c.opens) {
            ASSERT_GE(fd, 0);
            // Writing Z at offset 1 turns abc into aZc. Reading it back from printer.sys shows
            // that the descriptor belongs to the file found under the other case.
            EXPECT_EQ(::pwrite(fd, "Z", 1, 1), 1);
            EXPECT_EQ(::close(fd), 0);
            EXPECT_EQ(read_file("printer.sys"), "aZc");
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(files.calls(Op::open), 0) << "refused before anything is opened";
        }
    }
}

TEST(FileOpening, OwnerWriteBitOrReadOnlyMount) {
    struct Case {
        const char* why;
        mode_t mode;
        int open_error;  // 0: the open for writing works
        bool read_only;
    };
    const Case cases[] = {
        {"writable", 0644, 0, false},
        {"owner-write bit clear", 0444, 0, true},
        {"file system mounted read-only", 0644, EROFS, true},
        {"refused for another reason", 0644, EACCES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedTempDir dir;
        make_file("oc3.dat", "x", c.mode);
        FaultyFileOps files;
        // The failure is tied to the stored lower-case name, although the query below uses
        // capitals. Of the two errors, only EROFS counts as read-only.
        if (c.open_error != 0) files.fail_matching(Op::open, "oc3.dat", c.open_error);
        EXPECT_EQ(files::is_read_only_file(files, "OC3.DAT"), c.read_only);
        // A missing file is not reported as read-only.
        EXPECT_FALSE(files::is_read_only_file(files, "MISSING.DAT"));
    }
}

TEST(EditLock, OutcomeOfEachAnswer) {
    struct Case {
        int error;  // 0: the lock is granted
        files::LockOutcome outcome;
    };
    // Only EWOULDBLOCK means that someone else holds the lock. The three errors for missing lock
    // support give unavailable, and EBADF stands for a real failure.
    const Case cases[] = {
        {0, files::LockOutcome::locked},
        {EWOULDBLOCK, files::LockOutcome::busy},
        {ENOLCK, files::LockOutcome::unavailable},
        {ENOSYS, files::LockOutcome::unavailable},
        {EOPNOTSUPP, files::LockOutcome::unavailable},
        {EBADF, files::LockOutcome::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ScopedTempDir dir;
        make_file("OC3.DAT", "x");
        FaultyFileOps files;
        if (c.error != 0) {
            // Makes the first lock call fail; with error 0 the real lock is taken.
            files.fail_call(Op::lock_exclusive, 1, c.error);
        }
        files::FileHandle file(files, files.open("OC3.DAT", O_RDWR));
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(files::lock_for_editing(files, file.get()), c.outcome);
    }
}

}  // namespace
}  // namespace orbiconf::testing
