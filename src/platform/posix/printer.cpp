#include "platform/posix/printer.hpp"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <utility>

#include "platform/posix/signals.hpp"
#include "platform/write_whole.hpp"

namespace orbiconf::platform {
namespace {

// Writes everything; a reader that went away gives EPIPE here, never a SIGPIPE that would
// end the program.
bool write_without_sigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

    const bool ok =
        write_whole(size, [&](std::size_t done) { return ::write(fd, data + done, size - done); });
    if (!ok && errno == EPIPE && !was_pending) {
        // Take back the SIGPIPE this write raised, so unblocking does not deliver it.
        timespec no_wait{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// With SIGCHLD ignored (inherited so) the exit status would be lost: waitpid needs it.
void keep_child_exit_status() {
    struct sigaction child_action {};
    if (sigaction(SIGCHLD, nullptr, &child_action) == 0 && child_action.sa_handler == SIG_IGN) {
        child_action.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &child_action, nullptr);
    }
}

// What the forked child needs, all made before fork: the child only makes
// async-signal-safe calls.
struct CommandSetup {
    const char* const* argv;
    int input;    // read end of the pipe
    int null_fd;  // /dev/null, for the command's output
    bool quiet_errors;
    sigset_t mask;  // the signal mask to run the command with
};

// In the forked child: the pipe as standard input, the ordinary signal setup, then sh.
[[noreturn]] void run_command(const CommandSetup& setup) {
    // dup2 clears close-on-exec on the copies, so only these three reach the command.
    if (dup2(setup.input, STDIN_FILENO) < 0 || dup2(setup.null_fd, STDOUT_FILENO) < 0 ||
        (setup.quiet_errors && dup2(setup.null_fd, STDERR_FILENO) < 0)) {
        _exit(127);
    }
    reset_handled_signals();
    pthread_sigmask(SIG_SETMASK, &setup.mask, nullptr);
    // execv takes char* const[] for C's sake; it does not write to the strings.
    execv("/bin/sh",
          const_cast<char* const*>(setup.argv));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    _exit(127);
}

// Forks the child that runs setup's command; its pid, or -1.
pid_t fork_command(CommandSetup& setup) {
    // No handler of the editor may run in the child before exec.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &setup.mask);
    pid_t pid = fork();
    if (pid == 0) run_command(setup);
    pthread_sigmask(SIG_SETMASK, &setup.mask, nullptr);
    return pid;
}

}  // namespace

SystemPrinter::SystemPrinter(std::string destination)
    : DestinationPrinter(std::move(destination)) {}

SystemPrinter::~SystemPrinter() {
    end_printout();
}

void SystemPrinter::open_printout() {
    if (is_command()) {
        start_command();
    } else {
        open_file();
    }
}

void SystemPrinter::open_file() {
    output_ = UniqueFd(
        ::open(destination().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
    if (!output_.is_open()) fail();
}

void SystemPrinter::start_command() {
    keep_child_exit_status();
    const std::string shell_command = command();
    const char* argv[] = {"sh", "-c", shell_command.c_str(), nullptr};
    UniqueFd null_fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    int pipe_fds[2];
    if (!null_fd.is_open() || pipe2(pipe_fds, O_CLOEXEC) != 0) {
        fail();
        return;
    }
    UniqueFd read_end(pipe_fds[0]);
    UniqueFd write_end(pipe_fds[1]);
    // The command's chatter (lp's "request id is ...") must not land on the screen.
    CommandSetup setup{argv, read_end.get(), null_fd.get(), isatty(STDERR_FILENO) == 1, {}};
    pid_t pid = fork_command(setup);
    if (pid < 0) {
        fail();
        return;
    }
    child_ = pid;
    output_ = std::move(write_end);
}

bool SystemPrinter::write_printout(const char* data, std::size_t size) {
    // Nothing open (no printout begun): the bytes would go nowhere.
    return output_.is_open() && write_without_sigpipe(output_.get(), data, size);
}

bool SystemPrinter::close_printout() {
    bool delivered = true;
    if (output_.is_open() && output_.reset() != 0 && errno != EINTR) delivered = false;
    if (child_ > 0 && !wait_for_command()) delivered = false;
    return delivered;
}

bool SystemPrinter::wait_for_command() {
    int status = 0;
    pid_t waited = -1;
    do {
        waited = waitpid(child_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const bool delivered = waited == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child_ = -1;
    return delivered;
}

}  // namespace orbiconf::platform
