#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orbiconf::testing {

// A FAT12, FAT16 or FAT32 volume built byte by byte from the on-disk layout, for the tests
// of the image layer: a boot sector, two FAT copies, a fixed root directory (FAT32: a root
// of one cluster) and clusters handed out in order. Offsets are written out here, apart from
// the code under test.
class FatImageBuilder {
public:
    enum class Type { fat12_floppy, fat16, fat12_tiny };

    // The fields a volume is laid out from; entry_bits (12, 16 or 32) is the width of the
    // FAT entries written, whatever the cluster count makes of it.
    struct Layout {
        int entry_bits = 12;
        std::uint32_t total_sectors = 2880;
        std::uint32_t sectors_per_cluster = 1;
        std::uint32_t reserved_sectors = 1;
        std::uint32_t fat_sectors = 9;
        std::uint32_t root_entries = 224;  // 0 for FAT32
        std::uint8_t media = 0xF0;
    };

    // 1.44 MiB floppy: 2880 sectors, 1 per cluster, FATs of 9 sectors, 224 root entries.
    // FAT16: 8 MiB, 2 sectors per cluster, FATs of 32 sectors, 512 root entries.
    // Tiny FAT12 (the fuzz seeds): 64 KiB, 1 sector per cluster, FATs of 1 sector, 16 root
    // entries.
    explicit FatImageBuilder(Type type) : FatImageBuilder(layout_of(type)) {}

    // A volume of exactly clusters data clusters of one sector, its FATs as small as they
    // can be: FAT12 and FAT16 with a root of 512 entries, FAT32 with 32 reserved sectors.
    static Layout layout_for_clusters(int entry_bits, std::uint32_t clusters) {
        Layout layout;
        layout.entry_bits = entry_bits;
        layout.reserved_sectors = entry_bits == 32 ? 32 : 1;
        layout.root_entries = entry_bits == 32 ? 0 : 512;
        layout.media = 0xF8;
        const std::uint64_t fat_bits = (std::uint64_t{clusters} + 2) * std::uint64_t(entry_bits);
        layout.fat_sectors = static_cast<std::uint32_t>((fat_bits + 4095) / 4096);
        layout.total_sectors = layout.reserved_sectors + 2 * layout.fat_sectors +
                               layout.root_entries * 32 / 512 + clusters;
        return layout;
    }

    explicit FatImageBuilder(const Layout& layout)
        : bits_(layout.entry_bits),
          total_sectors_(layout.total_sectors),
          sectors_per_cluster_(layout.sectors_per_cluster),
          reserved_sectors_(layout.reserved_sectors),
          fat_sectors_(layout.fat_sectors),
          root_entries_(layout.root_entries) {
        bytes_.assign(std::size_t{total_sectors_} * 512, 0);
        std::uint8_t* boot = bytes_.data();
        boot[0] = 0xEB;
        boot[1] = bits_ == 32 ? 0x58 : 0x3C;
        boot[2] = 0x90;
        std::memcpy(boot + 3, "MSDOS5.0", 8);
        put16(11, 512);
        boot[13] = static_cast<std::uint8_t>(sectors_per_cluster_);
        put16(14, reserved_sectors_);
        boot[16] = 2;  // FAT copies
        put16(17, root_entries_);
        if (total_sectors_ < 0x10000) {
            put16(19, total_sectors_);
        } else {
            put32(32, total_sectors_);
        }
        boot[21] = layout.media;
        put16(24, 18);
        put16(26, 2);
        if (bits_ == 32) {
            put32(36, fat_sectors_);
            put32(44, 2);  // root cluster
            put16(48, 1);  // FSInfo sector
            put16(50, 6);  // backup boot sector
            boot[66] = 0x29;
            std::memcpy(boot + 71, "NO NAME    ", 11);
            std::memcpy(boot + 82, "FAT32   ", 8);
            put32(512, 0x41615252);  // FSInfo: signatures, counts unknown
            put32(512 + 484, 0x61417272);
            put32(512 + 488, 0xFFFFFFFF);
            put32(512 + 492, 0xFFFFFFFF);
            put32(512 + 508, 0xAA550000);
        } else {
            put16(22, fat_sectors_);
            boot[38] = 0x29;  // extended block
            std::memcpy(boot + 43, "NO NAME    ", 11);
            std::memcpy(boot + 54, bits_ == 12 ? "FAT12   " : "FAT16   ", 8);
        }
        boot[510] = 0x55;
        boot[511] = 0xAA;
        set_fat(0, bits_ == 12   ? 0xF00u | boot[21]
                   : bits_ == 16 ? 0xFF00u | boot[21]
                                 : 0x0FFFFF00u | boot[21]);
        set_fat(1, bits_ == 12 ? 0xFFF : bits_ == 16 ? 0xFFFF : 0x0FFFFFFF);
        if (bits_ == 32) take_clusters(1);  // the root directory, cluster 2
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::uint32_t cluster_bytes() const { return sectors_per_cluster_ * 512; }
    std::size_t fat_offset(int copy) const {
        return (reserved_sectors_ + std::size_t(copy) * fat_sectors_) * 512;
    }
    // The fixed root directory; FAT32's root cluster.
    std::size_t root_offset() const { return bits_ == 32 ? cluster_offset(2) : fat_offset(2); }
    std::size_t data_offset() const { return fat_offset(2) + std::size_t{root_entries_} * 32; }
    std::size_t cluster_offset(std::uint32_t cluster) const {
        return data_offset() + std::size_t(cluster - 2) * cluster_bytes();
    }
    std::uint32_t end_of_chain() const {
        return bits_ == 12 ? 0xFFF : bits_ == 16 ? 0xFFFF : 0x0FFFFFFF;
    }

    // The entry of a cluster in both FAT copies, or in one.
    void set_fat(std::uint32_t cluster, std::uint32_t value) {
        for (int copy = 0; copy < 2; ++copy) set_fat_copy(copy, cluster, value);
    }
    void set_fat_copy(int copy, std::uint32_t cluster, std::uint32_t value) {
        std::uint8_t* fat = bytes_.data() + fat_offset(copy);
        if (bits_ == 32) {
            for (std::uint32_t i = 0; i < 4; ++i) {
                fat[cluster * 4 + i] = static_cast<std::uint8_t>(value >> (8 * i));
            }
            return;
        }
        if (bits_ == 16) {
            fat[cluster * 2] = static_cast<std::uint8_t>(value);
            fat[cluster * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
            return;
        }
        std::uint8_t* pair = fat + cluster + cluster / 2;
        if (cluster % 2 == 0) {
            pair[0] = static_cast<std::uint8_t>(value);
            pair[1] = static_cast<std::uint8_t>((pair[1] & 0xF0) | ((value >> 8) & 0x0F));
        } else {
            pair[0] = static_cast<std::uint8_t>((pair[0] & 0x0F) | ((value << 4) & 0xF0));
            pair[1] = static_cast<std::uint8_t>(value >> 4);
        }
    }
    std::uint32_t fat(int copy, std::uint32_t cluster) const {
        const std::uint8_t* table = bytes_.data() + fat_offset(copy);
        const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(table[i]); };
        if (bits_ == 32) {
            return at(cluster * 4) | (at(cluster * 4 + 1) << 8) | (at(cluster * 4 + 2) << 16) |
                   (at(cluster * 4 + 3) << 24);
        }
        if (bits_ == 16) return at(cluster * 2) | (at(cluster * 2 + 1) << 8);
        const std::uint32_t pair = at(cluster + cluster / 2) | (at(cluster + cluster / 2 + 1) << 8);
        return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
    }

    // The next clusters handed out start at cluster.
    void skip_to(std::uint32_t cluster) { next_cluster_ = cluster; }

    // A file's entry in the next free slot of a directory (0: the root) and its clusters
    // taken in order; short_name is 11 bytes, "PRINTER SYS". The entry's offset.
    std::size_t add_file(std::uint32_t directory, const char* short_name, const std::string& data,
                         std::uint8_t attributes = 0x20) {
        const std::size_t clusters = (data.size() + cluster_bytes() - 1) / cluster_bytes();
        const std::uint32_t first = clusters == 0 ? 0 : take_clusters(clusters);
        for (std::size_t i = 0; i < data.size(); ++i) {
            bytes_[cluster_offset(first) + i] = static_cast<std::uint8_t>(data[i]);
        }
        return add_entry(directory, short_name, attributes, first,
                         static_cast<std::uint32_t>(data.size()));
    }

    // A subdirectory of one cluster with its "." and ".." entries; its cluster.
    std::uint32_t add_directory(std::uint32_t parent, const char* short_name) {
        const std::uint32_t cluster = take_clusters(1);
        add_entry(parent, short_name, 0x10, cluster, 0);
        add_entry(cluster, ".          ", 0x10, cluster, 0);
        add_entry(cluster, "..         ", 0x10, parent, 0);
        return cluster;
    }

    // A long name (ASCII, up to 26 characters) in the slots before the next entry.
    void add_long_name(std::uint32_t directory, const std::string& name, const char* short_name) {
        std::uint8_t sum = 0;
        for (int i = 0; i < 11; ++i) {
            sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) +
                                            static_cast<std::uint8_t>(short_name[i]));
        }
        const std::size_t pieces = (name.size() + 12) / 13;
        for (std::size_t piece = pieces; piece >= 1; --piece) {
            std::uint8_t* slot = bytes_.data() + next_slot(directory);
            slot[0] = static_cast<std::uint8_t>(piece | (piece == pieces ? 0x40 : 0));
            slot[11] = 0x0F;
            slot[13] = sum;
            static const int kPlaces[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
            for (std::size_t i = 0; i < 13; ++i) {
                const std::size_t at = (piece - 1) * 13 + i;
                const std::uint16_t c = at < name.size()    ? static_cast<std::uint8_t>(name[at])
                                        : at == name.size() ? 0
                                                            : 0xFFFF;
                slot[kPlaces[i]] = static_cast<std::uint8_t>(c);
                slot[kPlaces[i] + 1] = static_cast<std::uint8_t>(c >> 8);
            }
        }
    }

    std::size_t add_entry(std::uint32_t directory, const char* short_name, std::uint8_t attributes,
                          std::uint32_t first, std::uint32_t size) {
        const std::size_t at = next_slot(directory);
        std::uint8_t* slot = bytes_.data() + at;
        std::memcpy(slot, short_name, 11);
        slot[11] = attributes;
        put16(at + 14, 0x6000);  // created 12:00:00
        put16(at + 16, 0x2821);  // on 1 January 2000
        put16(at + 22, 0x6000);
        put16(at + 24, 0x2821);
        put16(at + 20, bits_ == 32 ? first >> 16 : 0);
        put16(at + 26, static_cast<std::uint16_t>(first));
        put16(at + 28, static_cast<std::uint16_t>(size));
        put16(at + 30, static_cast<std::uint16_t>(size >> 16));
        return at;
    }

    std::uint32_t take_clusters(std::size_t count) {
        const std::uint32_t first = next_cluster_;
        for (std::size_t i = 0; i < count; ++i) {
            set_fat(next_cluster_, i + 1 < count ? next_cluster_ + 1 : end_of_chain());
            ++next_cluster_;
        }
        return first;
    }

private:
    static Layout layout_of(Type type) {
        Layout layout;
        if (type == Type::fat16) {
            layout = {16, 16384, 2, 1, 32, 512, 0xF8};
        } else if (type == Type::fat12_tiny) {
            layout = {12, 128, 1, 1, 1, 16, 0xF8};
        }
        return layout;
    }
    void put16(std::size_t at, std::uint32_t value) {
        bytes_[at] = static_cast<std::uint8_t>(value);
        bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void put32(std::size_t at, std::uint32_t value) {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    }
    std::size_t next_slot(std::uint32_t directory) {
        const bool fixed_root = directory == 0 && bits_ != 32;
        if (directory == 0 && bits_ == 32) directory = 2;
        const std::size_t start = fixed_root ? root_offset() : cluster_offset(directory);
        const std::size_t end =
            fixed_root ? data_offset() : cluster_offset(directory) + cluster_bytes();
        for (std::size_t at = start; at < end; at += 32) {
            if (bytes_[at] == 0) return at;
        }
        return end;  // full: the tests never fill one
    }

    int bits_;
    std::uint32_t total_sectors_, sectors_per_cluster_, reserved_sectors_, fat_sectors_,
        root_entries_;
    std::uint32_t next_cluster_ = 2;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace orbiconf::testing
