/*
 * Gives access to the disk inside an image through one of three views, chosen by what
 * guess_disk_format finds. RawView returns the host's operations and the path as they are, VhdView
 * puts VhdFileOps between, and QemuView serves the raw file of an export it keeps running. Only
 * the QEMU way can return an error instead of a view; it resolves the path, locks the image, tests
 * whether it can be written and starts the export, in that order.
 */
#include "files/disk_formats/disk_view.hpp"

#include <cerrno>
#include <cstring>

#include "files/disk_formats/disk_format.hpp"
#include "files/disk_formats/vhd_file_ops.hpp"
#include "files/file_opening.hpp"
#include "platform/error_text.hpp"
#include "platform/qemu_export.hpp"

namespace orbiconf::files::disk_formats {
namespace {

constexpr const char* kBusy = "Fichier en cours de modification sur un autre terminal";

class RawView : public DiskView {
public:
    RawView(FileOps& host, std::string path) : host_(host), path_(std::move(path)) {}
    FileOps& files() override { return host_; }
    const std::string& path() const override { return path_; }

private:
    FileOps& host_;
    std::string path_;
};

class VhdView : public DiskView {
public:
    VhdView(FileOps& host, std::string path) : files_(host, path), path_(std::move(path)) {}
    FileOps& files() override { return files_; }
    const std::string& path() const override { return path_; }
    std::string refusal() const override { return files_.fault(); }

private:
    // Must stay declared before path_: members are built in this order, and files_ has to take the
    // path before path_ moves it away.
    VhdFileOps files_;
    std::string path_;
};

// The image stays locked for the run (another orbiconf is busy on it, as on any image);
// QEMU holds locks of its own against emulators. The export's file is closed before the
// daemon stops, which the order of the members makes so.
class QemuView : public DiskView {
public:
    // The raw path is asked of the member exported_, since the parameter is null once moved from;
    // exported_ must therefore be declared before files_.
    QemuView(FileOps& host, FileHandle lock, std::unique_ptr<platform::QemuExport> exported,
             const std::string& image)
        : lock_(std::move(lock)),
          exported_(std::move(exported)),
          files_(host, exported_->raw_path(), image) {}
    FileOps& files() override { return files_; }
    const std::string& path() const override { return exported_->raw_path(); }

private:
    FileHandle lock_;
    std::unique_ptr<platform::QemuExport> exported_;
    ExportedFileOps files_;
};

// Whether the image may be written: its owner-write bit set and the system willing.
bool writable(FileOps& host, const std::string& path) {
    struct stat info;
    if (host.stat(path.c_str(), &info) != 0 || (info.st_mode & S_IWUSR) == 0) return false;
    // Opening for writing finds what the mode bit cannot show, such as a read-only mount. The
    // probe is a separate open, so closing it does not release a flock held through another
    // descriptor.
    FileHandle probe(host, host.open(path.c_str(), O_RDWR | O_NOCTTY));
    return probe.is_open();
}

// The view stays null until the last step, so each early return carries an error, and the local
// handle gives up the image on the way out.
DiskViewOpening open_qemu_view(FileOps& host, const std::string& path, const std::string& driver) {
    DiskViewOpening opening;
    const auto real = host.real_path(path.c_str());
    if (!real) {
        opening.error = platform::french_error_text(errno);
        return opening;
    }
    // Read-only access is enough for flock, so an image without write permission can be locked
    // too.
    FileHandle lock(host, host.open(real->c_str(), O_RDONLY | O_NOCTTY));
    if (!lock.is_open()) {
        opening.error = platform::french_error_text(errno);
        return opening;
    }
    switch (lock_for_editing(host, lock.get())) {
        case LockOutcome::locked:
        // Without lock support the image is opened all the same, with no lock held.
        case LockOutcome::unavailable:
            break;
        case LockOutcome::busy:
            opening.error = kBusy;
            return opening;
        case LockOutcome::failed:
            opening.error = platform::french_error_text(errno);
            return opening;
    }
    // Started only after the lock is settled, so a busy image gets no export. The last argument is
    // true when the image cannot be written.
    platform::QemuExportStart started =
        platform::start_qemu_export(*real, driver, !writable(host, *real));
    if (!started.exported) {
        opening.error = started.error;
        return opening;
    }
    // The lock moves into the view and lasts as long as it does. The resolved path goes along as
    // the name ExportedFileOps gives for the raw file.
    opening.view =
        std::make_unique<QemuView>(host, std::move(lock), std::move(started.exported), *real);
    return opening;
}

}  // namespace

DiskViewOpening open_disk_view(FileOps& host, const std::string& path) {
    const DiskFormat format = guess_disk_format(host, path);
    switch (format.way) {
        case DiskFormat::Way::vhd:
            return {std::make_unique<VhdView>(host, path), ""};
        case DiskFormat::Way::qemu:
            return open_qemu_view(host, path, format.qemu_driver);
        // An unreadable image also lands here, so a view is returned even then and the failure
        // shows when its path is opened.
        case DiskFormat::Way::raw:
            break;
    }
    return {std::make_unique<RawView>(host, path), ""};
}

}  // namespace orbiconf::files::disk_formats
