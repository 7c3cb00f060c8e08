#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/vterm_screen.hpp"

namespace orbiconf::testing {

using namespace std::chrono_literals;

// Where the child's standard input comes from. Output always goes to the pseudo-terminal.
enum class InputKind {
    terminal,  // the pseudo-terminal itself
    pipe,      // a pipe written by the test; close_input() ends it
    null,      // /dev/null
};

struct PtyOptions {
    std::string binary;
    std::vector<std::string> args;  // after argv[0]
    std::string cwd;                // empty: a fresh temporary directory, removed afterwards
    std::vector<std::string> env;   // NAME=VALUE added to (or replacing in) the inherited ones
    int rows = 25;
    int columns = 80;
    InputKind input = InputKind::terminal;
    // Changes the pseudo-terminal's settings before the child starts (a line set up as
    // some terminal would have it); termios_before() then gives the changed settings.
    std::function<void(termios&)> adjust_settings;
};

// How the child ended.
struct ExitStatus {
    enum class Kind { running, exited, signaled };
    Kind kind = Kind::running;
    int code = 0;    // exit code when exited
    int signal = 0;  // signal number when signaled

    bool exited_with(int expected) const { return kind == Kind::exited && code == expected; }
    bool killed_by(int expected) const { return kind == Kind::signaled && signal == expected; }
    std::string describe() const;
};

// The binary under test in a pseudo-terminal of a given size. The output is kept whole and
// fed to a 25 x 80 terminal emulator as it arrives. Every wait has a deadline; none sleeps.
// The test keeps a descriptor of the terminal's slave side open, so its settings can be read
// before the child starts and after it has gone.
class PtySession {
public:
    explicit PtySession(PtyOptions options);
    ~PtySession();  // kills the child if it is still running
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& directory() const { return directory_; }

    // Sends bytes as typed keys (to the terminal, or to the input pipe), reading the output
    // meanwhile so that neither side can block. False when the deadline passed first.
    bool write(const std::string& bytes, std::chrono::milliseconds deadline = 5s);

    // Ends a piped input.
    void close_input();
    // Closes the terminal's master side: the child's terminal hangs up.
    void close_master();

    // Reads output until condition() holds; false when the deadline passes or the child has
    // gone and nothing more can come. The condition is looked at whenever output comes, and
    // at least every few milliseconds.
    bool wait_until(const std::function<bool()>& condition,
                    std::chrono::milliseconds deadline = 5s);
    // How many bytes the child has read so far, from any descriptor (/proc/PID/io rchar):
    // once it has grown by the size of what was typed, the child has read all of it.
    std::optional<unsigned long long> bytes_read() const;

    // Reads whatever output comes during the period (a pause in the typing).
    void pump_for(std::chrono::milliseconds period);

    // Sets the window size (TIOCSWINSZ); the kernel sends SIGWINCH to the child.
    void resize(int rows, int columns);
    void send_signal(int signal);
    // Stops or resumes the terminal's output (tcflow on its slave side), as XOFF or Scroll
    // Lock do: the child's writes to it then wait.
    void stop_output();
    void resume_output();

    // Waits for the child to end, reading its output; running when the deadline passed.
    ExitStatus wait_exit(std::chrono::milliseconds deadline = 5s);

    // The terminal settings when the pseudo-terminal was made, and now.
    const termios& termios_before() const { return termios_before_; }
    std::optional<termios> termios_now() const;

    VtermScreen& screen() { return screen_; }
    const VtermScreen& screen() const { return screen_; }
    const std::string& output() const { return output_; }
    // What the child wrote on its standard error (sanitizer reports land there).
    std::string error_output() const;

private:
    bool read_available();
    bool poll_once(int timeout_ms, bool want_write);
    bool reap(int flags);

    PtyOptions options_;
    std::string directory_;
    bool own_directory_ = false;
    int master_ = -1;
    int slave_ = -1;
    int input_ = -1;  // write end of the input pipe
    int error_ = -1;  // the child's standard error (an unlinked temporary file)
    int pidfd_ = -1;
    pid_t pid_ = -1;
    ExitStatus status_;
    termios termios_before_{};
    std::string output_;
    VtermScreen screen_;
};

// Settings equal field by field (input, output, control and local modes, control characters).
::testing::AssertionResult same_terminal_settings(const termios& expected, const termios& actual);

// The main menu exactly as the program draws it: every row, the reverse-video boxes, and
// the cursor after "Votre choix ? ".
::testing::AssertionResult shows_main_menu(const VtermScreen& screen);

// The main menu as a screen, for comparing cells.
const VtermScreen& expected_main_menu();

// True when every non-blank cell of the screen holds what the same cell of the menu holds.
bool only_menu_text(const VtermScreen& screen);

// True when no cell of the screen holds anything but a blank.
bool blank_screen(const VtermScreen& screen);

// The name dialogue of an L or S run before anything is typed: the title on the top line
// from title_column, "modification de : " on row 13 with the name in a reverse-video box
// from column 19, the cursor on the box's first blank, and nothing else.
::testing::AssertionResult shows_name_dialogue(const VtermScreen& screen, const std::string& name,
                                               int title_column);

// The user's shell screen as it comes back after the program's output: "$ orbiconf" where
// it was, and a next prompt in normal video (attributes reset, alternate screen left).
::testing::AssertionResult user_screen_back(const std::string& program_output);

// Waits for the main menu; the failure says what the screen shows instead.
::testing::AssertionResult wait_for_main_menu(PtySession& session,
                                              std::chrono::milliseconds deadline = 5s);

}  // namespace orbiconf::testing
