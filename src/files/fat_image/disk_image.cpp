#include "files/fat_image/disk_image.hpp"

#include <cerrno>
#include <cstring>

#include "files/fat_image/partition_table.hpp"
#include "files/file_opening.hpp"

namespace orbiconf::files::fat {

const char* const kImageBusy = "Fichier en cours de modification sur un autre terminal";

namespace {

constexpr std::size_t kBootSectorBytes = 512;

std::unique_ptr<DiskImage> refuse(std::unique_ptr<DiskImage> image, std::string reason) {
    image->files.reset();
    image->error = std::move(reason);
    return image;
}

std::string system_error(int error) {
    return std::strerror(error);
}

// Opens the image for reading and writing unless its owner-write bit is clear or the system
// refuses writing: then for reading only.
FileHandle open_image_file(FileOps& host, const std::string& path, bool& read_only) {
    struct stat info;
    if (host.stat(path.c_str(), &info) != 0) return {};
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    read_only = (info.st_mode & S_IWUSR) == 0;
    if (!read_only) {
        FileHandle image(host, host.open(path.c_str(), O_RDWR | O_NOCTTY));
        if (image.is_open()) return image;
        if (errno != EACCES && errno != EROFS && errno != EPERM) return {};
        read_only = true;
    }
    return FileHandle(host, host.open(path.c_str(), O_RDONLY | O_NOCTTY));
}

bool read_at_start(FileOps& host, int fd, std::uint64_t offset, std::uint8_t* out) {
    std::size_t done = 0;
    while (done < kBootSectorBytes) {
        const ssize_t n =
            host.pread(fd, out + done, kBootSectorBytes - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::unique_ptr<DiskImage> open_disk_image(FileOps& host, const std::string& path, int partition,
                                           std::function<DosTimestamp()> clock) {
    auto image = std::make_unique<DiskImage>();
    image->image = open_image_file(host, path, image->read_only);
    if (!image->image.is_open()) return refuse(std::move(image), system_error(errno));
    const int fd = image->image.get();
    switch (lock_for_editing(host, fd)) {
        case LockOutcome::locked:
        case LockOutcome::unavailable:
            break;
        case LockOutcome::busy:
            return refuse(std::move(image), kImageBusy);
        case LockOutcome::failed:
            return refuse(std::move(image), system_error(errno));
    }
    const off_t end = host.lseek(fd, 0, SEEK_END);
    if (end < 0) return refuse(std::move(image), system_error(errno));
    const auto image_bytes = static_cast<std::uint64_t>(end);

    const std::string journal = journal_path_for(path);
    struct stat journal_info;
    if (host.stat(journal.c_str(), &journal_info) == 0 && image->read_only) {
        return refuse(std::move(image),
                      "modification interrompue : l'image en lecture seule ne peut "
                      "\xc3\xaatre remise en \xc3\xa9tat");
    }
    if (!image->read_only) {
        image->recovery = recover_image(host, journal, fd, image_bytes);
        if (image->recovery == Recovery::failed) {
            return refuse(std::move(image),
                          "modification interrompue non annul\xc3\xa9"
                          "e : " +
                              system_error(errno));
        }
    }

    std::uint8_t first[kBootSectorBytes];
    if (image_bytes < kBootSectorBytes || !read_at_start(host, fd, 0, first)) {
        return refuse(std::move(image),
                      "image d\xc3\xa9"
                      "fectueuse : image trop courte");
    }
    const VolumeChoice choice = choose_volume(first, image_bytes, partition);
    if (!choice.ok) return refuse(std::move(image), choice.error);
    std::uint8_t boot[kBootSectorBytes];
    if (!read_at_start(host, fd, choice.place.offset, boot)) {
        return refuse(std::move(image), system_error(errno));
    }
    const BootSectorReading reading = read_boot_sector(boot, choice.place.bytes);
    if (!reading.ok) return refuse(std::move(image), reading.error);
    const VolumeGeometry& geometry = reading.geometry;

    SectorStore store(host, fd, journal, choice.place.offset, geometry.volume_bytes(),
                      geometry.bytes_per_sector, !image->read_only);
    auto volume = std::make_unique<Volume>(std::move(store), geometry);
    if (geometry.marked_dirty || volume->fat.marked_dirty()) {
        return refuse(std::move(image),
                      "syst\xc3\xa8me de fichiers marqu\xc3\xa9 non d\xc3\xa9mont\xc3\xa9 "
                      "proprement : v\xc3\xa9rifiez-le d'abord (fsck.vfat, CHKDSK)");
    }
    image->files = std::make_unique<ImageFileOps>(std::move(volume), std::move(clock));
    return image;
}

}  // namespace orbiconf::files::fat
