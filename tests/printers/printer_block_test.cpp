/*
 * Draws a printer's three-row block through a test harness and checks what the operator would see.
 * Each test puts a record into the session's configuration, calls show_printer_block with a
 * printer index, a starting row and the IBM answer, and reads text and reverse video back from the
 * screen. The IBM answer comes from the caller, so the tests set it independently of the record.
 */
#include "printers/printer_block.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using printers::PrinterRecord;

TEST(PrinterBlock, DrawsThreeRowsAtTheirColumns) {
    Harness h;
    // The zero byte follows six characters, so XYZ must not appear. The name still takes its 18
    // columns, 11 to 28, which is why 12 blanks come before the label at column 29.
    h.printers().config.records[2] = record_of('S', 1, std::string("*SALLE\0XYZ", 10));
    printers::show_printer_block(h.context(), h.printers(), 2, 9, true);
    auto screen = h.screen();

    // Each row as written: blanks where nothing was written.
    EXPECT_EQ(screen->trimmed_row(9), " 2  Nom : *SALLE" + std::string(12, ' ') + "Numéro")
        << screen->dump();
    EXPECT_TRUE(screen->reverse_span(9, 1, 3));
    EXPECT_FALSE(screen->reverse(9, 4));
    EXPECT_FALSE(screen->reverse(9, 11));
    EXPECT_EQ(screen->trimmed_row(10), "    Type:  Serie" + std::string(12, ' ') + "Physique: 1");
    EXPECT_EQ(screen->trimmed_row(11), "    IBM :  Oui" + std::string(14, ' ') + "(Ms/dos)");
    EXPECT_FALSE(screen->reverse(11, 12));
    // Nothing else on the screen.
    for (int row : {1, 8, 12, 25}) EXPECT_EQ(screen->trimmed_row(row), "") << "row " << row;
}

TEST(PrinterBlock, TypeDigitAndIbmValues) {
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint8_t physical;
        bool ibm;
        const char* type_text;
        const char* digit;
        const char* ibm_text;
    };
    // A type other than capital S is drawn as parallel. The number is drawn as the character 0x30
    // plus the byte, above 9 too: 0x11 gives 0x41, the letter A. Serie is padded to the nine
    // characters of Parallèle, so the compared text is 7 + 9 = 16 columns.
    const Case cases[] = {
        {"serial", 'S', 0, false, "Serie    ", "0", "Non"},
        {"parallel", 'P', 2, true, "Parallèle", "2", "Oui"},
        {"neither S nor P", 'X', 1, false, "Parallèle", "1", "Non"},
        {"zero type byte", 0, 0, false, "Parallèle", "0", "Non"},
        {"lower-case s is not serial", 's', 0, false, "Parallèle", "0", "Non"},
        {"physical 3 on parallel", 'P', 3, false, "Parallèle", "3", "Non"},
        {"physical 9", 'S', 9, false, "Serie    ", "9", "Non"},
        {"physical 0x11 shows A", 'S', 0x11, false, "Serie    ", "A", "Non"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.printers().config.records[1] = record_of(c.type, c.physical, "ECOLE");
        printers::show_printer_block(h.context(), h.printers(), 1, 5, c.ibm);
        auto screen = h.screen();
        EXPECT_EQ(screen->text(6, 5, 16), std::string("Type:  ") + c.type_text);
        EXPECT_EQ(screen->text(6, 29, 11), std::string("Physique: ") + c.digit);
        EXPECT_EQ(screen->text(7, 12, 3), c.ibm_text);
    }
}

TEST(PrinterBlock, NameWithoutZeroByteShowsExactlyEighteenCharacters) {
    Harness h;
    auto& config = h.printers().config;
    config.records[0] = record_of('P', 0, "ABCDEFGHIJKLMNOPQR");
    // The bytes right after the field belong to the next record: they must not show.
    config.records[1] = record_of('Z', 'Z', "ZZZZ");
    // Bytes 0 and 1 hold the table offset, so a Z there stands right behind byte 21 of record 0,
    // where a read past the name would land first.
    config.records[1].bytes[0] = 'Z';
    config.records[1].bytes[1] = 'Z';
    printers::show_printer_block(h.context(), h.printers(), 0, 5, false);
    // The raw output is searched too, because a stray Z could be overwritten by a later label and
    // be missing from the final screen.
    h.console.flush();
    const std::string& out = h.terminal.output();
    // The field is followed at once by the next cursor move.
    EXPECT_NE(out.find(" Nom : ABCDEFGHIJKLMNOPQR\x1b["), std::string::npos) << out;
    EXPECT_EQ(out.find('Z'), std::string::npos);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(5), " 0  Nom : ABCDEFGHIJKLMNOPQRNuméro");
}

TEST(PrinterBlock, NameStopsAtItsZeroByte) {
    Harness h;
    h.printers().config.records[3] = record_of('P', 0, std::string("AB\0CD", 5));
    printers::show_printer_block(h.context(), h.printers(), 3, 17, false);
    auto screen = h.screen();
    EXPECT_EQ(screen->text(17, 1, 28), " 3  Nom : AB" + std::string(16, ' '));
}

}  // namespace
}  // namespace orbiconf::testing
