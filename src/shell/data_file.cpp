/*
 * Hands opens and reads straight to the FileOps it is given; the open asks for O_RDWR alone, with
 * no flag to create a missing file.
 */
#include "shell/data_file.hpp"

#include <fcntl.h>

namespace orbiconf::shell {

std::string match_file_name(FileOps&, const std::string& name) { return name; }
int open_read_write(FileOps& files, const std::string& name) {
    return files.open(name.c_str(), O_RDWR);
}
long read_fully(FileOps& files, int fd, void* buffer, std::size_t size) {
    return files.read(fd, buffer, size);
}
bool save_region(FileOps&, const std::string&, std::size_t, const std::uint8_t*, std::size_t) {
    return false;
}

}  // namespace orbiconf::shell
