#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbiconf::files::fat {

// Where the FAT volume lies in an image, in bytes.
struct VolumePlace {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

struct VolumeChoice {
    bool ok = false;
    VolumePlace place;
    int partition = 0;  // its number, 0 for the image itself
    std::string error;  // French, UTF-8
};

// Reads the 512 bytes of the image at offset; false when they cannot be read.
using SectorReader = std::function<bool(std::uint64_t offset, std::uint8_t* sector)>;

// A partition as Linux numbers it: the four slots of the MBR are 1 to 4, the logical drives
// of an extended partition 5 and up, in the order of their chain of extended boot records.
struct Partition {
    int number = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;  // in bytes, from the image's start
    std::uint64_t bytes = 0;
};

// The partitions of an MBR (its slots in use, then the logical drives of each extended
// partition), the chain of extended boot records walked within the image, each record
// once, at most 100.
std::vector<Partition> list_partitions(const std::uint8_t* mbr, const SectorReader& read,
                                       std::uint64_t image_bytes);

// The volume of an image from its first sector: the image itself when it starts with a FAT
// boot sector (a floppy, a bare volume), else the partition numbered partition (1 to 4 in
// the MBR, 5 and up the logical drives), or for 0 the first of a FAT type (0x01, 0x04,
// 0x06, 0x0B, 0x0C, 0x0E) in that order. The refusals name what the image holds instead.
VolumeChoice choose_volume(const SectorReader& read, std::uint64_t image_bytes, int partition);

}  // namespace orbiconf::files::fat
