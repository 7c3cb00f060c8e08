#pragma once

// What the shared test support takes from POSIX and MinGW's C runtime lacks, made of what
// it has; included first in every test source of the Windows build.
#include <direct.h>
#include <io.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

// A fresh directory from a name ending in XXXXXX, as POSIX's mkdtemp.
inline char* mkdtemp(char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length < 6) {
        errno = EINVAL;
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::memcpy(pattern + length - 6, "XXXXXX", 6);
        if (_mktemp_s(pattern, length + 1) != 0) return nullptr;
        if (_mkdir(pattern) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// flock as the tests of a second editor use it: the Windows lock of the file seam.
#include "files/file_ops.hpp"

#ifndef LOCK_EX
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
#endif

inline int flock(int fd, int operation) {
    if ((operation & LOCK_EX) == 0) {
        errno = EINVAL;
        return -1;
    }
    orbiconf::files::FileOps files;
    return files.lock_exclusive(fd);
}

// fcntl(fd, F_GETFD), as the tests use it: whether the descriptor is still open.
#ifndef F_GETFD
#define F_GETFD 1
#endif

inline int fcntl(int fd, int command) {
    if (command != F_GETFD || _get_osfhandle(fd) == -1) {
        errno = EBADF;
        return -1;
    }
    return 0;
}
