// The file-name dialogue of the L and S runs, typed through a real terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pty/program.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

// Drives the name field through a pseudo-terminal and judges the result on an emulated screen:
// typing, erasing, refusal and repaint. Each test starts its own session and goes through
// open_dialogue, then writes keys and polls with wait_until until field_shows or the text of a row
// matches. The program answers in its own time, so a plain check comes only after a wait has shown
// that the keys were handled. Beeps are counted over the session's whole output, so the tests
// compare running totals.
std::size_t beeps(const PtySession& session) {
    return static_cast<std::size_t>(
        std::count(session.output().begin(), session.output().end(), '\a'));
}

// Opens the dialogue of a menu choice and waits for it.
::testing::AssertionResult open_dialogue(PtySession& session, const char* key, const char* name,
                                         int title_column) {
    // The choice key goes out only once the menu is up; a failed wait is handed back as it is, so
    // its message reaches the caller's ASSERT_TRUE.
    auto menu = wait_for_main_menu(session);
    if (!menu) return menu;
    if (!session.write(key)) return ::testing::AssertionFailure() << "the key was not taken";
    if (session.wait_until([&] {
            return static_cast<bool>(shows_name_dialogue(session.screen(), name, title_column));
        })) {
        return ::testing::AssertionSuccess();
    }
    // Checked once more after the wait gave up, so that the failure describes the screen as it
    // stands now.
    return shows_name_dialogue(session.screen(), name, title_column);
}

// The 16-column reverse-video bar from column 19 holds text followed by blanks, and the
// cursor stands after the text.
bool field_shows(const VtermScreen& screen, const std::string& text) {
    // The text must be at most 16 bytes long, or the unsigned subtraction wraps. For "XMENU.TO7",
    // 9 characters, 7 blanks follow and the cursor is expected in column 28.
    std::string expected = text + std::string(16 - text.size(), ' ');
    int after = 19 + static_cast<int>(text.size());
    // Column 35 must be in normal video, so a bar that runs too far fails like one that is too
    // short.
    return screen.text(13, 19, 16) == expected && screen.reverse_span(13, 19, 34) &&
           !screen.reverse(13, 35) && screen.cursor_row() == 13 && screen.cursor_column() == after;
}

TEST(PtyNameDialogue, TypedNameIsInUpperCaseInASixteenColumnBar) {
    PtySession session(program());
    ASSERT_TRUE(open_dialogue(session, "l", "XMENU.MO5", 20));
    const VtermScreen& screen = session.screen();

    // The first character blanks the whole bar before it is shown.
    ASSERT_TRUE(session.write("x"));
    EXPECT_TRUE(session.wait_until([&] { return field_shows(screen, "X"); })) << screen.dump();

    ASSERT_TRUE(session.write("menu.to7"));
    EXPECT_TRUE(session.wait_until([&] { return field_shows(screen, "XMENU.TO7"); }))
        << screen.dump();
    // The whole row is compared, so the prompt in columns 1 to 18 is checked as well, which
    // field_shows does not look at.
    EXPECT_EQ(screen.trimmed_row(13), "modification de : XMENU.TO7");
}

TEST(PtyNameDialogue, BackspaceErasesAndBeepsOnAnEmptyField) {
    PtySession session(program());
    ASSERT_TRUE(open_dialogue(session, "s", "OC3.DAT", 25));
    const VtermScreen& screen = session.screen();
    ASSERT_TRUE(session.write("ab"));
    ASSERT_TRUE(session.wait_until([&] { return field_shows(screen, "AB"); })) << screen.dump();

    // Terminals send DEL for Backspace.
    ASSERT_TRUE(session.write("\x7f"));
    EXPECT_TRUE(session.wait_until([&] { return field_shows(screen, "A"); })) << screen.dump();
    ASSERT_TRUE(session.write("\x7f"));
    EXPECT_TRUE(session.wait_until([&] { return field_shows(screen, ""); })) << screen.dump();
    // Both erasures had a letter to take, so neither may beep; the totals below start from this
    // zero.
    EXPECT_EQ(beeps(session), 0u);

    // On the empty field, both DEL and BS beep and change nothing.
    ASSERT_TRUE(session.write("\x7f"));
    // The field does not change here, so the beep is the only sign that the key was handled.
    EXPECT_TRUE(session.wait_until([&] { return beeps(session) == 1; }));
    ASSERT_TRUE(session.write("\x08"));
    EXPECT_TRUE(session.wait_until([&] { return beeps(session) == 2; }));
    EXPECT_TRUE(field_shows(screen, "")) << screen.dump();

    ASSERT_TRUE(session.write("c"));
    EXPECT_TRUE(session.wait_until([&] { return field_shows(screen, "C"); })) << screen.dump();
    EXPECT_EQ(beeps(session), 2u);
}

// ABC has no dot; A.B.MO5 ends in an accepted type but has two dots, and is refused all the same.
TEST(PtyNameDialogue, RefusedNameIsReportedUntilAKeyIsPressed) {
    const struct {
        const char* choice;
        const char* default_name;
        int title_column;
        const char* typed;
        const char* message;
    } cases[] = {
        {"s", "OC3.DAT", 25, "ABC", "Erreur sur le type de fichier [.DAT autoris\xc3\xa9]"},
        {"l", "XMENU.MO5", 20, "A.B.MO5",
         "Erreur sur le type de fichier [.MO5 ou .TO7 autoris\xc3\xa9]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PtySession session(program());
        ASSERT_TRUE(open_dialogue(session, c.choice, c.default_name, c.title_column));
        const VtermScreen& screen = session.screen();
        ASSERT_TRUE(session.write(std::string(c.typed) + "\r"));
        EXPECT_TRUE(session.wait_until([&] {
            return screen.trimmed_row(18) == c.message &&
                   screen.trimmed_row(20) == "FRAPPEZ UN CARACTERE POUR CONTINUER";
        })) << screen.dump();
        // The refused name stays in the field under the message: 13 blanks after ABC, 9 after
        // A.B.MO5.
        EXPECT_EQ(screen.text(13, 19, 16),
                  std::string(c.typed) + std::string(16 - std::string(c.typed).size(), ' '));

        ASSERT_TRUE(session.write("\x1b[B"));  // any key, an arrow included
        EXPECT_TRUE(wait_for_main_menu(session));
        // A refused name leaves no trace in the exit status: the program still ends with 0.
        ASSERT_TRUE(session.write("q"));
        ExitStatus status = session.wait_exit();
        EXPECT_TRUE(status.exited_with(0)) << status.describe();
    }
}

TEST(PtyNameDialogue, CtrlLRepaintsTheDialogueAndIsNotTyped) {
    PtySession session(program());
    ASSERT_TRUE(open_dialogue(session, "s", "OC3.DAT", 25));
    VtermScreen& screen = session.screen();
    ASSERT_TRUE(session.write("ab"));
    ASSERT_TRUE(session.wait_until([&] { return field_shows(screen, "AB"); })) << screen.dump();

    // Only the emulator is wiped and the program is not told, so what shows next must come from
    // its repaint.
    screen.feed("\x1b[0m\x1b[2J\x1b[H");
    ASSERT_TRUE(session.write("\x0c"));
    EXPECT_TRUE(session.wait_until([&] {
        return field_shows(screen, "AB") &&
               screen.text(1, 25, 26) == " CONFIGURATEUR DE OC3.DAT " &&
               screen.text(13, 1, 18) == "modification de : ";
    })) << screen.dump();

    // Enter ends the name as "AB": no dot, so it is refused, and the field holds nothing else.
    ASSERT_TRUE(session.write("\r"));
    EXPECT_TRUE(session.wait_until([&] {
        return screen.trimmed_row(18) == "Erreur sur le type de fichier [.DAT autoris\xc3\xa9]";
    })) << screen.dump();
    EXPECT_EQ(screen.text(13, 19, 3), "AB ");
}

}  // namespace
}  // namespace orbiconf::testing
