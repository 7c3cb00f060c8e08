/*
 * Runs the missing-file report with one scripted key, the three-byte cursor-down sequence, then
 * checks screen rows 13 and 20 and that the script was used up.
 */
#include "services/file_messages.hpp"

#include <gtest/gtest.h>

#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

TEST(FileMessages, ReportMissingFileWaitsForAKey) {
    Harness h;
    h.terminal.keys("\x1b[B");
    ASSERT_TRUE(h.run([&] { services::report_missing_file(h.context()); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(13), "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    EXPECT_TRUE(h.terminal.script_done());
}

}  // namespace
}  // namespace orbiconf::testing
