/*
 * Checks the journal codec, then the recovery that clears up after a cut save or creation, on
 * in-memory disks rooted at /server. A recovery test puts a data file and a dot-named leftover
 * beside it, calls recover_interrupted_writes with the file's name, and compares the result, the
 * file's bytes and the presence of the leftover. Journals are built by journal_of through the
 * codec's own encoder, so a change of the record has to keep both halves working. Whether a
 * leftover may be touched hangs on its lock, or on its age where the disk refuses locks.
 */
#include "files/interrupted_writes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/journal.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using files::JournalKind;
using files::JournalRecord;
using files::Recovery;

// Byte i is i * 5 + seed * 11, cut to 8 bits, so seeds 2 and 3 start at 22 and 33 and differ by 11
// at every offset. As 5 is odd, a run of 256 bytes holds no value twice: bytes put back from the
// wrong source, or shifted by less than 256, show up in a comparison.
Bytes pattern(std::size_t n, unsigned seed) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 5 + seed * 11);
    return bytes;
}

// The old_length is the length of the whole file before the save, not of bytes: ten bytes saved at
// offset 10 of an 1100-byte file pass 10 and 1100. The creation cases pass 0 for both numbers and
// the new contents as bytes.
Bytes journal_of(JournalKind kind, const std::string& name, std::uint64_t offset,
                 std::uint64_t old_length, const Bytes& bytes) {
    JournalRecord record;
    record.kind = kind;
    record.name = name;
    record.offset = offset;
    record.old_length = old_length;
    record.bytes = bytes;
    return files::encode_journal(record);
}

TEST(Journal, DecodesOnlyAWholeJournal) {
    const Bytes whole = journal_of(JournalKind::save, "PRINTER.SYS", 100, 1100, pattern(24, 1));
    const auto record = files::decode_journal(whole);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->kind, JournalKind::save);
    EXPECT_EQ(record->name, "PRINTER.SYS");
    EXPECT_EQ(record->offset, 100u);
    EXPECT_EQ(record->old_length, 1100u);
    EXPECT_EQ(record->bytes, pattern(24, 1));
    // Cut at every length, or one byte changed anywhere: torn.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        // Size 0, an empty journal, is tried too; the loop stops one short of the whole size,
        // which does decode.
        EXPECT_FALSE(files::decode_journal(
            Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size))));
    }
    for (std::size_t at = 0; at < whole.size(); ++at) {
        SCOPED_TRACE(at);
        Bytes changed = whole;
        // An XOR with a nonzero mask changes the byte whatever it holds, so no position can pass
        // by chance.
        changed[at] ^= 0x40;
        EXPECT_FALSE(files::decode_journal(changed));
    }
    // The record has to fill its buffer exactly: even one zero byte after a valid journal makes it
    // refused.
    Bytes longer = whole;
    longer.push_back(0);
    EXPECT_FALSE(files::decode_journal(longer));
}

// What a killed run leaves beside a file, and what the next look at the file makes of it.
TEST(InterruptedWrites, EachLeftoverIsPutRight) {
    // The files are 1100 bytes and the first journal covers 1024, so 76 bytes lie past the region
    // and show whether a rollback keeps to it.
    const Bytes old_bytes = pattern(1100, 2);
    const Bytes new_bytes = pattern(1100, 3);
    const Bytes grown = pattern(1024, 4);  // a 500-byte file the save grew
    struct Case {
        const char* why;
        const char* leftover;
        Bytes leftover_bytes;
        std::optional<Bytes> file_before;  // NEW.DAT or PRINTER.SYS as the kill left it
        const char* file;
        Recovery recovery;
        // Empty means the file must be gone, which differs from a file of no bytes.
        std::optional<Bytes> file_after;
    };
    // In the creation cases the file is judged against the journal's 1100 bytes: one with the
    // first 300 of them, or none, is removed, and one with all of them stays. The result is
    // Recovery::nothing either way, so a caller can't tell from it that a file went away.
    const Case cases[] = {
        {"whole save journal: old bytes back", ".PRINTER.SYS.orbiconf-journal",
         journal_of(JournalKind::save, "PRINTER.SYS", 0, 1100,
                    Bytes(old_bytes.begin(), old_bytes.begin() + 1024)),
         [&] {
             Bytes b = new_bytes;  // the region written, the rest as it was
             std::copy(old_bytes.begin() + 1024, old_bytes.end(), b.begin() + 1024);
             return b;
         }(),
         "PRINTER.SYS", Recovery::rolled_back, old_bytes},
        {"a grown file is cut back", ".PRINTER.SYS.orbiconf-journal",
         journal_of(JournalKind::save, "PRINTER.SYS", 0, 500,
                    Bytes(old_bytes.begin(), old_bytes.begin() + 500)),
         grown, "PRINTER.SYS", Recovery::rolled_back,
         Bytes(old_bytes.begin(), old_bytes.begin() + 500)},
        {"journal found in another letter case", ".printer.sys.ORBICONF-journal",
         journal_of(JournalKind::save, "PRINTER.SYS", 10, 1100,
                    Bytes(old_bytes.begin() + 10, old_bytes.begin() + 20)),
         [&] {
             // The journal covers offsets 10 to 19, so the changed byte 12 is inside what the
             // rollback writes back.
             Bytes b = old_bytes;
             b[12] = 0xEE;
             return b;
         }(),
         "PRINTER.SYS", Recovery::rolled_back, old_bytes},
        {"torn journal: the file was not touched", ".PRINTER.SYS.orbiconf-journal",
         Bytes{'O', 'C', 'J'}, old_bytes, "PRINTER.SYS", Recovery::nothing, old_bytes},
        {"stale temporary removed", ".PRINTER.SYS.orbiconf-a1B2c3", Bytes(100, 1), old_bytes,
         "PRINTER.SYS", Recovery::nothing, old_bytes},
        {"creation cut: the partial file goes", ".NEW.DAT.orbiconf-journal",
         journal_of(JournalKind::creation, "NEW.DAT", 0, 0, new_bytes),
         Bytes(new_bytes.begin(), new_bytes.begin() + 300), "NEW.DAT", Recovery::nothing,
         std::nullopt},
        {"creation cut before its file was made", ".NEW.DAT.orbiconf-journal",
         journal_of(JournalKind::creation, "NEW.DAT", 0, 0, new_bytes), std::nullopt, "NEW.DAT",
         Recovery::nothing, std::nullopt},
        {"creation cut once complete: the file stays", ".NEW.DAT.orbiconf-journal",
         journal_of(JournalKind::creation, "NEW.DAT", 0, 0, new_bytes), new_bytes, "NEW.DAT",
         Recovery::nothing, new_bytes},
        {"an empty file a creation made goes", ".NEW.DAT.orbiconf-journal",
         journal_of(JournalKind::creation, "NEW.DAT", 0, 0, new_bytes), Bytes{}, "NEW.DAT",
         Recovery::nothing, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MemoryFileOps memory("/server");
        // Without bytes the file isn't made at all, and the recovery has to cope with a journal
        // whose file is missing.
        if (c.file_before) {
            ASSERT_TRUE(memory.put_file(c.file, *c.file_before));
        }
        ASSERT_TRUE(memory.put_file(c.leftover, c.leftover_bytes, 0600));
        EXPECT_EQ(files::recover_interrupted_writes(memory, c.file), c.recovery);
        EXPECT_EQ(memory.contents(c.file), c.file_after);
        EXPECT_FALSE(memory.contents(c.leftover).has_value()) << "left in place";
        EXPECT_EQ(memory.open_descriptors(), 0);
    }
}

// A journal or temporary that a live run holds (its lock) is left alone, and the file is
// being written: busy for a journal.
TEST(InterruptedWrites, WhatALiveRunHoldsIsLeftAlone) {
    const Bytes old_bytes = pattern(1024, 5);
    const Bytes journal = journal_of(JournalKind::save, "OC3.DAT", 0, 1024, pattern(732, 6));
    struct Case {
        const char* leftover;
        Bytes bytes;
        Recovery recovery;
    };
    const Case cases[] = {{".OC3.DAT.orbiconf-journal", journal, Recovery::busy},
                          {".OC3.DAT.orbiconf-Zz0099", Bytes(10, 1), Recovery::nothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftover);
        MemoryFileOps memory("/server");
        ASSERT_TRUE(memory.put_file("OC3.DAT", old_bytes));
        ASSERT_TRUE(memory.put_file(c.leftover, c.bytes, 0600));
        // The lock lasts as long as this descriptor, so the handle has to stay open across the
        // first recovery.
        files::FileHandle held(memory, memory.open(c.leftover, O_RDWR));
        ASSERT_EQ(memory.lock_exclusive(held.get()), 0);
        // The file is asked for in lower case, so the recovery must find both it and its leftover
        // whatever their letter case.
        EXPECT_EQ(files::recover_interrupted_writes(memory, "oc3.dat"), c.recovery);
        EXPECT_EQ(memory.contents("OC3.DAT"), old_bytes);
        EXPECT_EQ(memory.contents(c.leftover), c.bytes);
        // Closing the descriptor drops the lock, and the same leftover now counts as a killed
        // run's and is removed.
        held.reset();
        EXPECT_NE(files::recover_interrupted_writes(memory, "oc3.dat"), Recovery::busy);
        EXPECT_FALSE(memory.contents(c.leftover).has_value());
    }
}

// Without locks, a leftover is taken as a killed run's only once it is older than a save.
class WithoutLocksAt : public MemoryFileOps {
public:
    explicit WithoutLocksAt(std::time_t changed) : MemoryFileOps("/server"), changed_(changed) {}
    int lock_exclusive(int) override {
        errno = ENOLCK;
        return -1;
    }
    // The time is set for every descriptor, the data file's included, but a stat by path keeps the
    // real one: the recovery sees this age only through fstat.
    int fstat(int fd, struct stat* info) override {
        const int result = MemoryFileOps::fstat(fd, info);
        info->st_mtime = changed_;
        return result;
    }

private:
    std::time_t changed_;
};

TEST(InterruptedWrites, WithoutLocksOnlyAnOldLeftoverIsTakenForAKilledRunsOne) {
    const std::time_t now = std::time(nullptr);
    struct Case {
        std::time_t changed;
        Recovery recovery;
        bool removed;
    };
    // The age limit is pinned only loosely: 5 seconds must still be too young and an hour old
    // enough.
    for (const Case& c : {Case{now, Recovery::busy, false}, Case{now - 5, Recovery::busy, false},
                          Case{now - 3600, Recovery::rolled_back, true}}) {
        SCOPED_TRACE(now - c.changed);
        WithoutLocksAt memory(c.changed);
        ASSERT_TRUE(memory.put_file("OC3.DAT", pattern(732, 7)));
        ASSERT_TRUE(
            memory.put_file(".OC3.DAT.orbiconf-journal",
                            journal_of(JournalKind::save, "OC3.DAT", 0, 732, pattern(732, 8))));
        EXPECT_EQ(files::recover_interrupted_writes(memory, "OC3.DAT"), c.recovery);
        // A busy answer leaves both file and journal alone; a rollback replaces all 732 bytes,
        // seed 7 giving way to seed 8.
        EXPECT_EQ(memory.contents("OC3.DAT"), c.removed ? pattern(732, 8) : pattern(732, 7));
        EXPECT_EQ(memory.contents(".OC3.DAT.orbiconf-journal").has_value(), !c.removed);
    }
}

// A journal that cannot be undone stays, and the file is not to be loaded.
TEST(InterruptedWrites, AJournalThatCannotBeUndoneStays) {
    MemoryFileOps memory("/server");
    ASSERT_TRUE(memory.put_file("PRINTER.SYS", pattern(1024, 9), 0444));  // no write
    const Bytes journal = journal_of(JournalKind::save, "PRINTER.SYS", 0, 1024, pattern(1024, 10));
    ASSERT_TRUE(memory.put_file(".PRINTER.SYS.orbiconf-journal", journal));
    EXPECT_EQ(files::recover_interrupted_writes(memory, "PRINTER.SYS"), Recovery::failed);
    // The journal holds the only copy of the old bytes here, so removing it after a failed
    // rollback would lose them.
    EXPECT_EQ(memory.contents(".PRINTER.SYS.orbiconf-journal"), journal);
    EXPECT_EQ(memory.open_descriptors(), 0);
}

}  // namespace
}  // namespace orbiconf::testing
