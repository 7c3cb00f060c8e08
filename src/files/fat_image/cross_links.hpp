#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "files/fat_image/fat_volume.hpp"

namespace orbiconf::files::fat {

// Whether a cluster of chain, the chain of the file whose short entry lies at entry_offset,
// is also used elsewhere on the volume, as fsck calls a file cross-linked: another chain
// running into it (a FAT entry outside it that points into it), or another entry of any
// directory (the FAT32 root included) whose first cluster lies in it. One pass over the FAT
// in use and one over the directory tree; a subdirectory that cannot be read is passed
// over (it is refused itself when reached). nullopt (errno) when the FAT or the root cannot
// be read.
std::optional<bool> is_cross_linked(Volume& volume, std::uint64_t entry_offset,
                                    const std::vector<std::uint32_t>& chain);

}  // namespace orbiconf::files::fat
