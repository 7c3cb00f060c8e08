#include "files/disk_formats/vhd_layout.hpp"

#include <cstring>

#include "files/disk_formats/big_endian.hpp"

namespace orbiconf::files::disk_formats {
namespace {

// The footer's fields.
constexpr std::size_t kFooterHeaderOffset = 16;
constexpr std::size_t kFooterCreator = 28;
constexpr std::size_t kFooterCurrentSize = 48;
constexpr std::size_t kFooterGeometry = 56;
constexpr std::size_t kFooterType = 60;
constexpr std::size_t kFooterChecksum = 64;

// The dynamic header's fields.
constexpr std::size_t kHeaderTableOffset = 16;
constexpr std::size_t kHeaderTableEntries = 28;
constexpr std::size_t kHeaderBlockSize = 32;
constexpr std::size_t kHeaderChecksum = 36;

// The largest geometry a footer holds: past it, the size is the footer's own.
constexpr std::uint64_t kMaxGeometrySectors = 65535ULL * 16 * 255;
// Blocks from one sector to 256 MiB (2 MiB by default everywhere).
constexpr std::uint32_t kLargestBlock = 256U << 20;
// 4 Mi entries: 8 TiB in blocks of 2 MiB, past the 2 TiB of the largest VHD.
constexpr std::uint64_t kLargestTable = std::uint64_t{1} << 22;

// Virtual PC and QEMU's first VHDs size the disk by its geometry (cylinders x heads x
// sectors); Hyper-V, Disk2vhd, XenServer and QEMU's newer ones by the footer's current size.
bool sized_by_footer(const std::uint8_t* creator) {
    static constexpr const char* kByFooter[] = {"win ", "qem2", "d2v ", "CTXS"};
    for (const char* name : kByFooter) {
        if (std::memcmp(creator, name, 4) == 0) return true;
    }
    return std::memcmp(creator, "tap\0", 4) == 0;
}

}  // namespace

bool has_footer_cookie(const std::uint8_t* bytes) {
    return std::memcmp(bytes, "conectix", 8) == 0;
}

std::uint32_t vhd_checksum(const std::uint8_t* bytes, std::size_t size, std::size_t checksum_at) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (i < checksum_at || i >= checksum_at + 4) sum += bytes[i];
    }
    return ~sum;
}

std::string read_vhd_footer(const std::uint8_t* bytes, VhdFooter& footer) {
    if (!has_footer_cookie(bytes)) return "pied d'image absent";
    if (get_be(bytes + kFooterChecksum, 4) !=
        vhd_checksum(bytes, kVhdFooterBytes, kFooterChecksum)) {
        return "somme de contrôle du pied d'image fausse";
    }
    const auto type = static_cast<std::uint32_t>(get_be(bytes + kFooterType, 4));
    if (type != static_cast<std::uint32_t>(VhdType::fixed) &&
        type != static_cast<std::uint32_t>(VhdType::dynamic) &&
        type != static_cast<std::uint32_t>(VhdType::differencing)) {
        return "type de disque inconnu";
    }
    footer.type = static_cast<VhdType>(type);
    footer.header_offset = get_be(bytes + kFooterHeaderOffset, 8);
    const std::uint64_t current = get_be(bytes + kFooterCurrentSize, 8);
    const std::uint64_t geometry_sectors = get_be(bytes + kFooterGeometry, 2) *
                                           get_be(bytes + kFooterGeometry + 2, 1) *
                                           get_be(bytes + kFooterGeometry + 3, 1);
    const bool by_geometry = !sized_by_footer(bytes + kFooterCreator) && geometry_sectors != 0 &&
                             geometry_sectors != kMaxGeometrySectors;
    footer.disk_bytes = by_geometry ? geometry_sectors * kVhdSectorBytes : current;
    if (footer.disk_bytes % kVhdSectorBytes != 0) return "taille du disque fausse";
    return "";
}

std::string read_vhd_header(const std::uint8_t* bytes, std::uint64_t disk_bytes,
                            VhdHeader& header) {
    if (std::memcmp(bytes, "cxsparse", 8) != 0) return "en-tête dynamique absent";
    if (get_be(bytes + kHeaderChecksum, 4) !=
        vhd_checksum(bytes, kVhdHeaderBytes, kHeaderChecksum)) {
        return "somme de contrôle de l'en-tête dynamique fausse";
    }
    header.table_offset = get_be(bytes + kHeaderTableOffset, 8);
    header.table_entries = static_cast<std::uint32_t>(get_be(bytes + kHeaderTableEntries, 4));
    header.block_bytes = static_cast<std::uint32_t>(get_be(bytes + kHeaderBlockSize, 4));
    const std::uint32_t block = header.block_bytes;
    if (block < kVhdSectorBytes || block > kLargestBlock || (block & (block - 1)) != 0) {
        return "taille de bloc fausse";
    }
    if (static_cast<std::uint64_t>(header.table_entries) * block < disk_bytes) {
        return "table d'allocation trop courte pour le disque";
    }
    // Entries past the disk's end are never used: only those of the disk are read.
    const std::uint64_t needed = (disk_bytes + block - 1) / block;
    if (needed > kLargestTable) return "table d'allocation trop grande";
    header.table_entries = static_cast<std::uint32_t>(needed);
    const std::uint32_t sectors = block / kVhdSectorBytes;
    const std::uint32_t bitmap = (sectors + 7) / 8;
    header.bitmap_bytes = (bitmap + kVhdSectorBytes - 1) / kVhdSectorBytes * kVhdSectorBytes;
    return "";
}

}  // namespace orbiconf::files::disk_formats
