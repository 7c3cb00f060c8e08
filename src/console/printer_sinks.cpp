#include "console/printer_sinks.hpp"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <utility>

namespace orbiconf::console {
namespace {

bool is_command(const std::string& destination) {
    return !destination.empty() && destination[0] == '|';
}

// Writes everything; a reader that went away gives EPIPE here, never a SIGPIPE that would
// end the program.
bool write_all(int fd, const char* data, std::size_t size) {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

    bool ok = true;
    bool broken = false;
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken = n < 0 && errno == EPIPE;
            ok = false;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    if (broken && !was_pending) {
        // Take back the SIGPIPE this write raised, so unblocking does not deliver it.
        timespec no_wait{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

}  // namespace

SystemPrinter::SystemPrinter(std::string destination) : destination_(std::move(destination)) {}

SystemPrinter::~SystemPrinter() {
    if (fd_ >= 0 || child_ > 0) finish();
}

void SystemPrinter::begin() {
    if (fd_ >= 0 || child_ > 0) finish();
    failed_ = false;
    if (!is_command(destination_)) {
        fd_ = ::open(destination_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                     0666);
        if (fd_ < 0) failed_ = true;
        return;
    }

    // With SIGCHLD ignored (inherited so) the exit status would be lost: waitpid needs it.
    struct sigaction child_action {};
    if (sigaction(SIGCHLD, nullptr, &child_action) == 0 && child_action.sa_handler == SIG_IGN) {
        child_action.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &child_action, nullptr);
    }

    // Everything the child needs is ready before fork: it only makes async-signal-safe calls.
    const std::string command = destination_.substr(1);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The command's chatter (lp's "request id is ...") must not land on the screen.
    const bool quiet_errors = isatty(STDERR_FILENO) == 1;
    int pipe_fds[2];
    if (null_fd < 0 || pipe2(pipe_fds, O_CLOEXEC) != 0) {
        if (null_fd >= 0) ::close(null_fd);
        failed_ = true;
        return;
    }
    // No handler of the editor may run in the child before exec.
    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    pid_t pid = fork();
    if (pid == 0) {
        // dup2 clears close-on-exec on the copies, so only these three reach the command.
        if (dup2(pipe_fds[0], STDIN_FILENO) < 0 || dup2(null_fd, STDOUT_FILENO) < 0 ||
            (quiet_errors && dup2(null_fd, STDERR_FILENO) < 0)) {
            _exit(127);
        }
        // The command gets the ordinary signal setup, not the editor's.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE}) {
            sigaction(s, &action, nullptr);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        execv("/bin/sh", const_cast<char* const*>(argv));
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(pipe_fds[0]);
    ::close(null_fd);
    if (pid < 0) {
        ::close(pipe_fds[1]);
        failed_ = true;
        return;
    }
    child_ = pid;
    fd_ = pipe_fds[1];
}

void SystemPrinter::write(const char* data, std::size_t size) {
    if (failed_ || fd_ < 0 || size == 0) return;
    if (!write_all(fd_, data, size)) failed_ = true;
}

bool SystemPrinter::finish() {
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
        fd_ = -1;
    }
    if (child_ > 0) {
        int status = 0;
        pid_t waited;
        do {
            waited = waitpid(child_, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited != child_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed_ = true;
        child_ = -1;
    }
    return !failed_;
}

}  // namespace orbiconf::console
