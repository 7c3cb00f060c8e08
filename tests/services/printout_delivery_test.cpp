/*
 * Sends small printouts to the harness's printer, once failing and once working, and checks the
 * bytes it received and the screen.
 */
#include "services/printout_delivery.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

TEST(PrintoutDelivery, UndeliverablePrintoutIsReportedAndWaitsForAKey) {
    Harness h;
    h.printer.fail = true;
    h.terminal.keys("z");
    console::Printout printout;
    printout.add("\x0c%s\n\r", "line");
    services::deliver_printout(h.console, printout);
    EXPECT_EQ(h.printer.bytes, "\x0cline\n\r");
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(14), "Impression impossible sur MEMOIRE");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    EXPECT_TRUE(h.terminal.script_done());
}

TEST(PrintoutDelivery, DeliveredPrintoutLeavesTheScreenAlone) {
    Harness h;
    console::Printout printout;
    // The width of 2 pads the hexadecimal digit with a space: 0x0A gives a newline, then " a".
    printout.add("%c%2x", 0x0A, 0x0A);
    printout.add("%c", 0);
    services::deliver_printout(h.console, printout);
    // The length of 4 keeps the final zero byte, which must reach the printer like any other.
    EXPECT_EQ(h.printer.bytes, std::string("\n a\0", 4));
    EXPECT_EQ(h.printer.pieces, (std::vector<std::string>{"\n a", std::string(1, '\0')}));
    // Twenty-five empty rows: nothing was drawn.
    EXPECT_EQ(h.screen()->dump(), std::string(25, '\n'));
}

}  // namespace
}  // namespace orbiconf::testing
