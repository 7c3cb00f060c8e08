/* Times programs from execve to their first full menu frame, in an 80 x 25 pseudo-terminal,
 * interleaving the programs run after run so that both meet the same machine load.
 *
 *   first_frame_timer RUNS PROGRAM...
 *
 * Each run: a fresh pseudo-terminal; the child takes it as its controlling terminal and
 * standard streams, reads the clock and calls execve at once; the parent reads the output
 * until "Votre choix ? " (the last text of the frame) has arrived, reads the clock, types
 * q and reaps the child. Prints, per program, the median and the best time in microseconds
 * and the maximum resident set size the kernel reports for the child. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char kFrameEnd[] = "\x1b[20;01HVotre choix ? ";

static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int compare(const void* a, const void* b) {
    long long x = *(const long long*)a, y = *(const long long*)b;
    return (x > y) - (x < y);
}

/* One run; the time in nanoseconds, or -1. */
static long long run_once(const char* program, long* max_rss_kib) {
    struct winsize size = {25, 80, 0, 0};
    int master, slave;
    if (openpty(&master, &slave, NULL, NULL, &size) != 0) return -1;
    int clock_pipe[2];
    if (pipe2(clock_pipe, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        close(slave);
        char* argv[] = {(char*)program, NULL};
        long long start = now_ns();
        if (write(clock_pipe[1], &start, sizeof start) != sizeof start) _exit(127);
        execv(program, argv);
        _exit(127);
    }
    close(slave);
    close(clock_pipe[1]);
    long long start = 0;
    if (read(clock_pipe[0], &start, sizeof start) != sizeof start) start = -1;
    close(clock_pipe[0]);

    static char output[1 << 16];
    size_t used = 0;
    long long end = -1;
    while (end < 0 && used < sizeof output - 1) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t n = read(master, output + used, sizeof output - 1 - used);
        if (n <= 0) break;
        used += (size_t)n;
        output[used] = '\0';
        if (memmem(output, used, kFrameEnd, sizeof kFrameEnd - 1) != NULL) end = now_ns();
    }
    if (write(master, "q", 1) != 1) kill(pid, SIGKILL);
    /* Drain until the child has gone, so it never blocks on a full terminal. */
    for (;;) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        char drain[4096];
        if (read(master, drain, sizeof drain) <= 0) break;
    }
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) == pid && usage.ru_maxrss > *max_rss_kib) {
        *max_rss_kib = usage.ru_maxrss;
    }
    close(master);
    if (start < 0 || end < 0) return -1;
    return end - start;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s RUNS PROGRAM...\n", argv[0]);
        return 2;
    }
    int runs = atoi(argv[1]);
    int programs = argc - 2;
    if (runs < 1) return 2;
    long long* times = calloc((size_t)(runs * programs), sizeof *times);
    long* rss = calloc((size_t)programs, sizeof *rss);
    if (times == NULL || rss == NULL) return 1;
    for (int r = 0; r < runs; ++r) {
        for (int p = 0; p < programs; ++p) {
            long long t = run_once(argv[2 + p], &rss[p]);
            if (t < 0) {
                fprintf(stderr, "%s: no full menu frame\n", argv[2 + p]);
                return 1;
            }
            times[p * runs + r] = t;
        }
    }
    for (int p = 0; p < programs; ++p) {
        long long* t = times + p * runs;
        qsort(t, (size_t)runs, sizeof *t, compare);
        printf("%s %.1f %.1f %ld\n", argv[2 + p], (double)t[runs / 2] / 1000.0, (double)t[0] / 1000.0,
               rss[p]);
    }
    return 0;
}
