#include <cerrno>
#include <memory>
#include <vector>

#include "files/fat_image/fat_volume.hpp"
#include "files/fat_image/long_names.hpp"
#include "files/file_names.hpp"

namespace orbiconf::files::fat {
namespace {

// A run of bytes of the volume that holds directory slots.
struct Span {
    std::uint64_t offset;
    std::uint64_t size;
};

// The bytes of a directory: the fixed root's region, or each cluster of its chain.
std::optional<std::vector<Span>> directory_spans(Volume& volume, DirectoryPlace directory) {
    const VolumeGeometry& g = volume.geometry;
    // Cluster 0 names the fixed root. A FAT32 root lies in clusters like any other directory, so 0
    // there is a fault.
    if (directory.first_cluster == 0) {
        if (g.type == FatType::fat32) {
            errno = EIO;
            return std::nullopt;
        }
        // With 512-byte sectors, a root at sector 19 and 224 entries of 32 bytes, the one span
        // starts at 9728 and is 7168 bytes long.
        return std::vector<Span>{{std::uint64_t{g.root_sector} * g.bytes_per_sector,
                                  std::uint64_t{g.root_entries} * kEntryBytes}};
    }
    const auto clusters = volume.fat.chain(directory.first_cluster);
    if (!clusters) return std::nullopt;
    std::vector<Span> spans;
    for (const std::uint32_t cluster : *clusters) {
        spans.push_back({g.cluster_offset(cluster), g.cluster_bytes()});
    }
    return spans;
}

// Calls visit(offset, raw) for each slot up to the end marker; visit returns false to stop.
template <typename Visit>
bool for_each_slot(Volume& volume, DirectoryPlace directory, Visit visit) {
    const auto spans = directory_spans(volume, directory);
    if (!spans) return false;
    for (const Span& span : *spans) {
        // Filled by the read: a directory's every lookup reads its clusters, and clearing
        // them first cost as much as the rest of the lookup.
        const auto size = static_cast<std::size_t>(span.size);
        const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        if (!volume.store.read(span.offset, bytes.get(), size)) return false;
        for (std::size_t at = 0; at + kEntryBytes <= size; at += kEntryBytes) {
            RawEntry raw;
            std::copy(bytes.get() + at, bytes.get() + at + kEntryBytes, raw.begin());
            if (!visit(span.offset + at, raw)) return true;
        }
    }
    return true;
}

bool is_dot_entry(const ShortName& name) {
    // A valid 8.3 name cannot start with a dot, so the first byte is enough to tell "." and "..".
    return name[0] == '.';
}

}  // namespace

DirectoryPlace root_directory(const Volume& volume) {
    return {volume.geometry.type == FatType::fat32 ? volume.geometry.root_cluster : 0};
}

namespace {

std::optional<std::vector<ListedEntry>> read_entries(Volume& volume, DirectoryPlace directory) {
    std::vector<ListedEntry> listed;
    LongNameCollector long_name;
    std::vector<std::uint64_t> long_slots;
    const bool read =
        for_each_slot(volume, directory, [&](std::uint64_t offset, const RawEntry& raw) {
            if (raw[0] == kEndOfDirectory) return false;
            if (raw[0] == kDeleted) {
                long_name.reset();
                long_slots.clear();
                return true;
            }
            if ((raw[11] & 0x3F) == attribute::long_name) {
                long_name.add(raw);
                long_slots.push_back(offset);
                return true;
            }
            const DirectoryEntry entry = decode_entry(raw, volume.geometry.type);
            if ((entry.attributes & attribute::volume_label) == 0 && !is_dot_entry(entry.name)) {
                ListedEntry item;
                item.entry = entry;
                item.offset = offset;
                if (auto name = long_name.name_for(entry.name)) {
                    item.name = std::move(*name);
                    item.long_name_slots = long_slots;
                } else {
                    item.name = display_short_name(entry);
                }
                listed.push_back(std::move(item));
            }
            long_name.reset();
            long_slots.clear();
            return true;
        });
    if (!read) return std::nullopt;
    return listed;
}

// The directory's entries, read again only when the store may answer otherwise; null on a
// fault.
const std::vector<ListedEntry>* listing(Volume& volume, DirectoryPlace directory) {
    const auto found = volume.listings.find(directory.first_cluster);
    if (found != volume.listings.end() && found->second.generation == volume.store.generation()) {
        return &found->second.entries;
    }
    auto entries = read_entries(volume, directory);
    if (!entries) return nullptr;
    Volume::Listing& kept = volume.listings[directory.first_cluster];
    kept.generation = volume.store.generation();
    kept.entries = std::move(*entries);
    return &kept.entries;
}

}  // namespace

std::optional<std::vector<ListedEntry>> list_entries(Volume& volume, DirectoryPlace directory) {
    const std::vector<ListedEntry>* entries = listing(volume, directory);
    if (entries == nullptr) return std::nullopt;
    return *entries;
}

std::optional<ListedEntry> find_entry(Volume& volume, DirectoryPlace directory,
                                      const std::string& name) {
    const std::vector<ListedEntry>* entries = listing(volume, directory);
    if (entries == nullptr) return std::nullopt;
    const auto short_name = to_short_name(name);
    const ListedEntry* found = nullptr;
    for (const ListedEntry& listed : *entries) {
        if (listed.name == name) return listed;
        if (found == nullptr && (equal_ignoring_case(listed.name, name) ||
                                 (short_name && listed.entry.name == *short_name))) {
            found = &listed;
        }
    }
    if (found == nullptr) {
        errno = ENOENT;
        return std::nullopt;
    }
    return *found;
}

std::optional<DirectoryEntry> read_entry(Volume& volume, std::uint64_t offset) {
    RawEntry raw;
    if (!volume.store.read(offset, raw.data(), raw.size())) return std::nullopt;
    return decode_entry(raw, volume.geometry.type);
}

bool write_entry(Volume& volume, std::uint64_t offset, const DirectoryEntry& entry) {
    RawEntry raw;
    if (!volume.store.read(offset, raw.data(), raw.size())) return false;
    encode_entry(entry, volume.geometry.type, raw);
    return volume.store.write(offset, raw.data(), raw.size());
}

std::optional<std::uint64_t> add_entry(Volume& volume, DirectoryPlace directory,
                                       const DirectoryEntry& entry) {
    std::optional<std::uint64_t> slot;
    std::optional<std::uint64_t> after_end;  // the slot after an end marker taken
    if (!for_each_slot(volume, directory, [&](std::uint64_t offset, const RawEntry& raw) {
            if (slot) {
                if (raw[0] != kEndOfDirectory) after_end = offset;
                return false;
            }
            if (raw[0] != kEndOfDirectory && raw[0] != kDeleted) return true;
            slot = offset;
            return raw[0] == kEndOfDirectory;
        })) {
        return std::nullopt;
    }
    // Nothing lies past an end marker: taking its slot moves the marker one slot on, so that
    // whatever bytes the slot after it holds never show as entries.
    if (after_end && !volume.store.write(*after_end, &kEndOfDirectory, 1)) return std::nullopt;
    if (!slot) {
        if (directory.first_cluster == 0) {
            errno = ENOSPC;
            return std::nullopt;
        }
        const auto clusters = volume.fat.chain(directory.first_cluster);
        if (!clusters) return std::nullopt;
        const auto added = volume.fat.extend(clusters->back(), 1);
        if (!added) return std::nullopt;
        const std::vector<std::uint8_t> zeros(volume.geometry.cluster_bytes(), 0);
        const std::uint64_t at = volume.geometry.cluster_offset(added->front());
        if (!volume.store.write(at, zeros.data(), zeros.size())) return std::nullopt;
        slot = at;
    }
    RawEntry raw{};
    encode_entry(entry, volume.geometry.type, raw);
    if (!volume.store.write(*slot, raw.data(), raw.size())) return std::nullopt;
    return slot;
}

bool remove_entry(Volume& volume, DirectoryPlace directory, const ListedEntry& listed) {
    // Whether the entry is the last before the end marker (or the directory's last slot).
    bool last = true;
    bool seen = false;
    if (!for_each_slot(volume, directory, [&](std::uint64_t offset, const RawEntry& raw) {
            if (seen) {
                last = raw[0] == kEndOfDirectory;
                return false;
            }
            seen = offset == listed.offset;
            return true;
        })) {
        return false;
    }
    // The last entry's slots become the end of the directory again, zero as they were before
    // it was written; any other entry is marked deleted, as DOS marks it.
    const RawEntry zeros{};
    std::vector<std::uint64_t> slots = listed.long_name_slots;
    slots.push_back(listed.offset);
    for (const std::uint64_t slot : slots) {
        // Zeroing starts at the first long-name slot, so the directory ends there: an entry with
        // two such slots gives back three. Marking deleted changes one byte per slot and leaves
        // the rest.
        if (!(last ? volume.store.write(slot, zeros.data(), zeros.size())
                   : volume.store.write(slot, &kDeleted, 1))) {
            return false;
        }
    }
    return true;
}

}  // namespace orbiconf::files::fat
