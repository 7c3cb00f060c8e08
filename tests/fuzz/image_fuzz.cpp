// A disk image as any bytes: opened as --image opens one (boot sector, partition table,
// FATs, directories read and checked), every file listed and read, a save of PRINTER.SYS, a
// creation and a removal, all over a memory file system. Whatever the bytes, no crash, no
// hang, no access outside the image (it never changes size), no file left open, nothing
// written outside the scratch directory, no journal left behind, and a save that says it
// succeeded is found again when the image is opened afresh.

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/fat_image/disk_image.hpp"
#include "files/file_reading.hpp"
#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "fuzz_check.hpp"
#include "scratch_files.hpp"
#include "support/memory_file_ops.hpp"

using namespace orbiconf;

namespace {

// Images past this are left out: the fuzzer's time goes to their structure, not their size.
constexpr std::size_t kLargestImage = 256u << 10;

files::fat::DosTimestamp fixed_clock() {
    return {0x5B99, 0x5300};
}

std::vector<std::uint8_t> read_all(files::FileOps& files, const std::string& path, bool& read) {
    std::vector<std::uint8_t> bytes;
    read = false;
    const int fd = files.open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    read = files::read_whole_file(files, fd, bytes);
    FUZZ_CHECK(files.close(fd) == 0);
    return bytes;
}

// Every entry of a directory and of its subdirectories, to a depth of two.
void walk(files::FileOps& files, const std::string& directory, int depth) {
    const auto names = files.list_directory(directory.c_str());
    if (!names) return;
    for (const std::string& name : *names) {
        const std::string path = directory == "/" ? "/" + name : directory + "/" + name;
        struct stat info;
        if (files.stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (depth > 0) walk(files, path, depth - 1);
            continue;
        }
        bool read = false;
        const auto bytes = read_all(files, path, read);
        if (read) FUZZ_CHECK(bytes.size() == static_cast<std::size_t>(info.st_size));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLargestImage) return 0;
    testing::MemoryFileOps host(fuzzing::kScratch);
    const std::vector<std::uint8_t> image_bytes(data, data + size);
    FUZZ_CHECK(host.put_file("disk.img", image_bytes));
    host.forget_changes();

    const std::vector<std::uint8_t> region(936, 0x41);
    bool saved = false;
    {
        auto image = files::fat::open_disk_image(host, "disk.img", 0, fixed_clock);
        if (image->files == nullptr) {
            FUZZ_CHECK(!image->error.empty());
            image.reset();
            FUZZ_CHECK(host.contents("disk.img") == image_bytes);
            FUZZ_CHECK(host.open_descriptors() == 0);
            return 0;
        }
        files::FileOps& files = *image->files;
        walk(files, "/", 2);
        saved = files::save_region(files, "PRINTER.SYS", 88, region.data(), region.size());
        const auto outcome =
            files::create_file_with(files, "NEW.DAT", [](std::vector<std::uint8_t>& bytes) {
                bytes.assign(732, 0x5A);
                return true;
            });
        if (outcome == files::CreationOutcome::created) {
            bool read = false;
            const auto bytes = read_all(files, "new.dat", read);
            FUZZ_CHECK(read && bytes == std::vector<std::uint8_t>(732, 0x5A));
            files.unlink("NEW.DAT");
        }
    }
    const auto after = host.contents("disk.img");
    FUZZ_CHECK(after.has_value() && after->size() == size);
    FUZZ_CHECK(!host.contents(".disk.img.orbiconf-journal").has_value());
    FUZZ_CHECK(fuzzing::changes_stay_in_scratch(host));
    FUZZ_CHECK(host.open_descriptors() == 0);
    if (saved) {
        auto image = files::fat::open_disk_image(host, "disk.img", 0, fixed_clock);
        FUZZ_CHECK(image->files != nullptr);
        bool read = false;
        const auto bytes = read_all(*image->files, "PRINTER.SYS", read);
        FUZZ_CHECK(read && bytes.size() >= 88 + region.size());
        FUZZ_CHECK(std::equal(region.begin(), region.end(), bytes.begin() + 88));
    }
    return 0;
}
