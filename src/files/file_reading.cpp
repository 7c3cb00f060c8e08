/*
 * Reads files through the FileOps seam in loops that hide short reads and EINTR from the caller.
 * read_whole_file and pread_exactly keep an offset of their own, while read_fully goes on from
 * where the descriptor stands. file_holds opens a file by name and compares what read_whole_file
 * finds there. After a failed read, the bytes already read stay in the caller's buffer.
 */
#include "files/file_reading.hpp"

#include <fcntl.h>

#include <cerrno>

#include "files/file_handle.hpp"

namespace orbiconf::files {

bool read_whole_file(FileOps& files, int fd, std::vector<std::uint8_t>& content) {
    content.clear();
    std::uint8_t chunk[4096];
    for (off_t offset = 0;;) {
        const ssize_t n = files.pread(fd, chunk, sizeof chunk, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // Only a read of 0 ends the loop: with full reads, 5000 bytes take three calls, giving
        // 4096, 904 and 0.
        if (n == 0) return true;
        content.insert(content.end(), chunk, chunk + n);
        offset += static_cast<off_t>(n);
    }
}

bool file_holds(FileOps& files, const std::string& path,
                const std::vector<std::uint8_t>& expected) {
    FileHandle file(files, files.open(path.c_str(), O_RDONLY | O_NOCTTY));
    if (!file.is_open()) return false;
    std::vector<std::uint8_t> found;
    found.reserve(expected.size());
    if (!read_whole_file(files, file.get(), found)) return false;
    // A failed close counts as a failed check, even where the bytes read would have matched.
    if (file.reset() != 0) return false;
    if (found != expected) {
        errno = EIO;
        return false;
    }
    return true;
}

long read_fully(FileOps& files, int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = files.read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

bool pread_exactly(FileOps& files, int fd, std::uint8_t* out, std::size_t size,
                   std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            files.pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read of 0 sets no errno, so without this the caller would see a stale value.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace orbiconf::files
