// Journals kept in the user's state directory, off the data file's own disk: their names,
// what a save leaves on a FAT disk, and the recovery that finds them again.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "files/fat_image/host_state_routing.hpp"
#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/interrupted_writes.hpp"
#include "files/journal.hpp"
#include "files/journal_place.hpp"
#include "files/safe_save.hpp"
#include "support/fat_image_fixture.hpp"
#include "support/memory_file_ops.hpp"
#include "support/power_loss_file_ops.hpp"
#include "support/refused_chain_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using files::Recovery;

constexpr std::uint32_t kSerial = 0x1A2B3C4D;
constexpr const char* kState = "/state/orbiconf";

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A host with a state directory and a FAT volume mounted on /mnt, its file in /mnt/ORBI.
void make_mounted_volume(MemoryFileOps& host, const Bytes& printer) {
    for (const char* directory : {"/state", kState, "/mnt", "/mnt/orbi"}) {
        struct stat info;
        if (host.stat(directory, &info) != 0) {
            ASSERT_TRUE(host.make_directory(directory, 0777));
        }
    }
    ASSERT_TRUE(host.put_file("/mnt/orbi/PRINTER.SYS", printer));
    host.set_state_directory(kState);
    host.set_fat_volume(kSerial, "/mnt");
    host.set_personality(MemoryFileOps::fat_through_kernel());
}

std::vector<std::string> entries_of(MemoryFileOps& host, const char* directory) {
    return host.list_directory(directory).value_or(std::vector<std::string>{"<unlisted>"});
}

TEST(StateJournal, TheIdentityOfAFatFileIsItsVolumeAndItsPathInside) {
    MemoryFileOps host("/");
    make_mounted_volume(host, Bytes(1024, 1));
    // Any spelling of the name: FAT ignores case.
    EXPECT_EQ(files::file_identity(host, files::split_name("/mnt/orbi/printer.sys")),
              "fat 1A2B3C4D /ORBI/PRINTER.SYS");
    ASSERT_TRUE(host.make_directory("/home", 0777));
    host.set_fat_volume(kSerial, "/mnt");
    // Off the volume: the device and the real path, its case kept.
    const auto plain = files::file_identity(host, files::split_name("/home/oc3.dat"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->rfind("dev ", 0), 0u) << *plain;
    EXPECT_NE(plain->find(" /home/oc3.dat"), std::string::npos) << *plain;
}

// A save on FAT changes nothing on the disk but the file: the journal comes and goes in the
// state directory.
TEST(StateJournal, ASaveOnFatTouchesOnlyTheFileOnThatDisk) {
    MemoryFileOps host("/");
    make_mounted_volume(host, Bytes(1024, 1));
    host.forget_changes();
    const Bytes region(936, 7);
    ASSERT_TRUE(
        files::save_region(host, "/mnt/orbi/PRINTER.SYS", 88, region.data(), region.size()));
    bool journal_seen = false;
    for (const std::string& changed : host.changed_paths()) {
        SCOPED_TRACE(changed);
        if (changed.rfind("/mnt/", 0) == 0) {
            EXPECT_EQ(changed, "/mnt/orbi/PRINTER.SYS");
        }
        if (changed.rfind(std::string(kState) + "/", 0) == 0) {
            journal_seen = true;
            EXPECT_NE(changed.find(".PRINTER.SYS.orbiconf-journal"), std::string::npos);
        }
    }
    EXPECT_TRUE(journal_seen);
    EXPECT_TRUE(entries_of(host, kState).empty());
    EXPECT_EQ(entries_of(host, "/mnt/orbi"), std::vector<std::string>{"PRINTER.SYS"});
    EXPECT_EQ(host.open_descriptors(), 0);
}

// Only where the state directory cannot be written does the journal go beside the file.
TEST(StateJournal, WithoutAStateDirectoryTheJournalGoesBesideTheFile) {
    MemoryFileOps host("/");
    make_mounted_volume(host, Bytes(1024, 1));
    host.set_state_directory("/state/missing");
    const files::NameParts parts = files::split_name("/mnt/orbi/PRINTER.SYS");
    files::Journal journal(host);
    files::JournalRecord record;
    record.name = "PRINTER.SYS";
    record.old_length = 1024;
    ASSERT_TRUE(journal.write(parts, record));
    EXPECT_EQ(journal.path(), "/mnt/orbi/.PRINTER.SYS.orbiconf-journal");
    EXPECT_TRUE(journal.remove());
    EXPECT_EQ(entries_of(host, "/mnt/orbi"), std::vector<std::string>{"PRINTER.SYS"});
}

// A save cut on a mount of the volume leaves its journal in the state directory, which the
// next load finds by the file's identity, whatever spelling the name is given in.
TEST(StateJournal, AJournalOfTheStateDirectoryIsRolledBackAtTheNextLoad) {
    MemoryFileOps host("/mnt/orbi");
    const Bytes old_bytes(1024, 1);
    make_mounted_volume(host, old_bytes);
    files::JournalRecord record;
    record.name = "PRINTER.SYS";
    record.old_length = old_bytes.size();
    record.bytes = old_bytes;
    {
        files::Journal journal(host);
        ASSERT_TRUE(journal.write(files::split_name("/mnt/orbi/PRINTER.SYS"), record));
        journal.release();  // as a kill leaves it
    }
    ASSERT_EQ(entries_of(host, kState).size(), 1u);
    ASSERT_TRUE(host.put_file("/mnt/orbi/PRINTER.SYS", Bytes(1024, 2)));
    EXPECT_EQ(files::recover_interrupted_writes(host, "printer.sys"), Recovery::rolled_back);
    EXPECT_EQ(host.contents("/mnt/orbi/PRINTER.SYS"), old_bytes);
    EXPECT_TRUE(entries_of(host, kState).empty());
    EXPECT_EQ(host.open_descriptors(), 0);
}

// A journal of the same hashed name whose identity is another file's is not this file's.
TEST(StateJournal, AJournalNamingAnotherFileIsLeftAlone) {
    MemoryFileOps host("/mnt/orbi");
    const Bytes old_bytes(1024, 1);
    make_mounted_volume(host, old_bytes);
    const auto place = files::journal_place(host, files::split_name("/mnt/orbi/PRINTER.SYS"));
    ASSERT_TRUE(place.has_value());
    files::JournalRecord record;
    record.name = "PRINTER.SYS";
    record.old_length = old_bytes.size();
    record.bytes = Bytes(1024, 9);
    record.identity = "fat 00000001 /OTHER/PRINTER.SYS";
    ASSERT_TRUE(host.put_file(place->path, files::encode_journal(record), 0600));
    EXPECT_EQ(files::recover_interrupted_writes(host, "PRINTER.SYS"), Recovery::nothing);
    EXPECT_EQ(host.contents("/mnt/orbi/PRINTER.SYS"), old_bytes);
    EXPECT_TRUE(host.contents(place->path).has_value());
}

// The same volume as a mount and as a disk image: one journal name, so that a save cut on
// the mount is put right under --image.
TEST(StateJournal, ASaveCutOnAMountIsRolledBackUnderTheImage) {
    const std::string old_bytes = pattern(1024, 40);
    const std::string cut_bytes = pattern(1024, 41);
    FatImageBuilder fat(FatImageBuilder::Type::fat12_floppy);
    for (int i = 0; i < 4; ++i) {
        fat.bytes()[39 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(kSerial >> (8 * i));
    }
    const std::uint32_t directory = fat.add_directory(0, "ORBI       ");
    fat.add_file(directory, "PRINTER SYS", cut_bytes);
    ImageOnMemory disk(fat.bytes());
    MemoryFileOps& host = disk.host;
    make_mounted_volume(host, bytes_of(old_bytes));

    files::JournalRecord record;
    record.name = "PRINTER.SYS";
    record.old_length = old_bytes.size();
    record.bytes = bytes_of(old_bytes);
    std::string mount_journal;
    {
        files::Journal journal(host);
        ASSERT_TRUE(journal.write(files::split_name("/mnt/orbi/PRINTER.SYS"), record));
        mount_journal = journal.path();
        journal.release();
    }
    ASSERT_NE(disk.open(), nullptr);
    files::FileOps& run = *disk.image->run_files;
    const auto image_place = files::journal_place(run, files::split_name("/ORBI/PRINTER.SYS"));
    ASSERT_TRUE(image_place.has_value());
    EXPECT_EQ(image_place->path, mount_journal);

    EXPECT_EQ(files::recover_interrupted_writes(run, "/orbi/printer.sys"), Recovery::rolled_back);
    EXPECT_EQ(read_all(run, "/ORBI/PRINTER.SYS"), old_bytes);
    EXPECT_FALSE(host.contents(mount_journal).has_value());
    disk.close();
    ASSERT_NE(disk.open(), nullptr);
    EXPECT_EQ(read_all(*disk.image->files, "/ORBI/PRINTER.SYS"), old_bytes);
}

// Two journals whose names differ only in case: one a live run holds, then a whole one.
// The file is busy; the second is not acted on over the first's hold.
TEST(StateJournal, ALaterLeftoverNeverHidesALiveRunsJournal) {
    MemoryFileOps memory("/server");
    const Bytes old_bytes(732, 1);
    ASSERT_TRUE(memory.put_file("OC3.DAT", old_bytes));
    files::JournalRecord record;
    record.name = "OC3.DAT";
    record.old_length = old_bytes.size();
    record.bytes = Bytes(732, 2);
    const Bytes journal = files::encode_journal(record);
    // Listed in byte order: the held one comes first.
    ASSERT_TRUE(memory.put_file(".OC3.DAT.orbiconf-journal", journal, 0600));
    ASSERT_TRUE(memory.put_file(".oc3.dat.orbiconf-journal", journal, 0600));
    files::FileHandle held(memory, memory.open(".OC3.DAT.orbiconf-journal", O_RDWR));
    ASSERT_EQ(memory.lock_exclusive(held.get()), 0);
    EXPECT_EQ(files::recover_interrupted_writes(memory, "OC3.DAT"), Recovery::busy);
}

// A live run holding the data file may be between closing its journal and removing it:
// the journal is not rolled back over its save.
TEST(StateJournal, AJournalIsLeftAloneWhileTheFileIsLocked) {
    MemoryFileOps memory("/server");
    const Bytes new_bytes(732, 3);
    ASSERT_TRUE(memory.put_file("OC3.DAT", new_bytes));
    files::JournalRecord record;
    record.name = "OC3.DAT";
    record.old_length = 732;
    record.bytes = Bytes(732, 2);
    ASSERT_TRUE(memory.put_file(".OC3.DAT.orbiconf-journal", files::encode_journal(record), 0600));
    files::FileHandle editing(memory, memory.open("OC3.DAT", O_RDWR));
    ASSERT_EQ(memory.lock_exclusive(editing.get()), 0);
    EXPECT_EQ(files::recover_interrupted_writes(memory, "OC3.DAT"), Recovery::busy);
    EXPECT_EQ(memory.contents("OC3.DAT"), new_bytes);
    editing.reset();
    EXPECT_EQ(files::recover_interrupted_writes(memory, "OC3.DAT"), Recovery::rolled_back);
    EXPECT_EQ(memory.contents("OC3.DAT"), Bytes(732, 2));
}

TEST(StateJournal, AJournalThatCannotBeReadIsTornAndAVolumeTurnedReadOnlyNeedsRepair) {
    for (const bool turns_read_only : {false, true}) {
        SCOPED_TRACE(turns_read_only ? "volume turned read-only" : "volume still writable");
        RefusedChainFileOps memory;
        memory.turns_read_only = turns_read_only;
        const Bytes old_bytes(1024, 1);
        ASSERT_TRUE(memory.put_file("PRINTER.SYS", old_bytes));
        ASSERT_TRUE(memory.put_file(".PRINTER.SYS.orbiconf-journal", Bytes(600, 5), 0600));
        const files::RecoveryReport report =
            files::recover_interrupted_writes(memory, "PRINTER.SYS");
        EXPECT_EQ(report.outcome, turns_read_only ? Recovery::needs_repair : Recovery::nothing);
        EXPECT_EQ(report.error, turns_read_only ? EIO : 0);
        EXPECT_EQ(memory.contents("PRINTER.SYS"), old_bytes);
        EXPECT_EQ(memory.contents(".PRINTER.SYS.orbiconf-journal").has_value(), turns_read_only);
        EXPECT_EQ(memory.open_descriptors(), 0);
    }
}

// A power cut at each call of an in-place save (and of the recovery after it, cut again),
// every pending change kept, lost or torn: the next load gives the old or the new bytes and
// leaves nothing of ours, neither beside the file nor in the state directory. The FAT disk
// is mounted on /mnt beside the host's state directory; through FUSE, a journal unlinked
// while still open would stay as ".fuse_hidden".
struct CutCase {
    const char* name;
    MemoryFileOps::Personality disk;
    bool state_directory;
};

std::unique_ptr<PowerLossFileOps> mounted_disk(const CutCase& c, const Bytes& old_bytes) {
    auto files = std::make_unique<PowerLossFileOps>("/");
    files->make_directory("/state", 0700);
    files->make_directory(kState, 0700);
    files->make_directory("/mnt", 0777);
    files->mount("/mnt", c.disk);
    files->put_file("/mnt/PRINTER.SYS", old_bytes);
    return files;
}

void set_up_run(const CutCase& c, MemoryFileOps& files) {
    if (c.state_directory) files.set_state_directory(kState);
    files.set_fat_volume(kSerial, "/mnt");
}

std::vector<std::string> ours_left(MemoryFileOps& files) {
    std::vector<std::string> left;
    for (const std::string& path : files.all_paths()) {
        if (path != "/" && path != "/state" && path != kState && path != "/mnt" &&
            path != "/mnt/PRINTER.SYS") {
            left.push_back(path);
        }
    }
    return left;
}

TEST(StateJournal, APowerCutAtAnyCallOfAnInPlaceSaveLeavesOldOrNewBytesAndNothingOfOurs) {
    const Bytes old_bytes(1100, 1);
    Bytes new_bytes = old_bytes;
    std::fill(new_bytes.begin(), new_bytes.begin() + 1024, 2);
    const Bytes region(1024, 2);
    const CutCase cases[] = {
        {"kernel FAT, state directory", MemoryFileOps::fat_through_kernel(), true},
        {"fusefat, state directory", MemoryFileOps::fat_through_fuse(), true},
        {"fusefat, journal beside", MemoryFileOps::fat_through_fuse(), false},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        {
            auto probe = mounted_disk(c, old_bytes);
            set_up_run(c, *probe);
            ASSERT_TRUE(
                files::save_region(*probe, "/mnt/PRINTER.SYS", 0, region.data(), region.size()));
            calls = probe->calls();
        }
        for (int k = 1; k <= calls + 1; ++k) {
            for (std::uint32_t seed = 0; seed < 6; ++seed) {
                auto files = mounted_disk(c, old_bytes);
                set_up_run(c, *files);
                files->crash_at_call(k);
                const bool saved =
                    files::save_region(*files, "/mnt/PRINTER.SYS", 0, region.data(), region.size());
                SCOPED_TRACE("cut at call " + std::to_string(k) + " (" + files->crashing_call() +
                             "), seed " + std::to_string(seed));
                auto cut = files->after_power_loss(seed);
                // The recovery itself cut at each of its calls, then run again whole.
                int recovery_calls = 0;
                {
                    auto probe = cut->after_power_loss(1u);
                    set_up_run(c, *probe);
                    (void)files::recover_interrupted_writes(*probe, "/mnt/PRINTER.SYS");
                    recovery_calls = probe->calls();
                }
                for (int r = 1; r <= recovery_calls + 1; ++r) {
                    auto next = cut->after_power_loss(1u);
                    set_up_run(c, *next);
                    next->crash_at_call(r);
                    (void)files::recover_interrupted_writes(*next, "/mnt/PRINTER.SYS");
                    auto last = next->after_power_loss(seed);
                    set_up_run(c, *last);
                    SCOPED_TRACE("recovery cut at call " + std::to_string(r) + " (" +
                                 next->crashing_call() + ")");
                    const files::RecoveryReport recovery =
                        files::recover_interrupted_writes(*last, "/mnt/PRINTER.SYS");
                    EXPECT_TRUE(recovery == Recovery::nothing || recovery == Recovery::rolled_back)
                        << static_cast<int>(recovery.outcome) << " errno " << recovery.error;
                    const auto now = last->contents("/mnt/PRINTER.SYS");
                    ASSERT_TRUE(now.has_value());
                    EXPECT_TRUE(*now == old_bytes || *now == new_bytes);
                    // A save said done stays done.
                    if (saved) {
                        EXPECT_EQ(*now, new_bytes);
                    }
                    EXPECT_EQ(ours_left(*last), std::vector<std::string>{});
                }
            }
        }
    }
}

}  // namespace
}  // namespace orbiconf::testing
