// The size message of the real binary, wrapped for the window it is shown in.
#include <gtest/gtest.h>

#include <string>

#include "pty/program.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

TEST(PtySizeMessage, WrappedAtWordsAndRewrappedWhenTheWindowChanges) {
    PtyOptions options = program();
    // program() gives a 25-row window; with one row fewer the size message comes up, so the test
    // waits for its text and not for the main menu.
    options.rows = 24;
    PtySession session(options);
    const std::string second =
        "Agrandissez la fen\xc3\xaatre (\xc3\x89"
        "chap pour quitter).";
    ASSERT_TRUE(session.wait_until([&] { return session.screen().trimmed_row(2) == second; }))
        << session.screen().dump();
    // rfind limited to position 0 is a prefix test. The literal is cut before 24 because a hex
    // escape would take those digits as its own.
    EXPECT_EQ(session.screen().trimmed_row(1).rfind("Fen\xc3\xaatre de 80\xc2\xa0x\xc2\xa0"
                                                    "24",
                                                    0),
              0u);

    session.resize(24, 50);
    ASSERT_TRUE(session.wait_until([&] {
        return session.screen().trimmed_row(2) ==
               "80 colonnes et 25 lignes. Agrandissez la fen\xc3\xaatre";
    })) << session.screen().dump();
    // Columns 51 to 80 are those the narrower window lost: text there means a line still wrapped
    // for 80.
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(session.screen().text(row, 51, 30).find_first_not_of(' '), std::string::npos)
            << "row " << row << " runs past column 50";
    }
    session.send_signal(SIGTERM);
    EXPECT_TRUE(session.wait_exit().killed_by(SIGTERM));
}

}  // namespace
}  // namespace orbiconf::testing
