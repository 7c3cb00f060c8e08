#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/fat_image/disk_image.hpp"
#include "support/fat_image_builder.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::testing {

// The clock of every image test: 25 December 2026, 10:30:00.
inline files::fat::DosTimestamp test_clock() {
    return {static_cast<std::uint16_t>(((2026 - 1980) << 9) | (12 << 5) | 25),
            static_cast<std::uint16_t>((10 << 11) | (30 << 5))};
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
