// Where the keys come from: a pipe, /dev/null, a flood of bytes on the terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "pty/program.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

TEST(PtyInput, PipedKeysDriveTheProgram) {
    const struct {
        const char* name;
        std::string keys;
        int status;
        const char* shown;  // a text the output must hold
    } cases[] = {
        {"q", "q", 0, " CONFIGURATION DU ORBICLASSE "},
        {"PgDn, then q", "\x1b[6~q", 0, " CONFIGURATION DU ORBICLASSE "},
        {"refused name, a key, q", "sABC\r q", 0,
         "Erreur sur le type de fichier [.DAT autoris\xc3\xa9]"},
        {"input ends while a name is typed", "sAB", 1, " CONFIGURATEUR DE OC3.DAT "},
        {"nothing", "", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(program(InputKind::pipe));
        ASSERT_TRUE(session.write(c.keys));
        session.close_input();
        ExitStatus status = session.wait_exit();
        EXPECT_TRUE(status.exited_with(c.status)) << status.describe();
        EXPECT_NE(session.output().find(c.shown), std::string::npos) << session.screen().dump();
        // Standard input is not a terminal: the terminal's settings are left alone.
        auto after = session.termios_now();
        ASSERT_TRUE(after.has_value());
        EXPECT_TRUE(same_terminal_settings(session.termios_before(), *after));
        // The user's screen comes back, in normal video, however the program ended.
        EXPECT_TRUE(user_screen_back(session.output()));
        EXPECT_EQ(session.error_output(), "");
    }
}

TEST(PtyInput, EmptyInputEndsAtOnce) {
    PtySession session(program(InputKind::null));
    ExitStatus status = session.wait_exit(1s);
    EXPECT_TRUE(status.exited_with(1)) << status.describe();
    EXPECT_EQ(session.error_output(), "");
}

// Random terminal input that chooses nothing in the menu: no letter of a choice, no F1 (its
// help box is text on screen), and no byte that the terminal turns into a signal (Ctrl+C, Ctrl+\,
// Ctrl+Z) or that a decoder may take as the first half of an extended key (NUL). Escape sequences,
// cut ones, lone ESCs and UTF-8 (valid or not) are mixed in.
std::string flood(std::size_t size) {
    static const char* const kSequences[] = {
        "\x1b[A",           "\x1b[B",     "\x1b[C",       "\x1b[D",   "\x1bOA",
        "\x1b[1;5C",        "\x1b[1;2D",  "\x1b[H",       "\x1bOH",   "\x1b[1~",
        "\x1b[7~",          "\x1b[F",     "\x1b[4~",      "\x1b[8~",  "\x1b[5~",
        "\x1b[2~",          "\x1b[12~",   "\x1b[[B",      "\x1b[15~", "\x1b[21~",
        "\x1b[23~",         "\x1b[24~",   "\x1b[Z",       "\x1bOM",   "\x1b[200~",
        "\x1b[<0;12;7M",    "\x1b[?62;c", "\x1b[12;40R",  "\xc3\xa9", "\xe2\x82\xac",
        "\xf0\x9f\x98\x80", "\xc0\xaf",   "\xed\xa0\x80",
    };
    constexpr std::size_t kCount = sizeof kSequences / sizeof kSequences[0];
    auto allowed = [](unsigned char byte) {
        return std::string("qQsSlLpP~").find(static_cast<char>(byte)) == std::string::npos &&
               byte != 0x00 && byte != 0x03 && byte != 0x1a && byte != 0x1c;
    };
    std::mt19937 random(20240611);
    std::string out;
    while (out.size() < size) {
        std::string sequence = kSequences[random() % kCount];
        switch (random() % 4) {
            case 0:
                out += sequence;
                break;
            case 1:  // cut short
                out += sequence.substr(0, 1 + random() % (sequence.size() - 1));
                break;
            case 2:
                out += '\x1b';
                break;
            default:
                for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n) {
                    auto byte = static_cast<unsigned char>(random() % 256);
                    if (allowed(byte)) out.push_back(static_cast<char>(byte));
                }
                break;
        }
    }
    return out;
}

std::string shown(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7f) {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

TEST(PtyInput, FloodOfBytesNeverShowsOnScreen) {
    PtySession session(program());
    ASSERT_TRUE(wait_for_main_menu(session));
    auto read_before = session.bytes_read();
    ASSERT_TRUE(read_before.has_value());
    const std::string bytes = flood(6000);
    ASSERT_TRUE(session.write(bytes, 30s));
    // Once the program has read it all, a pause: an ESC or a cut sequence left at the end
    // then expires alone instead of taking the q with it.
    ASSERT_TRUE(session.wait_until(
        [&] {
            auto read = session.bytes_read();
            return read && *read >= *read_before + bytes.size();
        },
        30s));
    session.pump_for(200ms);
    ASSERT_TRUE(session.write("q"));
    ExitStatus status = session.wait_exit(30s);
    EXPECT_TRUE(status.exited_with(0))
        << status.describe() << "\n"
        << session.screen().dump()
        << "last bytes typed: " << shown(bytes.substr(bytes.size() - 40));
    EXPECT_EQ(session.error_output(), "");

    // Every frame, from one clear to the next, holds nothing but the menu's own text.
    const std::string& out = session.output();
    const std::string clear = "\x1b[2J";
    std::size_t start = 0;
    int frames = 0;
    while (start < out.size()) {
        std::size_t next = out.find(clear, start + 1);
        if (next == std::string::npos) next = out.size();
        std::string frame = out.substr(start, next - start);
        VtermScreen screen(frame);
        if (!only_menu_text(screen)) {
            ADD_FAILURE() << "frame " << frames << " shows other text:\n"
                          << screen.dump() << "\nbytes: " << shown(frame);
            break;
        }
        ++frames;
        start = next;
    }
}

}  // namespace
}  // namespace orbiconf::testing
