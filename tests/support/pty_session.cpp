/*
 * Runs a program on a pseudo-terminal, types to it, and keeps its output both as raw bytes and as
 * an emulated screen. The constructor prepares directory, terminal, error file and input, then
 * forks. After that there is no thread in the background: output advances only inside calls that
 * read, and each waiting method repeats the same round of draining the master, checking for the
 * child's end and polling for what is left of the deadline. The child's end is recorded once, in
 * status_, which the other methods consult before using the process number. The free functions at
 * the end judge screens, terminal settings or a whole output.
 */
#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "support/reference_screens.hpp"

extern char** environ;

namespace orbiconf::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever". Fractions are dropped:
// with 0.9 ms left the answer is 0, which the callers take as the deadline reached.
int remaining_ms(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void set_flag(int fd, int flag) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | flag);
}

// Without a '=' find gives npos and the whole string is the name: "TERM=vt100" and "TERM" both
// give "TERM".
std::string name_of(const std::string& assignment) {
    return assignment.substr(0, assignment.find('='));
}

// The inherited environment with TERM set, the window-size variables dropped (the program
// must ask the terminal) and the test's own variables on top.
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string assignment = *entry;
        std::string name = name_of(assignment);
        if (name == "TERM" || name == "LINES" || name == "COLUMNS") continue;
        bool replaced = false;
        // An inherited variable that the test also sets is left out, so the child does not get two
        // values for it. The filter above touches inherited entries only: a LINES given in extra
        // still reaches the child.
        for (const auto& own : extra) replaced = replaced || name_of(own) == name;
        if (!replaced) env.push_back(assignment);
    }
    env.push_back("TERM=xterm-256color");
    for (const auto& own : extra) env.push_back(own);
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged until execve. The null at the end is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The cell-by-cell checks below cover this size, whatever size the session was opened with.
constexpr int kRows = 25;
constexpr int kColumns = 80;

}  // namespace

std::string ExitStatus::describe() const {
    char text[96];
    switch (kind) {
        case Kind::running:
            return "still running";
        case Kind::exited:
            std::snprintf(text, sizeof text, "exited with status %d", code);
            return text;
        case Kind::signaled:
            std::snprintf(text, sizeof text, "killed by signal %d (%s)", signal, strsignal(signal));
            return text;
    }
    return "?";
}

PtySession::PtySession(PtyOptions options) : options_(std::move(options)) {
    // A write to the input pipe of a child that has gone must fail, not kill the test.
    ::signal(SIGPIPE, SIG_IGN);

    directory_ = options_.cwd;
    if (directory_.empty()) {
        char pattern[] = "/tmp/orbiconf-pty-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
            return;
        }
        directory_ = pattern;
        // Set only once mkdtemp has succeeded: the destructor deletes the directory tree when this
        // is true, and must not do so to a directory the caller named.
        own_directory_ = true;
    }

    // The size is given at creation, so the child finds it with its very first query.
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        return;
    }
    // The copies made by dup2 in the child do not inherit this flag, so the program keeps only its
    // three standard descriptors. A master leaked into it would keep the terminal alive after
    // close_master.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // read_available reads until nothing is left; on a blocking master its last read would hang.
    set_flag(master_, O_NONBLOCK);
    if (options_.adjust_settings) {
        termios settings{};
        tcgetattr(slave_, &settings);
        options_.adjust_settings(settings);
        tcsetattr(slave_, TCSANOW, &settings);
    }
    // Taken after the test's adjustment and before the fork: these are the settings the child
    // starts with.
    tcgetattr(slave_, &termios_before_);

    // Standard error goes to a file of its own so that it does not mix with the screen. The name
    // is removed at once; the data lasts as long as a descriptor is open on it.
    char error_pattern[] = "/tmp/orbiconf-pty-stderr-XXXXXX";
    error_ = mkostemp(error_pattern, O_CLOEXEC);
    if (error_ >= 0) unlink(error_pattern);

    // Stays at -1 when the child is to read from the terminal; the child then takes the slave as
    // standard input.
    int child_input = -1;
    if (options_.input == InputKind::pipe) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        child_input = ends[0];
        input_ = ends[1];
        // A full pipe must answer EAGAIN, so that write can drain the child's output instead of
        // blocking.
        set_flag(input_, O_NONBLOCK);
    } else if (options_.input == InputKind::null) {
        child_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }

    // Arguments, environment and directory are all built before the fork, so the child allocates
    // no memory between fork and execve, where a lock held by another thread could never be
    // released.
    std::vector<std::string> args{options_.binary};
    args.insert(args.end(), options_.args.begin(), options_.args.end());
    std::vector<std::string> env = child_environment(options_.env);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    const char* directory = directory_.c_str();

    pid_ = fork();
    if (pid_ < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return;
    }
    if (pid_ == 0) {
        // The child: its own session, with the pseudo-terminal as controlling terminal.
        setsid();
        // Only a session leader without a terminal can acquire one this way, so setsid must come
        // first.
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(child_input >= 0 ? child_input : slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(error_ >= 0 ? error_ : slave_, STDERR_FILENO);
        // Ignored signals stay ignored across execve, and so does the signal mask. Without this
        // reset the program would inherit the SIGPIPE setting made above.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH,
                        SIGPIPE, SIGCHLD, SIGCONT}) {
            sigaction(sig, &action, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // _exit skips the exit handlers and buffered output copied from the test process. Status
        // 126 means the directory could not be entered, 127 that the program could not be started.
        if (chdir(directory) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a read end, writing to the pipe of a dead child would not fail.
    if (child_input >= 0) close(child_input);
    // This descriptor becomes readable when the child ends, which wakes poll_once at once. If the
    // call fails it is -1, and poll_once shortens its waits instead.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

// The child is killed and waited for before the directory goes, so it leaves no zombie and cannot
// write there during the removal.
PtySession::~PtySession() {
    if (pid_ > 0 && status_.kind == ExitStatus::Kind::running) {
        kill(pid_, SIGKILL);
        reap(0);
    }
    for (int fd : {master_, slave_, input_, error_, pidfd_}) {
        if (fd >= 0) close(fd);
    }
    if (own_directory_) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

// Takes everything available now, without waiting, and gives each chunk to both the raw log and
// the screen. True if at least one byte came.
bool PtySession::read_available() {
    if (master_ < 0) return false;
    bool any = false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            std::string chunk(buffer, static_cast<std::size_t>(n));
            output_ += chunk;
            screen_.feed(chunk);
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return any;  // EAGAIN: nothing more for now; EIO: the slave side is gone
    }
}

// True once the child has ended, and from then on without another waitpid. With WNOHANG a running
// child gives 0, hence false; with flags 0 the call blocks until the end.
bool PtySession::reap(int flags) {
    if (status_.kind != ExitStatus::Kind::running) return true;
    if (pid_ <= 0) return false;
    int raw = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &raw, flags);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) return false;
    if (WIFEXITED(raw)) {
        status_.kind = ExitStatus::Kind::exited;
        status_.code = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        status_.kind = ExitStatus::Kind::signaled;
        status_.signal = WTERMSIG(raw);
    } else {
        return false;
    }
    return true;
}

bool PtySession::poll_once(int timeout_ms, bool want_write) {
    // Without a process descriptor the child's end is seen at the next short timeout.
    if (pidfd_ < 0 && timeout_ms > 20) timeout_ms = 20;
    // poll skips negative descriptors, which is how unwanted entries are switched off. The process
    // descriptor is dropped after the child is reaped, since it would stay readable and end every
    // wait at once.
    pollfd fds[3] = {
        {master_, static_cast<short>(POLLIN | (want_write && input_ < 0 ? POLLOUT : 0)), 0},
        {want_write ? input_ : -1, POLLOUT, 0},
        {status_.kind == ExitStatus::Kind::running ? pidfd_ : -1, POLLIN, 0},
    };
    int ready = ::poll(fds, 3, timeout_ms);
    return ready > 0;
}

// True means the kernel has accepted all the bytes, not that the child has read them. On false, a
// first part may already have been delivered. The deadline covers the whole text, not each piece.
bool PtySession::write(const std::string& bytes, std::chrono::milliseconds deadline) {
    int target = options_.input == InputKind::pipe ? input_ : master_;
    if (target < 0 || pid_ <= 0) return false;
    auto end = Clock::now() + deadline;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(target, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // The child reads its input only while its output can go out: read it meanwhile.
        read_available();
        if (reap(WNOHANG)) return false;
        int left = remaining_ms(end);
        if (left == 0) return false;
        poll_once(left, true);
    }
    read_available();
    return true;
}

void PtySession::close_input() {
    // With a pipe, the child reads end of file after the bytes still in it, and later calls to
    // write return false.
    if (input_ >= 0) close(input_);
    input_ = -1;
}

void PtySession::close_master() {
    // Output not yet read is lost with the master, so it is collected first. Closing then hangs up
    // the terminal, as when a user's window disappears.
    read_available();
    if (master_ >= 0) close(master_);
    master_ = -1;
}

bool PtySession::wait_until(const std::function<bool()>& condition,
                            std::chrono::milliseconds deadline) {
    auto end = Clock::now() + deadline;
    for (;;) {
        // The condition is tested before the deadline, so even a deadline of 0 looks once.
        read_available();
        if (condition()) return true;
        if (reap(WNOHANG)) {
            // The child may have written between the last read and its end; the condition gets a
            // final look with that output included.
            read_available();
            return condition();
        }
        int left = remaining_ms(end);
        if (left == 0) return false;
        // The condition may change without output (input read by the child): look again soon.
        poll_once(std::min(left, 10), false);
    }
}

std::optional<unsigned long long> PtySession::bytes_read() const {
    if (pid_ <= 0 || status_.kind != ExitStatus::Kind::running) return std::nullopt;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/io", static_cast<int>(pid_));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return std::nullopt;
    unsigned long long count = 0;
    // rchar counts what all the process's reads returned, files included, so a growing count shows
    // more than terminal input. The pattern matches only because this is the first line of the
    // file.
    bool found = std::fscanf(file, "rchar: %llu", &count) == 1;
    std::fclose(file);
    if (!found) return std::nullopt;
    return count;
}

void PtySession::pump_for(std::chrono::milliseconds period) {
    auto end = Clock::now() + period;
    for (;;) {
        read_available();
        int left = remaining_ms(end);
        if (left == 0) return;
        if (reap(WNOHANG)) {
            // Nothing more will come; the rest of the pause is only the child's view of it.
            pollfd none{-1, 0, 0};
            ::poll(&none, 1, left);
            return;
        }
        poll_once(left, false);
    }
}

void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel stores the size and signals SIGWINCH to the foreground process group. The
    // emulated screen keeps its own size.
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::stop_output() {
    // Acts like Ctrl-S: the child's writes to the terminal are held up until resume_output.
    tcflow(slave_, TCOOFF);
}

void PtySession::resume_output() {
    tcflow(slave_, TCOON);
}

void PtySession::send_signal(int signal) {
    // Once the child is reaped its number may belong to another process, so nothing is sent then.
    if (pid_ > 0 && status_.kind == ExitStatus::Kind::running) kill(pid_, signal);
}

// If the deadline passes, the result still says running and the child is left alive.
ExitStatus PtySession::wait_exit(std::chrono::milliseconds deadline) {
    auto end = Clock::now() + deadline;
    for (;;) {
        read_available();
        if (reap(WNOHANG)) {
            read_available();
            return status_;
        }
        int left = remaining_ms(end);
        if (left == 0) return status_;
        poll_once(left, false);
    }
}

std::optional<termios> PtySession::termios_now() const {
    termios now{};
    // Asked through the parent's own slave descriptor, so it also works after the child has ended.
    if (slave_ < 0 || tcgetattr(slave_, &now) != 0) return std::nullopt;
    return now;
}

std::string PtySession::error_output() const {
    std::string out;
    if (error_ < 0) return out;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // The child's standard error shares this descriptor's file offset. pread leaves it alone,
        // whereas a plain read or a seek would move the place where the child writes next.
        ssize_t n = pread(error_, buffer, sizeof buffer, offset);
        if (n <= 0) return out;
        out.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

::testing::AssertionResult same_terminal_settings(const termios& expected, const termios& actual) {
    // Differences are gathered rather than stopping at the first. "c_cc[0] 0 instead of 3" means 0
    // was found and 3 expected.
    std::string differences;
    char line[128];
    auto flag = [&](const char* name, tcflag_t want, tcflag_t got) {
        if (want == got) return;
        std::snprintf(line, sizeof line, "%s 0x%x instead of 0x%x; ", name,
                      static_cast<unsigned>(got), static_cast<unsigned>(want));
        differences += line;
    };
    flag("c_iflag", expected.c_iflag, actual.c_iflag);
    flag("c_oflag", expected.c_oflag, actual.c_oflag);
    flag("c_cflag", expected.c_cflag, actual.c_cflag);
    flag("c_lflag", expected.c_lflag, actual.c_lflag);
    for (int i = 0; i < NCCS; ++i) {
        if (expected.c_cc[i] == actual.c_cc[i]) continue;
        std::snprintf(line, sizeof line, "c_cc[%d] %u instead of %u; ", i,
                      static_cast<unsigned>(actual.c_cc[i]),
                      static_cast<unsigned>(expected.c_cc[i]));
        differences += line;
    }
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "terminal settings differ: " << differences;
}

const VtermScreen& expected_main_menu() {
    // Built at the first call and never deleted, so the reference stays valid until the process
    // ends.
    static const VtermScreen* menu = new VtermScreen(main_menu_screen().as_bytes());
    return *menu;
}

::testing::AssertionResult shows_main_menu(const VtermScreen& screen) {
    return shows_screen(screen, main_menu_screen());
}

// Accepts a menu that is only partly drawn, even an empty screen: missing characters pass, but one
// that differs from the menu's at the same place fails. Reverse video is not compared.
bool only_menu_text(const VtermScreen& screen) {
    const VtermScreen& menu = expected_main_menu();
    for (int row = 1; row <= kRows; ++row) {
        std::string line = screen.row(row);
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        for (int column = 1; column <= kColumns; ++column) {
            std::string cell = screen.text(row, column, 1);
            if (cell != " " && cell != menu.text(row, column, 1)) return false;
        }
    }
    return true;
}

bool blank_screen(const VtermScreen& screen) {
    for (int row = 1; row <= kRows; ++row) {
        if (!screen.trimmed_row(row).empty()) return false;
    }
    return true;
}

::testing::AssertionResult shows_name_dialogue(const VtermScreen& screen, const std::string& name,
                                               int title_column) {
    auto padded = [](std::string text) {
        // Pads to the 80 cells of a row; the texts here are ASCII.
        text.resize(kColumns, ' ');
        return text;
    };
    std::string title = " CONFIGURATEUR DE " + name + " ";
    std::string box = " " + name + " ";
    // Columns count from 1 and both ends are included. For the name "ORBI" and title column 10,
    // the title has 23 characters and covers 10 to 32; the box has 6 and covers 19 to 24, right
    // after the 18 characters of "modification de : ".
    int title_last = title_column + static_cast<int>(title.size()) - 1;
    int box_last = 19 + static_cast<int>(box.size()) - 1;
    auto failure = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << "\n" << screen.dump();
    };
    for (int row = 1; row <= kRows; ++row) {
        // Only rows 1 and 13 carry text; any character elsewhere fails. title_column must be at
        // least 1, as the indent is one less.
        std::string expected =
            row == 1 ? padded(std::string(static_cast<std::size_t>(title_column - 1), ' ') + title)
            : row == 13 ? padded("modification de : " + box)
                        : padded("");
        if (screen.row(row) != expected) {
            return failure("row " + std::to_string(row) + " is \"" + screen.trimmed_row(row) +
                           "\"");
        }
    }
    // The cells on both sides must be normal, or a bar one cell too wide would pass: in the
    // example above, columns 9 and 33.
    if (!screen.reverse_span(1, title_column, title_last) || screen.reverse(1, title_column - 1) ||
        screen.reverse(1, title_last + 1)) {
        return failure("the title is not exactly in reverse video");
    }
    if (!screen.reverse_span(13, 19, box_last) || screen.reverse(13, 18) ||
        screen.reverse(13, box_last + 1)) {
        return failure("the name box is not exactly in reverse video");
    }
    if (screen.cursor_row() != 13 || screen.cursor_column() != 19) {
        return failure("cursor at (" + std::to_string(screen.cursor_row()) + ", " +
                       std::to_string(screen.cursor_column()) + ") instead of (13, 19)");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult user_screen_back(const std::string& program_output) {
    // Replays the whole output on a fresh screen that already shows the command line, then types a
    // next prompt. It lands on row 2, in normal video, only if the program put back the screen,
    // the cursor and the attributes.
    VtermScreen user("$ orbiconf");
    user.feed(program_output);
    user.feed("\r\n$ ls");
    if (user.trimmed_row(1) != "$ orbiconf" || user.trimmed_row(2) != "$ ls" ||
        user.reverse(2, 1)) {
        return ::testing::AssertionFailure() << "the user's screen is not back:\n" << user.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult wait_for_main_menu(PtySession& session,
                                              std::chrono::milliseconds deadline) {
    if (session.wait_until([&] { return static_cast<bool>(shows_main_menu(session.screen())); },
                           deadline)) {
        return ::testing::AssertionSuccess();
    }
    // The wait keeps only a yes or no, so the screen is compared once more to get the explanation.
    return ::testing::AssertionFailure()
           << "no main menu: " << shows_main_menu(session.screen()).message()
           << "\nstandard error: " << session.error_output();
}

}  // namespace orbiconf::testing
