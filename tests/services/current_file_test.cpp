/*
 * Drives the open, save and close of a context's current file and checks the outcome, the bytes on
 * disk, the lock and the descriptors left open. Most cases run on an in-memory file system, some
 * with one call overridden or made to fail, so that a race or an error comes at a chosen moment.
 * An open must come first: it fills the loaded bytes, which a save compares with the disk before
 * it writes its region. Two harnesses over one file system stand for two runs competing for a
 * file.
 */
#include "services/current_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "services/codec_file.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_run.hpp"
#include "support/harness.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Another run's save lands between this run's open and its lock: the name then points at
// a new file, and the lock taken on the old one would guard nothing.
class ReplacedBeforeTheLock : public MemoryFileOps {
public:
    ReplacedBeforeTheLock() : MemoryFileOps("/server") {}
    int lock_exclusive(int fd) override {
        // The counter is what lets the open finish: with 1, the first lock call swaps the file and
        // the second finds the name unchanged. Swapping at every call would make the file just
        // opened stale again each time.
        if (replacements_left > 0) {
            --replacements_left;
            put_file(".PRINTER.SYS.orbiconf-other", Bytes(1024, 9));
            rename("/server/.PRINTER.SYS.orbiconf-other", "/server/PRINTER.SYS");
        }
        // fd still refers to the file opened before the rename, so the result of this call says
        // nothing about the name having moved on.
        return MemoryFileOps::lock_exclusive(fd);
    }
    int replacements_left = 1;
};

TEST(CurrentFile, AFileReplacedBeforeTheLockIsOpenedAgain) {
    ReplacedBeforeTheLock files;
    ASSERT_TRUE(files.put_file("PRINTER.SYS", Bytes(1024, 1)));
    Harness h(&files);
    ASSERT_EQ(services::open_current_file(h.context(), "printer.sys"),
              services::OpenOutcome::opened);
    // The 9s come from the replacement; 1s would mean that the descriptor opened first had been
    // read.
    EXPECT_EQ(h.context().current_file.loaded, Bytes(1024, 9));
    // The lock is on the file the name gives now.
    const int other = files.open("PRINTER.SYS", O_RDONLY);
    EXPECT_NE(files.lock_exclusive(other), 0);
    files.close(other);
    services::close_current_file(h.context());
    // Also counts the descriptor of the first attempt, which has to be closed when the file is
    // opened again.
    EXPECT_EQ(files.open_descriptors(), 0);
}

// Some shares and FUSE file systems have no locks: the run goes on without one, and the
// check of the bytes on disk still guards the save.
class WithoutLocks : public MemoryFileOps {
public:
    explicit WithoutLocks(int error) : MemoryFileOps("/server"), error_(error) {}
    int lock_exclusive(int) override {
        // errno is the only thing that differs between a file system without locks and a lock that
        // failed, so the open has to decide on it.
        errno = error_;
        return -1;
    }

private:
    int error_;
};

TEST(CurrentFile, AFileSystemWithoutLocksIsEditedUnlocked) {
    for (const int error : {ENOLCK, ENOSYS, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        WithoutLocks files(error);
        ASSERT_TRUE(files.put_file("OC3.DAT", Bytes(732, 1)));
        Harness h(&files);
        ASSERT_EQ(services::open_current_file(h.context(), "oc3.dat"),
                  services::OpenOutcome::opened);
        const Bytes region(28, 2);
        // The region is an offset and a size: bytes 0 to 27 of the 732 become 2, the other 704
        // stay 1.
        ASSERT_EQ(services::save_region_bytes(h.context(), {0, region.size()}, region),
                  services::SaveOutcome::saved);
        EXPECT_EQ((*files.contents("OC3.DAT"))[0], 2);
        // Another program's write is still caught at the next save.
        ASSERT_TRUE(files.put_file("OC3.DAT", Bytes(732, 7)));
        // The answer is queued before the save, which asks its question and reads the key within
        // the same call.
        h.terminal.keys("n");
        // Starts at a value the test does not expect, so a save that never returned cannot pass
        // for a declined one.
        services::SaveOutcome outcome = services::SaveOutcome::failed;
        ASSERT_TRUE(h.run([&] {
            outcome = services::save_region_bytes(h.context(), {0, region.size()}, region);
        }));
        EXPECT_EQ(outcome, services::SaveOutcome::declined);
        EXPECT_EQ((*files.contents("OC3.DAT"))[0], 7);
        services::close_current_file(h.context());
        EXPECT_EQ(files.open_descriptors(), 0);
    }
}

// EBADF is none of the three errors that mean no locks, so the open fails, and it must close the
// descriptor it already holds.
TEST(CurrentFile, AFailingLockIsNotTakenForAMissingOne) {
    WithoutLocks files(EBADF);
    ASSERT_TRUE(files.put_file("OC3.DAT", Bytes(732, 1)));
    Harness h(&files);
    EXPECT_EQ(services::open_current_file(h.context(), "oc3.dat"), services::OpenOutcome::failed);
    EXPECT_EQ(files.open_descriptors(), 0);
}

TEST(CurrentFile, ASecondRunIsBusyBeforeAndAfterTheFirstSaves) {
    MemoryFileOps files("/server");
    ASSERT_TRUE(files.put_file("OC3.DAT", Bytes(732, 1)));
    Harness first(&files);
    // Both harnesses share one file system, so the lock taken by the first is seen by the second,
    // here under the same name in lower case.
    Harness second(&files);
    ASSERT_EQ(services::open_current_file(first.context(), "OC3.DAT"),
              services::OpenOutcome::opened);
    EXPECT_EQ(services::open_current_file(second.context(), "oc3.dat"),
              services::OpenOutcome::busy);

    const Bytes region(28, 2);
    ASSERT_EQ(services::save_region_bytes(first.context(), {0, region.size()}, region),
              services::SaveOutcome::saved);
    // The lock must hold on whatever file the name gives after the save, or the second run would
    // get in here.
    EXPECT_EQ(services::open_current_file(second.context(), "oc3.dat"),
              services::OpenOutcome::busy);
    // A second save of the same run finds the file as it left it: no question.
    ASSERT_EQ(services::save_region_bytes(first.context(), {0, region.size()}, region),
              services::SaveOutcome::saved);
    // These saves run outside a scripted run because no key is expected; empty output shows that
    // no question was put.
    EXPECT_EQ(first.terminal.output(), "");

    services::close_current_file(first.context());
    ASSERT_EQ(services::open_current_file(second.context(), "oc3.dat"),
              services::OpenOutcome::opened);
    EXPECT_EQ(Bytes(second.context().current_file.loaded.begin(),
                    second.context().current_file.loaded.begin() + 28),
              region);
    services::close_current_file(second.context());
    EXPECT_EQ(files.open_descriptors(), 0);
}

TEST(CurrentFile, AFileChangedMeanwhileIsReplacedOnlyOnYes) {
    struct Case {
        const char* answer;
        services::SaveOutcome outcome;
        std::uint8_t first_byte;
    };
    const Case cases[] = {{"n", services::SaveOutcome::declined, 7},
                          {"o", services::SaveOutcome::saved, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        MemoryFileOps files("/server");
        ASSERT_TRUE(files.put_file("OC3.DAT", Bytes(732, 1)));
        Harness h(&files);
        ASSERT_EQ(services::open_current_file(h.context(), "OC3.DAT"),
                  services::OpenOutcome::opened);
        ASSERT_TRUE(files.put_file("OC3.DAT", Bytes(732, 7)));  // another program's write
        h.terminal.keys(c.answer);
        const Bytes region(28, 2);
        services::SaveOutcome outcome = services::SaveOutcome::failed;
        ASSERT_TRUE(h.run([&] {
            outcome = services::save_region_bytes(h.context(), {0, region.size()}, region);
        }));
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(h.screen()->trimmed_row(12),
                  std::string("Fichier modifié depuis sa lecture, le remplacer (O/N) ?") +
                      static_cast<char>(std::toupper(c.answer[0])));
        EXPECT_EQ((*files.contents("OC3.DAT"))[0], c.first_byte);
        // Byte 100 lies past the region, so it is 7 for both answers. After a yes, the region goes
        // over the bytes now on disk; writing back the loaded copy would put 1 here.
        EXPECT_EQ((*files.contents("OC3.DAT"))[100], 7);
        services::close_current_file(h.context());
    }
}

// A save that fails says why (the errno of the call that failed it) and leaves the bytes
// the run holds for the file as the disk still has them.
TEST(CurrentFile, AFailedSaveCarriesItsErrnoAndKeepsTheLoadedBytes) {
    MemoryFileOps memory("/server");
    memory.set_personality(MemoryFileOps::fat_through_kernel());  // written in place
    ASSERT_TRUE(memory.put_file("OC3.DAT", Bytes(732, 1)));
    FaultyFileOps files(&memory);
    // The in-place write opens its journal first, so this failure comes before any byte of OC3.DAT
    // has changed.
    files.fail_matching(FaultyFileOps::Op::open, ".orbiconf-journal", ENOSPC);
    Harness h(&files);
    ASSERT_EQ(services::open_current_file(h.context(), "OC3.DAT"), services::OpenOutcome::opened);
    const Bytes region(28, 2);
    const services::SaveReport report =
        services::save_region_bytes(h.context(), {0, region.size()}, region);
    EXPECT_EQ(report.outcome, services::SaveOutcome::failed);
    EXPECT_EQ(report.error, ENOSPC);
    // The next save compares the disk with these bytes: had they taken the 2s, this run's own
    // failed save would look like another program's write.
    EXPECT_EQ(h.context().current_file.loaded, Bytes(732, 1));
    EXPECT_EQ(memory.contents("OC3.DAT"), Bytes(732, 1));
    services::close_current_file(h.context());
}

TEST(CurrentFile, CloseCurrentFileClosesOnceAndIgnoresNoHandle) {
    FileRun fixture("F.DAT", "x");
    Harness& h = fixture.h;
    services::close_current_file(h.context());  // nothing open: ignored
    int fd = ::open("F.DAT", O_RDWR);
    ASSERT_GE(fd, 0);
    // The handle takes over the descriptor, so the test does not close it itself.
    h.context().current_file.handle = files::FileHandle(h.files, fd);
    services::close_current_file(h.context());
    EXPECT_EQ(h.context().current_file.handle.get(), -1);
    // fd is a real kernel descriptor, and F_GETFD gives -1 once it is closed; the handle's own -1
    // would not prove that.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
}  // namespace orbiconf::testing
