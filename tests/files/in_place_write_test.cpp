// The in-place save under a journal, when a step fails: what is left for the file, its
// journal and another run's.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/interrupted_writes.hpp"
#include "files/journal.hpp"
#include "files/safe_save.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using files::Recovery;

constexpr const char* kFile = "/server/PRINTER.SYS";
constexpr const char* kJournal = "/server/.PRINTER.SYS.orbiconf-journal";

// A FAT disk (the save writes in place) whose calls on the data file fail or lose their
// bytes on demand: the nth fsync, pwrite or O_RDWR open of the file (from 1).
class FailingDataFile : public MemoryFileOps {
public:
    FailingDataFile() : MemoryFileOps("/server") { set_personality(fat_through_kernel()); }

    int failed_fsync = 0;      // this fsync of the file fails with EIO
    int failed_pwrite = 0;     // this pwrite of the file fails with EIO
    int lost_pwrite = 0;       // this pwrite of the file is reported done and stores nothing
    int replaced_at_open = 0;  // before this open for writing, another file takes the name

    int open(const char* path, int flags, mode_t mode = 0) override {
        const bool data = absolute(path) == kFile;
        if (data && (flags & O_ACCMODE) == O_RDWR && ++opens_ == replaced_at_open) {
            put_file(kFile, Bytes(1024, 0x5A));
        }
        const int fd = MemoryFileOps::open(path, flags, mode);
        if (data && fd >= 0) data_fds_.push_back(fd);
        return fd;
    }
    int close(int fd) override {
        std::erase(data_fds_, fd);
        return MemoryFileOps::close(fd);
    }
    int fsync(int fd) override {
        if (is_data(fd) && ++fsyncs_ == failed_fsync) return fail(EIO);
        return MemoryFileOps::fsync(fd);
    }
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        if (is_data(fd)) {
            ++pwrites_;
            if (pwrites_ == failed_pwrite) return fail(EIO);
            if (pwrites_ == lost_pwrite) return static_cast<ssize_t>(size);
        }
        return MemoryFileOps::pwrite(fd, buffer, size, offset);
    }

private:
    bool is_data(int fd) const {
        return std::find(data_fds_.begin(), data_fds_.end(), fd) != data_fds_.end();
    }
    static int fail(int error) {
        errno = error;
        return -1;
    }
    std::vector<int> data_fds_;
    int opens_ = 0;
    int fsyncs_ = 0;
    int pwrites_ = 0;
};

// A save that fails at a step after the journal leaves the old file, or a journal that
// puts it back at the next load; the file is never left changed without one.
TEST(InPlaceWrite, AFailedSaveLeavesTheOldFileOrAJournalThatPutsItBack) {
    struct Case {
        const char* why;
        std::size_t old_size;
        int failed_fsync;
        int failed_pwrite;
        int lost_pwrite;
        bool journal_left;
    };
    const Case cases[] = {
        {"the write's sync fails: the old bytes go back", 1024, 1, 0, 0, false},
        {"a short file grown by the write is cut back", 500, 1, 0, 0, false},
        {"the put-back is refused: the journal stays", 1024, 1, 2, 0, true},
        {"the put-back is lost: its read-back keeps the journal", 1024, 1, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FailingDataFile disk;
        const Bytes old_bytes(c.old_size, 1);
        ASSERT_TRUE(disk.put_file(kFile, old_bytes));
        disk.failed_fsync = c.failed_fsync;
        disk.failed_pwrite = c.failed_pwrite;
        disk.lost_pwrite = c.lost_pwrite;
        const Bytes region(1024, 2);
        EXPECT_FALSE(files::save_region(disk, kFile, 0, region.data(), region.size()));
        EXPECT_EQ(disk.contents(kJournal).has_value(), c.journal_left);
        if (!c.journal_left) {
            EXPECT_EQ(disk.contents(kFile), old_bytes);
        }
        EXPECT_EQ(disk.open_descriptors(), 0);
        // The next load, its calls sound again.
        disk.failed_pwrite = disk.lost_pwrite = disk.failed_fsync = 0;
        EXPECT_EQ(files::recover_interrupted_writes(disk, kFile),
                  c.journal_left ? Recovery::rolled_back : Recovery::nothing);
        EXPECT_EQ(disk.contents(kFile), old_bytes);
        EXPECT_FALSE(disk.contents(kJournal).has_value());
    }
}

// Another file put under the name between the save's read and its write is not written:
// the region would land in a file the save never read.
TEST(InPlaceWrite, AFileThatTookTheNameMeanwhileIsLeftAlone) {
    FailingDataFile disk;
    ASSERT_TRUE(disk.put_file(kFile, Bytes(1024, 1)));
    disk.replaced_at_open = 2;  // the save reads through the first, writes through the second
    const Bytes region(100, 2);
    EXPECT_FALSE(files::save_region(disk, kFile, 0, region.data(), region.size()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(disk.contents(kFile), Bytes(1024, 0x5A));
    EXPECT_FALSE(disk.contents(kJournal).has_value());
}

// A journal already there is another run's (or one still to recover): the save fails and
// leaves it as it was, never writing over it.
TEST(InPlaceWrite, AnotherRunsJournalIsNeverOverwritten) {
    for (const bool held_by_live_run : {true, false}) {
        SCOPED_TRACE(held_by_live_run ? "held by a live run" : "left by a killed run");
        FailingDataFile disk;
        ASSERT_TRUE(disk.put_file(kFile, Bytes(1024, 1)));
        files::JournalRecord record;
        record.name = "PRINTER.SYS";
        record.old_length = 1024;
        record.bytes = Bytes(1024, 3);
        const Bytes theirs = files::encode_journal(record);
        ASSERT_TRUE(disk.put_file(kJournal, theirs, 0600));
        files::FileHandle held(disk, disk.open(kJournal, O_RDWR));
        if (held_by_live_run) {
            ASSERT_EQ(disk.lock_exclusive(held.get()), 0);
        } else {
            held.reset();
        }
        const Bytes region(100, 2);
        EXPECT_FALSE(files::save_region(disk, kFile, 0, region.data(), region.size()));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(disk.contents(kJournal), theirs);
        EXPECT_EQ(disk.contents(kFile), Bytes(1024, 1));
    }
}

// A journal found for a file that holds, in its region, bytes neither old nor written by
// the save (another program wrote it since, or another disk came under the same name) is
// not rolled back over it: it goes, and the file stays as it is.
TEST(InPlaceWrite, ARollbackGoesOnlyOverWhatTheCutSaveLeft) {
    // A short file that the save grows, a region that ends inside a piece of 512 bytes.
    const Bytes old_bytes(1000, 1);
    const std::size_t offset = 88;
    const Bytes region(936, 2);
    struct Case {
        const char* why;
        Bytes now;
        Recovery recovery;
        bool rolled_back;
    };
    Bytes new_file = old_bytes;
    new_file.resize(offset + region.size());
    std::copy(region.begin(), region.end(), new_file.begin() + offset);
    // A write torn as a disk tears it: the file's first sector written, the second not.
    Bytes half = old_bytes;
    std::copy(region.begin(), region.begin() + (512 - offset), half.begin() + offset);
    Bytes foreign = new_file;
    foreign[700] = 0x77;  // a byte of the region neither old nor new
    const Case cases[] = {
        {"the new bytes", new_file, Recovery::rolled_back, true},
        {"half written", half, Recovery::rolled_back, true},
        {"the old bytes", old_bytes, Recovery::rolled_back, true},
        {"a byte another program wrote", foreign, Recovery::nothing, false},
        {"another file, shorter", Bytes(300, 9), Recovery::nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FailingDataFile disk;
        ASSERT_TRUE(disk.put_file(kFile, old_bytes));
        // The journal the save writes, kept: the write's sync and the put-back fail.
        disk.failed_fsync = 1;
        disk.failed_pwrite = 2;
        EXPECT_FALSE(files::save_region(disk, kFile, offset, region.data(), region.size()));
        ASSERT_TRUE(disk.contents(kJournal).has_value());
        disk.failed_fsync = disk.failed_pwrite = 0;
        ASSERT_TRUE(disk.put_file(kFile, c.now));
        EXPECT_EQ(files::recover_interrupted_writes(disk, kFile), c.recovery);
        EXPECT_EQ(disk.contents(kFile), c.rolled_back ? old_bytes : c.now);
        EXPECT_FALSE(disk.contents(kJournal).has_value());
    }
}

}  // namespace
}  // namespace orbiconf::testing
