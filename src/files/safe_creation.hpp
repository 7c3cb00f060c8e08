#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::files {

enum class CreationOutcome {
    created,
    not_created,   // the name is taken (errno EEXIST) or no file can be made there
    no_content,    // the content callback failed
    not_written,   // writing, syncing or putting the file in place failed
    no_dos_names,  // the directory is on a FAT driver that gives new files no 8.3 name
    device_name,   // the name is one DOS keeps for a device (AUX.DAT): DOS could not open it
};

// Creates the file name, with mode 0666 less the umask, holding the bytes that content puts
// in its vector. The file appears only when complete: it is written and synced under a
// hidden temporary name beside it, then put in place with renameat2(RENAME_NOREPLACE), or
// with link() where that is refused as unsupported, or, where both are refused (FAT), by
// writing the new name itself, made with O_EXCL, under a journal that names it, so that a
// creation cut there leaves no file once the name is next looked at (an interrupted one is
// undone by recover_interrupted_writes); none of them replaces anything. Every new file is
// read back before it counts as created. Refused (no_dos_names) in a directory of a FAT
// driver that would give the new file no 8.3 name, which DOS could not open, and (errno
// EINVAL, device_name) on every system for a name DOS keeps for a device. Refused
// (errno EEXIST) when the directory holds an entry of that name in any letter case, and
// when the directory cannot be listed. The temporary is made before content is called, so
// a name that cannot be created is known before anything is read. On any failure no file
// of that name is left behind.
[[nodiscard]] CreationOutcome create_file_with(
    FileOps& files, const std::string& name,
    const std::function<bool(std::vector<std::uint8_t>&)>& content);

}  // namespace orbiconf::files
