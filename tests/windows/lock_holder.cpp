// Holds the lock of the file named on the command line, as a second editor does, until its
// standard input ends; says "locked" (or "busy") on standard output once it knows.
#include <cstdio>

#include "files/file_ops.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    orbiconf::files::FileOps files;
    const int fd = files.open(argv[1], O_RDWR);
    if (fd < 0) return 1;
    const bool locked = files.lock_exclusive(fd) == 0;
    std::puts(locked ? "locked" : "busy");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    files.close(fd);
    return 0;
}
