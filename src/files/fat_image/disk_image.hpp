#pragma once

#include <memory>
#include <string>

#include "files/fat_image/host_state_routing.hpp"
#include "files/fat_image/image_claim.hpp"
#include "files/fat_image/image_file_ops.hpp"
#include "files/fat_image/rollback_journal.hpp"
#include "files/file_handle.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files::fat {

// A disk image opened for a whole run: the image file (through the system's file
// operations), locked for as long as it is open, a cut transaction rolled back, its FAT
// volume found and checked, and the file operations over that volume.
struct DiskImage {
    FileHandle image;    // declared first: it outlives the file operations that use it
    FileHandle backing;  // a loop device's backing file, held locked for the run
    std::unique_ptr<ImageFileOps> files;
    // The run's file operations: files, with the host's state directory (the data files'
    // journals) reached through them.
    std::unique_ptr<HostStateRouting> run_files;
    bool read_only = false;       // the image file cannot be written: every file consults
    bool held_elsewhere = false;  // read only because another program writes the image
    Recovery recovery = Recovery::nothing_to_do;
    // Why the image cannot be used (files is then null): a text (French, UTF-8), then the
    // system's error when error_number is not 0, for the caller to name in French.
    std::string error;
    int error_number = 0;
};

// What a run does with the image: edit it (locked for the run, a cut change rolled back),
// or only read it (--print: beside an editor's lock, taking none, writing nothing).
enum class ImageUse { edit, read };

// Opens path as a disk image; partition 0 takes the first FAT partition, or the image
// itself when it is a bare volume.
std::unique_ptr<DiskImage> open_disk_image(FileOps& host, const std::string& path, int partition,
                                           std::function<DosTimestamp()> clock = dos_now,
                                           ImageUse use = ImageUse::edit);

// The message of a busy image: another run holds its lock.
extern const char* const kImageBusy;
// Another program (an emulator, a loop device) holds the image open for writing.
extern const char* const kImageHeldElsewhere;
// A block device mounted or opened exclusively by another program.
extern const char* const kDeviceInUse;

}  // namespace orbiconf::files::fat
