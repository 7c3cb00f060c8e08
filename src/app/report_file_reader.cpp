#include "app/report_file_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orbiconf::app {
namespace {

int refuse() {
    errno = EROFS;
    return -1;
}

// Shown to the loaders as writable: the owner-write bit is what the editors need to change
// a file, and a report changes nothing.
void as_writable(struct stat* info) {
    info->st_mode |= S_IWUSR;
}

}  // namespace

int ReportFileReader::open(const char*, int flags, mode_t) {
    if ((flags & (O_CREAT | O_TRUNC)) != 0) return refuse();
    struct stat info;
    // Checked first: opening a FIFO or a device may block or act on it.
    if (FileOps::stat(path_.c_str(), &info) != 0) return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return FileOps::open(path_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
}

int ReportFileReader::stat(const char*, struct stat* info) {
    if (FileOps::stat(path_.c_str(), info) != 0) return -1;
    as_writable(info);
    return 0;
}

int ReportFileReader::fstat(int fd, struct stat* info) {
    if (FileOps::fstat(fd, info) != 0) return -1;
    as_writable(info);
    return 0;
}

ssize_t ReportFileReader::write(int, const void*, size_t) {
    return refuse();
}

ssize_t ReportFileReader::pwrite(int, const void*, size_t, off_t) {
    return refuse();
}

int ReportFileReader::fsync(int) {
    return refuse();
}

int ReportFileReader::rename(const char*, const char*) {
    return refuse();
}

int ReportFileReader::link(const char*, const char*) {
    return refuse();
}

int ReportFileReader::rename_noreplace(const char*, const char*) {
    return refuse();
}

int ReportFileReader::unlink(const char*) {
    return refuse();
}

int ReportFileReader::fchown(int, uid_t, gid_t) {
    return refuse();
}

int ReportFileReader::fchmod(int, mode_t) {
    return refuse();
}

int ReportFileReader::lock_exclusive(int) {
    return 0;
}

std::optional<std::string> ReportFileReader::real_path(const char*) {
    errno = EROFS;
    return std::nullopt;
}

std::optional<std::vector<std::string>> ReportFileReader::list_directory(const char*) {
    // The one file is reached by stat; a name that needs matching is not there.
    return std::nullopt;
}

}  // namespace orbiconf::app
