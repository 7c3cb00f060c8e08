// Edges of the file layer that a plain save does not reach: a read-only mount, a write bit
// that is not the owner's, a name that changes hands, writes that answer 0, a size that
// lies, offsets that overflow, the errors that decide between a rename and a link, and the
// errors that leave no room for a temporary.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "files/file_opening.hpp"
#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "files/write_steps.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_creation.hpp"
#include "support/harness.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Op = FaultyFileOps::Op;

Bytes pattern(std::size_t n, unsigned seed) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + seed * 17);
    return bytes;
}

Bytes laid_over(Bytes content, std::size_t offset, const Bytes& region) {
    if (content.size() < offset + region.size()) content.resize(offset + region.size(), 0);
    std::copy(region.begin(), region.end(), content.begin() + static_cast<std::ptrdiff_t>(offset));
    return content;
}

// A read-only mount opens for reading and refuses only writing: the probe must open for
// writing to see it.
TEST(SaveEdges, AReadOnlyMountIsSeenAsReadOnly) {
    MemoryFileOps memory("/server");
    ASSERT_TRUE(memory.put_file("OC3.DAT", Bytes(732, 1)));
    EXPECT_FALSE(files::is_read_only_file(memory, "oc3.dat"));
    memory.set_personality(MemoryFileOps::read_only());
    EXPECT_TRUE(files::is_read_only_file(memory, "oc3.dat"));
    EXPECT_LT(files::open_read_write(memory, "oc3.dat"), 0);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(memory.open_descriptors(), 0);
}

// Only the owner's write bit makes a file writable, as the MS-DOS attribute.
TEST(SaveEdges, OnlyTheOwnersWriteBitCounts) {
    struct Case {
        mode_t mode;
        bool read_only;
    };
    for (const Case c :
         {Case{0466, true}, Case{0444, true}, Case{0644, false}, Case{0600, false}}) {
        SCOPED_TRACE(c.mode);
        MemoryFileOps memory("/server");
        ASSERT_TRUE(memory.put_file("PRINTER.SYS", Bytes(1024, 1), c.mode));
        EXPECT_EQ(files::is_read_only_file(memory, "PRINTER.SYS"), c.read_only);
        const Bytes region(1024, 2);
        EXPECT_EQ(files::save_region(memory, "PRINTER.SYS", 0, region.data(), region.size()),
                  !c.read_only);
        EXPECT_EQ(memory.contents("PRINTER.SYS"), c.read_only ? Bytes(1024, 1) : region);
    }
}

#ifndef _WIN32  // Windows has one read-only attribute, not three write bits
// The same on the real file system, where root opens any file for writing whatever its
// mode: only the check of the owner's bit keeps the file as it was.
TEST(SaveEdges, OnlyTheOwnersWriteBitCountsOnDisk) {
    for (const mode_t mode : {0466u, 0444u, 0422u}) {
        SCOPED_TRACE(mode);
        ScopedTempDir dir;
        write_file("PRINTER.SYS", std::string(1024, '\1'));
        ASSERT_EQ(::chmod("PRINTER.SYS", mode), 0);
        files::FileOps files;
        EXPECT_TRUE(files::is_read_only_file(files, "printer.sys"));
        EXPECT_LT(files::open_read_write(files, "printer.sys"), 0);
        const Bytes region(1024, 2);
        EXPECT_FALSE(files::save_region(files, "PRINTER.SYS", 0, region.data(), region.size()));
        EXPECT_EQ(read_file("PRINTER.SYS"), std::string(1024, '\1'));
    }
}
#endif

// Between the check of a name and its open, the name may come to give another file: a
// read-only one here. The open file is checked again.
class MadeReadOnlyAtTheOpen : public MemoryFileOps {
public:
    MadeReadOnlyAtTheOpen() : MemoryFileOps("/server") {}
    int open(const char* path, int flags, mode_t mode) override {
        if (std::string(path).find("PRINTER.SYS") != std::string::npos && !swapped_) {
            swapped_ = true;
            const Bytes bytes = *contents("PRINTER.SYS");
            put_file("PRINTER.SYS", bytes, 0444);
            const int fd = MemoryFileOps::open(path, flags & ~O_ACCMODE, mode);  // as if it opened
            return fd;
        }
        return MemoryFileOps::open(path, flags, mode);
    }

private:
    bool swapped_ = false;
};

TEST(SaveEdges, TheOpenFileIsCheckedAgain) {
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "open for editing");
        MadeReadOnlyAtTheOpen memory;
        ASSERT_TRUE(memory.put_file("PRINTER.SYS", Bytes(1024, 1)));
        if (saving) {
            const Bytes region(1024, 2);
            EXPECT_FALSE(
                files::save_region(memory, "PRINTER.SYS", 0, region.data(), region.size()));
        } else {
            EXPECT_LT(files::open_read_write(memory, "PRINTER.SYS"), 0);
        }
        EXPECT_EQ(memory.contents("PRINTER.SYS"), Bytes(1024, 1));
        EXPECT_EQ(memory.open_descriptors(), 0);
    }
}

// A write that answers 0 has written nothing: it fails rather than count as done or spin.
TEST(SaveEdges, AWriteOfNothingIsAFailure) {
    MemoryFileOps memory("/server");
    MemoryFileOps::Personality zero;
    zero.writes_return_zero = true;
    memory.set_personality(zero);
    const int fd = memory.open("F.DAT", O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const Bytes bytes(10, 1);
    errno = 0;
    EXPECT_FALSE(files::write_all(memory, fd, bytes.data(), bytes.size()));
    EXPECT_EQ(errno, EIO);
    errno = 0;
    EXPECT_FALSE(files::pwrite_all(memory, fd, bytes.data(), bytes.size(), 5));
    EXPECT_EQ(errno, EIO);
    memory.close(fd);
}

// Short writes go on from where the last one ended, at the right offset.
TEST(SaveEdges, ShortWritesKeepTheirOffset) {
    MemoryFileOps memory("/server");
    MemoryFileOps::Personality short_writes;
    short_writes.largest_write = 7;
    memory.set_personality(short_writes);
    const int fd = memory.open("F.DAT", O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const Bytes bytes = pattern(50, 1);
    ASSERT_TRUE(files::pwrite_all(memory, fd, bytes.data(), bytes.size(), 10));
    memory.close(fd);
    EXPECT_EQ(memory.contents("F.DAT"), laid_over(Bytes(10, 0), 10, bytes));
}

// The size the file system gives is only a first guess: a save keeps every byte past it.
class SizeThatLies : public MemoryFileOps {
public:
    SizeThatLies() : MemoryFileOps("/server") {}
    int fstat(int fd, struct stat* info) override {
        const int result = MemoryFileOps::fstat(fd, info);
        if (result == 0 && S_ISREG(info->st_mode)) info->st_size = 10;
        return result;
    }
    int stat(const char* path, struct stat* info) override {
        const int result = MemoryFileOps::stat(path, info);
        if (result == 0 && S_ISREG(info->st_mode)) info->st_size = 10;
        return result;
    }
};

TEST(SaveEdges, ReadingGoesToTheEndWhateverTheSizeSaid) {
    for (const auto& personality :
         {MemoryFileOps::Personality{}, MemoryFileOps::fat_through_kernel()}) {
        SCOPED_TRACE(personality.name);
        SizeThatLies memory;
        const Bytes old_bytes = pattern(1100, 2);
        ASSERT_TRUE(memory.put_file("PRINTER.SYS", old_bytes));
        memory.set_personality(personality);
        const Bytes region = pattern(1024, 3);
        ASSERT_TRUE(files::save_region(memory, "PRINTER.SYS", 0, region.data(), region.size()));
        EXPECT_EQ(memory.contents("PRINTER.SYS"), laid_over(old_bytes, 0, region));
    }
}

TEST(SaveEdges, AnOffsetPlusSizeThatOverflowsIsRefused) {
    MemoryFileOps memory("/server");
    ASSERT_TRUE(memory.put_file("PRINTER.SYS", Bytes(1024, 1)));
    const Bytes region(16, 2);
    constexpr auto kLargest = static_cast<std::size_t>(std::numeric_limits<off_t>::max());
    for (const std::size_t offset :
         {kLargest, kLargest - 8, std::numeric_limits<std::size_t>::max() - 4}) {
        SCOPED_TRACE(offset);
        errno = 0;
        EXPECT_FALSE(
            files::save_region(memory, "PRINTER.SYS", offset, region.data(), region.size()));
        EXPECT_EQ(errno, EFBIG);
        EXPECT_EQ(memory.contents("PRINTER.SYS"), Bytes(1024, 1));
        EXPECT_EQ(memory.all_paths(),
                  (std::vector<std::string>{"/", "/server", "/server/PRINTER.SYS"}));
    }
}

// A rename without replacing that is refused outright (EPERM) is no reason to try a link:
// only one the file system does not implement is.
TEST(SaveEdges, ARefusedRenameWithoutReplacingIsNoCaseForALink) {
    struct Case {
        int error;
        bool links;
    };
    for (const Case c :
         {Case{EPERM, false}, Case{EACCES, false}, Case{EINVAL, true}, Case{ENOSYS, true}}) {
        SCOPED_TRACE(c.error);
        MemoryFileOps memory("/server");
        FaultyFileOps files(&memory);
        files.fail_call(Op::rename_noreplace, 1, c.error);
        const Bytes bytes = pattern(100, 4);
        EXPECT_EQ(create_file_holding(files, "NEW.DAT", bytes.data(), bytes.size()), c.links);
        EXPECT_EQ(files.calls(Op::link), c.links ? 1 : 0);
        std::vector<std::string> expected{"/", "/server"};
        if (c.links) expected.push_back("/server/NEW.DAT");
        EXPECT_EQ(memory.all_paths(), expected);
    }
}

// A new file put in place by a link must not stay hard-linked to its hidden twin: when the
// twin cannot be removed, the new name is taken back.
TEST(SaveEdges, AHardLinkedTwinIsTakenBack) {
    MemoryFileOps memory("/server");
    FaultyFileOps files(&memory);
    files.fail_call(Op::rename_noreplace, 1, EINVAL);
    files.fail_matching(Op::unlink, ".NEW.DAT.orbiconf-", EIO);
    const Bytes bytes = pattern(100, 5);
    EXPECT_FALSE(create_file_holding(files, "NEW.DAT", bytes.data(), bytes.size()));
    EXPECT_FALSE(memory.contents("NEW.DAT").has_value());
}

// Errors that say no temporary can stand beside the file: the save writes in place, under
// the journal.
TEST(SaveEdges, NoRoomForATemporaryWritesInPlace) {
    for (const int error : {ENAMETOOLONG, EDQUOT, ENOSPC, EACCES, EPERM, EROFS}) {
        SCOPED_TRACE(error);
        MemoryFileOps memory("/server");
        const Bytes old_bytes = pattern(1100, 6);
        ASSERT_TRUE(memory.put_file("PRINTER.SYS", old_bytes));
        struct stat before;
        ASSERT_EQ(memory.stat("PRINTER.SYS", &before), 0);
        FaultyFileOps files(&memory);
        // The save opens the file, its directory, then the temporary.
        files.fail_call(Op::open, 3, error);
        const Bytes region = pattern(1024, 7);
        EXPECT_TRUE(files::save_region(files, "PRINTER.SYS", 0, region.data(), region.size()));
        EXPECT_EQ(memory.contents("PRINTER.SYS"), laid_over(old_bytes, 0, region));
        struct stat after;
        ASSERT_EQ(memory.stat("PRINTER.SYS", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(files.fault_fired());
        EXPECT_EQ(files.calls(Op::rename), 0);
        EXPECT_EQ(memory.all_paths(),
                  (std::vector<std::string>{"/", "/server", "/server/PRINTER.SYS"}));
    }
}

}  // namespace
}  // namespace orbiconf::testing
