#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "files/fat_image/directory_entry.hpp"
#include "files/fat_image/fat_volume.hpp"

namespace orbiconf::files::fat {

// The largest file FAT can describe: its size is 32 bits.
constexpr std::uint64_t kLargestFile = 0xFFFFFFFFu;

// Reads up to size bytes of the file from offset; the count (0 at or past its end), or
// nullopt (errno EIO) when its clusters do not hold its size.
std::optional<std::size_t> read_file_data(Volume& volume, const DirectoryEntry& entry,
                                          std::uint64_t offset, void* out, std::size_t size);

// Gives the file length bytes: clusters taken first-free or freed, the bytes past the old
// end zero. entry's first cluster and size follow; the entry itself is not written.
[[nodiscard]] bool resize_file_data(Volume& volume, DirectoryEntry& entry, std::uint64_t length);

// Writes size bytes at offset, the file grown as needed.
[[nodiscard]] bool write_file_data(Volume& volume, DirectoryEntry& entry, std::uint64_t offset,
                                   const void* bytes, std::size_t size);

}  // namespace orbiconf::files::fat
