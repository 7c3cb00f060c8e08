/*
 * Runs the whole network editor from scripted keys on real files in a temporary directory, and
 * checks the file, the session and the screen. A script passes the stages in order: file name,
 * disk page, network page, signature page, then the O/N question that decides whether anything is
 * written. In most scripts Enter takes the default name OC3.DAT, "+" and "-" move between pages
 * and Q leads to the question. A run expected to return false stops in the middle, so that the
 * stage it reached can be read from the screen.
 */
#include "network/network_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/samples.hpp"
#include "network/network_fixtures.hpp"
#include "services/current_file.hpp"
#include "support/file_run.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

// The table and name the main menu sets before an S run.
void prepare(Harness& h) {
    services::set_current_name(h.context().current_file, "OC3.DAT");
}

// True when the run ended by itself before the script did.
bool run_editor(Harness& h, const std::string& keys) {
    prepare(h);
    h.terminal.keys(keys);
    return h.run([&] { network::network_editor(h.context(), h.session->network); });
}

// Compared as it stands while the question is unanswered; the answer is echoed right after it.
const char kQuestion[] = "Validation des modifications dans:  OC3.DAT  (O/N)";

std::string sample_reference() {
    const samples::Bytes file = samples::network_file();
    return std::string(file.data().begin(), file.data().end());
}

TEST(NetworkRun, DefaultFileSavedUnchangedOnYes) {
    const std::string original = typical_network().bytes;
    FileRun fixture("oc3.dat", original);
    Harness& h = fixture.h;
    // Enter takes the default name, "+" leaves the disk page, Q quits, O confirms and x dismisses
    // the closing message. The file on disk is in lowercase, so this also covers finding and
    // replacing it under its own spelling.
    ASSERT_TRUE(run_editor(h, "\r+QOx"));
    EXPECT_EQ(read_file("oc3.dat"), original);
    EXPECT_EQ(h.context().target_machine, std::nullopt);
    EXPECT_FALSE(h.context().current_file.handle.is_open());
    EXPECT_EQ(h.screen()->trimmed_row(10), "OC3.DAT mis à jour");
}

TEST(NetworkRun, QuitFromEitherPageLeadsToTheQuestion) {
    std::string down_all;
    for (int i = 0; i < 32; ++i) down_all += kDown;
    // The third script opens a new signature with A, where Q would be part of the entry; the downs
    // lead out of it first.
    const std::string runs[] = {"\r+Q", "\r++Q", "\r++AJEU.MO5\r" + down_all + "Q"};
    for (const std::string& keys : runs) {
        SCOPED_TRACE(keys);
        const std::string original = typical_network().bytes;
        FileRun fixture("OC3.DAT", original);
        Harness& h = fixture.h;
        ASSERT_FALSE(run_editor(h, keys));
        EXPECT_EQ(h.screen()->trimmed_row(10), kQuestion);
    }
}

TEST(NetworkRun, NoAtTheQuestionWritesNothing) {
    const std::string original = typical_network().bytes;
    FileRun fixture("OC3.DAT", original);
    Harness& h = fixture.h;
    // One change on each page: a drive type, the return reference and a printer, then the removal
    // of signature 1. The session keeps them, drive 3 as 4 and three signatures down to two, but N
    // keeps them from the file.
    ASSERT_TRUE(run_editor(h, "\r" + kRight + "+" + "3:NEW\r" + kDown + kRight + "+R1\rQN"));
    EXPECT_EQ(read_file("OC3.DAT"), original);
    EXPECT_EQ(h.session->network.config.return_disk(), 4);
    EXPECT_EQ(h.session->network.config.signature_count(), 2);
    EXPECT_EQ(h.screen()->trimmed_row(10), std::string(kQuestion) + "N");
}

TEST(NetworkRun, PagingBackComesToTheSameField) {
    FileRun fixture("OC3.DAT", typical_network().bytes);
    Harness& h = fixture.h;
    // Field 3 is printer :2, connected: after "+" and "-" its selector has the cursor.
    ASSERT_FALSE(run_editor(h, "\r+" + kDown + kDown + kDown + "+-"));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                         CONFIGURATEUR DE OC3.DAT");
    EXPECT_EQ(screen->cursor_row(), 7);
    EXPECT_EQ(screen->cursor_column(), 30);
    services::close_current_file(h.context());

    ScopedTempDir again;
    write_file("OC3.DAT", typical_network().bytes);
    Harness keys;
    // The same keys, then a right arrow. Printer :2 is switched off while printer :0 stays
    // connected, which shows that the arrow reached field 3 and not the first printer.
    ASSERT_TRUE(run_editor(keys, "\r+" + kDown + kDown + kDown + "+-" + kRight + "QN"));
    EXPECT_EQ(keys.session->network.config.printer_connected(2), 0);
    EXPECT_EQ(keys.session->network.config.printer_connected(0), 1);
}

TEST(NetworkRun, PlusOnTheFirstFieldStoresThenOpensTheSignatures) {
    FileRun fixture("OC3.DAT", typical_network().bytes);
    Harness& h = fixture.h;
    ASSERT_FALSE(run_editor(h, "\r+NEW+"));
    // The stored name began with O, so N proves that "+" ended the entry and kept it before
    // changing the page.
    EXPECT_EQ(h.session->network.config.return_name()[0], 'N');
    EXPECT_EQ(h.screen()->trimmed_row(1), "                         MODIFICATION DES SIGNATURES");
}

TEST(NetworkRun, PlusOnTheSpoolDiskBeepsThenOpensTheSignatures) {
    FileRun fixture("OC3.DAT", typical_network().bytes);
    Harness& h = fixture.h;
    // Five downs reach field 5, the spool disk, without a beep; the one beep comes from "+".
    ASSERT_FALSE(run_editor(h, "\r+" + kDown + kDown + kDown + kDown + kDown + "+"));
    EXPECT_EQ(beeps(h), 1u);
    EXPECT_EQ(h.screen()->trimmed_row(1), "                         MODIFICATION DES SIGNATURES");
}

TEST(NetworkRun, FieldsStopAtTheirEnds) {
    FileRun fixture("OC3.DAT", typical_network().bytes);
    Harness& h = fixture.h;
    std::string keys = "\rQ+";                                  // Q beeps on the disk page
    keys += kDown + kUp + "ABCDEFGHIJ" + kUp + "3:AB" + kDown;  // field 0 after the up
    for (int i = 0; i < 6; ++i) keys += kDown;
    // The disk field takes a drive letter, so A puts disk 0 on drive A, code 0x01.
    keys += kDown + "A" + "QN";  // down beeps on field 7, which stays
    ASSERT_TRUE(run_editor(h, keys));
    const auto& config = h.session->network.config;
    EXPECT_EQ(config.return_disk(), 4);
    EXPECT_EQ(config.disk_map(0), 0x01);
    // Q on the disk page, down on the spool disk (which moves on), down on field 7.
    EXPECT_EQ(beeps(h), 3u);
}

std::string downs(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += kDown;
    return keys;
}

// Where the page sequence leaves the cursor shows the field it is on: field 0 at (3, 29),
// printer :0 (connected) on the last letter of "oui" at (5, 30), the spool disk at (10, 22),
// the form-feed choice (title page off, form feed on) at (13, 48), disk 0 at (17, 21).
TEST(NetworkRun, KeysBetweenTheFields) {
    struct Case {
        const char* what;
        std::string keys;
        int row, column;
        std::string name;  // return_name afterwards
        std::size_t beeps;
    };
    // The return name is filled up with NUL bytes, unlike signature names, which are filled with
    // blanks. The eight bytes are therefore compared by length and not as a C string.
    const std::string kept = std::string("OCDOS") + std::string(3, '\0');
    // Beeps add up along the way: eight downs beep once on leaving field 5 and once more at field
    // 7, which cannot be left downwards. Seven downs and an up beep once. After Enter the next
    // letter starts a fresh entry, so CD replaces AB instead of following it.
    const Case cases[] = {
        {"Enter keeps field 0 and a new entry begins", "AB\rCD\r", 3, 29,
         std::string("CD") + std::string(6, '\0'), 0},
        {"up on field 0 beeps and stays", kUp, 3, 29, kept, 1},
        {"down on field 0 stores and moves to field 1", "AB" + kDown, 5, 30,
         std::string("AB") + std::string(6, '\0'), 0},
        {"ten characters, then up: stored, field 0 stays", "ABCDEFGHIJ" + kUp, 3, 29, "ABCDEFGH",
         0},
        {"up on field 1 goes to field 0", kDown + kUp, 3, 29, kept, 0},
        {"down on field 4 goes to field 5", downs(5), 10, 22, kept, 0},
        {"another key on field 5 brings it back", downs(5) + "X", 10, 22, kept, 0},
        {"down on field 5 beeps, then field 6", downs(6), 13, 48, kept, 1},
        {"down on field 7 beeps and stays", downs(8), 17, 21, kept, 2},
        {"up on field 7 goes to field 6", downs(7) + kUp, 13, 48, kept, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileRun fixture("OC3.DAT", typical_network().bytes);
        Harness& h = fixture.h;
        ASSERT_FALSE(run_editor(h, "\r+" + c.keys));
        auto screen = h.screen();
        EXPECT_EQ(screen->cursor_row(), c.row);
        EXPECT_EQ(screen->cursor_column(), c.column);
        const auto* name = h.session->network.config.return_name();
        EXPECT_EQ(std::string(name, name + 8), c.name);
        EXPECT_EQ(beeps(h), c.beeps);
    }
}

// A drive that no disk names gets a type on the disk page; given to a disk on the network
// page, it reaches the file with that type.
TEST(NetworkRun, DriveDefinedOnTheDiskPageGoesToADisk) {
    NetworkImage image = typical_network();
    FileRun fixture("OC3.DAT", image.bytes);
    Harness& h = fixture.h;
    std::string keys = "\r" + downs(4) + kRight + "+";  // drive E: floppy
    keys += downs(7);
    // Seven downs reach the disk field at disk 0, and nine rights take it to disk 9.
    for (int i = 0; i < 9; ++i) keys += kRight;
    keys += "EQOx";  // disk 9 on E
    ASSERT_TRUE(run_editor(h, keys));
    // The image is changed after the run, to become the expected file: one byte differs, 0x05 for
    // drive E as a floppy.
    image.at(15 + 9, {0x05});
    EXPECT_EQ(read_file("OC3.DAT"), image.bytes);
}

// A place of the page beyond the count is changed in a record that the list does not show,
// and that record is written with the others.
TEST(NetworkRun, ModifiedPlaceBeyondTheCountIsSaved) {
    NetworkImage image = typical_network();
    image.signature_count(1);
    FileRun fixture("OC3.DAT", image.bytes);
    Harness& h = fixture.h;
    // M3 modifies the third place, record index 2, though the count is 1. Drive 5 is stored as 6,
    // the name is filled up to eight bytes with blanks, and the count stays as it was.
    ASSERT_TRUE(run_editor(h, "\r++M3\r5:NEW.TO7\rQOx"));
    image.at(NetworkImage::record_offset(2) + 32, {6, 'N', 'E', 'W', ' ', ' ', ' ', ' ', ' '})
        .at(NetworkImage::record_offset(2) + 41, {'T', 'O', '7'});
    EXPECT_EQ(read_file("OC3.DAT"), image.bytes);
}

TEST(NetworkRun, MissingDefaultFileCannotBeCreatedWithoutItsReference) {
    ScopedTempDir dir;
    Harness h;
    // O agrees to create the file, but the default name is also the reference that a new file is
    // copied from, so there is nothing to copy. No empty file may stay behind.
    ASSERT_TRUE(run_editor(h, "\rOx"));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(18),
              "Le fichier OC3.DAT doit se trouver dans le rèpertoire courant");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    EXPECT_TRUE(directory_listing(".").empty());
    EXPECT_FALSE(h.context().current_file.handle.is_open());
}

TEST(NetworkRun, NameWithoutDatIsRefusedBeforeAnythingOpens) {
    ScopedTempDir dir;
    Harness h;
    ASSERT_TRUE(run_editor(h, "RESEAU.TXT\rx"));
    EXPECT_EQ(h.screen()->trimmed_row(18), "Erreur sur le type de fichier [.DAT autorisé]");
    EXPECT_TRUE(directory_listing(".").empty());
}

TEST(NetworkRun, ShortFileIsDefectiveAndLeftAsItIs) {
    // A whole file needs 28 header bytes and 16 records of 44, which makes 732; this one is a
    // single byte short.
    const std::string short_file = typical_network().bytes.substr(0, 731);
    FileRun fixture("OC3.DAT", short_file);
    Harness& h = fixture.h;
    ASSERT_TRUE(run_editor(h, "\rx"));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                         CONFIGURATEUR DE OC3.DAT");
    EXPECT_EQ(screen->trimmed_row(13), "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT");
    EXPECT_EQ(read_file("OC3.DAT"), short_file);
    EXPECT_FALSE(h.context().current_file.handle.is_open());
}

TEST(NetworkRun, FileHeldByAnotherRunIsBusy) {
    ScopedTempDir dir;
    const std::string original = typical_network().bytes;
    write_file("OC3.DAT", original);
    Harness other;
    services::set_current_name(other.context().current_file, "OC3.DAT");
    // The other session must keep the file open during the whole second run, since an open file is
    // what makes it busy.
    ASSERT_EQ(services::open_current_file(other.context(), "OC3.DAT"),
              services::OpenOutcome::opened);
    Harness h;
    ASSERT_TRUE(run_editor(h, "\rx"));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                         CONFIGURATEUR DE OC3.DAT");
    EXPECT_EQ(screen->trimmed_row(18), "Fichier en cours de modification sur un autre terminal");
    EXPECT_EQ(read_file("OC3.DAT"), original);
    services::close_current_file(other.context());
}

TEST(NetworkRun, NewFileIsACopyOfTheReference) {
    std::string reference = sample_reference();
    // The copy ends at 732 bytes, so text after the last record of the reference must not reach
    // the new file.
    reference += "tail that is not copied";
    FileRun fixture("oc3.dat", reference);
    Harness& h = fixture.h;
    ASSERT_TRUE(run_editor(h, "SALLE2.DAT\rO+QOx"));
    EXPECT_EQ(read_file("SALLE2.DAT"), reference.substr(0, 732));
    EXPECT_EQ(read_file("oc3.dat"), reference);
    // The sample holds four signatures and the typical network three, so the count tells which
    // contents were loaded.
    EXPECT_EQ(h.session->network.config.signature_count(), 4);
    EXPECT_EQ(h.screen()->trimmed_row(10), "SALLE2.DAT mis à jour");
}

TEST(NetworkRun, ShortReferenceLeavesNoFileBehind) {
    ScopedTempDir dir;
    write_file("oc3.dat", sample_reference().substr(0, 700));
    // Two messages appear one after the other on row 18. The first run stops at the read error;
    // the second dismisses it and goes on to the write error, which covers it. The listing then
    // shows that neither run left SALLE2.DAT.
    Harness first;
    ASSERT_FALSE(run_editor(first, "SALLE2.DAT\rO"));
    EXPECT_EQ(first.screen()->trimmed_row(18), "Erreur de lecture fichier OC3.DAT");

    Harness whole;
    ASSERT_TRUE(run_editor(whole, "SALLE2.DAT\rOxx"));
    EXPECT_EQ(whole.screen()->trimmed_row(18), "Erreur en écriture fichier SALLE2.DAT");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"oc3.dat"});
}

TEST(NetworkRun, CreationDeclinedCreatesNothing) {
    FileRun fixture("oc3.dat", sample_reference());
    Harness& h = fixture.h;
    ASSERT_TRUE(run_editor(h, "SALLE2.DAT\rN"));
    EXPECT_EQ(h.screen()->trimmed_row(18), "Fichier inexistant voulez-vous le créer (O/N) ?N");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"oc3.dat"});
}

}  // namespace
}  // namespace orbiconf::testing

namespace orbiconf::testing {
namespace {

// Each key read is one write of everything drawn since the last one, however the keys
// arrive; the last write is what the run drew after its last key.
TEST(NetworkRun, EveryKeyCostsOneWrite) {
    // From the network page "+" opens the signatures, so the 40 keys, which begin with "-", go
    // back and forth between the two pages and end on the signatures.
    std::string list_keys;
    for (int i = 0; i < 40; ++i) list_keys += i % 2 ? "+" : "-";
    const std::string keys = "\r" + kRight + "+" + "AB" + kDown + kLeft + "+" + list_keys + "XQN";
    // In script order: Enter, right, "+", the letters A and B, down, left, "+", the 40 page keys,
    // and X, Q, N. That makes 51 keys and 52 writes. An arrow counts as one key, however many
    // bytes it sends.
    const int key_count = 1 + 1 + 1 + 2 + 1 + 1 + 1 + 40 + 3;
    for (bool one_chunk : {true, false}) {
        SCOPED_TRACE(one_chunk);
        FileRun fixture("OC3.DAT", typical_network().bytes);
        Harness& h = fixture.h;
        prepare(h);
        if (one_chunk) {
            h.terminal.keys(keys);
        } else {
            // One chunk per byte, so a key that sends more than one byte arrives in pieces and
            // must still cost a single write.
            for (char c : keys) h.terminal.keys(std::string(1, c));
        }
        ASSERT_TRUE(h.run([&] { network::network_editor(h.context(), h.session->network); }));
        EXPECT_EQ(h.terminal.write_calls(), key_count + 1);
    }
}

}  // namespace
}  // namespace orbiconf::testing
