#pragma once

#include <optional>
#include <string>

#include "files/file_names.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files {

// The identity of a data file, which names its journal: on FAT, where the system tells
// them, the volume's serial number and the path inside the volume in upper case ("fat
// 1A2B3C4D /ORBI/PRINTER.SYS"), the same for a mount of the volume and for the disk image
// that holds it; elsewhere the device and the real path. parts names the file by its real
// path (symlinks resolved); the file need not exist, its directory must. nullopt (errno)
// when the directory cannot be opened or its path resolved.
std::optional<std::string> file_identity(FileOps& files, const NameParts& parts);

// Where the journal of a data file lives.
struct JournalPlace {
    std::string path;       // the journal itself
    std::string directory;  // the directory that holds it, synced after each change of it
    std::string identity;   // the file's identity (file_identity); empty for one beside it
};

// The journal of parts' file: in the state directory, named after the file's identity
// ("HASH.PRINTER.SYS.orbiconf-journal"), off the file's own disk, which on FAT has no
// journal of its own; beside the file (".PRINTER.SYS.orbiconf-journal") only where no
// state directory can be written. nullopt (errno) when the identity cannot be had.
std::optional<JournalPlace> journal_place(FileOps& files, const NameParts& parts);

// The journal beside parts' file, where it goes without a state directory (and where
// earlier versions kept it).
JournalPlace journal_place_beside(const NameParts& parts);

}  // namespace orbiconf::files
