// orbiconf_image_bench IMAGE: what --image costs on a disk image holding PRINTER.SYS: the
// time to open the image (lock, journal check, boot sector, FAT and root directory read)
// and find the file, and for one save of PRINTER.SYS's region (bytes 88 to 1023), through
// the run's file operations (the file's journal in the state directory, as orbiconf
// --image saves), the bytes written to the image and to the journals, the calls that wrote
// them and the syncs, then the time per save.

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "files/fat_image/disk_image.hpp"
#include "files/file_ops.hpp"
#include "files/safe_save.hpp"

namespace {

using namespace orbiconf;

// The system's calls, with what the writes and syncs cost counted per descriptor's path.
class CountingFileOps : public files::FileOps {
public:
    int open(const char* path, int flags, mode_t mode = 0) override {
        const int fd = files::FileOps::open(path, flags, mode);
        if (fd >= 0 && std::string(path).find(".orbiconf-journal") != std::string::npos) {
            journal_.insert(fd);
        }
        return fd;
    }
    ssize_t write(int fd, const void* buffer, size_t size) override {
        const ssize_t n = files::FileOps::write(fd, buffer, size);
        count(fd, n);
        return n;
    }
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        const ssize_t n = files::FileOps::pwrite(fd, buffer, size, offset);
        count(fd, n);
        return n;
    }
    int close(int fd) override {
        journal_.erase(fd);
        return files::FileOps::close(fd);
    }
    int fsync(int fd) override {
        ++syncs;
        return files::FileOps::fsync(fd);
    }
    void reset() { image_bytes = journal_bytes = image_writes = journal_writes = syncs = 0; }

    long image_bytes = 0, journal_bytes = 0, image_writes = 0, journal_writes = 0, syncs = 0;

private:
    void count(int fd, ssize_t n) {
        if (n <= 0) return;
        if (journal_.count(fd) != 0) {
            journal_bytes += n;
            ++journal_writes;
        } else {
            image_bytes += n;
            ++image_writes;
        }
    }
    std::set<int> journal_;  // the descriptors open on the journal
};

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage : orbiconf_image_bench IMAGE\n", stderr);
        return 2;
    }
    CountingFileOps host;
    constexpr int kOpens = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kOpens; ++i) {
        auto image = files::fat::open_disk_image(host, argv[1], 0);
        struct stat info;
        if (!image->files || image->files->stat("PRINTER.SYS", &info) != 0) {
            std::fprintf(stderr, "orbiconf_image_bench: %s : %s\n", argv[1],
                         image->files ? "pas de PRINTER.SYS" : image->error.c_str());
            return 1;
        }
    }
    std::printf("open the image and find PRINTER.SYS: %.3f ms\n", ms_since(start) / kOpens);

    auto image = files::fat::open_disk_image(host, argv[1], 0);
    std::vector<std::uint8_t> region(936);
    host.reset();
    for (std::size_t i = 0; i < region.size(); ++i) region[i] = static_cast<std::uint8_t>(i);
    if (!files::save_region(*image->run_files, "PRINTER.SYS", 88, region.data(), region.size())) {
        std::fputs("orbiconf_image_bench: the save failed\n", stderr);
        return 1;
    }
    std::printf(
        "one save of PRINTER.SYS (936 bytes): %ld bytes in %ld writes to the image, "
        "%ld bytes in %ld writes to the journal, %ld syncs\n",
        host.image_bytes, host.image_writes, host.journal_bytes, host.journal_writes, host.syncs);
    constexpr int kSaves = 20;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSaves; ++i) {
        region[0] = static_cast<std::uint8_t>(i);
        if (!files::save_region(*image->run_files, "PRINTER.SYS", 88, region.data(),
                                region.size())) {
            return 1;
        }
    }
    std::printf("time per save: %.3f ms\n", ms_since(start) / kSaves);
    return 0;
}
