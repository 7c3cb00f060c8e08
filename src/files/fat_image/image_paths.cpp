/*
 * Turns a path string into a place in the volume, in two steps. The text is first reduced to plain
 * components without touching the volume; locate then walks them down from the root, one directory
 * lookup per component, keeping the directory reached so far in its result. Failures come back as
 * nullopt with the reason in errno, so errno must survive from the failing call to the caller.
 */
#include "files/fat_image/image_paths.hpp"

#include <cerrno>

namespace orbiconf::files::fat {
namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// The directory a listed subdirectory entry opens; a directory without clusters is faulty.
std::optional<DirectoryPlace> directory_of(const ListedEntry& listed) {
    if (!listed.entry.is_directory()) {
        errno = ENOTDIR;
        return std::nullopt;
    }
    if (listed.entry.first_cluster == 0) {
        errno = EIO;
        return std::nullopt;
    }
    return DirectoryPlace{listed.entry.first_cluster};
}

}  // namespace

std::vector<std::string> path_components(const std::vector<std::string>& current,
                                         const std::string& path) {
    std::vector<std::string> components;
    if (path.empty() || !is_separator(path[0])) components = current;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end])) ++end;
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // Taken on the text alone, so "NONE/../A" gives A even if NONE does not exist; at the
            // root, ".." stays there.
            if (!components.empty()) components.pop_back();
        } else if (!part.empty() && part != ".") {
            components.push_back(part);
        }
        start = end + 1;
    }
    return components;
}

std::string joined_path(const std::vector<std::string>& components) {
    if (components.empty()) return "/";
    std::string path;
    for (const std::string& part : components) path += "/" + part;
    return path;
}

std::optional<Located> locate(Volume& volume, const std::vector<std::string>& current,
                              const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    const std::vector<std::string> wanted = path_components(current, path);
    Located located;
    located.exists = true;
    located.is_directory = true;
    located.parent = root_directory(volume);
    located.directory = located.parent;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const bool last = i + 1 == wanted.size();
        auto listed = find_entry(volume, located.directory, wanted[i]);
        if (!listed) {
            // Only a missing last component is a result; a missing directory on the way, or
            // another error, fails with find_entry's errno.
            if (errno != ENOENT || !last) return std::nullopt;
            located.parent = located.directory;
            located.exists = false;
            located.is_directory = false;
            located.components.push_back(wanted[i]);
            return located;
        }
        located.parent = located.directory;
        located.components.push_back(listed->name);
        // A file ends the walk only as the last component; earlier, directory_of refuses it with
        // ENOTDIR.
        if (last && !listed->entry.is_directory()) {
            located.is_directory = false;
            located.listed = std::move(listed);
            return located;
        }
        const auto inner = directory_of(*listed);
        if (!inner) return std::nullopt;
        located.directory = *inner;
        // Moved only now, since directory_of and the name above still read it.
        located.listed = std::move(listed);
    }
    return located;
}

}  // namespace orbiconf::files::fat
