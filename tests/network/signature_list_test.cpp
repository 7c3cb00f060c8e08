/*
 * Drives the signature list with scripted keys and checks the records, the count, the beeps and
 * the screen it leaves. prepare() loads a header and 16 filled records, and run_list() then types
 * the keys and runs the list until it hands back a key or the script ends. The tests go through
 * paging, adding with its file name and 32-byte grid, removing and modifying. The list works
 * directly on the session's records, which entry_bytes() reads back afterwards. Records beyond the
 * count are filled too, so that a wrong limit or a leftover byte shows up.
 */
#include "network/signature_list.hpp"

#include <gtest/gtest.h>

#include <string>

#include "network/network_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

// Stays in the result when the keys run out inside the list, which is how a test stops half way to
// look at the screen. The list itself hands back 'Q' or '-' here.
constexpr int kNoKey = -1000;

// A loaded network file with `count` signatures in use and all 16 records filled: record r
// is PROG<r> on drive r % 3, MO5 for even r, TO7 for odd.
void prepare(Harness& h, int count) {
    // Overwriting the count in the image before the copy makes it part of the header. It goes into
    // a single byte, so 255 is the largest count that can be asked for.
    NetworkImage image = typical_network();
    image.signature_count(count);
    std::copy(image.bytes.begin(), image.bytes.begin() + 28,
              h.session->network.config.bytes.begin());
    for (int r = 0; r < 16; ++r) {
        const std::string record = image.record_bytes(r);
        std::copy(record.begin(), record.end(),
                  h.session->network.signatures[static_cast<std::size_t>(r)].bytes.begin());
    }
    // With no target machine the list takes both MO5 and TO7 files, as the mixed records need. The
    // current name is what the title of the network page shows after leaving with '-'.
    h.context().target_machine = std::nullopt;
    services::set_current_name(h.context().current_file, "OC3.DAT");
}

// The output is not cleared between runs, so beeps() counts from the creation of the harness.
// Tests that run several scripts make a new harness for each.
int run_list(Harness& h, const std::string& keys) {
    h.terminal.keys(keys);
    int key = kNoKey;
    h.run([&] { key = network::signature_list(h.context(), h.session->network); });
    return key;
}

// The 44 bytes of entry n (from 1) of the list.
std::string entry_bytes(const Harness& h, int n) {
    // Entries are numbered from 1 as on the screen and records from 0. at() throws for an entry
    // past the records instead of reading beyond them.
    const auto& bytes = h.session->network.signatures.at(static_cast<std::size_t>(n - 1)).bytes;
    return std::string(bytes.begin(), bytes.end());
}

// The page the list shows, from the number of its first entry on row 5 (3 a page).
int page_shown(Harness& h) {
    // stoi skips the blank in front of a one-digit number: " 4" gives (4 - 1) / 3 = 1 and "16"
    // gives 5. Row 5 must hold an entry, since an empty row makes stoi throw.
    return (std::stoi(h.screen()->text(5, 1, 2)) - 1) / 3;
}

// Drops the 32 signature bytes and leaves 12: the drive byte, 8 name characters and the 3 of the
// extension.
std::string reference_of(const Harness& h, int n) {
    return entry_bytes(h, n).substr(32);
}

// The drive is the stored value, one more than the digit on the screen, so 1 stands for "0:". The
// name must not exceed 8 characters, or the unsigned padding length wraps.
std::string reference(int drive, const std::string& name, const std::string& ext) {
    return std::string(1, static_cast<char>(drive)) + name + std::string(8 - name.size(), ' ') +
           ext;
}

// In the signature grid Down passes one cell and keeps its byte, so a script needs as many as
// there are cells left to reach the end.
std::string downs(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += kDown;
    return keys;
}

TEST(SignatureList, PageShowsThreeEntriesWithTheirBytes) {
    Harness h;
    prepare(h, 4);
    // Bytes 0 and 15 would sit at the ends of the first row and 16 and 31 at those of the second;
    // the values chosen show a small number, a full byte, a zero and a last cell.
    auto& slot = h.session->network.signatures[0].bytes;
    slot[0] = 0x0A;
    slot[1] = 0xFF;
    slot[16] = 0x00;
    slot[31] = 0x4F;
    ASSERT_EQ(run_list(h, ""), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                         MODIFICATION DES SIGNATURES");
    EXPECT_EQ(screen->trimmed_row(3), "4 signature(s) déclarée(s).");
    EXPECT_EQ(screen->trimmed_row(5), " 1  Fichier  : 0:PROG0   .MO5");
    EXPECT_TRUE(screen->reverse_span(5, 1, 3));
    EXPECT_FALSE(screen->reverse(5, 4));
    // Bytes are shown in small hexadecimal, two columns wide with a blank in place of a leading
    // zero: 0x0A is " a". Byte i of a row starts at column 16 + 3 * i.
    EXPECT_EQ(screen->text(7, 1, 20), "    Signature:  a ff");
    EXPECT_FALSE(screen->reverse(7, 15));
    EXPECT_TRUE(screen->reverse_span(7, 16, 17));
    EXPECT_EQ(screen->text(9, 1, 17), std::string(14, ' ') + "  0");
    // Byte 31 is the sixteenth of the second row, at 16 + 3 * 15 = 61, so the text from 60 is a
    // gap followed by "4f".
    EXPECT_EQ(screen->text(9, 60, 3), " 4f");
    // Entries stand six rows apart, at 5, 11 and 17. The fourth signature waits for the next page
    // although the count on row 3 includes it.
    EXPECT_EQ(screen->trimmed_row(11), " 2  Fichier  : 1:PROG1   .TO7");
    EXPECT_EQ(screen->trimmed_row(17), " 3  Fichier  : 2:PROG2   .MO5");
    EXPECT_EQ(screen->trimmed_row(23), "");
    EXPECT_EQ(screen->trimmed_row(24), "[Q]uitter,[A]jouter,[R]etirer,[M]odifier");
    EXPECT_EQ(screen->trimmed_row(25), "[-] page précédente,[+] page suivante");
    EXPECT_EQ(screen->cursor_row(), 24);
    // The menu on row 24 is 40 characters long, and the cursor waits just behind it, not at the
    // end of row 25, which is written as well.
    EXPECT_EQ(screen->cursor_column(), 41);
}

TEST(SignatureList, PagingAndBackToTheNetworkPage) {
    Harness h;
    prepare(h, 4);
    ASSERT_EQ(run_list(h, "+"), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(5), " 4  Fichier  : 0:PROG3   .TO7");
    EXPECT_EQ(screen->trimmed_row(11), "");

    Harness first_again;
    prepare(first_again, 4);
    ASSERT_EQ(run_list(first_again, "+-"), kNoKey);
    EXPECT_EQ(first_again.screen()->trimmed_row(5), " 1  Fichier  : 0:PROG0   .MO5");

    Harness back;
    // Four entries make two pages. The second '+' must stay on the last one: had it gone further,
    // the two '-' would end on the first page instead of leaving the list. Leaving also draws the
    // network page again.
    prepare(back, 4);
    EXPECT_EQ(run_list(back, "++--"), '-');
    auto network = back.screen();
    EXPECT_EQ(network->trimmed_row(1), "                         CONFIGURATEUR DE OC3.DAT");
    EXPECT_EQ(network->text(3, 1, 27), "Fichier RETOUR au SYSTEME :");
}

TEST(SignatureList, EmptyListShowsTheCountOnly) {
    Harness h;
    prepare(h, 0);
    ASSERT_EQ(run_list(h, "+"), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(3), "0 signature(s) déclarée(s).");
    EXPECT_EQ(screen->trimmed_row(5), "");
    Harness back;
    // With no entries the list is already on its first page, so a single '-' leaves it.
    prepare(back, 0);
    EXPECT_EQ(run_list(back, "-"), '-');
}

TEST(SignatureList, QuitAndWrongKeys) {
    Harness h;
    prepare(h, 4);
    // X and Enter beep and the list goes on. The '+' moves to the second page silently, which
    // leaves two beeps.
    EXPECT_EQ(run_list(h, "X\r+Q"), 'Q');
    EXPECT_EQ(beeps(h), 2u);
}

TEST(SignatureList, AddedSignatureGoesOnTheLastPage) {
    Harness h;
    prepare(h, 3);
    // Two digits fill the first cell and move to the next; 31 Downs pass the others, and passing
    // the last one ends the grid and stores the entry. The list then shows page (4 - 1) / 3 = 1,
    // where the new one stands.
    ASSERT_EQ(run_list(h, "Ajeu.to7\r" + std::string("4F") + downs(31)), kNoKey);
    EXPECT_EQ(h.session->network.config.signature_count(), 4);
    EXPECT_EQ(page_shown(h), 1);
    const std::string added = entry_bytes(h, 4);
    // The fourth record held other bytes before, so the zeros show that the form starts from an
    // empty signature and not from what the record contained.
    EXPECT_EQ(added.substr(0, 32), "\x4F" + std::string(31, '\0'));
    EXPECT_EQ(added.substr(32), reference(1, "JEU", "TO7"));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(3), "4 signature(s) déclarée(s).");
    EXPECT_EQ(screen->trimmed_row(5), " 4  Fichier  : 0:JEU     .TO7");
}

// A refused answer is asked for again and the grid opens after the first good one. A new entry
// must name its extension, while the disk may be left out and is then 0, stored as 1.
TEST(SignatureList, FormRefusesFileReferencesUntilOneIsGood) {
    struct Case {
        std::string answers;
        std::string stored;
    };
    // Refused are the empty answer, an extension other than MO5 or TO7, a letter as disk, a
    // missing extension and '-' in a name. In the last row "1:ABCDEFGH.MO" is 13 characters, so
    // the '5' ends the answer; the second try fits in 12.
    const Case cases[] = {
        {"\rJEU.MO5\r", reference(1, "JEU", "MO5")},
        {"JEU.DAT\rA:JEU.MO5\r3:JEU.MO5\r", reference(4, "JEU", "MO5")},
        {"JEU\r9:J-U.TO7\r9:JEU.TO7\r", reference(10, "JEU", "TO7")},
        // The extension of a refused answer never completes one that names none.
        {"A-B.MO5\rJEU\rJEU.TO7\r", reference(1, "JEU", "TO7")},
        // 13 characters at most: the fourteenth key ends the answer, which is refused.
        {"1:ABCDEFGH.MO5"
         "ABCDEFGH.MO5\r",
         reference(1, "ABCDEFGH", "MO5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        Harness h;
        prepare(h, 2);
        // The 32 Downs go through the whole grid without typing, which lets the form finish and
        // the entry be counted.
        ASSERT_EQ(run_list(h, "A" + c.answers + downs(32)), kNoKey);
        EXPECT_EQ(reference_of(h, 3), c.stored);
        EXPECT_EQ(h.session->network.config.signature_count(), 3);
    }
}

// Each script must fill or pass exactly 32 cells. The Q added at the end then reaches the list;
// with one cell too few the grid would take it and the run would not return 'Q'.
TEST(SignatureList, GridKeys) {
    struct Case {
        const char* what;
        std::string keys;
        std::string signature;
    };
    std::string all;
    std::string every_byte;
    for (int i = 0; i < 32; ++i) {
        char hex[3];
        // Steps of 8 run from 00 to F8, 31 * 8 = 248, so every cell gets a different value and a
        // misplaced byte is noticed. The buffer holds two digits and the NUL.
        std::snprintf(hex, sizeof hex, "%02X", i * 8);
        all += hex;
        every_byte.push_back(static_cast<char>(i * 8));
    }
    std::string rights;
    for (int i = 0; i < 31; ++i) rights += kRight;
    const std::string zeros(32, '\0');
    // After a first digit the other keys, arrows included, are ignored until a second digit comes:
    // "4X...f" gives 4F. "12" is a literal of its own after "\x19" because digits following it
    // directly would be read as part of the escape.
    const Case cases[] = {
        {"4 then F", "4F" + downs(31), "\x4F" + zeros.substr(1)},
        {"small letters", "ab" + downs(31), "\xAB" + zeros.substr(1)},
        {"only a digit completes a byte", "4X" + kDown + kRight + "\x19G\rf" + downs(31),
         "\x4F" + zeros.substr(1)},
        {"down keeps the byte", downs(1) + "01" + downs(30),
         zeros.substr(0, 1) + "\x01" + zeros.substr(2)},
        {"thirty-two bytes end the grid", all, every_byte},
        {"right to the last cell, then right ends", rights + kRight, zeros},
        {"right then left moves along", kRight + kRight + kLeft + "77" + downs(30),
         zeros.substr(0, 1) + "\x77" + zeros.substr(2)},
        {"left on the first cell stays", kLeft + "12" + downs(31), "\x12" + zeros.substr(1)},
        {"Ctrl+Y is passed over",
         "\x19"
         "12" +
             downs(31),
         "\x12" + zeros.substr(1)},
        {"the last cell", rights + "EE", zeros.substr(0, 31) + "\xEE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        prepare(h, 0);
        ASSERT_EQ(run_list(h, "AJEU.MO5\r" + c.keys + "Q"), 'Q');
        EXPECT_EQ(entry_bytes(h, 1).substr(0, 32), c.signature);
        EXPECT_EQ(h.session->network.config.signature_count(), 1);
    }
}

TEST(SignatureList, GridCellsStandOnTwoRows) {
    std::string rights;
    for (int i = 0; i < 31; ++i) rights += kRight;
    Harness h;
    prepare(h, 0);
    ASSERT_EQ(run_list(h, "AJEU.MO5\r" + std::string("1")), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(7), "Fichier associé : JEU.MO5");
    EXPECT_EQ(screen->text(12, 1, 10), "Signature:");
    // The first digit shows at once, left in its cell, and the cursor waits at 12 for the second.
    // Cell i of a row starts at 11 + 3 * i, so cells 15 and 31 are both at 56, on rows 12 and 14.
    EXPECT_EQ(screen->text(12, 11, 2), "1 ");
    EXPECT_TRUE(screen->reverse_span(12, 11, 12));
    EXPECT_FALSE(screen->reverse(12, 13));
    EXPECT_TRUE(screen->reverse_span(12, 56, 57));  // cell 15
    EXPECT_TRUE(screen->reverse_span(14, 11, 12));  // cell 16
    EXPECT_TRUE(screen->reverse_span(14, 56, 57));  // cell 31
    EXPECT_FALSE(screen->reverse(14, 58));
    EXPECT_EQ(screen->cursor_row(), 12);
    EXPECT_EQ(screen->cursor_column(), 12);

    Harness last;
    prepare(last, 0);
    ASSERT_EQ(run_list(last, "AJEU.MO5\r" + rights), kNoKey);
    auto at_end = last.screen();
    EXPECT_EQ(at_end->cursor_row(), 14);
    // 31 Rights stop on the last cell with the grid still open; it takes one more to end it.
    EXPECT_EQ(at_end->cursor_column(), 56);
}

// The limit is the 16 records. With no room the form does not open: a message and one beep appear,
// and the list waits for a key.
TEST(SignatureList, SeventeenthSignatureFindsNoRoom) {
    Harness h;
    prepare(h, 16);
    ASSERT_EQ(run_list(h, "+A"), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->text(20, 15, 13), "Plus de place");
    EXPECT_EQ(beeps(h), 1u);

    // The key read, the page shown before stays.
    Harness stays;
    prepare(stays, 16);
    // Five '+' reach the page with entry 16 alone. The x answers the message, after which that
    // page is drawn again instead of the first.
    ASSERT_EQ(run_list(stays, "+++++Ax"), kNoKey);
    EXPECT_EQ(page_shown(stays), 5);
    EXPECT_EQ(stays.screen()->trimmed_row(5), "16  Fichier  : 0:PROG15  .TO7");

    Harness after;
    prepare(after, 16);
    // The x is used up by the message, so it is the Q that leaves. Count and last record must be
    // as loaded.
    EXPECT_EQ(run_list(after,
                       "+Ax"
                       "Q"),
              'Q');
    EXPECT_EQ(after.session->network.config.signature_count(), 16);
    EXPECT_EQ(entry_bytes(after, 16), NetworkImage(typical_network()).record_bytes(15));
}

// Later records move down one place and the count drops by one. A number outside 1 to the count
// beeps and changes nothing, while an answer that is no number goes back silently.
TEST(SignatureList, Removal) {
    struct Case {
        std::string keys;
        int count;
        std::size_t beeps;
    };
    // R4 is refused although the fourth record is filled, because the count is 3. In the last row
    // the empty and blank lines are asked again, then "1x" is read as 1.
    const Case cases[] = {
        {"R2\r", 2, 0}, {"R4\r", 3, 1}, {"R0\r", 3, 1}, {"Rx\r", 3, 0}, {"R\r  \r1x\r", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        prepare(h, 3);
        const std::string third = entry_bytes(h, 3);
        ASSERT_EQ(run_list(h, c.keys + "Q"), 'Q');
        EXPECT_EQ(h.session->network.config.signature_count(), c.count);
        EXPECT_EQ(beeps(h), c.beeps);
        // Both removals, of 2 and of 1, bring the former third entry to place 2, so one comparison
        // serves for both.
        if (c.count == 2) {
            EXPECT_EQ(entry_bytes(h, 2), third);
        }
    }
}

TEST(SignatureList, RemovalPromptAndPageCorrection) {
    Harness h;
    prepare(h, 4);
    ASSERT_EQ(run_list(h, "+R"), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(23), "Numéro de la signature à supprimer ?");
    EXPECT_EQ(screen->trimmed_row(24), "");

    Harness back;
    prepare(back, 4);
    // With three entries left the second page would be empty, so the list falls back to the first.
    ASSERT_EQ(run_list(back, "+R1\r"), kNoKey);
    EXPECT_EQ(page_shown(back), 0);
    EXPECT_EQ(back.session->network.config.signature_count(), 3);
}

TEST(SignatureList, ModificationTakesOnlyThePlacesOfThePage) {
    Harness h;
    prepare(h, 4);
    // Page 1: 3 and 7 are asked again; 5 is accepted though entry 5 is not listed.
    ASSERT_EQ(run_list(h, "+M3\r7\r\r5\r2:NEW.TO7\rQ"), 'Q');
    // A place is limited by the page and the 16 records, not by the count, so the name goes into
    // record 5 while the count stays 4.
    EXPECT_EQ(reference_of(h, 5), reference(3, "NEW", "TO7"));
    EXPECT_EQ(h.session->network.config.signature_count(), 4);
    EXPECT_EQ(beeps(h), 0u);
}

TEST(SignatureList, ModificationPromptShowsTheReference) {
    Harness h;
    prepare(h, 4);
    ASSERT_EQ(run_list(h, "M2\r"), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(23), "Modifier le nom du fichier associé à une signature.");
    EXPECT_EQ(screen->trimmed_row(24), "Fichier: 1:PROG1   .TO7");
    EXPECT_EQ(screen->trimmed_row(25), "");
    EXPECT_EQ(screen->cursor_row(), 24);
    // Column 10 is the first one after "Fichier: ", on the disk digit, so the answer is typed over
    // the old reference.
    EXPECT_EQ(screen->cursor_column(), 10);
}

// The number line stays on the prompt's row: a long line neither wraps onto the row below
// nor, ended there, scrolls the screen.
TEST(SignatureList, ModificationNumberLineStaysOnItsRow) {
    Harness h;
    prepare(h, 4);
    // The prompt takes 24 columns and the line accepts 55 characters, up to column 79. Of the 60
    // nines the last 5 beep. The number is no place on the page, so it is wiped and asked again.
    ASSERT_EQ(run_list(h, "M" + std::string(60, '9') + "\r"), kNoKey);
    EXPECT_EQ(beeps(h), 5u);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                         MODIFICATION DES SIGNATURES");
    EXPECT_EQ(screen->trimmed_row(23), "Modifier le nom du fichier associé à une signature.");
    EXPECT_EQ(screen->trimmed_row(24), "Numéro de la signature?:");
    EXPECT_EQ(screen->trimmed_row(25), "");
}

// What an answer leaves out is not treated alike: a missing extension keeps the old one, but a
// missing disk becomes disk 0. That is why "NEWNAME" turns drive 2 into 1 and stays TO7.
TEST(SignatureList, ModificationKeepsOrUndoes) {
    struct Case {
        std::string answer;
        std::string stored;  // bytes 32 to 43 of entry 2
    };
    // Entry 2 is record 1: drive 1 + 1 % 3 = 2, an odd record, hence TO7.
    const std::string before = reference(2, "PROG1", "TO7");
    // A refused name is undone with a beep; an empty one keeps the file silently.
    const Case cases[] = {
        {"\r", before},
        {"NEWNAME\r", reference(1, "NEWNAME", "TO7")},
        {"4:JEU.MO5\r", reference(5, "JEU", "MO5")},
        {"1:ABCDEFGH.MO5\r", reference(2, "ABCDEFGH", "MO5")},
        {"A-B.MO5\r", before},
        {"3:JEU.DAT\r", before},
        {"JEU.MO\r", before},
        {"A:JEU.MO5\r", before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Harness h;
        prepare(h, 4);
        // The signature bytes are kept aside because a change of file name, accepted or undone,
        // must leave them alone.
        const std::string signature = entry_bytes(h, 2).substr(0, 32);
        ASSERT_EQ(run_list(h, "M2\r" + c.answer + "Q"), 'Q');
        EXPECT_EQ(reference_of(h, 2), c.stored);
        EXPECT_EQ(entry_bytes(h, 2).substr(0, 32), signature);
        // The stored reference alone cannot tell a refusal from an empty answer, as both leave it
        // unchanged, so the answer decides whether a beep is due.
        const bool refused = c.stored == before && c.answer != "\r";
        EXPECT_EQ(beeps(h), refused ? 1u : 0u);
    }
}

// A count from elsewhere above the 16 records: the list shows the byte, lists and edits
// the 16 records only, and writes the byte back unless a removal changes the list.
TEST(SignatureList, CountAboveSixteenNeverReachesPastTheRecords) {
    Harness h;
    prepare(h, 255);
    // Eight '+' are more than the five that exist: sixteen records make six pages, and the list
    // stays on the last, page 5.
    ASSERT_EQ(run_list(h, "++++++++"), kNoKey);
    EXPECT_EQ(page_shown(h), 5);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(3), "255 signature(s) déclarée(s).");
    EXPECT_EQ(screen->trimmed_row(5), "16  Fichier  : 0:PROG15  .TO7");
    EXPECT_EQ(screen->trimmed_row(11), "");

    Harness kept;
    prepare(kept, 255);
    // Full: no room; a removal number past the records beeps; 17 is no place to modify.
    ASSERT_EQ(run_list(kept,
                       "Ax"
                       "R17\r"
                       "+++++M17\r18\r16\rLAST.MO5\rQ"),
              'Q');
    // Changing a name in record 16 is no change to the list's length, so the loaded 255 stays.
    EXPECT_EQ(kept.session->network.config.signature_count(), 255);
    EXPECT_EQ(reference_of(kept, 16), reference(1, "LAST", "MO5"));
    // Nothing else moved: the other records are the file's.
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(entry_bytes(kept, n), NetworkImage(typical_network()).record_bytes(n - 1)) << n;
    }

    Harness removed;
    prepare(removed, 200);
    // A removal counts from the 16 records that exist and not from the byte: 16 - 1 = 15, where
    // 200 - 1 would still point past the records.
    ASSERT_EQ(run_list(removed, "R1\rQ"), 'Q');
    EXPECT_EQ(removed.session->network.config.signature_count(), 15);
}

}  // namespace
}  // namespace orbiconf::testing
