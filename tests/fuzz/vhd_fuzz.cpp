// A VHD file as any bytes, seen as its disk through the VHD view over a memory file system:
// its start read, then two sectors written (into blocks allocated or not) and read back,
// then read again through a view opened afresh. Whatever the bytes: no crash, no hang, no
// access outside the file, a refused file left byte for byte as it was, no descriptor left
// open, and what a write said it wrote read back the same.

#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/disk_formats/vhd_file_ops.hpp"
#include "fuzz_check.hpp"
#include "scratch_files.hpp"
#include "support/memory_file_ops.hpp"

using namespace orbiconf;

namespace {

constexpr std::size_t kLargestFile = 256u << 10;
// Blocks past this make each allocation a large copy: their structure is tried, not writes.
constexpr std::uint64_t kLargestWrittenBlock = 4u << 20;
constexpr const char* kPath = "disk.vhd";

std::uint64_t big_endian(const std::vector<std::uint8_t>& bytes, std::size_t at,
                         std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

// The block size the file's dynamic header names, or 0 for a fixed disk or none.
std::uint64_t named_block_size(const std::vector<std::uint8_t>& file) {
    if (file.size() < 512) return 0;
    const std::uint64_t header = big_endian(file, file.size() - 512 + 16, 8);
    if (header > file.size() || file.size() - header < 36) return 0;
    return big_endian(file, static_cast<std::size_t>(header) + 32, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLargestFile) return 0;
    testing::MemoryFileOps host(fuzzing::kScratch);
    const std::vector<std::uint8_t> file(data, data + size);
    FUZZ_CHECK(host.put_file(kPath, file));

    files::disk_formats::VhdFileOps view(host, kPath);
    const int fd = view.open(kPath, O_RDWR);
    FUZZ_CHECK(fd >= 0);
    const off_t end = view.lseek(fd, 0, SEEK_END);
    if (end < 0) {
        FUZZ_CHECK(view.close(fd) == 0);
        FUZZ_CHECK(host.contents(kPath) == file);
        FUZZ_CHECK(host.open_descriptors() == 0);
        return 0;
    }
    const auto disk_bytes = static_cast<std::uint64_t>(end);
    std::vector<std::uint8_t> start(
        static_cast<std::size_t>(std::min<std::uint64_t>(disk_bytes, 64u << 10)));
    FUZZ_CHECK(view.pread(fd, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size()));
    std::uint8_t past[16];
    FUZZ_CHECK(view.pread(fd, past, sizeof past, end) == 0);

    struct Written {
        off_t at;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Written> written;
    if (disk_bytes >= 1024 && named_block_size(file) <= kLargestWrittenBlock) {
        for (const std::uint64_t at : {disk_bytes / 2 / 512 * 512, disk_bytes - 512}) {
            Written one{static_cast<off_t>(at), std::vector<std::uint8_t>(512)};
            for (std::size_t i = 0; i < one.bytes.size(); ++i) {
                one.bytes[i] = static_cast<std::uint8_t>(i * 13 + at / 512);
            }
            if (view.pwrite(fd, one.bytes.data(), one.bytes.size(), one.at) == 512) {
                written.push_back(one);
            }
        }
    }
    FUZZ_CHECK(view.pwrite(fd, past, sizeof past, end) < 0);
    for (const Written& one : written) {
        std::vector<std::uint8_t> back(one.bytes.size());
        FUZZ_CHECK(view.pread(fd, back.data(), back.size(), one.at) == 512);
        FUZZ_CHECK(back == one.bytes);
    }
    FUZZ_CHECK(view.close(fd) == 0);

    // Opened afresh, the disk holds what was written, and is the same size.
    files::disk_formats::VhdFileOps again(host, kPath);
    const int fresh = again.open(kPath, O_RDONLY);
    FUZZ_CHECK(fresh >= 0);
    FUZZ_CHECK(again.lseek(fresh, 0, SEEK_END) == end);
    for (const Written& one : written) {
        std::vector<std::uint8_t> back(one.bytes.size());
        FUZZ_CHECK(again.pread(fresh, back.data(), back.size(), one.at) == 512);
        FUZZ_CHECK(back == one.bytes);
    }
    FUZZ_CHECK(again.close(fresh) == 0);
    FUZZ_CHECK(host.open_descriptors() == 0);
    return 0;
}
