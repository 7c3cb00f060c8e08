/*
 * Compares the printout of the printer configuration byte for byte with a text written out by
 * hand, then checks what the user sees when it cannot be delivered. Both tests fill the
 * configuration through set_up, whose printers are chosen to reach different branches of the
 * layout, and read the result from the harness's printer and screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printers/printer_editor.hpp"
#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using printers::PrinterConfig;

void set_record(PrinterConfig& config, int printer, char type, int physical,
                const std::string& name) {
    auto& bytes = config.record(printer).bytes;
    bytes[2] = static_cast<std::uint8_t>(type);
    bytes[3] = static_cast<std::uint8_t>(physical);
    // Writes at most the 18 bytes of the name field. A shorter name leaves the bytes after it
    // alone, so the callers include the closing zero in the string.
    for (std::size_t i = 0; i < name.size() && i < 18; ++i) {
        bytes[4 + i] = static_cast<std::uint8_t>(name[i]);
    }
}

// Serial and IBM; parallel with an entry of no output byte, code 0x0A with bytes below 0x10
// and an entry of 11 bytes; a type neither S nor P with an 18-byte name and 22 bytes; an
// empty name.
void set_up(PrinterConfig& config) {
    set_record(config, 0, 'S', 1, std::string(" Imprimante 1\0xyz", 17));
    // The table ends at its first byte, so the entry for 0x41 behind it must not be printed and
    // the printer counts as IBM.
    set_table(config, 0, {0xFF, 0x41, 0x01, 0x42});
    set_record(config, 1, 'P', 0, std::string("*Atelier\0", 9));
    set_table(config, 1,
              {0x41, 0x00,                                                                    //
               0x0A, 0x02, 0x0A, 0x01,                                                        //
               0x82, 0x0B, 0x1B, 0x52, 0x01, 0x7B, 0x1B, 0x52, 0x00, 0x08, 0x27, 0x10, 0xFE,  //
               0xFF});
    set_record(config, 2, 'X', 3, "#ABCDEFGHIJKLMNOPQ");
    // The longest entry used here has 22 output bytes, which fill exactly two printed lines of 11.
    std::vector<std::uint8_t> long_entry = {0x85, 22};
    for (int i = 0; i < 22; ++i) long_entry.push_back(static_cast<std::uint8_t>(i));
    long_entry.push_back(0xFF);
    set_table(config, 2, long_entry);
    // The zero comes first, so the name is empty and "Ancien" must not appear on paper.
    set_record(config, 3, 'P', 2, std::string("\0Ancien", 7));
    set_table(config, 3, {0xFF});
}

const std::string kClosingStars =
    "\n\r********************************************************************\n\r\n\r";
const std::string kTableHeading =
    "\n\r        ---------------- TABLE DE TRANSCODAGE ----------------\n\r\n\r";

std::string head(int printer) {
    return "\n\r************************* IMPRIMANTE No: " + std::to_string(printer) +
           " *************************\n\r\n\r";
}

TEST(PrinterPrintout, EveryByteOfTheFourPrinters) {
    Harness h;
    set_up(h.printers().config);
    ASSERT_TRUE(h.run([&] { printers::print_printer_file(h.context(), h.printers()); }));

    // Codes are padded with a space, as in [ a], but output bytes with a zero, as in 0a. An entry
    // of 11 bytes stays on one line and the twelfth would start an indented second one. The
    // accented letter goes out as the single byte 0x8A, not as UTF-8.
    const std::string expected =
        "\f" + head(0) +
        "NOM     : Imprimante 1\n\rTYPE    : Serie\n\rIBM     : Oui"
        "\n\rNUMERO\r\nPHYSIQUE: 1\n\r(MS/DOS)" +
        kClosingStars + kTableHeading + "\n\r[ff] *****\f" +  //
        head(1) +
        "NOM     :*Atelier\n\rTYPE    : Parall\x8Ale\n\rIBM     : Non"
        "\n\rNUMERO\r\nPHYSIQUE: 0\n\r(MS/DOS)" +
        kClosingStars + kTableHeading +
        "\n\r[41] ***** "
        "\n\r[ a] ***** 0a 01 "
        "\n\r[82] ***** 1b 52 01 7b 1b 52 00 08 27 10 fe "
        "\n\r[ff] *****\f" +  //
        head(2) +
        "NOM     :#ABCDEFGHIJKLMNOPQ\n\rTYPE    : Parall\x8Ale\n\rIBM     : Non"
        "\n\rNUMERO\r\nPHYSIQUE: 3\n\r(MS/DOS)" +
        kClosingStars + kTableHeading +
        "\n\r[85] ***** 00 01 02 03 04 05 06 07 08 09 0a "
        "\n\r       0b 0c 0d 0e 0f 10 11 12 13 14 15 "
        "\n\r[ff] *****\f" +  //
        head(3) +
        "NOM     :\n\rTYPE    : Parall\x8Ale\n\rIBM     : Oui"
        "\n\rNUMERO\r\nPHYSIQUE: 2\n\r(MS/DOS)" +
        kClosingStars + kTableHeading + "\n\r[ff] *****\f";
    EXPECT_EQ(h.printer.bytes, expected);
    // The four printers go out as one job, parted by form feeds.
    EXPECT_EQ(h.printer.printouts, 1);
    // Nothing reaches the screen when the printout goes through.
    EXPECT_EQ(h.screen()->trimmed_row(14), "");
}

TEST(PrinterPrintout, UndeliveredPrintoutIsReported) {
    Harness h;
    set_up(h.printers().config);
    h.printer.fail = true;
    // The failure message waits for a key; without this one the run would end there and give
    // false.
    h.terminal.keys("k");
    ASSERT_TRUE(h.run([&] { printers::print_printer_file(h.context(), h.printers()); }));
    EXPECT_TRUE(h.terminal.script_done());
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(14), "Impression impossible sur MEMOIRE");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
}

}  // namespace
}  // namespace orbiconf::testing
