// A shell's job control in miniature, for the pseudo-terminal tests: it runs a program as
// the foreground job of its own process group, so that the program's group is not orphaned
// and Ctrl+Z really stops it. When the job stops it takes the terminal back, says
// "[1]+  Stopped" and reads lines; a line "fg" gives the terminal back to the job and
// continues it. It ends as the job ends: the job's exit status, or 128 + its signal.
//
//   orbiconf_job_shell PROGRAM [ARGUMENT...]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void write_text(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void set_action(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// Reads lines from the terminal until one is "fg"; false at end of input.
bool wait_for_fg() {
    std::string line;
    char byte = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (byte != '\n') {
            line.push_back(byte);
            continue;
        }
        if (line == "fg") return true;
        line.clear();
        write_text("$ ");
    }
}

[[noreturn]] void run_job(char** argv) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    for (int s : {SIGTTOU, SIGTTIN, SIGTSTP}) set_action(s, SIG_DFL);
    execv(argv[0], argv);
    std::perror("orbiconf_job_shell: exec");
    _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: orbiconf_job_shell PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    // As an interactive shell: the terminal may be taken back from the background.
    for (int s : {SIGTTOU, SIGTTIN, SIGTSTP}) set_action(s, SIG_IGN);
    const pid_t job = fork();
    if (job < 0) return 126;
    if (job == 0) run_job(argv + 1);
    setpgid(job, job);  // both sides set it: whichever runs first
    tcsetpgrp(STDIN_FILENO, job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            return 126;
        }
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        if (!WIFSTOPPED(status)) continue;
        tcsetpgrp(STDIN_FILENO, getpgrp());
        write_text("\r\n[1]+  Stopped\r\n$ ");
        if (!wait_for_fg()) {
            kill(-job, SIGHUP);
            kill(-job, SIGCONT);
            return 1;
        }
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
    }
}
