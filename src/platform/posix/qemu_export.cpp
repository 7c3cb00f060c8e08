#include "platform/qemu_export.hpp"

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
#include <cstring>

namespace orbiconf::platform {
namespace {

constexpr const char* kDaemon = "qemu-storage-daemon";
constexpr int kStartSeconds = 30;  // for the export to come up
constexpr int kStopSeconds = 20;   // for the daemon to flush and end once told to

// Everything the keeper needs, made before fork.
struct KeeperSetup {
    std::string directory;
    std::string mountpoint;
    std::string pid_file;
    std::string log_file;
    std::string program;
    std::vector<std::string> arguments;  // program first
    int life = -1;   // read end: end of file once the program is done with the disk
    int ready = -1;  // write end: 'R', or 'F' and the daemon's words
    int log = -1;
    int null = -1;
};

std::string program_on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find(':', start), rest.size());
        const std::string folder = end > start ? rest.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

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

void remove_directory(const KeeperSetup& setup) {
    ::unlink(setup.pid_file.c_str());
    ::unlink(setup.log_file.c_str());
    ::unlink(setup.mountpoint.c_str());
    ::rmdir(setup.directory.c_str());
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

// The keeper, in its own process group (the terminal's Ctrl+C and Ctrl+Z reach neither it
// nor the daemon): starts the daemon, says when the export is up, then waits for the
// program to be done with it.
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
    if (daemon < 0) {
        report_failure(setup, "fork");
        remove_directory(setup);
        _exit(1);
    }
    struct stat info {};
    for (int waited = 0;; waited += 10) {
        if (has_ended(daemon)) {
            unmount(setup);
            report_failure(setup, "");
            remove_directory(setup);
            _exit(1);
        }
        if (::stat(setup.pid_file.c_str(), &info) == 0 && is_mounted(setup)) break;
        if (program_gone(setup.life, 10) || waited > kStartSeconds * 1000) {
            stop_daemon(daemon);
            unmount(setup);
            report_failure(setup, "QEMU ne répond pas\n");
            remove_directory(setup);
            _exit(1);
        }
    }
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
    remove_directory(setup);
    _exit(0);
}

// The directory of the run's own: the user's runtime directory, else the temporary one.
std::string make_private_directory() {
    std::string base = "/tmp";
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        struct stat info {};
        if (value != nullptr && *value == '/' && ::stat(value, &info) == 0 &&
            S_ISDIR(info.st_mode)) {
            base = value;
            break;
        }
    }
    std::string pattern = base + "/orbiconf-qemu-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return "";  // mkdtemp makes it 0700
    return pattern;
}

// The daemon's words, turned into what the user is told.
void explain(const std::string& words, QemuExportStart& start) {
    if (words.find("lock") != std::string::npos) {
        start.busy = true;
        start.error = "image ouverte par un autre programme (émulateur ?), fermez-le d'abord";
        return;
    }
    std::string first = words.substr(0, words.find('\n'));
    const std::string prefix = std::string(kDaemon) + ": ";
    if (first.compare(0, prefix.size(), prefix) == 0) first.erase(0, prefix.size());
    start.error = "QEMU ne peut ouvrir l'image : " + (first.empty() ? "arrêt inattendu" : first);
}

class PosixQemuExport : public QemuExport {
public:
    PosixQemuExport(std::string raw_path, pid_t keeper, int life)
        : raw_path_(std::move(raw_path)), keeper_(keeper), life_(life) {}
    ~PosixQemuExport() override {
        ::close(life_);
        int status = 0;
        while (waitpid(keeper_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    PosixQemuExport(const PosixQemuExport&) = delete;
    PosixQemuExport& operator=(const PosixQemuExport&) = delete;
    PosixQemuExport(PosixQemuExport&&) = delete;
    PosixQemuExport& operator=(PosixQemuExport&&) = delete;

    const std::string& raw_path() const override { return raw_path_; }

private:
    std::string raw_path_;
    pid_t keeper_;
    int life_;
};

}  // namespace

QemuExportStart start_qemu_export(const std::string& image, const std::string& driver,
                                  bool read_only) {
    QemuExportStart start;
    KeeperSetup setup;
    setup.program = program_on_path(kDaemon);
    if (setup.program.empty()) {
        start.error =
            "qemu-storage-daemon introuvable : installez QEMU (apt install qemu-utils "
            "qemu-system-common)";
        return start;
    }
    setup.directory = make_private_directory();
    if (setup.directory.empty()) {
        start.error = std::strerror(errno);
        return start;
    }
    setup.mountpoint = setup.directory + "/disque.img";
    setup.pid_file = setup.directory + "/qemu.pid";
    setup.log_file = setup.directory + "/qemu.log";
    const int point =
        ::open(setup.mountpoint.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    setup.log = ::open(setup.log_file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    setup.null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int life[2] = {-1, -1};
    int ready[2] = {-1, -1};
    const bool made = point >= 0 && setup.log >= 0 && setup.null >= 0 &&
                      pipe2(life, O_CLOEXEC) == 0 && pipe2(ready, O_CLOEXEC) == 0;
    const int error = errno;
    if (point >= 0) ::close(point);
    auto close_all = [&] {
        for (const int fd : {setup.log, setup.null, life[0], life[1], ready[0], ready[1]}) {
            if (fd >= 0) ::close(fd);
        }
    };
    if (!made) {
        close_all();
        remove_directory(setup);
        start.error = std::strerror(error);
        return start;
    }
    setup.life = life[0];
    setup.ready = ready[1];
    setup.arguments = {setup.program};
    for (std::string& one :
         qemu_export_arguments(image, driver, read_only, setup.mountpoint, setup.pid_file)) {
        setup.arguments.push_back(std::move(one));
    }
    // waitpid needs the children's statuses, which an ignored SIGCHLD throws away.
    struct sigaction child_action {};
    if (sigaction(SIGCHLD, nullptr, &child_action) == 0 && child_action.sa_handler == SIG_IGN) {
        child_action.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &child_action, nullptr);
    }
    const pid_t keeper = fork();
    if (keeper == 0) {
        ::close(life[1]);
        ::close(ready[0]);
        keep(setup);
    }
    ::close(life[0]);
    ::close(ready[1]);
    ::close(setup.log);
    ::close(setup.null);
    if (keeper < 0) {
        const int fork_error = errno;
        ::close(life[1]);
        ::close(ready[0]);
        remove_directory(setup);
        start.error = std::strerror(fork_error);
        return start;
    }
    std::string words;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        words.append(buffer, static_cast<std::size_t>(n));
        if (words == "R") break;
    }
    ::close(ready[0]);
    if (words == "R") {
        start.exported = std::make_unique<PosixQemuExport>(setup.mountpoint, keeper, life[1]);
        return start;
    }
    ::close(life[1]);
    int status = 0;
    while (waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
    }
    explain(words.empty() ? "" : words.substr(1), start);
    return start;
}

}  // namespace orbiconf::platform
