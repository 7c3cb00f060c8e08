/*
 * Maps byte ranges of a file onto its clusters. Each operation fetches the chain and checks it
 * against the size, then over_clusters cuts the range at cluster boundaries and passes the pieces
 * to the store. A write past the end resizes the file first. Size and first cluster change in the
 * caller's entry alone, so the caller must follow with write_entry for the directory to agree.
 */
#include "files/fat_image/file_data.hpp"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace orbiconf::files::fat {
namespace {

std::uint64_t clusters_for(const Volume& volume, std::uint64_t bytes) {
    const std::uint64_t cluster = volume.geometry.cluster_bytes();
    // Rounds up: with 512-byte clusters, 0 bytes need none, 512 need one and 513 need two.
    return (bytes + cluster - 1) / cluster;
}

// The file's chain, checked to hold at least its size.
std::optional<std::vector<std::uint32_t>> file_chain(Volume& volume, const DirectoryEntry& entry) {
    auto chain = volume.fat.chain(entry.first_cluster);
    if (!chain) return std::nullopt;
    // A chain longer than the size needs is accepted; a shorter one would send reads past its end.
    if (chain->size() < clusters_for(volume, entry.size)) {
        errno = EIO;
        return std::nullopt;
    }
    return chain;
}

// Moves bytes between the file's clusters and memory, cluster by cluster.
template <typename Transfer>
bool over_clusters(Volume& volume, const std::vector<std::uint32_t>& chain, std::uint64_t offset,
                   std::size_t size, Transfer transfer) {
    const std::uint64_t cluster_bytes = volume.geometry.cluster_bytes();
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        // With 4096-byte clusters, 8000 bytes from offset 5000 go as 3192 bytes at 904 in the
        // second cluster, 4096 in the third and 712 in the fourth.
        const std::size_t index = static_cast<std::size_t>(at / cluster_bytes);
        if (index >= chain.size()) {
            errno = EIO;
            return false;
        }
        const std::uint64_t within = at % cluster_bytes;
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, cluster_bytes - within));
        if (!transfer(volume.geometry.cluster_offset(chain[index]) + within, done, count)) {
            return false;
        }
        done += count;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> read_file_data(Volume& volume, const DirectoryEntry& entry,
                                          std::uint64_t offset, void* out, std::size_t size) {
    const auto chain = file_chain(volume, entry);
    if (!chain) return std::nullopt;
    // Comes after the chain check, so a read of no bytes still tells whether the file's clusters
    // hold its size.
    if (offset >= entry.size) return 0;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, entry.size - offset));
    auto* bytes = static_cast<std::uint8_t*>(out);
    if (!over_clusters(volume, *chain, offset, count,
                       [&](std::uint64_t at, std::size_t done, std::size_t n) {
                           return volume.store.read(at, bytes + done, n);
                       })) {
        return std::nullopt;
    }
    return count;
}

bool resize_file_data(Volume& volume, DirectoryEntry& entry, std::uint64_t length) {
    if (length > kLargestFile) {
        errno = EFBIG;
        return false;
    }
    auto chain = file_chain(volume, entry);
    if (!chain) return false;
    const std::uint64_t needed = clusters_for(volume, length);
    if (needed > chain->size()) {
        // 0 has extend start a new chain, as an empty file has no cluster to append to.
        const std::uint32_t last = chain->empty() ? 0 : chain->back();
        const auto added =
            volume.fat.extend(last, static_cast<std::size_t>(needed - chain->size()));
        if (!added) return false;
        // Must come before the insert, which makes the chain non-empty and would hide that the
        // file had no cluster.
        if (chain->empty()) entry.first_cluster = added->front();
        chain->insert(chain->end(), added->begin(), added->end());
    } else if (needed < chain->size()) {
        if (!volume.fat.truncate(*chain, static_cast<std::size_t>(needed))) return false;
        // What the transaction wrote in a cluster it frees again need never reach the image.
        for (std::size_t i = static_cast<std::size_t>(needed); i < chain->size(); ++i) {
            volume.store.take_back(volume.geometry.cluster_offset((*chain)[i]),
                                   volume.geometry.cluster_bytes());
        }
        chain->resize(static_cast<std::size_t>(needed));
        // A file without clusters must not point at one that has been freed and may go to another
        // file.
        if (needed == 0) entry.first_cluster = 0;
    }
    // Starts at the old size and not at the next cluster, to cover old bytes left in the last one.
    // Growing from 100 to 1000 bytes with 512-byte clusters clears 100 to 511, then 512 to 999.
    if (length > entry.size) {
        // One cluster of zeros serves every piece: no piece spans two clusters.
        const std::vector<std::uint8_t> zeros(volume.geometry.cluster_bytes(), 0);
        if (!over_clusters(volume, *chain, entry.size,
                           static_cast<std::size_t>(length - entry.size),
                           [&](std::uint64_t at, std::size_t, std::size_t n) {
                               return volume.store.write(at, zeros.data(), n);
                           })) {
            return false;
        }
    }
    // Set last, since the zeroing above still needs the old size.
    entry.size = static_cast<std::uint32_t>(length);
    return true;
}

bool write_file_data(Volume& volume, DirectoryEntry& entry, std::uint64_t offset, const void* bytes,
                     std::size_t size) {
    // Written as a subtraction so that offset + size cannot wrap round before it is compared.
    if (offset > kLargestFile || size > kLargestFile - offset) {
        errno = EFBIG;
        return false;
    }
    // Where offset lies past the old end, the resize also fills the gap with zeros.
    if (offset + size > entry.size && !resize_file_data(volume, entry, offset + size)) {
        return false;
    }
    // Fetched again because the resize may have added clusters.
    const auto chain = file_chain(volume, entry);
    if (!chain) return false;
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    return over_clusters(volume, *chain, offset, size,
                         [&](std::uint64_t at, std::size_t done, std::size_t n) {
                             return volume.store.write(at, in + done, n);
                         });
}

}  // namespace orbiconf::files::fat
