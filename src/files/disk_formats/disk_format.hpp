#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_ops.hpp"

namespace orbiconf::files::disk_formats {

// How the disk inside an image file is reached: as it is (raw), through the built-in VHD
// view, or through QEMU's block layer with the driver QEMU names the format by.
struct DiskFormat {
    enum class Way { raw, vhd, qemu };
    Way way = Way::raw;
    std::string qemu_driver;  // "qcow2", "vmdk", ... for Way::qemu
};

// The format the bytes of an image's first sector and last sector name by their magic
// numbers (never by the file's name); raw when they name none. Sizes below a sector are
// taken as far as they go.
DiskFormat disk_format_of(const std::uint8_t* first, std::size_t first_size,
                          const std::uint8_t* last, std::size_t last_size);

// The format of the image file at path; raw when it cannot be read, for the image layer to
// say why.
DiskFormat guess_disk_format(FileOps& host, const std::string& path);

}  // namespace orbiconf::files::disk_formats
