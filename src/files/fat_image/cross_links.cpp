#include "files/fat_image/cross_links.hpp"

#include <algorithm>
#include <set>

namespace orbiconf::files::fat {
namespace {

// Whether an entry other than the file's own starts inside its clusters, anywhere in the
// tree; each directory is listed once, so that a directory that lists an ancestor of its
// own cannot make the walk go round.
std::optional<bool> entry_starts_inside(Volume& volume, std::uint64_t entry_offset,
                                        const std::vector<std::uint32_t>& sorted) {
    const auto inside = [&](std::uint32_t cluster) {
        return std::binary_search(sorted.begin(), sorted.end(), cluster);
    };
    const DirectoryPlace root = root_directory(volume);
    if (inside(root.first_cluster)) return true;
    std::vector<DirectoryPlace> waiting{root};
    std::set<std::uint32_t> listed{root.first_cluster};
    while (!waiting.empty()) {
        const DirectoryPlace directory = waiting.back();
        waiting.pop_back();
        const auto entries = list_entries(volume, directory);
        if (!entries) {
            if (directory == root) return std::nullopt;
            continue;
        }
        for (const ListedEntry& item : *entries) {
            const std::uint32_t first = item.entry.first_cluster;
            if (item.offset != entry_offset && first != 0 && inside(first)) return true;
            if (item.entry.is_directory() && volume.fat.valid_cluster(first) &&
                listed.insert(first).second) {
                waiting.push_back({first});
            }
        }
    }
    return false;
}

}  // namespace

std::optional<bool> is_cross_linked(Volume& volume, std::uint64_t entry_offset,
                                    const std::vector<std::uint32_t>& chain) {
    if (chain.empty()) return false;
    std::vector<std::uint32_t> sorted = chain;
    std::sort(sorted.begin(), sorted.end());
    const auto inside = [&](std::uint32_t cluster) {
        return std::binary_search(sorted.begin(), sorted.end(), cluster);
    };
    // Within the chain each cluster points to the next; from outside it, none may point in.
    bool joined = false;
    const std::uint32_t lowest = sorted.front();
    const std::uint32_t highest = sorted.back();
    if (!volume.fat.for_each_piece(
            [&](std::uint32_t first, const std::vector<std::uint32_t>& values) {
                for (std::size_t i = 0; i < values.size() && !joined; ++i) {
                    const std::uint32_t value = values[i];
                    if (value < lowest || value > highest || !inside(value)) continue;
                    joined = !inside(first + static_cast<std::uint32_t>(i));
                }
            })) {
        return std::nullopt;
    }
    if (joined) return true;
    return entry_starts_inside(volume, entry_offset, sorted);
}

}  // namespace orbiconf::files::fat
