// Raw mode, and the terminal given back as it was however the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "pty/program.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

TEST(PtyTerminal, RunsInRawModeWithSignalsOn) {
    PtySession session(program());
    ASSERT_TRUE(wait_for_main_menu(session));
    auto raw = session.termios_now();
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->c_lflag & ECHO, 0u);
    EXPECT_EQ(raw->c_lflag & ICANON, 0u);
    EXPECT_EQ(raw->c_lflag & IEXTEN, 0u);
    EXPECT_NE(raw->c_lflag & ISIG, 0u);
    EXPECT_EQ(raw->c_iflag & ICRNL, 0u);
    EXPECT_EQ(raw->c_iflag & IXON, 0u);
    EXPECT_EQ(raw->c_oflag & OPOST, 0u);
    EXPECT_EQ(raw->c_cc[VMIN], 1);
    EXPECT_EQ(raw->c_cc[VTIME], 0);

    ASSERT_TRUE(session.write("q"));
    ExitStatus status = session.wait_exit();
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
    auto after = session.termios_now();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(same_terminal_settings(session.termios_before(), *after));
}

TEST(PtyTerminal, RawModeKeepsTheEighthBitOfEveryByte) {
    // A line set to strip the eighth bit would turn UTF-8 accents into other letters. (A
    // Linux pseudo-terminal keeps CS8 whatever it is told: the character size is checked
    // in process, on the settings raw mode computes.)
    PtyOptions options = program();
    options.adjust_settings = [](termios& settings) { settings.c_iflag |= ISTRIP | INPCK; };
    PtySession session(options);
    ASSERT_TRUE(wait_for_main_menu(session));
    auto raw = session.termios_now();
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->c_iflag & ISTRIP, 0u);
    EXPECT_EQ(raw->c_iflag & INPCK, 0u);

    ASSERT_TRUE(session.write("q"));
    ExitStatus status = session.wait_exit();
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
    auto after = session.termios_now();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(same_terminal_settings(session.termios_before(), *after));
    EXPECT_NE(after->c_iflag & ISTRIP, 0u);
}

TEST(PtyTerminal, BreakAndTerminationSignalsRestoreTheTerminal) {
    const struct {
        const char* name;
        int signal;
        const char* typed;  // the key that raises it on the keyboard, or nullptr for kill
    } cases[] = {
        {"Ctrl+C", SIGINT, "\x03"},
        {"Ctrl+\\", SIGQUIT, "\x1c"},
        {"SIGTERM", SIGTERM, nullptr},
        {"SIGHUP", SIGHUP, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(program());
        ASSERT_TRUE(wait_for_main_menu(session));
        // In the name dialogue, with a character typed: reverse video is on.
        ASSERT_TRUE(session.write("sA"));
        ASSERT_TRUE(session.wait_until([&] { return session.screen().text(13, 19, 2) == "A "; }))
            << session.screen().dump();
        auto raw = session.termios_now();
        ASSERT_TRUE(raw.has_value());
        ASSERT_FALSE(same_terminal_settings(session.termios_before(), *raw))
            << "the terminal is not in raw mode";

        if (c.typed != nullptr) {
            ASSERT_TRUE(session.write(c.typed));
        } else {
            session.send_signal(c.signal);
        }
        ExitStatus status = session.wait_exit();
        EXPECT_TRUE(status.killed_by(c.signal)) << status.describe();

        auto after = session.termios_now();
        ASSERT_TRUE(after.has_value());
        EXPECT_TRUE(same_terminal_settings(session.termios_before(), *after));

        // Attributes reset and the alternate screen left: the user's screen is back as it was.
        EXPECT_TRUE(user_screen_back(session.output()));

        EXPECT_TRUE(std::filesystem::is_empty(session.directory())) << "a file was written";
        EXPECT_EQ(session.error_output(), "");
    }
}

// A terminal that no longer takes output (XOFF, Scroll Lock, a link that stopped reading)
// holds no exit: the signal ends the program at once, its settings restored, whether it was
// waiting for a key or stuck in a write of its own.
TEST(PtyTerminal, SignalsEndTheProgramAtOnceWhenOutputIsStopped) {
    const struct {
        const char* name;
        int signal;
        const char* typed_before;  // a key whose screen the stopped terminal cannot take
    } cases[] = {
        {"SIGTERM waiting for a key", SIGTERM, ""},
        {"SIGTERM in a write", SIGTERM, "x"},
        {"SIGHUP in a write", SIGHUP, "x"},
        {"SIGINT in a write", SIGINT, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(program());
        ASSERT_TRUE(wait_for_main_menu(session));
        session.stop_output();
        ASSERT_TRUE(session.write(c.typed_before));
        session.pump_for(100ms);
        session.send_signal(c.signal);
        ExitStatus status = session.wait_exit(2s);
        session.resume_output();
        EXPECT_TRUE(status.killed_by(c.signal)) << status.describe();
        auto after = session.termios_now();
        ASSERT_TRUE(after.has_value());
        EXPECT_TRUE(same_terminal_settings(session.termios_before(), *after));
        EXPECT_TRUE(std::filesystem::is_empty(session.directory())) << "a file was written";
    }
}

// Output stopped (XOFF, Scroll Lock) when the signal comes: the program starts it again
// itself before its restore sequences, so the shell does not come back inside the
// alternate screen, though nobody resumes the output.
TEST(PtyTerminal, StoppedOutputIsStartedAgainAtExit) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        PtySession session(program());
        ASSERT_TRUE(wait_for_main_menu(session));
        session.stop_output();
        ASSERT_TRUE(session.write("x"));  // a beep the stopped terminal holds back
        session.pump_for(100ms);
        session.send_signal(signal);
        const ExitStatus status = session.wait_exit(2s);
        EXPECT_TRUE(status.killed_by(signal)) << status.describe();
        session.pump_for(100ms);
        EXPECT_TRUE(user_screen_back(session.output()));
        const std::string& output = session.output();
        const std::size_t left = output.rfind("\x1b[?1049l");
        ASSERT_NE(left, std::string::npos);
        EXPECT_NE(output.find("\x1b[23;0t", left), std::string::npos) << "title not given back";
    }
}

// The window's title names the program and its directory while it runs, and the title the
// terminal had comes back (XTWINOPS 23 after 22) however the program ends.
TEST(PtyTerminal, TitleNamesTheDirectoryAndIsGivenBack) {
    const struct {
        const char* name;
        const char* typed;  // nullptr: SIGTERM
        bool exits;         // with status 0 (else killed by the signal)
        int signal;
    } cases[] = {
        {"Q", "q", true, 0},
        {"Ctrl+C", "\x03", false, SIGINT},
        {"SIGTERM", nullptr, false, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(program());
        ASSERT_TRUE(wait_for_main_menu(session));
        const std::string title = "\x1b[22;0t\x1b]2;orbiconf \xe2\x80\x94 " +
                                  std::filesystem::canonical(session.directory()).string() +
                                  "\x1b\\";
        const std::size_t set = session.output().find(title);
        EXPECT_NE(set, std::string::npos) << "no title naming the directory";
        EXPECT_LT(session.output().find("\x1b[?1049h"), set);
        EXPECT_EQ(session.output().find("\x1b[23;0t"), std::string::npos);
        if (c.typed != nullptr) {
            ASSERT_TRUE(session.write(c.typed));
        } else {
            session.send_signal(c.signal);
        }
        const ExitStatus status = session.wait_exit();
        EXPECT_TRUE(c.exits ? status.exited_with(0) : status.killed_by(c.signal))
            << status.describe();
        session.pump_for(50ms);
        const std::string& output = session.output();
        const std::size_t given_back = output.rfind("\x1b[23;0t");
        ASSERT_NE(given_back, std::string::npos) << "title not given back";
        EXPECT_GT(given_back, output.rfind("\x1b]2;"));
        EXPECT_GT(given_back, output.rfind("\x1b[?1049l"));
    }
}

TEST(PtyTerminal, HangUpOfTheTerminalEndsTheProgram) {
    PtySession session(program());
    ASSERT_TRUE(wait_for_main_menu(session));
    session.close_master();
    ExitStatus status = session.wait_exit();
    // The kernel's SIGHUP or the end of input, whichever the program sees first.
    EXPECT_TRUE(status.exited_with(1) || status.killed_by(SIGHUP)) << status.describe();
    EXPECT_EQ(session.error_output(), "");
}

}  // namespace
}  // namespace orbiconf::testing
