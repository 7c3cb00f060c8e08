#pragma once

#include <string>

#include "files/file_handle.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files::fat {

// What a run may do with the image it opened.
enum class Claim {
    editable,        // open for reading and writing, no other program writing it
    read_only,       // the image file or the system refuses writing: consulted only
    held_elsewhere,  // another program (an emulator) holds it open for writing: consulted only
    busy,            // another run of this program holds it
    device_in_use,   // a block device that is mounted, or opened exclusively elsewhere
    failed,          // errno says why
};

struct ClaimedImage {
    Claim claim = Claim::failed;
    FileHandle image;    // open unless the claim is busy, device_in_use or failed
    FileHandle backing;  // a loop device's backing file, locked as that image would be
};

// Opens the image for a run and takes what keeps the others off it while it is edited: the
// lock a second run of this program looks for (flock), and the byte-range locks by which QEMU
// refuses to start on an image another program writes. A block device is opened exclusively
// (O_EXCL: refused while it is mounted); a loop device's backing file is locked too, so that
// the device and its file exclude each other. An image another program holds open for
// writing (a Linux read lease that cannot be had, QEMU's locks, a Windows sharing violation)
// is opened for reading only. A run that only reads it (editing false) opens it for reading
// and takes nothing. A path that is neither a file nor a device fails (errno EISDIR, ENODEV).
ClaimedImage claim_image(FileOps& host, const std::string& path, bool editing = true);

}  // namespace orbiconf::files::fat
