// The P run of the real binary, end to end: the file on disk and the printout.
#include <gtest/gtest.h>

#include <string>

#include "pty/program.hpp"
#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

// Four printers with empty tables; printer 1 is serial.
std::string initial_file() {
    return four_printers().fill(92, 932, 0x5A).bytes;
}

// Printer 1 gets the entry 0x41 -> 1B 40; the tables are packed again from offset 88 and
// the area bytes after them keep what they held.
std::string expected_file() {
    PrinterImage image;
    image.bytes = initial_file();
    image.record(1, 89, 'S', 1, std::string(" Atelier\0", 9))
        .record(2, 94, 'P', 2, std::string(" Bureau\0", 8))
        .record(3, 95, 'S', 3, std::string(" Salle 2\0", 9))
        .at(88, {0xFF, 0x41, 0x02, 0x1B, 0x40, 0xFF, 0xFF, 0xFF});
    return image.bytes;
}

// Modify printer 1, keep its name, type and number, set IBM to "Non"; in the transcoding
// editor type code 41 and the bytes 1B 40, end the table on the next slot; leave, save,
// acknowledge, print, quit.
const char* const kKeys =
    "p"
    "m1o"
    "o"
    "\r"
    "\r"
    " \r"
    "\r"
    "o"
    "m"
    "41\x1b[B"
    "1b40\x1b[B"
    "\x1b[B"
    "q"
    "q"
    "o"
    "x"
    "o"
    "q";

struct Outcome {
    std::string file;
    std::string printout;
    ExitStatus status;
};

Outcome run_printer_session(const std::string& printer_option, const std::string& printout_name) {
    ScopedTempDir dir;
    write_file("printer.sys", initial_file());
    PtyOptions options = program();
    options.cwd = dir.path();
    options.args = {"--printer", printer_option};
    Outcome outcome;
    {
        PtySession session(options);
        EXPECT_TRUE(wait_for_main_menu(session));
        EXPECT_TRUE(session.write(kKeys));
        outcome.status = session.wait_exit();
    }
    outcome.file = read_file("printer.sys");
    outcome.printout = read_file(printout_name);
    EXPECT_EQ(directory_listing("."), (std::vector<std::string>{printout_name, "printer.sys"}));
    return outcome;
}

TEST(PtyPrinterRun, EditedEntryIsSavedAndPrinted) {
    Outcome to_file = run_printer_session("impression.prn", "impression.prn");
    EXPECT_TRUE(to_file.status.exited_with(0)) << to_file.status.describe();
    EXPECT_EQ(to_file.file, expected_file());

    // Printer 1's block and its table, as the printer receives them.
    const std::string printer_one =
        "\n\r************************* IMPRIMANTE No: 1 *************************\n\r\n\r"
        "NOM     : Atelier\n\rTYPE    : Serie\n\rIBM     : Non"
        "\n\rNUMERO\r\nPHYSIQUE: 1\n\r(MS/DOS)"
        "\n\r********************************************************************\n\r\n\r"
        "\n\r        ---------------- TABLE DE TRANSCODAGE ----------------\n\r\n\r"
        "\n\r[41] ***** 1b 40 "
        "\n\r[ff] *****\x0c";
    ASSERT_FALSE(to_file.printout.empty());
    EXPECT_EQ(to_file.printout.front(), '\x0c');
    EXPECT_NE(to_file.printout.find(printer_one), std::string::npos);

    Outcome to_pipe = run_printer_session("|cat > piped.prn", "piped.prn");
    EXPECT_TRUE(to_pipe.status.exited_with(0)) << to_pipe.status.describe();
    EXPECT_EQ(to_pipe.file, expected_file());
    EXPECT_EQ(to_pipe.printout, to_file.printout);
}

}  // namespace
}  // namespace orbiconf::testing
