/*
 * Offers a disk image as a raw file by having a forked keeper process run qemu-storage-daemon. The
 * order is fixed: find the program, make a private directory and two pipes, fork the keeper, then
 * read its answer from the ready pipe. The life pipe works the other way: this program holds its
 * write end while the export lives, and closing it tells the keeper to stop. Failures come back as
 * text in the result, and each failing path closes the pipe ends still held here.
 */
#include "platform/qemu_export.hpp"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/error_text.hpp"
#include "platform/posix/qemu_keeper.hpp"

namespace orbiconf::platform {
namespace {

constexpr const char* kDaemon = "qemu-storage-daemon";

std::string program_on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // Equality is allowed so that a trailing colon counts: for "/a:" the first turn ends at 2 and
    // sets start to 3, the size, and one more turn reads an empty entry.
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find(':', start), rest.size());
        // An empty entry of PATH means the current directory, as it does for a shell.
        const std::string folder = end > start ? rest.substr(start, end - start) : ".";
        std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// The directory of the run's own: the user's runtime directory, else the temporary one.
std::string make_private_directory() {
    std::string base = "/tmp";
    // The first variable that names an existing directory by an absolute path wins; an unset,
    // relative or stale value falls through to the next, then to /tmp.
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
    // The X's are replaced in place, so pattern holds the real name afterwards.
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
    // For example "qemu-storage-daemon: Could not open 'a.img'" keeps only "Could not open
    // 'a.img'", since the user need not see which program spoke.
    if (first.compare(0, prefix.size(), prefix) == 0) first.erase(0, prefix.size());
    start.error = "QEMU ne peut ouvrir l'image : " + (first.empty() ? "arrêt inattendu" : first);
}

// Blocks until child has ended and reaps it, starting again when a signal interrupts. Its exit
// status is not used.
void wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// waitpid needs the children's statuses, which an ignored SIGCHLD throws away.
void keep_children_statuses() {
    struct sigaction child_action {};
    // Only an ignored SIGCHLD is changed, and it stays changed for the rest of the run; a handler
    // already installed is left alone.
    if (sigaction(SIGCHLD, nullptr, &child_action) == 0 && child_action.sa_handler == SIG_IGN) {
        child_action.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &child_action, nullptr);
    }
}

// In each pair, end 0 reads and end 1 writes. Starting at -1 lets a failed preparation close just
// the ends that were opened.
struct Pipes {
    int life[2] = {-1, -1};
    int ready[2] = {-1, -1};
};

// The private directory with the export's mount point and the daemon's log, /dev/null and
// the keeper's pipes; the fault (nothing left behind), or "".
std::string prepare(KeeperSetup& setup, Pipes& pipes) {
    setup.directory = make_private_directory();
    if (setup.directory.empty()) return french_error_text(errno);
    setup.mountpoint = setup.directory + "/disque.img";
    setup.pid_file = setup.directory + "/qemu.pid";
    setup.log_file = setup.directory + "/qemu.log";
    // O_EXCL makes the open fail if the name already exists, even as a symbolic link.
    constexpr int kNew = O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC;
    // The export needs an existing file to be mounted on, not an open one, so this descriptor is
    // closed below whatever happens.
    const int point = ::open(setup.mountpoint.c_str(), kNew, 0600);
    setup.log = ::open(setup.log_file.c_str(), kNew, 0600);
    setup.null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const bool made = point >= 0 && setup.log >= 0 && setup.null >= 0 &&
                      pipe2(pipes.life, O_CLOEXEC) == 0 && pipe2(pipes.ready, O_CLOEXEC) == 0;
    // Saved before the closes and the removal below, which may overwrite errno.
    const int error = errno;
    if (point >= 0) ::close(point);
    // The keeper gets the opposite ends to this program's: it reads life and writes ready.
    setup.life = pipes.life[0];
    setup.ready = pipes.ready[1];
    if (made) return "";
    for (const int fd :
         {setup.log, setup.null, pipes.life[0], pipes.life[1], pipes.ready[0], pipes.ready[1]}) {
        if (fd >= 0) ::close(fd);
    }
    remove_private_directory(setup);
    return french_error_text(error);
}

// What the keeper says on its pipe: "R" once the export is up, else 'F' and the reason.
std::string keeper_words(int ready) {
    std::string words;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(ready, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        words.append(buffer, static_cast<std::size_t>(n));
        // Success must stop the reading at once, since the keeper lives on and end of file may not
        // come. A reason may arrive in several pieces, so anything else is gathered until the
        // write end closes.
        if (words == "R") break;
    }
    ::close(ready);
    return words;
}

// The keeper forked, the descriptors only it uses closed here; its pid, or -1.
pid_t fork_keeper(const KeeperSetup& setup, const Pipes& pipes) {
    keep_children_statuses();
    const pid_t keeper = fork();
    // The child drops the program's ends first: while it held a copy of life's write end, its own
    // read end would never reach end of file.
    if (keeper == 0) {
        ::close(pipes.life[1]);
        ::close(pipes.ready[0]);
        keep(setup);
    }
    const int error = errno;
    // Closing ready's write end here is what lets keeper_words see end of file if the keeper dies;
    // with a copy left open, it would wait forever.
    for (const int fd : {pipes.life[0], pipes.ready[1], setup.log, setup.null}) ::close(fd);
    errno = error;
    return keeper;
}

// Owns the keeper process and the write end of its life pipe. It cannot be copied or moved, as a
// second owner would close the same descriptor and wait for the same child again.
class PosixQemuExport : public QemuExport {
public:
    PosixQemuExport(std::string raw_path, pid_t keeper, int life)
        : raw_path_(std::move(raw_path)), keeper_(keeper), life_(life) {}
    // The keeper told the program is done: it stops the daemon, which flushes the disk.
    ~PosixQemuExport() override {
        ::close(life_);
        // Must follow the close: the keeper stops on that signal, so waiting first would block for
        // good. Destruction therefore lasts until the keeper has ended.
        wait_for(keeper_);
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
    Pipes pipes;
    const std::string fault = prepare(setup, pipes);
    if (!fault.empty()) {
        start.error = fault;
        return start;
    }
    // By convention a program's first argument is its own name, so the path found goes ahead of
    // the export's arguments.
    setup.arguments = {setup.program};
    for (std::string& one :
         qemu_export_arguments(image, driver, read_only, setup.mountpoint, setup.pid_file)) {
        setup.arguments.push_back(std::move(one));
    }
    const pid_t keeper = fork_keeper(setup, pipes);
    if (keeper < 0) {
        start.error = french_error_text(errno);
        ::close(pipes.life[1]);
        ::close(pipes.ready[0]);
        // Without a keeper, nobody else can clean up, so the directory is removed here.
        remove_private_directory(setup);
        return start;
    }
    const std::string words = keeper_words(pipes.ready[0]);
    if (words == "R") {
        // From here the keeper's pid and life's write end belong to the export, whose destructor
        // ends both.
        start.exported = std::make_unique<PosixQemuExport>(setup.mountpoint, keeper, pipes.life[1]);
        return start;
    }
    ::close(pipes.life[1]);
    // Reaps the keeper after life is closed, in the same order as the export's destructor.
    wait_for(keeper);
    // The first byte is the 'F' mark, not part of the reason. A keeper that ended without a word
    // leaves words empty, where substr(1) would throw; explain then reports "arrêt inattendu".
    explain(words.empty() ? "" : words.substr(1), start);
    return start;
}

}  // namespace orbiconf::platform
