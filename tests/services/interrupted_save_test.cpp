// What the runs show of a save or creation cut short, of a FAT driver that makes no DOS
// names, and of a save that failed only once its bytes were in place.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/journal.hpp"
#include "files/safe_save.hpp"
#include "services/current_file.hpp"
#include "services/file_messages.hpp"
#include "services/load_recovery.hpp"
#include "services/open_or_create.hpp"
#include "support/creation_recipes.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/harness.hpp"
#include "support/memory_file_ops.hpp"
#include "support/refused_chain_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Op = FaultyFileOps::Op;

files::JournalRecord record_of(files::JournalKind kind, const char* name, const Bytes& bytes) {
    files::JournalRecord record;
    record.kind = kind;
    record.name = name;
    record.old_length = kind == files::JournalKind::save ? bytes.size() : 0;
    record.bytes = bytes;
    return record;
}

Bytes save_journal(const char* name, const Bytes& old_bytes) {
    return files::encode_journal(record_of(files::JournalKind::save, name, old_bytes));
}

// The file holds 2s and its journal 1s, so the value found at the end tells which of the two the
// load kept.
TEST(InterruptedSave, TheLoadPutsTheOldBytesBackAndSaysSo) {
    MemoryFileOps memory("/server");
    ASSERT_TRUE(memory.put_file("PRINTER.SYS", Bytes(1024, 2)));  // half-saved
    // The journal lies beside its file, under a dot, the file's name and a fixed suffix; the load
    // finds it by that name alone.
    ASSERT_TRUE(memory.put_file(".PRINTER.SYS.orbiconf-journal",
                                save_journal("PRINTER.SYS", Bytes(1024, 1))));
    Harness h(&memory);
    h.terminal.keys("x");
    // Starts as failed, so a run that returned without assigning it could not pass the check
    // below.
    services::OpenOutcome outcome = services::OpenOutcome::failed;
    ASSERT_TRUE(h.run([&] { outcome = services::open_for_load(h.context(), "PRINTER.SYS"); }));
    EXPECT_EQ(outcome, services::OpenOutcome::opened);
    EXPECT_EQ(h.screen()->trimmed_row(13), "PRINTER.SYS : modification interrompue annulée");
    EXPECT_EQ(h.screen()->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    EXPECT_TRUE(h.terminal.script_done());
    // The restored bytes must be both in the copy loaded for the run and in the file itself.
    EXPECT_EQ(h.context().current_file.loaded, Bytes(1024, 1));
    EXPECT_EQ(memory.contents("PRINTER.SYS"), Bytes(1024, 1));
    // Once the old bytes are back the journal has to go, or a later load would undo the file's
    // next content as well.
    EXPECT_FALSE(memory.contents(".PRINTER.SYS.orbiconf-journal").has_value());
    services::close_current_file(h.context());
}

// A journal that cannot be undone stops the load: the file is not opened, and the journal
// stays, so that no later save of this run is rolled back by it at the next load.
TEST(InterruptedSave, AJournalThatCannotBeUndoneStopsTheLoad) {
    MemoryFileOps memory("/server");
    ASSERT_TRUE(memory.put_file("OC3.DAT", Bytes(732, 2)));
    files::JournalRecord record = record_of(files::JournalKind::save, "OC3.DAT", Bytes(732, 1));
    record.old_length = 100;  // names bytes past the file it had: cannot be put back
    const Bytes journal = files::encode_journal(record);
    ASSERT_TRUE(memory.put_file(".OC3.DAT.orbiconf-journal", journal));
    Harness h(&memory);
    EXPECT_EQ(services::open_for_load(h.context(), "OC3.DAT"), services::OpenOutcome::failed);
    EXPECT_FALSE(h.context().current_file.handle.is_open());
    EXPECT_EQ(memory.contents("OC3.DAT"), Bytes(732, 2));
    EXPECT_EQ(memory.contents(".OC3.DAT.orbiconf-journal"), journal);
    EXPECT_EQ(memory.open_descriptors(), 0);
}

// A journal the driver cannot read, after which the kernel's vfat turned the disk
// read-only: the load names the disk check instead of calling the file missing.
TEST(InterruptedSave, AJournalOnADiskTurnedReadOnlyNamesTheCheckOfTheDisk) {
    RefusedChainFileOps memory;
    ASSERT_TRUE(memory.put_file("PRINTER.SYS", Bytes(1024, 1)));
    ASSERT_TRUE(memory.put_file(".PRINTER.SYS.orbiconf-journal", Bytes(600, 5), 0600));
    Harness h(&memory);
    h.terminal.keys("x");
    services::OpenOutcome outcome = services::OpenOutcome::opened;
    ASSERT_TRUE(h.run([&] {
        outcome = services::open_for_load(h.context(), "PRINTER.SYS");
        services::report_failed_load(h.context(), outcome, "PRINTER.SYS");
    }));
    EXPECT_EQ(outcome, services::OpenOutcome::needs_repair);
#ifdef _WIN32
    const char* check = "(chkdsk /f)";
#else
    const char* check = "(fsck.vfat -a)";
#endif
    EXPECT_EQ(h.screen()->trimmed_row(13),
              std::string("PRINTER.SYS : disque en erreur, lecture seule : réparez-le ") + check);
    EXPECT_TRUE(h.terminal.script_done());
    EXPECT_FALSE(h.context().current_file.handle.is_open());
    EXPECT_EQ(memory.contents("PRINTER.SYS"), Bytes(1024, 1));
}

TEST(InterruptedSave, AJournalALiveRunHoldsMakesTheFileBusy) {
    MemoryFileOps memory("/server");
    ASSERT_TRUE(memory.put_file("OC3.DAT", Bytes(732, 2)));
    ASSERT_TRUE(
        memory.put_file(".OC3.DAT.orbiconf-journal", save_journal("OC3.DAT", Bytes(732, 1))));
    // This handle plays the other run: its lock lasts as long as it is open, so it has to outlive
    // the call to open_for_load().
    files::FileHandle held(memory, memory.open(".OC3.DAT.orbiconf-journal", O_RDWR));
    ASSERT_EQ(memory.lock_exclusive(held.get()), 0);
    Harness h(&memory);
    // Called outside h.run() and without keys, since a busy file is reported by the result alone
    // and nothing is drawn.
    EXPECT_EQ(services::open_for_load(h.context(), "OC3.DAT"), services::OpenOutcome::busy);
    // Still the 2s: the journal of a run at work must not be played back under it.
    EXPECT_EQ(memory.contents("OC3.DAT"), Bytes(732, 2));
    EXPECT_EQ(h.terminal.output(), "");
}

// A creation cut after its new name was made: the partial file is no file, and the name is
// offered for creation again.
TEST(InterruptedSave, ACutCreationLeavesTheNameFreeToCreate) {
    MemoryFileOps memory("/server");
    ASSERT_TRUE(memory.put_file("NEW.DAT", Bytes{}));
    ASSERT_TRUE(memory.put_file(
        ".NEW.DAT.orbiconf-journal",
        files::encode_journal(record_of(files::JournalKind::creation, "NEW.DAT", Bytes(732, 3)))));
    Harness h(&memory);
    services::set_current_name(h.context().current_file, "NEW.DAT");
    h.terminal.keys("n");
    services::Opening opening = services::Opening::file_ready;
    ASSERT_TRUE(
        h.run([&] { opening = services::open_or_create(h.context(), creation_recipe(2)); }));
    EXPECT_EQ(opening, services::Opening::run_ends);
    EXPECT_EQ(h.screen()->trimmed_row(18), "Fichier inexistant voulez-vous le créer (O/N) ?N");
    EXPECT_EQ(memory.all_paths(), (std::vector<std::string>{"/", "/server"}));
}

TEST(InterruptedSave, ACreationThroughFusefatIsRefusedWithTheWayOut) {
    MemoryFileOps memory("/server");
    // A reference of full length is present, so the refusal can come only from the kind of file
    // system set below.
    ASSERT_TRUE(memory.put_file("OC3.DAT", Bytes(732, 4)));
    memory.set_personality(MemoryFileOps::fat_through_fuse());
    Harness h(&memory);
    services::set_current_name(h.context().current_file, "NEW.DAT");
    // A single key, which acknowledges the message: the refusal comes without any creation
    // question to answer.
    h.terminal.keys("x");
    services::Opening opening = services::Opening::file_ready;
    ASSERT_TRUE(
        h.run([&] { opening = services::create_from_reference(h.context(), creation_recipe(2)); }));
    EXPECT_EQ(opening, services::Opening::run_ends);
    const std::string message = h.screen()->trimmed_row(18);
    EXPECT_EQ(message,
              "Création impossible sous fusefat (pas de nom DOS) : montez en vfat ou --image");
    EXPECT_EQ(h.screen()->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    EXPECT_TRUE(h.terminal.script_done());
    // Neither NEW.DAT nor a journal or temporary file was left by the attempt.
    EXPECT_EQ(memory.all_paths(), (std::vector<std::string>{"/", "/server", "/server/OC3.DAT"}));
}

// Only the directory sync failed: the new bytes are in place, so the next save of the run
// does not take them for another program's change.
TEST(InterruptedSave, ASaveFailedAtTheDirectorySyncIsNoChangeByAnother) {
    struct Case {
        const char* why;
        MemoryFileOps::Personality personality;
    };
    // The two ways a save reaches the disk: the default personality replaces the file by a rename,
    // the kernel FAT one rewrites it in place.
    const Case cases[] = {{"by rename", {}}, {"in place", MemoryFileOps::fat_through_kernel()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Bytes region(28, 2);
        // The last sync of a save is the directory's.
        MemoryFileOps probe_memory("/server");
        // A first save on a separate volume runs without faults, only to count its syncs. That
        // count is then the number of the last sync, the one to fail in the second save.
        ASSERT_TRUE(probe_memory.put_file("OC3.DAT", Bytes(732, 1)));
        probe_memory.set_personality(c.personality);
        FaultyFileOps probe(&probe_memory);
        ASSERT_TRUE(files::save_region(probe, "OC3.DAT", 0, region.data(), region.size()));
        ASSERT_EQ(probe.log().back().op, Op::close);

        MemoryFileOps memory("/server");
        ASSERT_TRUE(memory.put_file("OC3.DAT", Bytes(732, 1)));
        memory.set_personality(c.personality);
        FaultyFileOps faulty(&memory);
        Harness h(&faulty);
        ASSERT_EQ(services::open_current_file(h.context(), "OC3.DAT"),
                  services::OpenOutcome::opened);
        // Opening the file has made calls of its own; counting starts again here so that the sync
        // number taken from the probe is relative to the save.
        faulty.reset();
        faulty.fail_call(Op::fsync, probe.calls(Op::fsync), EIO);
        // A save that would ask about a changed file declines here: none is expected.
        const services::ReplaceChangedFile never = [](services::Context&) { return false; };
        EXPECT_EQ(services::save_current_file(h.context(), 0, region.data(), region.size(), never),
                  services::SaveOutcome::failed);
        Bytes saved(732, 1);
        // The region is the first 28 bytes: they become 2 and the other 704 keep their 1, although
        // the save was reported as failed.
        std::fill(saved.begin(), saved.begin() + 28, 2);
        EXPECT_EQ(memory.contents("OC3.DAT"), saved);
        const Bytes next(28, 5);
        // If the run still compared the file with the bytes from before the failed save, it would
        // see a change and call never, whose refusal would keep this from being saved.
        EXPECT_EQ(services::save_current_file(h.context(), 0, next.data(), next.size(), never),
                  services::SaveOutcome::saved);
        EXPECT_EQ(h.terminal.output(), "") << "no question was asked";
        services::close_current_file(h.context());
    }
}

}  // namespace
}  // namespace orbiconf::testing
