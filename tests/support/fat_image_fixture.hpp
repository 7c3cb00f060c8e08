#pragma once

#include <fcntl.h>

#include <memory>
#include <string>
#include <vector>

#include "files/fat_image/disk_image.hpp"
#include "files/file_reading.hpp"
#include "support/fat_image_builder.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {

// The clock of every image test: 25 December 2026, 10:30:00.
inline files::fat::DosTimestamp test_clock() {
    return {static_cast<std::uint16_t>(((2026 - 1980) << 9) | (12 << 5) | 25),
            static_cast<std::uint16_t>((10 << 11) | (30 << 5))};
}

// Bytes that differ from one seed to another and from one offset to the next.
inline std::string pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) & 0xFF);
    }
    return bytes;
}

// A file's bytes through the file operations, or "<errno>" when it does not open.
inline std::string read_all(files::FileOps& files, const std::string& path) {
    const int fd = files.open(path.c_str(), O_RDONLY);
    if (fd < 0) return "<" + std::to_string(errno) + ">";
    std::vector<std::uint8_t> bytes;
    const bool read = files::read_whole_file(files, fd, bytes);
    files.close(fd);
    return read ? std::string(bytes.begin(), bytes.end()) : "<read failed>";
}

// An image file "disk.img" in a memory file system, opened as the program opens one.
struct ImageOnMemory {
    explicit ImageOnMemory(const std::vector<std::uint8_t>& bytes, mode_t mode = 0644) {
        host.put_file("disk.img", bytes, mode);
    }
    // Opens it (again); the layer's files, or null with image->error set.
    files::fat::ImageFileOps* open(files::FileOps* through = nullptr, int partition = 0) {
        image.reset();
        image = files::fat::open_disk_image(through != nullptr ? *through : host, "disk.img",
                                            partition, test_clock);
        return image->files.get();
    }
    void close() { image.reset(); }
    std::vector<std::uint8_t> bytes() const { return *host.contents("disk.img"); }

    MemoryFileOps host;
    std::unique_ptr<files::fat::DiskImage> image;
};

}  // namespace orbiconf::testing
