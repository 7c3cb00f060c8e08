#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::files {

// The file as a save found it and as it is to be.
struct InPlaceChange {
    const std::string& target;                // the real file (symlinks resolved)
    const struct stat& file;                  // the file read: it must still be the one named
    const std::vector<std::uint8_t>& before;  // its whole content as read
    const std::vector<std::uint8_t>& after;   // before with the region laid over it
    std::size_t offset;                       // where the region starts
    std::size_t size;                         // its length
};

// Writes the region into the file where it stands, as MS-DOS does, so that the file keeps
// its directory entry, under a rollback journal beside it: the journal of the old bytes is
// written and synced first, the region then written through a descriptor of its own and
// synced, the file read back through another and compared, and the journal removed. Where
// the write, its sync or the comparison fails, the old bytes are put back (the file cut back
// to its old length) and the journal removed; where even that fails, the journal stays for
// the next load to finish. No journal, no write: false with nothing touched where the
// journal cannot be written (a full disk or a full root directory). False on any failure;
// when only the last directory sync fails the new bytes are in place.
[[nodiscard]] bool write_in_place_under_journal(FileOps& files, const InPlaceChange& change);

}  // namespace orbiconf::files
