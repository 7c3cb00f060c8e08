#pragma once

// The POSIX names the file layer speaks in (flags, modes, errno values, types), on every
// system. MinGW's C runtime lacks some of them: they are given here, with the meaning the
// Windows file operations give them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#ifdef _WIN32
using uid_t = int;
using gid_t = int;
using nlink_t = int;
// No controlling terminals; a directory is opened by name alone.
#define O_NOCTTY 0
#define O_DIRECTORY 0x200000
// No quotas: a full disk is the only way to run out of room.
#define EDQUOT ENOSPC
// Neither setuid nor setgid exists.
#define S_ISUID 0
#define S_ISGID 0
#endif
