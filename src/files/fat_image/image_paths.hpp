#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/fat_image/fat_volume.hpp"

namespace orbiconf::files::fat {

// A path inside the image: its components after "." and ".." are taken, '/' and '\' both
// separating them, relative paths starting from the current directory's components.
std::vector<std::string> path_components(const std::vector<std::string>& current,
                                         const std::string& path);

std::string joined_path(const std::vector<std::string>& components);

// What a path names in the volume.
struct Located {
    bool exists = false;
    bool is_directory = false;
    DirectoryPlace parent;              // the directory that holds it (the root for the root)
    DirectoryPlace directory;           // when it is a directory
    std::optional<ListedEntry> listed;  // its entry; none for the root
    // Its components as the volume spells them; the last one as given when it is missing.
    std::vector<std::string> components;
};

// nullopt, with errno, when a directory on the way is missing (ENOENT), is a file
// (ENOTDIR) or is faulty (EIO); an empty path is ENOENT.
std::optional<Located> locate(Volume& volume, const std::vector<std::string>& current,
                              const std::string& path);

}  // namespace orbiconf::files::fat
