#pragma once

// The POSIX names the file layer speaks in (flags, modes, errno values, types), on every
// system. MinGW's C runtime lacks some of them: they are given here, with the meaning the
// Windows file operations give them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#ifdef _WIN32
using uid_t = short;  // the widths of MinGW's struct stat
using gid_t = short;
using nlink_t = short;
// No controlling terminals, no handle inherited unless asked, no disk file that would block
// an open; a directory is opened by name alone.
#define O_NOCTTY 0
#define O_CLOEXEC 0
#define O_NONBLOCK 0
#define O_DIRECTORY 0x200000
// No quotas: a full disk is the only way to run out of room.
#define EDQUOT ENOSPC
// Neither setuid nor setgid exists.
#define S_ISUID 0
#define S_ISGID 0
#endif
