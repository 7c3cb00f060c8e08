#include "platform/qemu_export.hpp"

namespace orbiconf::platform {

// qemu-storage-daemon's FUSE export exists on Linux only: on Windows the formats QEMU reads
// are converted first (VHD and raw images are read here directly).
QemuExportStart start_qemu_export(const std::string&, const std::string& driver, bool) {
    QemuExportStart start;
    start.error = "format " + driver +
                  " : lu par QEMU, non disponible sous Windows ; convertissez l'image en VHD "
                  "(qemu-img convert -O vpc)";
    return start;
}

}  // namespace orbiconf::platform
