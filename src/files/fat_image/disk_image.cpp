#include "files/fat_image/disk_image.hpp"

#include <cerrno>

#include "files/fat_image/partition_table.hpp"
#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/journal_place.hpp"

namespace orbiconf::files::fat {

const char* const kImageBusy = "Fichier en cours de modification sur un autre terminal";
const char* const kImageHeldElsewhere =
    "image ouverte par un autre programme (émulateur ?), fermez-le d'abord";
const char* const kDeviceInUse =
    "périphérique monté ou ouvert par un autre programme : démontez-le d'abord";

namespace {

// Read at this size whatever the volume's own sector size, which is known only once these bytes
// are decoded.
constexpr std::size_t kBootSectorBytes = 512;

std::unique_ptr<DiskImage> refuse(std::unique_ptr<DiskImage> image, std::string reason) {
    image->run_files.reset();
    image->files.reset();
    image->error = std::move(reason);
    return image;
}

// A fault that the system's error number names: the caller says it in French.
std::unique_ptr<DiskImage> refuse_with_error(std::unique_ptr<DiskImage> image, int error) {
    image->files.reset();
    image->error.clear();
    image->error_number = error;
    return image;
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

// How the image was taken: ready, refused with a text, or refused with errno.
enum class Taken { ready, refused, failed };

// Opens the image and, for an edit, claims it; a refusal's text in fault.
Taken take_image(FileOps& host, const std::string& path, ImageUse use, DiskImage& image,
                 std::string& fault) {
    ClaimedImage claimed = claim_image(host, path, use == ImageUse::edit);
    image.image = std::move(claimed.image);
    image.backing = std::move(claimed.backing);
    image.read_only = claimed.claim != Claim::editable;
    image.held_elsewhere = claimed.claim == Claim::held_elsewhere;
    switch (claimed.claim) {
        case Claim::editable:
        case Claim::read_only:
        case Claim::held_elsewhere:
            return Taken::ready;
        case Claim::busy:
            fault = kImageBusy;
            return Taken::refused;
        case Claim::device_in_use:
            fault = kDeviceInUse;
            return Taken::refused;
        case Claim::failed:
            break;
    }
    if (errno == EISDIR) fault = "est un répertoire, pas une image de disque";
    if (errno == ENODEV) fault = "n'est ni un fichier ni un disque";
    return fault.empty() ? Taken::failed : Taken::refused;
}

// The image's journal: in the user's state directory, named after the image file's identity,
// off the disk that holds the image (a FAT stick has no journal of its own: a cut could
// leave the journal's entry without its clusters, and the image would never open again);
// beside the image where no state directory can be written. A block device's is always in
// the state directory, never in /dev, which is no disk of the user's and forgets at boot:
// "" for a device without one.
std::string image_journal_path(FileOps& host, const std::string& real, int fd) {
    struct stat info;
    if (host.fstat(fd, &info) == 0 && S_ISBLK(info.st_mode)) {
        const auto state = host.state_directory();
        if (!state) return "";
        const std::size_t slash = real.find_last_of('/');
        const std::string device = slash == std::string::npos ? real : real.substr(slash + 1);
        return *state + "/device-" + device + ".orbiconf-journal";
    }
    std::string path = real;
    for (char& c : path) {
        if (c == '\\') c = '/';  // Windows' separators, for the split into directory and name
    }
    if (const auto place = journal_place(host, split_name(path));
        place && !place->identity.empty()) {
        return place->path;
    }
    return journal_path_for(real);
}

// Puts back what a cut run's journal holds (the caller holds the lock); the fault, or "",
// with the system's error in image.error_number when it was one.
std::string roll_back_cut_change(FileOps& host, const std::string& journal, DiskImage& image,
                                 std::uint64_t image_bytes, ImageUse use) {
    struct stat journal_info;
    if (use == ImageUse::read) {
        // A change under way in an editor, or one that a killed run left: what the image
        // holds now may be half of it, and only an edit puts it right.
        if (host.stat(journal.c_str(), &journal_info) != 0) return "";
        return "modification en cours ou interrompue : rien n'est lu (orbiconf --image "
               "sans --print remet l'image en état)";
    }
    if (image.read_only) {
        if (host.stat(journal.c_str(), &journal_info) != 0) return "";
        if (image.held_elsewhere) return kImageHeldElsewhere;
        return "modification interrompue : l'image en lecture seule ne peut "
               "être remise en état";
    }
    const Recovery recovery = recover_image(host, journal, image.image.get(), image_bytes);
    if (recovery != Recovery::nothing_to_do) image.recovery = recovery;
    if (recovery == Recovery::overwritten) {
        // Putting the old sectors back would undo the other program's writes.
        return "modification interrompue non annulée : l'image a été modifiée depuis par un "
               "autre programme ; vérifiez-la avec fsck.vfat (ou CHKDSK), puis supprimez " +
               journal;
    }
    if (recovery != Recovery::failed) return "";
    // A journal the driver could not read, after which it turned the disk read-only.
    if (errno == EROFS) {
        return "modification interrompue non annulée : disque en lecture seule, "
               "réparez-le (fsck.vfat -a, chkdsk /f)";
    }
    image.error_number = errno;
    return "modification interrompue non annulée : ";
}

// The volume the partition table (or its absence) names, and its checked geometry.
std::string find_volume(FileOps& host, int fd, std::uint64_t image_bytes, int partition,
                        VolumePlace& place, VolumeGeometry& geometry) {
    const SectorReader read = [&](std::uint64_t offset, std::uint8_t* sector) {
        return read_at_start(host, fd, offset, sector);
    };
    const VolumeChoice choice = choose_volume(read, image_bytes, partition);
    if (!choice.ok) return choice.error;
    place = choice.place;
    std::uint8_t boot[kBootSectorBytes];
    if (!read_at_start(host, fd, place.offset, boot))
        return "image défectueuse : secteur de démarrage illisible";
    const BootSectorReading reading = read_boot_sector(boot, place.bytes);
    if (reading.larger_than_room && choice.partition != 0) {
        return "image défectueuse : volume FAT de " + std::to_string(reading.claimed_bytes) +
               " octets dans la partition " + std::to_string(choice.partition) + " de " +
               std::to_string(place.bytes);
    }
    if (!reading.ok) return reading.error;
    geometry = reading.geometry;
    return "";
}

// Finds the image's journal and puts right what a cut run left in it; the fault, or "".
// The journal is named after the image file itself, whatever name or link reached it: every
// run finds it. One beside the image (where no state directory can be written, or left by
// an earlier version) is put right first.
std::string put_right_cut_changes(FileOps& host, const std::string& path, ImageUse use,
                                  DiskImage& image, std::uint64_t image_bytes,
                                  std::string& journal) {
    const auto real = host.real_path(path.c_str());
    const std::string beside = journal_path_for(real ? *real : path);
    journal = image_journal_path(host, real ? *real : path, image.image.get());
    // A device without a state directory has nowhere for its journal: consulted only.
    if (journal.empty()) image.read_only = true;
    std::string fault = roll_back_cut_change(host, beside, image, image_bytes, use);
    if (fault.empty() && !journal.empty() && journal != beside) {
        fault = roll_back_cut_change(host, journal, image, image_bytes, use);
    }
    return fault;
}

}  // namespace

std::unique_ptr<DiskImage> open_disk_image(FileOps& host, const std::string& path, int partition,
                                           std::function<DosTimestamp()> clock, ImageUse use) {
    auto image = std::make_unique<DiskImage>();
    std::string fault;
    switch (take_image(host, path, use, *image, fault)) {
        case Taken::ready:
            break;
        case Taken::refused:
            return refuse(std::move(image), fault);
        case Taken::failed:
            return refuse_with_error(std::move(image), errno);
    }
    const int fd = image->image.get();
    const off_t end = host.lseek(fd, 0, SEEK_END);
    if (end < 0) return refuse_with_error(std::move(image), errno);
    const auto image_bytes = static_cast<std::uint64_t>(end);
    std::string journal;
    fault = put_right_cut_changes(host, path, use, *image, image_bytes, journal);
    if (!fault.empty()) return refuse(std::move(image), fault);

    VolumePlace place;
    VolumeGeometry geometry;
    fault = find_volume(host, fd, image_bytes, partition, place, geometry);
    if (!fault.empty()) return refuse(std::move(image), fault);
    SectorStore store(host, fd, journal, place.offset, geometry.volume_bytes(),
                      geometry.bytes_per_sector, !image->read_only);
    auto volume = std::make_unique<Volume>(std::move(store), geometry);
    if (geometry.marked_dirty || volume->fat.marked_dirty()) {
        return refuse(std::move(image),
                      "système de fichiers marqué non démonté "
                      "proprement : vérifiez-le d'abord (fsck.vfat, CHKDSK)");
    }
    image->files = std::make_unique<ImageFileOps>(std::move(volume), std::move(clock));
    image->run_files = std::make_unique<HostStateRouting>(*image->files, host);
    return image;
}

}  // namespace orbiconf::files::fat
