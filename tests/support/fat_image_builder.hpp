#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orbiconf::testing {

// A FAT12 or FAT16 volume built byte by byte from the on-disk layout, for the tests of the
// image layer: a boot sector, two FAT copies, a fixed root directory and clusters handed out
// in order. Offsets are written out here, apart from the code under test.
class FatImageBuilder {
public:
    enum class Type { fat12_floppy, fat16, fat12_tiny };

    explicit FatImageBuilder(Type type) : type_(type) {
        // 1.44 MiB floppy: 2880 sectors, 1 per cluster, FATs of 9 sectors, 224 root entries.
        // FAT16: 8 MiB, 2 sectors per cluster, FATs of 32 sectors, 512 root entries.
        // Tiny FAT12 (the fuzz seeds): 64 KiB, 1 sector per cluster, FATs of 1 sector, 16
        // root entries.
        const bool tiny = type == Type::fat12_tiny;
        const bool floppy = type == Type::fat12_floppy;
        const bool fat12 = type != Type::fat16;
        total_sectors_ = tiny ? 128 : floppy ? 2880 : 16384;
        sectors_per_cluster_ = type == Type::fat16 ? 2 : 1;
        fat_sectors_ = tiny ? 1 : floppy ? 9 : 32;
        root_entries_ = tiny ? 16 : floppy ? 224 : 512;
        if (tiny) type_ = Type::fat12_floppy;  // FAT12 entries, as the floppy's
        bytes_.assign(std::size_t{total_sectors_} * 512, 0);
        std::uint8_t* boot = bytes_.data();
        boot[0] = 0xEB;
        boot[1] = 0x3C;
        boot[2] = 0x90;
        std::memcpy(boot + 3, "MSDOS5.0", 8);
        put16(11, 512);
        boot[13] = static_cast<std::uint8_t>(sectors_per_cluster_);
        put16(14, 1);  // reserved sectors
        boot[16] = 2;  // FAT copies
        put16(17, root_entries_);
        put16(19, total_sectors_);
        boot[21] = floppy ? 0xF0 : 0xF8;
        put16(22, fat_sectors_);
        put16(24, 18);
        put16(26, 2);
        boot[38] = 0x29;  // extended block
        std::memcpy(boot + 43, "NO NAME    ", 11);
        std::memcpy(boot + 54, fat12 ? "FAT12   " : "FAT16   ", 8);
        boot[510] = 0x55;
        boot[511] = 0xAA;
        set_fat(0, fat12 ? 0xF00u | boot[21] : 0xFFF8);
        set_fat(1, fat12 ? 0xFFF : 0xFFFF);
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::uint32_t cluster_bytes() const { return sectors_per_cluster_ * 512; }
    std::size_t fat_offset(int copy) const { return 512 + std::size_t(copy) * fat_sectors_ * 512; }
    std::size_t root_offset() const { return fat_offset(2); }
    std::size_t data_offset() const { return root_offset() + std::size_t{root_entries_} * 32; }
    std::size_t cluster_offset(std::uint32_t cluster) const {
        return data_offset() + std::size_t(cluster - 2) * cluster_bytes();
    }
    std::uint32_t end_of_chain() const { return type_ == Type::fat12_floppy ? 0xFFF : 0xFFFF; }

    // The entry of a cluster in both FAT copies.
    void set_fat(std::uint32_t cluster, std::uint32_t value) {
        for (int copy = 0; copy < 2; ++copy) {
            std::uint8_t* fat = bytes_.data() + fat_offset(copy);
            if (type_ == Type::fat16) {
                fat[cluster * 2] = static_cast<std::uint8_t>(value);
                fat[cluster * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
                continue;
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
    }
    std::uint32_t fat(int copy, std::uint32_t cluster) const {
        const std::uint8_t* table = bytes_.data() + fat_offset(copy);
        const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(table[i]); };
        if (type_ == Type::fat16) return at(cluster * 2) | (at(cluster * 2 + 1) << 8);
        const std::uint32_t pair = at(cluster + cluster / 2) | (at(cluster + cluster / 2 + 1) << 8);
        return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
    }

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
    void put16(std::size_t at, std::uint32_t value) {
        bytes_[at] = static_cast<std::uint8_t>(value);
        bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::size_t next_slot(std::uint32_t directory) {
        const std::size_t start = directory == 0 ? root_offset() : cluster_offset(directory);
        const std::size_t end =
            directory == 0 ? data_offset() : cluster_offset(directory) + cluster_bytes();
        for (std::size_t at = start; at < end; at += 32) {
            if (bytes_[at] == 0) return at;
        }
        return end;  // full: the tests never fill one
    }

    Type type_;
    std::uint32_t total_sectors_, sectors_per_cluster_, fat_sectors_, root_entries_;
    std::uint32_t next_cluster_ = 2;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace orbiconf::testing
