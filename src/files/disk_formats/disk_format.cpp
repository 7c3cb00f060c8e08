/*
 * Tells the format of a disk image from the magic numbers in its first and last 512 bytes.
 * guess_disk_format opens the file, fills a buffer from each end with read_at and passes both,
 * with the byte counts really read, to disk_format_of. That compares them through holds, first
 * with the VHD mark, then with the table, then with the dmg trailer; the first match wins and no
 * match gives raw.
 */
#include "files/disk_formats/disk_format.hpp"

#include <cstring>

#include "files/file_handle.hpp"

namespace orbiconf::files::disk_formats {
namespace {

constexpr std::size_t kSector = 512;

struct Magic {
    std::size_t offset;
    const char* bytes;
    // Kept apart from the text because some magics hold zero bytes, where strlen would stop: the
    // qcow row counts 8, strlen would say 4.
    std::size_t size;
    const char* driver;
};

// The formats QEMU reads, by the magic at the start of their first sector. QCOW version 1
// and 2 or 3 share theirs; the version that follows it tells them apart.
constexpr Magic kQemuMagics[] = {
    {0, "QFI\xfb\0\0\0\1", 8, "qcow"},
    {0, "QFI\xfb", 4, "qcow2"},
    {0, "QED\0", 4, "qed"},
    {0, "KDMV", 4, "vmdk"},
    {0, "COWD", 4, "vmdk"},
    {0, "# Disk DescriptorFile", 21, "vmdk"},
    {0x40, "\x7f\x10\xda\xbe", 4, "vdi"},
    {0, "vhdxfile", 8, "vhdx"},
    {0, "WithoutFreeSpace", 16, "parallels"},
    {0, "WithouFreSpacExt", 16, "parallels"},
    {0, "Bochs Virtual HD Image", 22, "bochs"},
    {0, "#!/bin/sh\n#V2.0 Format", 22, "cloop"},
};

bool holds(const std::uint8_t* bytes, std::size_t size, std::size_t offset, const char* magic,
           std::size_t magic_size) {
    // The offset is tested first so that the unsigned subtraction cannot wrap. With vdi at 0x40, a
    // 66-byte buffer leaves 2 bytes, fewer than 4, and memcmp is not reached.
    return offset <= size && size - offset >= magic_size &&
           std::memcmp(bytes + offset, magic, magic_size) == 0;
}

bool read_at(FileOps& host, int fd, std::uint8_t* out, std::size_t size, off_t offset,
             std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = host.pread(fd, out + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // End of file is no error: the result is true with got below size.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

DiskFormat disk_format_of(const std::uint8_t* first, std::size_t first_size,
                          const std::uint8_t* last, std::size_t last_size) {
    // A VHD's footer ends the file; a dynamic one also begins with its copy.
    if (holds(last, last_size, 0, "conectix", 8) || holds(first, first_size, 0, "conectix", 8)) {
        return {DiskFormat::Way::vhd, ""};
    }
    // Row order matters: a version 1 image matches both QFI rows, and is told as qcow only because
    // the eight-byte row comes first.
    for (const Magic& magic : kQemuMagics) {
        if (holds(first, first_size, magic.offset, magic.bytes, magic.size)) {
            return {DiskFormat::Way::qemu, magic.driver};
        }
    }
    // Apple's disk images end with their trailer.
    if (holds(last, last_size, 0, "koly", 4)) return {DiskFormat::Way::qemu, "dmg"};
    return {};
}

DiskFormat guess_disk_format(FileOps& host, const std::string& path) {
    FileHandle file(host, host.open(path.c_str(), O_RDONLY | O_NOCTTY));
    if (!file.is_open()) return {};
    std::uint8_t first[kSector];
    std::uint8_t last[kSector];
    std::size_t first_size = 0;
    std::size_t last_size = 0;
    if (!read_at(host, file.get(), first, sizeof first, 0, first_size)) return {};
    const off_t end = host.lseek(file.get(), 0, SEEK_END);
    // A file under 512 bytes, or a failed lseek (-1), skips this read: last_size stays 0, so last
    // is never looked at and no trailer matches.
    if (end >= static_cast<off_t>(kSector) &&
        !read_at(host, file.get(), last, sizeof last, end - static_cast<off_t>(kSector),
                 last_size)) {
        return {};
    }
    return disk_format_of(first, first_size, last, last_size);
}

}  // namespace orbiconf::files::disk_formats
