#include "platform/posix/qemu_keeper.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace orbiconf::platform {
namespace {

constexpr int kStartSeconds = 30;  // for the export to come up
constexpr int kStopSeconds = 20;   // for the daemon to flush and end once told to

void pause_briefly(long milliseconds) {
    timespec wait{0, milliseconds * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

bool is_mounted(const KeeperSetup& setup) {
    struct stat point {};
    struct stat folder {};
    return ::stat(setup.mountpoint.c_str(), &point) == 0 &&
           ::stat(setup.directory.c_str(), &folder) == 0 && point.st_dev != folder.st_dev;
}

// The export's mount, undone even when the daemon is gone: by the kernel for root, else by
// FUSE's own helper (its arguments a vector, no shell).
void unmount(const KeeperSetup& setup) {
    // A dead FUSE mount answers stat with ENOTCONN: the kernel is asked whatever stat says.
    if (::umount2(setup.mountpoint.c_str(), MNT_DETACH) == 0 || errno == EINVAL) return;
    for (const char* helper : {"fusermount3", "fusermount"}) {
        const pid_t child = fork();
        if (child == 0) {
            dup2(setup.null, STDOUT_FILENO);
            dup2(setup.null, STDERR_FILENO);
            execlp(helper, helper, "-u", "-z", "--", setup.mountpoint.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    }
}

bool has_ended(pid_t daemon) {
    int status = 0;
    pid_t got;
    while ((got = waitpid(daemon, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return got == daemon || (got < 0 && errno == ECHILD);
}

// Tells the daemon to end (it flushes the disk and unmounts), waits for it, and kills it
// if it does not end in time.
void stop_daemon(pid_t daemon) {
    kill(daemon, SIGTERM);
    for (int i = 0; i < kStopSeconds * 100; ++i) {
        if (has_ended(daemon)) return;
        pause_briefly(10);
    }
    kill(daemon, SIGKILL);
    int status = 0;
    while (waitpid(daemon, &status, 0) < 0 && errno == EINTR) {
    }
}

// Whether the program is done with the disk: its end of the pipe closed, as it is also
// when the program ends in any way.
bool program_gone(int life, int milliseconds) {
    pollfd watch{life, POLLIN, 0};
    const int n = poll(&watch, 1, milliseconds);
    if (n <= 0) return false;
    char byte;
    return read(life, &byte, 1) <= 0;
}

void report_failure(const KeeperSetup& setup, const char* why) {
    std::string words = "F";
    words += why;
    const int log = ::open(setup.log_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (log >= 0) {
        char text[2048];
        const ssize_t n = read(log, text, sizeof text);
        if (n > 0) words.append(text, static_cast<std::size_t>(n));
        ::close(log);
    }
    [[maybe_unused]] const ssize_t written = write(setup.ready, words.data(), words.size());
}

pid_t start_daemon(const KeeperSetup& setup) {
    std::vector<char*> argv;
    for (const std::string& one : setup.arguments)
        argv.push_back(
            const_cast<char*>(one.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    argv.push_back(nullptr);
    const pid_t keeper = getpid();
    const pid_t daemon = fork();
    if (daemon != 0) return daemon;
    // Should the keeper itself be killed, the daemon is told to stop (and so unmounts).
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != keeper) _exit(127);
    if (dup2(setup.null, STDIN_FILENO) < 0 || dup2(setup.null, STDOUT_FILENO) < 0 ||
        dup2(setup.log, STDERR_FILENO) < 0) {
        _exit(127);
    }
    execv(setup.program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

void remove_private_directory(const KeeperSetup& setup) {
    ::unlink(setup.pid_file.c_str());
    ::unlink(setup.log_file.c_str());
    ::unlink(setup.mountpoint.c_str());
    ::rmdir(setup.directory.c_str());
}

namespace {

// Closes every descriptor the keeper inherited but its own: above all the image's lock,
// which must end with the program, not with the keeper.
void close_inherited(const KeeperSetup& setup) {
    dup2(setup.null, STDIN_FILENO);
    dup2(setup.null, STDOUT_FILENO);
    dup2(setup.null, STDERR_FILENO);
    std::vector<int> inherited;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(folder)) {
            const int fd = std::atoi(entry->d_name);
            if (fd > STDERR_FILENO && fd != dirfd(folder) && fd != setup.life &&
                fd != setup.ready && fd != setup.log && fd != setup.null) {
                inherited.push_back(fd);
            }
        }
        closedir(folder);
    }
    for (const int fd : inherited) ::close(fd);
}

// Fails the start: the daemon stopped, its mount undone, the reason said, the directory
// removed.
[[noreturn]] void give_up(const KeeperSetup& setup, pid_t daemon, const char* why) {
    if (daemon > 0) stop_daemon(daemon);
    unmount(setup);
    report_failure(setup, why);
    remove_private_directory(setup);
    _exit(1);
}

// Waits for the export to be up: the daemon writes its pid file once its exports are made.
void wait_for_export(const KeeperSetup& setup, pid_t daemon) {
    struct stat info {};
    for (int waited = 0;; waited += 10) {
        if (has_ended(daemon)) give_up(setup, -1, "");
        if (::stat(setup.pid_file.c_str(), &info) == 0 && is_mounted(setup)) return;
        if (program_gone(setup.life, 10) || waited > kStartSeconds * 1000) {
            give_up(setup, daemon, "QEMU ne répond pas\n");
        }
    }
}

}  // namespace

[[noreturn]] void keep(const KeeperSetup& setup) {
    setpgid(0, 0);
    close_inherited(setup);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGPIPE, SIGCHLD}) {
        signal(number, number == SIGPIPE ? SIG_IGN : SIG_DFL);
    }
    pid_t daemon = start_daemon(setup);
    if (daemon < 0) give_up(setup, -1, "fork\n");
    wait_for_export(setup, daemon);
    [[maybe_unused]] const ssize_t written = write(setup.ready, "R", 1);
    ::close(setup.ready);
    while (!program_gone(setup.life, 100)) {
        if (daemon > 0 && has_ended(daemon)) {
            // The daemon died: its mount answers nothing now, and must not stay.
            daemon = -1;
            unmount(setup);
        }
    }
    if (daemon > 0) stop_daemon(daemon);
    unmount(setup);
    remove_private_directory(setup);
    _exit(0);
}

}  // namespace orbiconf::platform
