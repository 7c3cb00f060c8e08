#pragma once

#include <cstdint>
#include <string>

namespace orbiconf::files::fat {

// Where the FAT volume lies in an image, in bytes.
struct VolumePlace {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

struct VolumeChoice {
    bool ok = false;
    VolumePlace place;
    std::string error;  // French, UTF-8
};

// The volume of an image from its first sector: the image itself when it starts with a FAT
// boot sector (a floppy, a bare volume), else the partition of its MBR numbered partition
// (1 to 4), or for 0 the first of a FAT type (0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E).
VolumeChoice choose_volume(const std::uint8_t* first_sector, std::uint64_t image_bytes,
                           int partition);

}  // namespace orbiconf::files::fat
