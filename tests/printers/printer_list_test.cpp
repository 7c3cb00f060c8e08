/*
 * Plays scripted keys into the printer list, its permutation and modification dialogs and their
 * single fields, then compares the drawn screen, the beeps and the configuration bytes with what
 * is expected. Every test starts from the same four-printer fixture in a new harness, queues its
 * keys and only then calls the code through run. That call gives true when the dialog returned by
 * itself and false when the keys ran out while it still waited, which the layout tests use to stop
 * on a half-finished screen. The last test feeds a long random script and checks that the
 * transcoding tables stay readable.
 */
#include "printers/printer_list.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using printers::PrinterConfig;
using printers::PrinterRecord;

// Four printers unlike each other: parallel with a table, serial IBM, a type byte that is
// neither S nor P with physical 3, serial with an 18-byte name and a table.
void load_fixture(printers::PrinterState& state) {
    PrinterConfig& config = state.config;
    // The explicit length of 16 carries "junk", which follows the zero byte, into the record. The
    // list must stop at that zero, while a name left unedited must keep those bytes.
    config.records[0] = record_of('P', 0, std::string(" BUREAU 12A\0junk", 16));
    config.records[1] = record_of('S', 2, std::string("*SALLE\0", 7));
    config.records[2] = record_of('Q', 3, std::string("-CDI\0", 5));
    config.records[3] = record_of('S', 1, "#ABCDEFGHIJKLMNOPQ");
    // A table is a run of entries, each a code, a count and that many output bytes, closed by 0xFF
    // where a code would stand. Here 0x41 gives 0x1B 0x40, and 0x33 lies beyond the end.
    set_table(config, 0, {0x41, 0x02, 0x1B, 0x40, 0xFF, 0x33});
    // An end byte in first place makes the table empty, which is what shows as "Ibm: Oui"; 0x12
    // and 0x34 behind it do not count as an entry.
    set_table(config, 1, {0xFF, 0x12, 0x34});
    set_table(config, 2, {0x82, 0x01, 0x7B, 0xFF});
    set_table(config, 3, {0x85, 0x03, 0x1B, 0x52, 0x40, 0x9A, 0x00, 0xFF});
}

// Compares whole buffers, bytes behind a name's zero or a table's end included, so a dialog that
// rewrites a table to an equivalent one still counts as a change.
bool same_config(const PrinterConfig& a, const PrinterConfig& b) {
    for (int p = 0; p < printers::kPrinterCount; ++p) {
        if (a.record(p).bytes != b.record(p).bytes) return false;
        if (a.table(p).bytes != b.table(p).bytes) return false;
    }
    return a.area.bytes == b.area.bytes;
}

// Counts the BEL characters in the collected terminal output, which is how a refused key is told
// from one that is ignored in silence.
std::size_t beeps(const Harness& h) {
    const std::string& out = h.terminal.output();
    return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\a'));
}

TEST(PrinterList, ShowsTheFourPrintersAndTheCommands) {
    Harness h;
    load_fixture(h.printers());
    h.terminal.keys("q");
    ASSERT_TRUE(h.run([&] { printers::printer_list_loop(h.context(), h.printers()); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->text(1, 25, 30), " CONFIGURATEUR DE PRINTER.SYS ") << screen->dump();
    struct Block {
        int row;
        const char* head;
        const char* type;
        const char* ibm;
    };
    // Printer p has its block at row 5 + 4p, with the type one row below the name and the IBM
    // answer two rows below. Printer 2 holds type 'Q' and is still expected as parallel: only 'S'
    // shows as serial.
    const Block blocks[] = {
        {5, " 0  Nom :  BUREAU 12A", "Parallèle", "Non"},
        {9, " 1  Nom : *SALLE", "Serie", "Oui"},
        {13, " 2  Nom : -CDI", "Parallèle", "Non"},
        {17, " 3  Nom : #ABCDEFGHIJKLMNOPQ", "Serie", "Non"},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.row);
        // The text read back is always 28 columns wide, so the expected head is padded to match.
        // The longest one fits exactly: 10 columns of label and 18 of name.
        EXPECT_EQ(screen->text(b.row, 1, 28),
                  std::string(b.head) + std::string(28 - std::string(b.head).size(), ' '));
        EXPECT_EQ(screen->text(b.row, 29, 6), "Numéro");
        // Only as many bytes as the expected word has are compared, so "Serie" matches whatever
        // fills the rest of the nine columns. The cut is in bytes, and the accented letter of the
        // parallel label takes two of them.
        EXPECT_EQ(screen->text(b.row + 1, 12, 9).substr(0, std::string(b.type).size()), b.type);
        EXPECT_EQ(screen->text(b.row + 2, 12, 3), b.ibm);
    }
    EXPECT_EQ(screen->text(14, 29, 11), "Physique: 3");
    EXPECT_EQ(screen->trimmed_row(23), "[Q]uitter,[P]ermuter,[M]odifier");
    EXPECT_EQ(beeps(h), 0u);
}

TEST(PrinterList, OtherKeysBeepAndRedraw) {
    Harness h;
    load_fixture(h.printers());
    // Three keys that are no command, x, Enter and 1, must beep once each; the q then ends the
    // loop so that run gives true.
    h.terminal.keys("x\r1q");
    ASSERT_TRUE(h.run([&] { printers::printer_list_loop(h.context(), h.printers()); }));
    EXPECT_EQ(beeps(h), 3u);
    EXPECT_EQ(h.screen()->trimmed_row(23), "[Q]uitter,[P]ermuter,[M]odifier");
}

TEST(PrinterList, RefusedOrSelfPermutationChangesNothing) {
    // After p come the two printer digits, then o or n, and q leaves the list. The first two
    // scripts confirm an exchange of a printer with itself, the last two refuse a real one.
    for (const char* keys : {"p22oq", "p00oq", "p03nq", "p31nq"}) {
        SCOPED_TRACE(keys);
        Harness h;
        load_fixture(h.printers());
        // This has to be a copy taken before the run, since the loop changes the configuration in
        // place.
        const PrinterConfig before = h.printers().config;
        h.terminal.keys(keys);
        ASSERT_TRUE(h.run([&] { printers::printer_list_loop(h.context(), h.printers()); }));
        EXPECT_TRUE(same_config(h.printers().config, before));
    }
}

TEST(PrinterList, PermutationExchangesRecordsAndTables) {
    Harness h;
    load_fixture(h.printers());
    const PrinterConfig before = h.printers().config;
    h.terminal.keys("p03oq");
    ASSERT_TRUE(h.run([&] { printers::printer_list_loop(h.context(), h.printers()); }));
    const PrinterConfig& after = h.printers().config;
    // The record moves as a whole, so type and physical number travel with the name, and the table
    // must follow its record or the printer would get another one's transcoding.
    EXPECT_EQ(after.records[0].bytes, before.records[3].bytes);
    EXPECT_EQ(after.records[3].bytes, before.records[0].bytes);
    EXPECT_EQ(after.tables[0].bytes, before.tables[3].bytes);
    EXPECT_EQ(after.tables[3].bytes, before.tables[0].bytes);
    for (int p : {1, 2}) {
        EXPECT_EQ(after.record(p).bytes, before.record(p).bytes);
        EXPECT_EQ(after.table(p).bytes, before.table(p).bytes);
    }
    auto screen = h.screen();
    // The screen is read after q, so these rows show that the list was drawn again from the
    // exchanged records: printer 3's name and type now stand in block 0.
    EXPECT_EQ(screen->text(5, 1, 28), " 0  Nom : #ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(screen->text(6, 5, 12), "Type:  Serie");
    EXPECT_EQ(screen->text(6, 29, 11), "Physique: 1");
    EXPECT_EQ(screen->text(17, 1, 22), " 3  Nom :  BUREAU 12A ");
    EXPECT_EQ(screen->text(18, 5, 16), "Type:  Parallèle");
    EXPECT_EQ(screen->text(18, 29, 11), "Physique: 0");
}

TEST(PrinterList, PermutationDialogLayout) {
    Harness h;
    load_fixture(h.printers());
    // The keys stop after the first digit, which leaves the dialog waiting in the second field
    // with its layout still on screen.
    h.terminal.keys("p2");
    EXPECT_FALSE(h.run([&] { printers::printer_list_loop(h.context(), h.printers()); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(21), "Permutation imprimante:") << screen->dump();
    EXPECT_EQ(screen->text(22, 1, 25), "Numéro (0-3):  2  et     ");
    // Each digit field is three reversed columns with the digit in the middle: 15 to 17 around the
    // 2 at column 16, and 23 to 25 with the cursor at 24. The neighbouring columns are checked to
    // catch a field drawn too wide.
    EXPECT_TRUE(screen->reverse_span(22, 15, 17));
    EXPECT_FALSE(screen->reverse(22, 14));
    EXPECT_FALSE(screen->reverse(22, 18));
    EXPECT_TRUE(screen->reverse_span(22, 23, 25));
    EXPECT_FALSE(screen->reverse(22, 22));
    EXPECT_EQ(screen->trimmed_row(23), "");
    EXPECT_EQ(screen->cursor_row(), 22);
    EXPECT_EQ(screen->cursor_column(), 24);
}

TEST(PrinterList, DigitFieldWaitsSilentlyForZeroToThree) {
    Harness h;
    load_fixture(h.printers());
    h.terminal.keys("X4\r ");
    int digit = 0;
    // The function is called without its dialog, so the test sets up the reverse video and puts
    // the cursor in the middle of the field, at column 16 of 15 to 17.
    h.console.set_cursor(22, 15);
    h.console.reverse_on();
    h.console.set_cursor(22, 16);
    EXPECT_FALSE(h.run([&] { digit = printers::read_printer_digit(h.context()); }));
    // None of the four keys is accepted, so the call never returns and the assignment in the
    // lambda is not reached.
    EXPECT_EQ(digit, 0);
    EXPECT_EQ(beeps(h), 0u);
    auto screen = h.screen();
    EXPECT_EQ(screen->cursor_row(), 22);
    EXPECT_EQ(screen->cursor_column(), 16);
    EXPECT_EQ(screen->text(22, 15, 3), "   ");
    EXPECT_TRUE(screen->reverse_span(22, 15, 17));

    // The same harness goes on with one more key. The cursor was left at column 16, so the second
    // call writes its digit into the same field.
    h.terminal.keys("3");
    ASSERT_TRUE(h.run([&] { digit = printers::read_printer_digit(h.context()); }));
    // The result is the character '3', not the number 3, so a caller has to subtract '0' before
    // using it as an index.
    EXPECT_EQ(digit, '3');
    EXPECT_EQ(h.screen()->text(22, 15, 3), " 3 ");
}

// Keys of the modification dialog for one printer up to the last question: printer digit,
// the two O answers, then each field's keys (each ends with Enter).
std::string modification(char printer, const std::string& name, const std::string& type,
                         const std::string& ibm, const std::string& physical, char answer) {
    // Fields come in the order name, type, IBM, physical number, and an empty string leaves a
    // field as it is. The call with '0', "NEW", " ", " ", "  " and 'n' gives 0ooNEW, Enter, space,
    // Enter, space, Enter, two spaces, Enter, n.
    return std::string(1, printer) + "oo" + name + "\r" + type + "\r" + ibm + "\r" + physical +
           "\r" + std::string(1, answer);
}

TEST(PrinterModification, RefusalAtAnyQuestionChangesNothing) {
    struct Case {
        const char* name;
        std::string keys;
    };
    // The dialog can be refused at three points. By the last one the fields have already been
    // edited, so those cases show that nothing reaches the configuration before the final O.
    const Case cases[] = {
        {"at Validation", "0n"},
        {"at Voulez-vous modifier", "0on"},
        {"at Voulez-vous valider, after typing", modification('0', "NEW", " ", " ", "  ", 'n')},
        {"IBM printer, at Voulez-vous valider", modification('1', "X", " ", " ", " ", 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        load_fixture(h.printers());
        const PrinterConfig before = h.printers().config;
        h.terminal.keys(c.keys);
        ASSERT_TRUE(h.run([&] { printers::modify_printer(h.context(), h.printers()); }));
        EXPECT_TRUE(same_config(h.printers().config, before));
    }
}

TEST(PrinterModification, DialogAndEditScreenLayout) {
    Harness h;
    load_fixture(h.printers());
    h.terminal.keys("2o");
    EXPECT_FALSE(h.run([&] { printers::modify_printer(h.context(), h.printers()); }));
    {
        auto screen = h.screen();
        EXPECT_EQ(screen->text(1, 25, 25), " MODIFICATION IMPRIMANTE ") << screen->dump();
        EXPECT_EQ(screen->text(5, 1, 14), " 2  Nom : -CDI");
        EXPECT_EQ(screen->trimmed_row(20), "Voulez-vous modifier (O/N) ?");
        EXPECT_EQ(screen->trimmed_row(21), "");
    }

    Harness e;
    load_fixture(e.printers());
    // The field editor is called directly, past the two questions. Three Enters pass name, type
    // and IBM, and the run stops at the physical number with the four fields drawn.
    e.terminal.keys("\r\r\r");
    EXPECT_FALSE(e.run([&] { printers::edit_printer_fields(e.context(), e.printers(), 2); }));
    auto screen = e.screen();
    EXPECT_EQ(screen->trimmed_row(4), "Imprimante numéro :  2") << screen->dump();
    EXPECT_TRUE(screen->reverse_span(4, 21, 23));
    EXPECT_FALSE(screen->reverse(4, 20));
    EXPECT_EQ(screen->trimmed_row(7), "Nom     : -CDI");
    // The reversed part is as long as the value shown, here the four characters of -CDI at columns
    // 11 to 14, not the full 18 columns of the field.
    EXPECT_TRUE(screen->reverse_span(7, 11, 14));
    EXPECT_FALSE(screen->reverse(7, 10));
    EXPECT_EQ(screen->trimmed_row(9), "Type    : Parallèle");
    EXPECT_TRUE(screen->reverse_span(9, 11, 19));
    EXPECT_EQ(screen->trimmed_row(11), "Ibm     : Non");
    EXPECT_TRUE(screen->reverse_span(11, 11, 13));
    EXPECT_EQ(screen->trimmed_row(13), "Numéro");
    EXPECT_EQ(screen->trimmed_row(14), "Physique:  3");
    EXPECT_TRUE(screen->reverse_span(14, 11, 13));
    EXPECT_FALSE(screen->reverse(14, 10));
    EXPECT_EQ(screen->trimmed_row(15), "(Ms/dos)");
    EXPECT_FALSE(screen->reverse(15, 1));
}

TEST(PrinterModification, NameFieldShowsEighteenBytesAndTakesInputAtColumnTwelve) {
    Harness h;
    load_fixture(h.printers());
    // With no key at all the run ends at the first read, so the screen shows the field as it is
    // before any typing.
    h.terminal.keys("");
    EXPECT_FALSE(h.run([&] { printers::edit_name(h.context(), h.printers(), 3); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(7), "Nom     : #ABCDEFGHIJKLMNOPQ");
    EXPECT_TRUE(screen->reverse_span(7, 11, 28));
    EXPECT_EQ(screen->cursor_row(), 7);
    // The first byte of the name is shown at column 11 but cannot be typed over; input starts one
    // column further, at the second byte.
    EXPECT_EQ(screen->cursor_column(), 12);
}

TEST(PrinterModification, EnterAtOnceKeepsTheWholeNameField) {
    Harness h;
    load_fixture(h.printers());
    const PrinterConfig before = h.printers().config;
    // Printer 0 has a table, so the accepted dialog goes on to the transcoding editor. The final q
    // leaves that editor, not the list.
    h.terminal.keys(modification('0', "", "", "", "", 'o') + "q");
    ASSERT_TRUE(h.run([&] { printers::modify_printer(h.context(), h.printers()); }));
    EXPECT_EQ(h.printers().config.records[0].bytes, before.records[0].bytes);
    EXPECT_EQ(h.printers().config.tables[0].bytes, before.tables[0].bytes);
}

TEST(PrinterModification, TypedNameGoesToBytesFiveOnward) {
    struct Case {
        const char* typed;
        std::string field;  // the 18 bytes of the name field afterwards
    };
    const Case cases[] = {
        // Byte 4 stays '*'; the 17 characters fill bytes 5 to 21.
        {"ABCDEFGHIJKLMNOPQ", "*ABCDEFGHIJKLMNOPQ"},
        // A shorter name is followed by a zero byte; later bytes are left as they were.
        {"AB", std::string("*AB\0LE\0", 7) + std::string(11, '\0')},
        // Backspace erases the last character typed.
        {"ABX\x7f", std::string("*AB\0LE\0", 7) + std::string(11, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Harness h;
        load_fixture(h.printers());
        // Printer 1 stays IBM here, so no table editor opens after the validation and the q goes
        // straight to the list.
        h.terminal.keys("m" + modification('1', c.typed, "", "", "", 'o') + "q");
        ASSERT_TRUE(h.run([&] { printers::printer_list_loop(h.context(), h.printers()); }));
        const auto& bytes = h.printers().config.records[1].bytes;
        // A record is 22 bytes long: the type at 2, the physical number at 3 and the name in the
        // 18 bytes from 4 to the end.
        EXPECT_EQ(std::string(bytes.begin() + 4, bytes.end()), c.field);
        EXPECT_EQ(bytes[2], 'S');
        EXPECT_EQ(bytes[3], 2);
    }
    Harness h;
    load_fixture(h.printers());
    h.terminal.keys("m" + modification('1', "ABCDEFGHIJKLMNOPQ", "", "", "", 'o') + "q");
    ASSERT_TRUE(h.run([&] { printers::printer_list_loop(h.context(), h.printers()); }));
    EXPECT_EQ(h.screen()->text(9, 1, 28), " 1  Nom : *ABCDEFGHIJKLMNOPQ");
}

TEST(PrinterModification, TypeToggle) {
    struct Case {
        std::uint8_t stored;
        const char* keys;
        std::uint8_t pending;
        const char* shown;
    };
    // A space turns 'P' into 'S' and anything else into 'P', so 'Q' becomes 'P' after one space
    // and 'S' after two. Serial is padded to nine columns because it has to cover the longer
    // parallel label.
    const Case cases[] = {
        {'Q', "", 'Q', "Parallèle"},    {'Q', " ", 'P', "Parallèle"}, {'Q', "  ", 'S', "Serie    "},
        {'S', " ", 'P', "Parallèle"},   {'P', " ", 'S', "Serie    "}, {'S', "", 'S', "Serie    "},
        {'P', "x\r", 'P', "Parallèle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.stored)) + " [" + c.keys + "]");
        Harness h;
        load_fixture(h.printers());
        h.printers().config.records[2].bytes[2] = c.stored;
        h.terminal.keys(c.keys);
        // The result of run is not checked, because it differs by case: the one with Enter
        // returns, the others run out of keys.
        h.run([&] { printers::edit_type(h.context(), h.printers(), 2); });
        EXPECT_EQ(h.printers().pending.pending_type, c.pending);
        EXPECT_EQ(h.screen()->text(9, 1, 19), std::string("Type    : ") + c.shown);
        EXPECT_EQ(beeps(h), 0u);
    }
}

TEST(PrinterModification, TypeOfNeitherSNorPStaysUntilToggled) {
    Harness h;
    load_fixture(h.printers());
    h.terminal.keys(modification('2', "", "", "", "", 'o') + "q");
    ASSERT_TRUE(h.run([&] { printers::modify_printer(h.context(), h.printers()); }));
    // A type that is neither 'S' nor 'P' is displayed as parallel but must not be stored as 'P'
    // merely because the dialog was accepted.
    EXPECT_EQ(h.printers().config.records[2].bytes[2], 'Q');

    Harness t;
    load_fixture(t.printers());
    t.terminal.keys(modification('2', "", " ", "", "", 'o') + "q");
    ASSERT_TRUE(t.run([&] { printers::modify_printer(t.context(), t.printers()); }));
    EXPECT_EQ(t.printers().config.records[2].bytes[2], 'P');
}

TEST(PrinterModification, PhysicalNumberSteps) {
    struct Case {
        std::uint8_t type;
        std::uint8_t stored;
        const char* keys;
        std::uint8_t pending;
    };
    // The highest number is 2 for 'P' and 3 for other types, and a space beyond it wraps to 0:
    // three spaces from 0 end at 0 for 'P' but at 3 for 'S'. A stored 3 on a parallel printer is
    // kept until a space is typed, which then gives 0.
    const Case cases[] = {
        {'P', 0, "", 0},    {'P', 0, " ", 1},    {'P', 0, "  ", 2},   {'P', 0, "   ", 0},
        {'S', 0, "   ", 3}, {'S', 0, "    ", 0}, {'P', 3, "", 3},     {'P', 3, " ", 0},
        {'Q', 2, " ", 3},   {'Q', 3, " ", 0},    {'S', 1, "x0\t", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.type)) + std::to_string(c.stored) + " [" +
                     c.keys + "]");
        Harness h;
        load_fixture(h.printers());
        h.printers().config.records[0].bytes[3] = c.stored;
        // The bound follows the type pending in the dialog, not the one in the record, which stays
        // 'P' here. The test sets it by hand because the type field is not run first.
        h.printers().pending.pending_type = c.type;
        h.terminal.keys(c.keys);
        h.run([&] { printers::edit_physical_number(h.context(), h.printers(), 0); });
        EXPECT_EQ(h.printers().pending.pending_physical_number, c.pending);
        auto screen = h.screen();
        EXPECT_EQ(screen->text(14, 11, 3), " " + std::to_string(c.pending) + " ");
        EXPECT_EQ(beeps(h), 0u);
    }
}

TEST(PrinterModification, ValidationStoresTypeAndPhysicalNumber) {
    // Parallel 0 turned serial: the bound is then 3.
    Harness h;
    load_fixture(h.printers());
    // One space makes the type serial and three more step the number from 0 to 3. Had the bound
    // still been that of the stored parallel type, the number would have wrapped to 0.
    h.terminal.keys(modification('0', "", " ", "", "   ", 'o') + "q");
    ASSERT_TRUE(h.run([&] { printers::modify_printer(h.context(), h.printers()); }));
    EXPECT_EQ(h.printers().config.records[0].bytes[2], 'S');
    EXPECT_EQ(h.printers().config.records[0].bytes[3], 3);
}

TEST(PrinterModification, IbmYesEmptiesTheTable) {
    Harness h;
    load_fixture(h.printers());
    const PrinterConfig before = h.printers().config;
    h.terminal.keys("m" + modification('3', "", "", " ", "", 'o') + "q");
    ASSERT_TRUE(h.run([&] { printers::printer_list_loop(h.context(), h.printers()); }));
    const auto& table = h.printers().config.tables[3].bytes;
    // Emptying takes no more than the end byte in first place, so nothing is claimed about the
    // bytes behind it.
    EXPECT_EQ(table[0], 0xFF);
    EXPECT_EQ(h.printers().config.records[3].bytes, before.records[3].bytes);
    EXPECT_EQ(h.screen()->text(19, 12, 3), "Oui");
}

TEST(PrinterModification, IbmNoOnAnEmptyTableOpensTheEditorInCreation) {
    Harness h;
    load_fixture(h.printers());
    // Printer 1 starts with an empty table, so one space in the IBM field turns Oui into Non, and
    // the accepted dialog must then ask for a table.
    h.terminal.keys(modification('1', "", "", " ", "", 'o'));
    EXPECT_FALSE(h.run([&] { printers::modify_printer(h.context(), h.printers()); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->text(1, 26, 31), " CREATION TABLE DE TRANSCODAGE ") << screen->dump();
    EXPECT_EQ(screen->text(3, 1, 16), " 1  Nom : *SALLE");
    EXPECT_EQ(screen->text(5, 12, 3), "Non");

    // Leaving the editor without entries leaves the table empty: IBM again.
    Harness q;
    load_fixture(q.printers());
    // The first q leaves the table editor and the second the list. The IBM answer is read from the
    // table itself, so the Non chosen in the dialog does not last without an entry.
    q.terminal.keys("m" + modification('1', "", "", " ", "", 'o') + "qq");
    ASSERT_TRUE(q.run([&] { printers::printer_list_loop(q.context(), q.printers()); }));
    EXPECT_EQ(q.printers().config.tables[1].bytes[0], 0xFF);
    EXPECT_EQ(q.screen()->text(11, 12, 3), "Oui");
}

TEST(PrinterModification, PrinterWithTableGoesOnToTheEditor) {
    Harness h;
    load_fixture(h.printers());
    h.terminal.keys(modification('0', "", "", "", "", 'o'));
    EXPECT_FALSE(h.run([&] { printers::modify_printer(h.context(), h.printers()); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->text(1, 25, 35), " MODIFICATION TABLE DE TRANSCODAGE ") << screen->dump();
    // The entry for code 0x41 is on screen, so the editor opened on the existing table and not on
    // an empty one.
    EXPECT_EQ(screen->text(7, 1, 7), "41*****");
}

// Walks a working table entry by entry: true when it reaches its end byte within the
// buffer, with counts of at most 22 and no more entries than the grid holds.
bool well_formed(const printers::TranscodingTable& table) {
    std::size_t position = 0;
    // The loop runs one time more than there are slots, because a full table still needs a pass to
    // find its end byte.
    for (int entries = 0; entries <= printers::kSlotCount; ++entries) {
        if (position >= table.bytes.size()) return false;
        if (table.bytes[position] == 0xFF) return true;
        // The code may be the last byte of the buffer, so the place of the count is checked before
        // it is read.
        if (position + 1 >= table.bytes.size()) return false;
        std::size_t count = table.bytes[position + 1];
        if (count > 22) return false;
        // Steps over code, count and output bytes, so an 0xFF among the output bytes is not taken
        // for the end. In the fixture's fourth table the position goes from 0 to 5, then to 7,
        // where the end byte stands.
        position += 2 + count;
    }
    return false;
}

TEST(PrinterListRobustness, RandomKeysNeverBreakTheTables) {
    // Single keys and a few dialog openings, so that the stream reaches every screen.
    const std::vector<std::string> pieces = {
        "m",
        "p",
        "q",
        "q",
        "q",
        "o",
        "n",
        "0",
        "1",
        "2",
        "3",
        " ",
        "\r",
        "\n",
        "\n",
        "\t",
        "\x7f",
        "\x19",
        "+",
        "-",
        "r",
        "A",
        "F",
        "f",
        "9",
        "x",
        "\xc3\xa9",
        "m0oo\r\r\r\ro",
        "m1oo\r\r \r\ro",
        "m2ooAB\r \r\r \ro",
        "m3oo\r\r \r\ro",
        "p03o",
        "p12o",
        "m41\n1B40\n\n",
        "mFF\n",
        "m\n\t\t\x19\n\n",
        "+++++",
    };
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // script comes back the same on the next run. Pieces listed several times are drawn more
    // often.
    std::mt19937 random(20240611u);
    std::string script;
    for (int i = 0; i < 20000; ++i) script += pieces[random() % pieces.size()];

    Harness h;
    load_fixture(h.printers());
    h.terminal.keys(script);
    // The list returns on each Q: start it again until the script runs out.
    while (h.run([&] { printers::printer_list_loop(h.context(), h.printers()); })) {
        // The state is kept from one start of the list to the next, so damage done in one round
        // would be carried on; checking here stops at the first round that shows it.
        for (int p = 0; p < printers::kPrinterCount; ++p) {
            ASSERT_TRUE(well_formed(h.printers().config.table(p))) << "printer " << p;
        }
    }
    EXPECT_TRUE(h.terminal.script_done());
    // The last run was cut off wherever the script ended, possibly inside a dialog or the table
    // editor, so the tables are checked once more.
    for (int p = 0; p < printers::kPrinterCount; ++p) {
        EXPECT_TRUE(well_formed(h.printers().config.table(p))) << "printer " << p;
        const auto& record = h.printers().config.record(p).bytes;
        // 'Q' stays allowed for each printer, since an untouched type is kept and a permutation
        // can move it to another place.
        EXPECT_TRUE(record[2] == 'S' || record[2] == 'P' || record[2] == 'Q');
    }
}

}  // namespace
}  // namespace orbiconf::testing
