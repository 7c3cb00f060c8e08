// The main menu of the real binary in an 80 x 25 pseudo-terminal.
#include <gtest/gtest.h>

#include <string>

#include "pty/program.hpp"
#include "support/pty_session.hpp"
#include "support/reference_screens.hpp"

namespace orbiconf::testing {
namespace {

std::string shown(const std::string& bytes) {
    std::string out;
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0x1b) {
            out += "ESC";
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

TEST(PtyMenu, DrawsEveryItemInPlace) {
    PtySession session(program());
    ASSERT_TRUE(wait_for_main_menu(session));
    const VtermScreen& screen = session.screen();

    // Every row, every cell's video and the cursor: nothing else on the screen.
    EXPECT_TRUE(shows_screen(screen, main_menu_screen()));
    EXPECT_NE(session.output().find("\x1b[?1049h"), std::string::npos)
        << "the alternate screen is not used";
}

TEST(PtyMenu, QuitKeysLeaveABlankScreenAndTheTerminalAsItWas) {
    const struct {
        const char* name;
        const char* keys;
    } cases[] = {
        {"q", "q"},
        {"Q", "Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(program());
        ASSERT_TRUE(wait_for_main_menu(session));
        ASSERT_TRUE(session.write(c.keys));
        ExitStatus status = session.wait_exit();
        EXPECT_TRUE(status.exited_with(0)) << status.describe();

        // The last frame on the alternate screen, just before the program leaves it.
        const std::string& out = session.output();
        std::size_t leave = out.rfind("\x1b[?1049l");
        ASSERT_NE(leave, std::string::npos) << "the alternate screen is never left";
        EXPECT_LT(out.find("\x1b[?1049h"), leave);
        VtermScreen last(out.substr(0, leave));
        EXPECT_TRUE(blank_screen(last)) << last.dump();
        EXPECT_EQ(last.cursor_row(), 1);
        EXPECT_EQ(last.cursor_column(), 1);

        // The user's own screen comes back, and what is typed next is in normal video.
        EXPECT_TRUE(user_screen_back(out));

        auto after = session.termios_now();
        ASSERT_TRUE(after.has_value());
        EXPECT_TRUE(same_terminal_settings(session.termios_before(), *after));
        EXPECT_EQ(session.error_output(), "");
    }
}

TEST(PtyMenu, ChoiceKeysOpenTheNameDialogue) {
    const struct {
        const char* name;
        const char* keys;
        const char* file;
        int title_column;
    } cases[] = {
        {"l", "l", "XMENU.MO5", 20},
        {"L", "L", "XMENU.MO5", 20},
        {"s", "s", "OC3.DAT", 25},
        {"S", "S", "OC3.DAT", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(program());
        ASSERT_TRUE(wait_for_main_menu(session));
        ASSERT_TRUE(session.write(c.keys));
        EXPECT_TRUE(session.wait_until([&] {
            return static_cast<bool>(shows_name_dialogue(session.screen(), c.file, c.title_column));
        })) << shows_name_dialogue(session.screen(), c.file, c.title_column).message();
    }
}

TEST(PtyMenu, KeysThatChooseNothingKeepTheMenu) {
    // Each key is followed by S: the S run opening proves that the key neither ended the
    // program nor started a run.
    const struct {
        const char* name;
        const char* keys;
    } cases[] = {
        {"End CSI F", "\x1b[F"},
        {"End CSI 4~", "\x1b[4~"},
        {"End SS3 F", "\x1bOF"},
        {"x", "x"},
        {"Enter", "\r"},
        {"up arrow", "\x1b[A"},
        {"Ctrl+Up", "\x1b[1;5A"},
        // Once "Q", "S", "R", "G" and "I": no letters now.
        {"PgDn", "\x1b[6~"},
        {"Del", "\x1b[3~"},
        {"Ins", "\x1b[2~"},
        {"Home", "\x1b[H"},
        {"PgUp", "\x1b[5~"},
        {"F2", "\x1bOQ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(program());
        ASSERT_TRUE(wait_for_main_menu(session));
        ASSERT_TRUE(session.write(c.keys));
        ASSERT_TRUE(session.write("s"));
        EXPECT_TRUE(session.wait_until([&] {
            return static_cast<bool>(shows_name_dialogue(session.screen(), "OC3.DAT", 25));
        })) << shows_name_dialogue(session.screen(), "OC3.DAT", 25).message()
            << "\noutput: " << shown(session.output());
    }
}

TEST(PtyMenu, PrinterChoiceWithoutPrinterFileSaysSo) {
    PtySession session(program());  // an empty directory: no printer.sys
    ASSERT_TRUE(wait_for_main_menu(session));
    ASSERT_TRUE(session.write("p"));
    const VtermScreen& screen = session.screen();
    EXPECT_TRUE(session.wait_until([&] {
        return screen.text(1, 25, 30) == " CONFIGURATEUR DE PRINTER.SYS " &&
               screen.trimmed_row(13) ==
                   "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT" &&
               screen.trimmed_row(20) == "FRAPPEZ UN CARACTERE POUR CONTINUER";
    })) << screen.dump();
    EXPECT_TRUE(screen.reverse_span(1, 25, 54));
    ASSERT_TRUE(session.write(" "));
    EXPECT_TRUE(wait_for_main_menu(session));
}

TEST(PtyMenu, CtrlLDrawsTheMenuAgain) {
    PtySession session(program());
    ASSERT_TRUE(wait_for_main_menu(session));
    // Forget what the emulator shows: only a repaint can bring the menu back.
    session.screen().feed("\x1b[0m\x1b[2J\x1b[H");
    ASSERT_TRUE(blank_screen(session.screen()));
    ASSERT_TRUE(session.write("\x0c"));
    EXPECT_TRUE(wait_for_main_menu(session));
}

}  // namespace
}  // namespace orbiconf::testing
