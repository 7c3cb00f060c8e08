// Every save and creation over the file systems a server's files live on (an ordinary one,
// FAT through the kernel and through FUSE, a read-only mount, short writes, writes that
// answer 0, lost writes), with the calls each makes, and a kill at each of those calls.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/interrupted_writes.hpp"
#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_creation.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Op = FaultyFileOps::Op;
using Personality = MemoryFileOps::Personality;

Bytes pattern(std::size_t n, unsigned seed) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed * 13);
    return bytes;
}

int fd_of(const FaultyFileOps::Call& call) {
    return std::stoi(call.detail.substr(3));  // "fd N"
}

// Every descriptor that was written to is synced after its last write and before it is
// closed: an in-place write, a journal and a temporary alike.
void expect_every_write_synced(const FaultyFileOps& trace) {
    std::map<int, std::string> opened;
    std::map<int, bool> unsynced;
    for (const FaultyFileOps::Call& call : trace.log()) {
        if (call.op == Op::open && call.result >= 0) {
            opened[call.result] = call.detail;
            unsynced[call.result] = false;
        } else if ((call.op == Op::write || call.op == Op::pwrite) && !call.failed) {
            unsynced[fd_of(call)] = true;
        } else if (call.op == Op::fsync && !call.failed) {
            unsynced[fd_of(call)] = false;
        } else if (call.op == Op::close) {
            EXPECT_FALSE(unsynced[fd_of(call)]) << "closed unsynced: " << opened[fd_of(call)];
            unsynced.erase(fd_of(call));
        }
    }
    for (const auto& [fd, dirty] : unsynced) {
        EXPECT_FALSE(dirty) << "left open unsynced: " << opened[fd];
    }
}

Personality short_writes(Personality personality) {
    personality.name = "short writes";
    personality.largest_write = 100;
    return personality;
}

Personality lost_write(Personality personality, int nth, const char* name) {
    personality.name = name;
    personality.lost_write = nth;
    return personality;
}

struct World {
    Personality personality;
    bool saves;
    bool in_place;  // the file keeps its inode: no rename
    files::CreationOutcome creation;
};

std::vector<World> worlds() {
    const Personality ordinary;
    const Personality kernel = MemoryFileOps::fat_through_kernel();
    Personality zero;
    zero.name = "writes that answer 0";
    zero.writes_return_zero = true;
    Personality kernel_short = short_writes(kernel);
    kernel_short.name = "FAT through the kernel, short writes";
    using C = files::CreationOutcome;
    return {
        {ordinary, true, false, C::created},
        {kernel, true, true, C::created},
        {MemoryFileOps::fat_through_fuse(), true, true, C::no_dos_names},
        {MemoryFileOps::read_only(), false, true, C::not_created},
        {short_writes(ordinary), true, false, C::created},
        {kernel_short, true, true, C::created},
        {zero, false, true, C::not_written},
        // The first write is the temporary's (a save, a creation) or the journal's (FAT).
        {lost_write(ordinary, 1, "the temporary's write lost"), false, true, C::not_written},
        {lost_write(kernel, 1, "FAT: the journal's write lost"), false, true, C::not_written},
        // On FAT the second write is the region's; a creation makes only one.
        {lost_write(kernel, 2, "FAT: the region's write lost"), false, true, C::created},
    };
}

struct SaveCase {
    const char* why;
    std::size_t old_size;
    std::size_t offset;
    std::size_t size;
};

constexpr SaveCase kSaveCases[] = {
    {"1024-byte region of a longer file", 1100, 0, 1024},
    {"short file grows to the region's end", 500, 0, 1024},
    {"region inside the file", 1024, 100, 10},
};

Bytes laid_over(Bytes content, std::size_t offset, const Bytes& region) {
    if (content.size() < offset + region.size()) content.resize(offset + region.size(), 0);
    std::copy(region.begin(), region.end(), content.begin() + static_cast<std::ptrdiff_t>(offset));
    return content;
}

TEST(FileSystemPersonality, EverySaveOnEveryFileSystem) {
    for (const World& world : worlds()) {
        for (const SaveCase& c : kSaveCases) {
            SCOPED_TRACE(std::string(world.personality.name) + ": " + c.why);
            MemoryFileOps memory("/server");
            const Bytes old_bytes = pattern(c.old_size, 3);
            const Bytes region = pattern(c.size, 40);
            ASSERT_TRUE(memory.put_file("PRINTER.SYS", old_bytes));
            memory.set_personality(world.personality);
            struct stat before;
            ASSERT_EQ(memory.stat("PRINTER.SYS", &before), 0);
            FaultyFileOps trace(&memory);

            const bool saved =
                files::save_region(trace, "printer.sys", c.offset, region.data(), region.size());
            EXPECT_EQ(saved, world.saves);
            EXPECT_EQ(memory.contents("PRINTER.SYS"),
                      saved ? laid_over(old_bytes, c.offset, region) : old_bytes);
            EXPECT_EQ(memory.all_paths(),
                      (std::vector<std::string>{"/", "/server", "/server/PRINTER.SYS"}));
            EXPECT_EQ(memory.open_descriptors(), 0);
            struct stat after;
            ASSERT_EQ(memory.stat("PRINTER.SYS", &after), 0);
            if (saved) {
                EXPECT_EQ(after.st_ino == before.st_ino, world.in_place);
                expect_every_write_synced(trace);
            }
            if (world.in_place) {
                EXPECT_EQ(trace.calls(Op::rename), 0);
            }
        }
    }
}

TEST(FileSystemPersonality, EveryCreationOnEveryFileSystem) {
    for (const World& world : worlds()) {
        SCOPED_TRACE(world.personality.name);
        MemoryFileOps memory("/server");
        memory.set_personality(world.personality);
        FaultyFileOps trace(&memory);
        const Bytes bytes = pattern(732, 5);
        const files::CreationOutcome outcome =
            files::create_file_with(trace, "NEW.DAT", [&](Bytes& content) {
                content = bytes;
                return true;
            });
        EXPECT_EQ(outcome, world.creation);
        const bool created = outcome == files::CreationOutcome::created;
        if (created) {
            EXPECT_EQ(memory.contents("NEW.DAT"), bytes);
            expect_every_write_synced(trace);
        }
        std::vector<std::string> expected{"/", "/server"};
        if (created) expected.push_back("/server/NEW.DAT");
        EXPECT_EQ(memory.all_paths(), expected);
        EXPECT_EQ(memory.open_descriptors(), 0);
        if (world.creation == files::CreationOutcome::no_dos_names) {
            EXPECT_EQ(trace.calls(Op::write), 0) << "refused before anything is written";
        }
    }
}

// A creation where neither a rename without replacing nor a link exists, on a file system
// that still gives DOS names (some shares): the new name itself is written.
Personality share_without_renames() {
    Personality share;
    share.name = "share without renames or links";
    share.noreplace_error = EINVAL;
    share.link_error = EPERM;
    share.owner_error = ENOSYS;
    return share;
}

// The program's own files that may be seen in the directory: none once it is looked at.
std::vector<std::string> entries_besides(MemoryFileOps& memory, const std::string& keep) {
    std::vector<std::string> found;
    const auto listing = memory.list_directory("/server");
    for (const std::string& entry : *listing) {
        if (entry != keep) found.push_back(entry);
    }
    return found;
}

// A kill at each call of a save: the next load finds old or new bytes under the same name,
// and nothing of the program's is left beside it.
TEST(KilledSave, EachCallLeavesOldOrNewBytesAndNothingElse) {
    const Bytes old_bytes = pattern(1100, 8);
    const Bytes region = pattern(1024, 9);
    const Bytes new_bytes = laid_over(old_bytes, 0, region);
    for (const Personality& personality :
         {Personality{}, MemoryFileOps::fat_through_kernel(), MemoryFileOps::fat_through_fuse()}) {
        auto fresh = [&](MemoryFileOps& memory) {
            ASSERT_TRUE(memory.put_file("PRINTER.SYS", old_bytes));
            memory.set_personality(personality);
        };
        MemoryFileOps probe_memory("/server");
        fresh(probe_memory);
        FaultyFileOps probe(&probe_memory);
        ASSERT_TRUE(files::save_region(probe, "PRINTER.SYS", 0, region.data(), region.size()));
        for (int k = 1; k <= probe.total_calls(); ++k) {
            SCOPED_TRACE(std::string(personality.name) + ", killed at " + probe.describe(k));
            MemoryFileOps memory("/server");
            fresh(memory);
            FaultyFileOps killed(&memory);
            killed.kill_at_call(k);
            (void)files::save_region(killed, "PRINTER.SYS", 0, region.data(), region.size());
            ASSERT_EQ(memory.open_descriptors(), 0);

            const files::Recovery recovery =
                files::recover_interrupted_writes(memory, "printer.sys").outcome;
            EXPECT_NE(recovery, files::Recovery::failed);
            EXPECT_NE(recovery, files::Recovery::busy);
            const auto now = memory.contents("PRINTER.SYS");
            ASSERT_TRUE(now.has_value());
            EXPECT_TRUE(*now == old_bytes || *now == new_bytes);
            if (recovery == files::Recovery::rolled_back) {
                EXPECT_EQ(*now, old_bytes);
            }
            EXPECT_EQ(entries_besides(memory, "PRINTER.SYS"), std::vector<std::string>{});
            EXPECT_EQ(memory.open_descriptors(), 0);
        }
    }
}

// A kill at each call of a creation: once the name is looked at again there is no file, or
// the whole new one, and nothing of the program's beside it.
TEST(KilledCreation, EachCallLeavesNoFileOrTheWholeOne) {
    const Bytes bytes = pattern(732, 10);
    for (const Personality& personality :
         {Personality{}, MemoryFileOps::fat_through_kernel(), share_without_renames()}) {
        MemoryFileOps probe_memory("/server");
        probe_memory.set_personality(personality);
        FaultyFileOps probe(&probe_memory);
        ASSERT_TRUE(create_file_holding(probe, "NEW.DAT", bytes.data(), bytes.size()));
        for (int k = 1; k <= probe.total_calls(); ++k) {
            SCOPED_TRACE(std::string(personality.name) + ", killed at " + probe.describe(k));
            MemoryFileOps memory("/server");
            memory.set_personality(personality);
            FaultyFileOps killed(&memory);
            killed.kill_at_call(k);
            (void)create_file_holding(killed, "NEW.DAT", bytes.data(), bytes.size());
            ASSERT_EQ(memory.open_descriptors(), 0);

            EXPECT_EQ(files::recover_interrupted_writes(memory, "new.dat"),
                      files::Recovery::nothing);
            const auto now = memory.contents("NEW.DAT");
            if (now) {
                EXPECT_EQ(*now, bytes);
            }
            EXPECT_EQ(entries_besides(memory, "NEW.DAT"), std::vector<std::string>{});
            EXPECT_EQ(memory.open_descriptors(), 0);
        }
    }
}

// Windows cannot always replace a file (EBUSY): the save then writes in place under the
// journal, and the caller keeps its lock.
class RenameRefusedAsBusy : public MemoryFileOps {
public:
    RenameRefusedAsBusy() : MemoryFileOps("/server") {}
    int rename(const char*, const char*) override {
        errno = EBUSY;
        return -1;
    }
};

TEST(SafeSaveRules, ARenameRefusedAsBusyWritesInPlace) {
    RenameRefusedAsBusy memory;
    const Bytes old_bytes = pattern(1100, 11);
    ASSERT_TRUE(memory.put_file("PRINTER.SYS", old_bytes));
    struct stat before;
    ASSERT_EQ(memory.stat("PRINTER.SYS", &before), 0);
    // Made before the lock: the save gives the lock back through the file operations it
    // was given, which must outlive it.
    FaultyFileOps trace(&memory);
    files::FileHandle lock(memory, memory.open("PRINTER.SYS", O_RDWR));
    ASSERT_EQ(memory.lock_exclusive(lock.get()), 0);
    const Bytes region = pattern(1024, 12);
    EXPECT_TRUE(files::save_region(trace, "PRINTER.SYS", 0, region.data(), region.size(), &lock));
    EXPECT_EQ(trace.calls(Op::rename), 1);
    EXPECT_EQ(memory.contents("PRINTER.SYS"), laid_over(old_bytes, 0, region));
    struct stat after;
    ASSERT_EQ(memory.stat("PRINTER.SYS", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(entries_besides(memory, "PRINTER.SYS"), std::vector<std::string>{});
    expect_every_write_synced(trace);
    // The lock was given up for the rename and is held again.
    ASSERT_TRUE(lock.is_open());
    files::FileHandle other(memory, memory.open("PRINTER.SYS", O_RDONLY));
    EXPECT_NE(memory.lock_exclusive(other.get()), 0);
}

// No second step in the rename: nothing is open on the old file when the new one takes its
// name, the caller's lock included, and the lock then holds the new file.
class DescriptorsAtRename : public MemoryFileOps {
public:
    DescriptorsAtRename() : MemoryFileOps("/server") {}
    int rename(const char* from, const char* to) override {
        open_on_old_file = descriptors_on(to);
        return MemoryFileOps::rename(from, to);
    }
    int open_on_old_file = -1;
};

TEST(SafeSaveRules, EveryDescriptorOnTheOldFileIsClosedBeforeTheRename) {
    DescriptorsAtRename memory;
    ASSERT_TRUE(memory.put_file("PRINTER.SYS", pattern(1024, 13)));
    files::FileHandle lock(memory, memory.open("PRINTER.SYS", O_RDWR));
    ASSERT_EQ(memory.lock_exclusive(lock.get()), 0);
    const Bytes region = pattern(1024, 14);
    ASSERT_TRUE(files::save_region(memory, "PRINTER.SYS", 0, region.data(), region.size(), &lock));
    EXPECT_EQ(memory.open_on_old_file, 0);
    ASSERT_TRUE(lock.is_open());
    EXPECT_EQ(memory.descriptors_on("PRINTER.SYS"), 1) << "the lock is on the new file";
    files::FileHandle other(memory, memory.open("PRINTER.SYS", O_RDONLY));
    EXPECT_NE(memory.lock_exclusive(other.get()), 0);
}

// A rename that fails for another reason fails the save and gives the caller its lock back.
TEST(SafeSaveRules, AFailedRenameKeepsTheFileAndTheLock) {
    MemoryFileOps memory("/server");
    const Bytes old_bytes = pattern(1024, 15);
    ASSERT_TRUE(memory.put_file("PRINTER.SYS", old_bytes));
    FaultyFileOps files(&memory);  // outlives the lock the save gives back through it
    files::FileHandle lock(memory, memory.open("PRINTER.SYS", O_RDWR));
    ASSERT_EQ(memory.lock_exclusive(lock.get()), 0);
    files.fail_call(Op::rename, 1, EIO);
    const Bytes region = pattern(1024, 16);
    EXPECT_FALSE(files::save_region(files, "PRINTER.SYS", 0, region.data(), region.size(), &lock));
    EXPECT_EQ(memory.contents("PRINTER.SYS"), old_bytes);
    EXPECT_EQ(entries_besides(memory, "PRINTER.SYS"), std::vector<std::string>{});
    ASSERT_TRUE(lock.is_open());
    files::FileHandle other(memory, memory.open("PRINTER.SYS", O_RDONLY));
    EXPECT_NE(memory.lock_exclusive(other.get()), 0);
}

// Where no journal can be written, nothing is: the file is as it was.
TEST(SafeSaveRules, NoJournalNoWrite) {
    for (const int error : {ENOSPC, EDQUOT, EIO}) {
        SCOPED_TRACE(error);
        MemoryFileOps memory("/server");
        const Bytes old_bytes = pattern(1024, 17);
        ASSERT_TRUE(memory.put_file("PRINTER.SYS", old_bytes));
        memory.set_personality(MemoryFileOps::fat_through_kernel());
        FaultyFileOps files(&memory);
        files.fail_matching(Op::open, ".orbiconf-journal", error);
        const Bytes region = pattern(1024, 18);
        errno = 0;
        EXPECT_FALSE(files::save_region(files, "PRINTER.SYS", 0, region.data(), region.size()));
        EXPECT_EQ(errno, error);
        EXPECT_EQ(files.calls(Op::pwrite), 0);
        EXPECT_EQ(memory.contents("PRINTER.SYS"), old_bytes);
        EXPECT_EQ(entries_besides(memory, "PRINTER.SYS"), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace orbiconf::testing
