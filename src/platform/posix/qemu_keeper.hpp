#pragma once

#include <string>
#include <vector>

namespace orbiconf::platform {

// Everything the keeper of a QEMU export needs, made before it is forked: the run's private
// directory and its files, the daemon's command line, and the descriptors it talks through.
struct KeeperSetup {
    std::string directory;
    std::string mountpoint;
    std::string pid_file;
    std::string log_file;
    std::string program;
    std::vector<std::string> arguments;  // program first
    int life = -1;   // read end: end of file once the program is done with the disk
    int ready = -1;  // write end: 'R', or 'F' and the daemon's words
    int log = -1;    // the daemon's standard error
    int null = -1;   // /dev/null
};

// The keeper, in the forked child: in a process group of its own (the terminal's Ctrl+C and
// Ctrl+Z reach neither it nor the daemon), it starts the daemon, says on ready when the
// export is up (or why not), then waits for the program to be done with the disk (life at
// its end: the program closed it, or ended in any way) and stops the daemon, which flushes
// the disk and unmounts; a daemon that dies meanwhile has its mount undone at once. The
// private directory goes last.
[[noreturn]] void keep(const KeeperSetup& setup);

// The private directory and the files in it.
void remove_private_directory(const KeeperSetup& setup);

}  // namespace orbiconf::platform
