#include "support/tmux_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <sstream>

extern char** environ;

namespace orbiconf::testing {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Result {
    int status = -1;
    std::string output;
};

// Runs a program without a shell, its standard output collected.
Result run_program(const std::vector<std::string>& arguments) {
    Result result;
    int pipe_fds[2];
    // Close-on-exec: only the child's standard output holds the pipe, so the tmux server,
    // which lives on after the command, does not keep it open.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        return result;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipe_fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::string unique_socket() {
    static std::atomic<int> counter{0};
    return "orbiconf-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// A short pause between two looks at the pane: tmux is another process, read by polling.
void pause_briefly() {
    poll(nullptr, 0, 10);
}

}  // namespace

::testing::AssertionResult tmux_installed() {
    const Result version = run_program({"tmux", "-V"});
    if (version.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "tmux cannot be run: it is a declared dependency of the tests (Debian package "
              "tmux, installed by tools/install-test-deps.sh)";
}

TmuxSession::TmuxSession(TmuxOptions options)
    : socket_(unique_socket()), status_file_("/tmp/" + socket_ + ".status") {
    if (!tmux_installed()) return;
    // -f /dev/null: none of the user's settings. The options are set on the server before
    // the session is made, so the pane is 80 x 25 from its start.
    std::vector<std::string> arguments = {
        "tmux", "-L", socket_, "-f", "/dev/null", "start-server", ";", "set-option", "-g",
        "default-terminal", options.term, ";", "set-option", "-g", "status", "off", ";",
        "set-option", "-g", "remain-on-exit", "on", ";", "new-session", "-d", "-s", "t", "-x",
        std::to_string(kColumns), "-y", std::to_string(kRows), "-c", options.cwd, "env",
        "TERM=" + options.term,
        // The exit status, kept where the test can read it.
        "sh", "-c", "\"$@\"; echo $? >\"$0\"", status_file_};
    arguments.insert(arguments.end(), options.command.begin(), options.command.end());
    int status = -1;
    run(arguments, &status);
    started_ = status == 0;
}

TmuxSession::~TmuxSession() {
    run({"tmux", "-L", socket_, "kill-server"});
    std::remove(status_file_.c_str());
}

std::string TmuxSession::run(const std::vector<std::string>& arguments, int* status) {
    Result result = run_program(arguments);
    if (status != nullptr) *status = result.status;
    return result.output;
}

void TmuxSession::send_keys(const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {"tmux", "-L", socket_, "send-keys", "-t", "t"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    run(arguments);
}

void TmuxSession::send_text(const std::string& text) {
    run({"tmux", "-L", socket_, "send-keys", "-t", "t", "-l", text});
}

void TmuxSession::send_bytes(const std::string& bytes) {
    std::vector<std::string> arguments = {"tmux", "-L", socket_, "send-keys", "-t", "t", "-H"};
    char hex[4];
    for (char byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
        arguments.push_back(hex);
    }
    run(arguments);
}

std::unique_ptr<VtermScreen> TmuxSession::screen() {
    // -e: the attributes as escape sequences; -N: the blanks a program wrote at a line's
    // end are kept (a reverse-video blank is part of the screen).
    const std::string captured =
        run({"tmux", "-L", socket_, "capture-pane", "-p", "-e", "-N", "-t", "t"});
    const std::string cursor =
        run({"tmux", "-L", socket_, "display-message", "-p", "-t", "t", "#{cursor_y} #{cursor_x}"});
    // The attributes run on from one line to the next, as capture-pane writes them.
    std::string bytes = "\x1b[2J";
    std::istringstream lines(captured);
    std::string line;
    char position[48];
    for (int row = 1; row <= kRows && std::getline(lines, line); ++row) {
        std::snprintf(position, sizeof position, "\x1b[%d;1H", row);
        bytes += position;
        bytes += line;
    }
    int cursor_y = 0;
    int cursor_x = 0;
    std::istringstream(cursor) >> cursor_y >> cursor_x;
    std::snprintf(position, sizeof position, "\x1b[0m\x1b[%d;%dH", cursor_y + 1, cursor_x + 1);
    bytes += position;
    return std::make_unique<VtermScreen>(bytes);
}

bool TmuxSession::wait_until(const std::function<bool(const VtermScreen&)>& check,
                             std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (check(*screen())) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        pause_briefly();
    }
}

int TmuxSession::wait_exit(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Written by the pane's shell once the program has ended.
        std::FILE* file = std::fopen(status_file_.c_str(), "r");
        int status = -1;
        if (file != nullptr) {
            const bool complete = std::fscanf(file, "%d\n", &status) == 1;
            std::fclose(file);
            if (complete) return status;
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        pause_briefly();
    }
}

}  // namespace orbiconf::testing
