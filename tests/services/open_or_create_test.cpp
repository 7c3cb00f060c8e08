/*
 * Runs services::open_or_create against real files in temporary directories and checks each way it
 * can end: the file opens, the creation is declined, a copy is made from the reference, or a
 * message ends the run. Kind 0 copies XMENU.MO5, kind 1 XMENU.TO7 and kind 2 OC3.DAT. A test lays
 * out the files, sets the current name, scripts the keys, then compares the status, screen rows 18
 * and 20 and the directory listing. The local open_or_create helper does the naming, the script
 * and the run in one step; tests that need a failing call put a FaultyFileOps under the harness.
 */
#include "services/open_or_create.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/creation_recipes.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_run.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;

// The accepted key is echoed straight after the question mark, so tests compare row 18 with this
// text plus "O" or "N".
const char kQuestion[] = "Fichier inexistant voulez-vous le créer (O/N) ?";
const char kKeyMessage[] = "FRAPPEZ UN CARACTERE POUR CONTINUER";

// n bytes that differ from their neighbours.
std::string pattern(std::size_t n, unsigned seed) {
    std::string bytes(n, '\0');
    // 29 and 253 share no factor, so the bytes repeat only after 253 positions and a copy shifted
    // by less than that cannot compare equal. With seed 2 they start 2, 31, 60, and i = 9 gives
    // 263 % 253 = 10.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 29 + seed) % 253);
    return bytes;
}

// What a program-menu reference becomes: its first 4096 bytes, with the label table at 175
// reduced to one entry (count at 177, twenty 108-byte records from 178, the first OCDOS).
std::string expected_menu_copy(const std::string& reference, const char* ext) {
    // 2161 is the count byte plus 20 * 108, so the table covers offsets 177 to 2337. Starting from
    // zeros leaves the nineteen unused records blank.
    std::string table(2161, '\0');
    table[0] = 1;
    // The first 44 bytes of the record: "OCDOS" and 27 zeros fill 32, a byte of 1 follows, then 8
    // + 3 characters of file name. The zeros come from a counted string because a plain literal
    // would stop at the first one.
    const std::string first =
        std::string("OCDOS") + std::string(27, '\0') + '\x01' + "OCDOS   " + ext;
    // Replaces as many bytes as it inserts; any other length would shift the records and change
    // the table's size.
    table.replace(1, first.size(), first);
    std::string copy = reference.substr(0, 4096);
    // The table is clipped to the copy and never lengthens it: a 2000-byte reference takes only
    // its first 1823 bytes, a 100-byte one takes none and stays as it was.
    for (std::size_t i = 0; i < table.size() && 177 + i < copy.size(); ++i) {
        copy[177 + i] = table[i];
    }
    return copy;
}

// Returns void because ASSERT_EQ needs that. A failed chmod ends this helper only, not the test
// that called it.
void make_read_only(const std::string& path) {
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
}

// What one run left behind. The tests expect status 0 when the file is ready, 1 when the run ends
// without one and 2 when the file is read-only. The screen is owned here, so its rows can be read
// after the helper returns.
struct Creation {
    int status;
    std::unique_ptr<VtermScreen> screen;
};

// Demands a script of exactly the right length: one key too few and h.run returns false, one too
// many and script_done fails. The status starts at -1, which no test expects, so a run that never
// came back cannot pass for a result.
Creation open_or_create(Harness& h, const char* name, int kind, const std::string& keys) {
    services::set_current_name(h.context().current_file, name);
    h.terminal.keys(keys);
    int status = -1;
    const bool returned = h.run([&] {
        status = opening_status(services::open_or_create(h.context(), creation_recipe(kind)));
    });
    EXPECT_TRUE(returned);
    EXPECT_TRUE(h.terminal.script_done());
    return {status, h.screen()};
}

TEST(OpenOrCreate, ExistingFileOpensWithoutAQuestion) {
    FileRun fixture("xmenu.mo5", "abc");
    Harness& h = fixture.h;
    // Matched without regard to case; the script holds no key.
    Creation run = open_or_create(h, "XMENU.MO5", 0, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen->trimmed_row(18), "");
    EXPECT_EQ(read_file("xmenu.mo5"), "abc");
    // Opened once for the run: locked and read for the load.
    EXPECT_TRUE(h.context().current_file.handle.is_open());
    EXPECT_EQ(h.context().current_file.loaded, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

TEST(OpenOrCreate, NoCreatesNothing) {
    FileRun fixture("xmenu.mo5", pattern(3000, 1));
    Harness& h = fixture.h;
    // The "x" is no answer: it is passed over without an echo, and row 18 shows only the "N" that
    // follows.
    Creation run = open_or_create(h, "JEUX.MO5", 0, "xN");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.screen->trimmed_row(18), std::string(kQuestion) + "N");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"xmenu.mo5"});
}

TEST(OpenOrCreate, MenuFileIsTheReferenceWithOneLabel) {
    struct Case {
        const char* reference;  // as it is named on disk
        int kind;
        std::size_t size;
        const char* ext;
    };
    // The sizes sit around the two limits. 5000 is cut to 4096 and 4096 is kept whole; 2338 ends
    // just where the label table does (177 + 2161), 2000 ends inside it, 100 before it, and 0
    // still yields an empty file.
    const Case cases[] = {
        {"xmenu.mo5", 0, 3000, "MO5"}, {"XMENU.TO7", 1, 3000, "TO7"}, {"Xmenu.Mo5", 0, 5000, "MO5"},
        {"xmenu.mo5", 0, 4096, "MO5"}, {"xmenu.to7", 1, 2338, "TO7"}, {"xmenu.mo5", 0, 2000, "MO5"},
        {"xmenu.mo5", 0, 100, "MO5"},  {"xmenu.mo5", 0, 0, "MO5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " " + std::to_string(c.size));
        const std::string reference = pattern(c.size, 2);
        FileRun fixture(c.reference, reference);
        Harness& h = fixture.h;
        const char* name = c.kind == 1 ? "PROG.TO7" : "PROG.MO5";
        Creation run = open_or_create(h, name, c.kind, "O");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.screen->trimmed_row(18), std::string(kQuestion) + "O");
        const std::string copy = read_file(name);
        EXPECT_EQ(copy.size(), std::min<std::size_t>(c.size, 4096));
        EXPECT_EQ(copy, expected_menu_copy(reference, c.ext));
        EXPECT_EQ(read_file(c.reference), reference);
        // The reference and the new file, so no temporary remains.
        EXPECT_EQ(directory_listing(".").size(), 2u);
    }
}

// Checks the layout at literal offsets, so a mistake in expected_menu_copy cannot hide the same
// mistake in the code under test.
TEST(OpenOrCreate, FullSizedCopyHasCountOneAndTheOcdosEntry) {
    FileRun fixture("xmenu.mo5", pattern(3000, 3));
    Harness& h = fixture.h;
    ASSERT_EQ(open_or_create(h, "NEW.MO5", 0, "O").status, 0);
    const std::string copy = read_file("NEW.MO5");
    ASSERT_EQ(copy.size(), 3000u);
    EXPECT_EQ(copy.substr(0, 177), pattern(3000, 3).substr(0, 177));
    EXPECT_EQ(copy[177], 1);
    EXPECT_EQ(copy.substr(178, 6), std::string("OCDOS\0", 6));
    EXPECT_EQ(copy[178 + 32], 1);
    EXPECT_EQ(copy.substr(178 + 33, 11), "OCDOS   MO5");
    // The rest of the first record, 44 + 64 = 108 bytes. The next check starts at 178 + 108 = 286
    // and spans the other nineteen records, 19 * 108 = 2052 bytes, up to 2338, where the
    // reference's own bytes resume.
    EXPECT_EQ(copy.substr(178 + 44, 64), std::string(64, '\0'));
    EXPECT_EQ(copy.substr(286, 2052), std::string(2052, '\0'));
    EXPECT_EQ(copy.substr(2338), pattern(3000, 3).substr(2338));
}

TEST(OpenOrCreate, NetworkFileIsTheHeaderAndSixteenRecords) {
    // 732 is the shortest reference that serves; with 900 the last 168 bytes must be left out of
    // the copy.
    for (const std::size_t size : {std::size_t{732}, std::size_t{900}}) {
        SCOPED_TRACE(size);
        const std::string reference = pattern(size, 4);
        FileRun fixture("OC3.dat", reference);
        Harness& h = fixture.h;
        Creation run = open_or_create(h, "SALLE2.DAT", 2, "o");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(read_file("SALLE2.DAT"), reference.substr(0, 732));
    }
}

TEST(OpenOrCreate, MissingReferenceCreatesNothing) {
    struct Case {
        const char* why;
        const char* name;
        int kind;
        const char* reference;  // nullptr: none
        const char* message;
    };
    const Case cases[] = {
        {"no reference", "PROG.MO5", 0, nullptr,
         "Le fichier XMENU.MO5 doit se trouver dans le rèpertoire courant"},
        {"the reference's own name", "XMENU.TO7", 1, nullptr,
         "Le fichier XMENU.TO7 doit se trouver dans le rèpertoire courant"},
        {"other kind's reference only", "PROG.TO7", 1, "xmenu.mo5",
         "Le fichier XMENU.TO7 doit se trouver dans le rèpertoire courant"},
        {"network reference missing", "NEW.DAT", 2, nullptr,
         "Le fichier OC3.DAT doit se trouver dans le rèpertoire courant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Must come before any file is written: the relative names used below resolve inside this
        // directory.
        ScopedTempDir dir;
        if (c.reference != nullptr) write_file(c.reference, pattern(3000, 5));
        const auto before = directory_listing(".");
        Harness h;
        // "O" accepts the creation, and "x" acknowledges the message about the missing reference.
        Creation run = open_or_create(h, c.name, c.kind, "Ox");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.screen->trimmed_row(18), c.message);
        EXPECT_EQ(run.screen->trimmed_row(20), kKeyMessage);
        EXPECT_EQ(directory_listing("."), before);
    }
}

// A read-only reference is only read: it serves for a creation as a writable one does.
TEST(OpenOrCreate, ReadOnlyReferenceServes) {
    for (const int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        ScopedTempDir dir;
        const char* reference_name = kind == 0 ? "xmenu.mo5" : "OC3.DAT";
        const std::string reference = pattern(3000, 5);
        write_file(reference_name, reference);
        make_read_only(reference_name);
        Harness h;
        const char* name = kind == 0 ? "NEW.MO5" : "NEW.DAT";
        EXPECT_EQ(open_or_create(h, name, kind, "O").status, 0);
        EXPECT_EQ(read_file(name),
                  kind == 0 ? expected_menu_copy(reference, "MO5") : reference.substr(0, 732));
        EXPECT_EQ(read_file(reference_name), reference);
    }
}

// A read-only data file is said to be so, in place of the creation question, and the run
// ends at the next key with nothing written.
TEST(OpenOrCreate, ReadOnlyFileIsSaidSoAndNothingIsAsked) {
    struct Case {
        const char* existing;
        const char* name;
        int kind;
        const char* message;
    };
    const Case cases[] = {
        {"PROG.MO5", "PROG.MO5", 0, "Fichier PROG.MO5 en lecture seule : modification impossible"},
        {"prog.to7", "PROG.TO7", 1, "Fichier PROG.TO7 en lecture seule : modification impossible"},
        {"oc3.dat", "OC3.DAT", 2, "Fichier OC3.DAT en lecture seule : modification impossible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        write_file("xmenu.mo5", pattern(3000, 6));
        write_file("xmenu.to7", pattern(3000, 6));
        if (c.kind != 2) write_file(c.existing, "old");
        // The network file is its kind's reference as well, so it gets the full 732 bytes instead
        // of a stub.
        if (c.kind == 2) write_file(c.existing, pattern(732, 6));
        make_read_only(c.existing);
        const std::string before = read_file(c.existing);
        const auto listing = directory_listing(".");
        Harness h;
        Creation run = open_or_create(h, c.name, c.kind, "x");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.screen->trimmed_row(18), c.message);
        EXPECT_EQ(run.screen->trimmed_row(20), kKeyMessage);
        // Searches all the output, not just the final screen, where a question already overwritten
        // would no longer show.
        EXPECT_EQ(h.terminal.output().find("Fichier inexistant"), std::string::npos);
        EXPECT_EQ(read_file(c.existing), before);
        EXPECT_EQ(directory_listing("."), listing);
    }
}

// A directory of that name, in any letter case: the creation is asked and refused.
TEST(OpenOrCreate, ExistingDirectoryOfThatNameIsNeverReplaced) {
    for (const char* existing : {"PROG.MO5", "prog.mo5"}) {
        SCOPED_TRACE(existing);
        ScopedTempDir dir;
        write_file("xmenu.mo5", pattern(3000, 6));
        ASSERT_EQ(::mkdir(existing, 0755), 0);
        Harness h;
        Creation run = open_or_create(h, "PROG.MO5", 0, "Ox");
        EXPECT_EQ(run.status, 1);
        // Written over the question, whose end stays on the row.
        const std::string message = "Impossible de créer le fichier:  PROG.MO5 ";
        // The cut is counted in bytes but matches the screen column, since both texts hold one
        // two-byte "é" before it. The message covers 42 columns, which leaves "/N) ?O" of the
        // answered question.
        EXPECT_EQ(run.screen->trimmed_row(18),
                  message + (std::string(kQuestion) + "O").substr(message.size()));
        EXPECT_EQ(directory_listing("."), (std::vector<std::string>{existing, "xmenu.mo5"}));
    }
}

TEST(OpenOrCreate, ShortNetworkReferenceLeavesNoFile) {
    // One byte short of the 732 a network creation reads.
    FileRun fixture("oc3.dat", pattern(731, 7));
    Harness& h = fixture.h;
    services::set_current_name(h.context().current_file, "NEW.DAT");
    h.terminal.keys("O").keys("x").keys("y");
    int status = -1;
    ASSERT_TRUE(h.run([&] {
        status = opening_status(services::open_or_create(h.context(), creation_recipe(2)));
    }));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"oc3.dat"});

    // The read message first, acknowledged, then the write message in its place.
    const std::string& output = h.terminal.output();
    const std::size_t read_message = output.find("Erreur de lecture fichier OC3.DAT");
    // The literal is split because a hex escape takes every hex digit after it: the "c" of
    // "criture" would otherwise be read as part of \xa9.
    const std::size_t write_message = output.find(
        "Erreur en \xc3\xa9"
        "criture fichier NEW.DAT");
    ASSERT_NE(read_message, std::string::npos);
    ASSERT_NE(write_message, std::string::npos);
    EXPECT_LT(read_message, write_message);
    EXPECT_EQ(h.screen()->trimmed_row(18), "Erreur en écriture fichier NEW.DAT");
}

TEST(OpenOrCreate, UnreadableReferenceLeavesNoFile) {
    for (const int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        ScopedTempDir dir;
        write_file(kind == 0 ? "xmenu.mo5" : "oc3.dat", pattern(3000, 8));
        FaultyFileOps files;
        // Every read from the first one on fails, so a repeated read cannot rescue the copy.
        files.fail_calls_from(Op::read, 1, EIO);
        Harness h(&files);
        services::set_current_name(h.context().current_file, kind == 0 ? "NEW.MO5" : "NEW.DAT");
        h.terminal.keys("O").keys("x").keys("y");
        int status = -1;
        ASSERT_TRUE(h.run([&] {
            status = opening_status(services::open_or_create(h.context(), creation_recipe(kind)));
        }));
        EXPECT_EQ(status, 1);
        EXPECT_NE(h.terminal.output().find(kind == 0 ? "Erreur de lecture fichier XMENU.MO5"
                                                     : "Erreur de lecture fichier OC3.DAT"),
                  std::string::npos);
        EXPECT_EQ(h.screen()->trimmed_row(18), kind == 0 ? "Erreur en écriture fichier NEW.MO5"
                                                         : "Erreur en écriture fichier NEW.DAT");
        EXPECT_EQ(directory_listing(".").size(), 1u);
    }
}

TEST(OpenOrCreate, ReadErrorIsShownOnAClearedRow) {
    // The script ends at the key that acknowledges the read message: the question that
    // stood on row 18 is gone.
    for (const int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        ScopedTempDir dir;
        FaultyFileOps files;
        // Two routes to the same message: for kind 0 the read call itself fails, for kind 2 the
        // reads work but the file holds only 100 of the 732 bytes.
        if (kind == 0) {
            write_file("xmenu.mo5", pattern(3000, 10));
            files.fail_calls_from(Op::read, 1, EIO);
        } else {
            write_file("oc3.dat", pattern(100, 10));
        }
        Harness h(&files);
        services::set_current_name(h.context().current_file, kind == 0 ? "NEW.MO5" : "NEW.DAT");
        h.terminal.keys("O");
        // False is the expected result: the keys run out while the read message waits for one,
        // which freezes the screen at that point.
        EXPECT_FALSE(
            h.run([&] { (void)services::open_or_create(h.context(), creation_recipe(kind)); }));
        auto screen = h.screen();
        EXPECT_EQ(screen->trimmed_row(18), kind == 0 ? "Erreur de lecture fichier XMENU.MO5"
                                                     : "Erreur de lecture fichier OC3.DAT");
        EXPECT_EQ(screen->trimmed_row(20), kKeyMessage);
    }
}

// Relies on Linux's /proc. Any descriptor the listing itself uses is in every count, so only the
// difference between two calls means something.
std::size_t open_descriptors() {
    return directory_listing("/proc/self/fd").size();
}

TEST(OpenOrCreate, NoFileIsLeftOpen) {
    struct Case {
        const char* why;
        const char* existing;   // nullptr: none
        const char* reference;  // nullptr: none
        std::size_t reference_size;
        const char* keys;
    };
    const Case cases[] = {
        {"the file opens", "PROG.MO5", "xmenu.mo5", 3000, ""},
        {"created", nullptr, "xmenu.mo5", 3000, "O"},
        {"declined", nullptr, "xmenu.mo5", 3000, "N"},
        {"no reference", nullptr, nullptr, 0, "Ox"},
        {"read-only", "prog.mo5", "xmenu.mo5", 3000, "x"},
        {"empty reference", nullptr, "xmenu.mo5", 0, "O"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedTempDir dir;
        if (c.reference != nullptr) write_file(c.reference, pattern(c.reference_size, 11));
        if (c.existing != nullptr) {
            write_file(c.existing, "old");
            // The exact-case name marks the case that must open; the lower-case one is the
            // read-only case.
            if (std::string(c.existing) != "PROG.MO5") make_read_only(c.existing);
        }
        Harness h;
        // Counted after the harness is built, so that descriptors it may hold are not taken for
        // leaks.
        const std::size_t before = open_descriptors();
        open_or_create(h, "PROG.MO5", 0, c.keys);
        // Only the current file stays open, until the run closes it.
        services::close_current_file(h.context());
        EXPECT_EQ(open_descriptors(), before);
    }

    // A network reference too short to read.
    FileRun fixture("oc3.dat", pattern(500, 12));
    Harness& h = fixture.h;
    const std::size_t before = open_descriptors();
    // "x" and "y" acknowledge the read and the write message. Nothing is closed before the count,
    // since a failed creation must leave no current file open.
    EXPECT_EQ(open_or_create(h, "NEW.DAT", 2, "Oxy").status, 1);
    EXPECT_EQ(open_descriptors(), before);
}

// Every single failing call of a creation: the new file is complete or absent, the
// reference untouched, no temporary left (unless its own removal was the call that failed),
// and a failure is never reported as a success.
TEST(OpenOrCreate, FailureAtAnyCallLeavesACompleteFileOrNone) {
    const std::string reference = pattern(3000, 9);
    const std::string expected = expected_menu_copy(reference, "MO5");
    // Records a creation without faults, to learn how many calls it makes and which they are. It
    // outlives the block because the loop below still reads its log, while the directory and
    // harness of that run are gone by then.
    FaultyFileOps probe;
    {
        ScopedTempDir dir;
        write_file("xmenu.mo5", reference);
        Harness h(&probe);
        ASSERT_EQ(open_or_create(h, "NEW.MO5", 0, "O").status, 0);
    }
    // Keeps the loop from passing without having tried anything.
    ASSERT_GT(probe.total_calls(), 5);
    for (int k = 1; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        ScopedTempDir dir;
        write_file("xmenu.mo5", reference);
        FaultyFileOps files;
        files.fail_any_call(k, EIO);
        Harness h(&files);
        services::set_current_name(h.context().current_file, "NEW.MO5");
        // Enough keys for the question and up to two messages. Whether they are all used depends
        // on which call fails, so script_done is not checked.
        h.terminal.keys("O").keys("x").keys("y");
        int status = -1;
        ASSERT_TRUE(h.run([&] {
            status = opening_status(services::open_or_create(h.context(), creation_recipe(0)));
        }));
        EXPECT_EQ(read_file("xmenu.mo5"), reference);
        const auto listing = directory_listing(".");
        // With the file present only its content is checked, not the status, as a call can fail
        // once the file is in place. With the file absent the status must be 1.
        if (file_exists("NEW.MO5")) {
            EXPECT_EQ(read_file("NEW.MO5"), expected);
        } else {
            EXPECT_EQ(status, 1);
        }
        // Calls are numbered from 1 and the log from 0. Up to the failing call the run repeats the
        // probe's, so the probe's entry k - 1 tells which operation failed.
        const bool temporary_removal_failed =
            probe.log()[static_cast<std::size_t>(k - 1)].op == Op::unlink;
        if (!temporary_removal_failed) {
            for (const std::string& entry : listing) {
                EXPECT_TRUE(entry == "xmenu.mo5" || entry == "NEW.MO5") << entry;
            }
        }
    }
}

}  // namespace
}  // namespace orbiconf::testing
