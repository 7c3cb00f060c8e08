#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orbiconf::platform {

// A disk in one of QEMU's formats, exported for the run by qemu-storage-daemon as a raw
// file over FUSE, in a directory of the run's own (mode 0700). Its life:
//   started (the daemon runs, the raw file is mounted) -> ended by the destructor (the
//   daemon told to stop, which flushes the disk and unmounts the file, the directory
//   removed). A keeper process watches both sides: if the program ends in any way (a
//   signal, a kill) it stops the daemon and cleans up; if the daemon dies, it unmounts the
//   file at once, so that nothing is left mounted or running.
class QemuExport {
public:
    virtual ~QemuExport() = default;
    // The raw file the disk reads as.
    virtual const std::string& raw_path() const = 0;
};

struct QemuExportStart {
    std::unique_ptr<QemuExport> exported;
    std::string error;  // why it could not start (French, UTF-8) when exported is null
    bool busy = false;  // the error is another program holding the image
};

// Starts the export of image (an absolute path) through QEMU's driver for its format,
// writable unless read_only.
QemuExportStart start_qemu_export(const std::string& image, const std::string& driver,
                                  bool read_only);

// The text of s as a JSON string, quotes included.
std::string json_string(const std::string& s);

// The daemon's arguments after its name: the image as a JSON blockdev (its path never read
// as options) and a FUSE export of it at mountpoint; the daemon writes pid_file once the
// export is up.
std::vector<std::string> qemu_export_arguments(const std::string& image, const std::string& driver,
                                               bool read_only, const std::string& mountpoint,
                                               const std::string& pid_file);

}  // namespace orbiconf::platform
