/*
 * Scripts keystrokes into a test terminal, runs a prompt on the console, then checks the value
 * returned, the bells sent and the text left on screen.
 */
#include "console/prompts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/input.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using namespace console;

constexpr std::string_view kQuestionLines[] = {"O : oui", "N : non"};
constexpr HelpText kQuestionHelp{"Question", kQuestionLines, kYesNoOtherKeysLines};

TEST(AskYesNo, BeepsUntilOOrNAndEchoes) {
    struct Case {
        std::string typed;
        // Rejected keys, not bytes: the four bytes of "\x1b[Fo" give one beep, since the escape
        // sequence counts as a single key before the "o".
        bool answer;
        int beeps;
        const char* echo;
    };
    const Case cases[] = {{"xn", false, 1, "N"},
                          {"o", true, 0, "O"},
                          {"\x1b[Fo", true, 1, "O"},
                          {"12N", false, 2, "N"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Harness h;
        h.terminal.keys(c.typed);
        h.console.set_cursor(23, 1);
        h.console.put_text("Question ? ");
        // Starts as the opposite of the expected answer, so a prompt that never sets it fails the
        // check.
        bool answer = !c.answer;
        ASSERT_TRUE(h.run([&] { answer = ask_yes_no(h.console, kQuestionHelp); }));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(std::count(h.terminal.output().begin(), h.terminal.output().end(), '\a'),
                  c.beeps);
        auto screen = h.screen();
        EXPECT_EQ(screen->trimmed_row(23), std::string("Question ? ") + c.echo);
        // The question fills columns 1 to 11 and the echo column 12, so the cursor rests on 13; an
        // echoed rejected key would push it further.
        EXPECT_EQ(screen->cursor_column(), 13);
    }
}

TEST(PressAnyKey, ConsumesAnExtendedKeyWhole) {
    Harness h;
    h.terminal.keys(
        "\x1b[B"
        "x");
    ASSERT_TRUE(h.run([&] { press_any_key(h.console); }));
    // Had the prompt taken only the escape byte, the rest of the sequence would be read here
    // before the typed "x", which read_key returns in upper case.
    EXPECT_EQ(read_key(h.console), 'X');
    EXPECT_EQ(h.screen()->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
}

}  // namespace
}  // namespace orbiconf::testing
