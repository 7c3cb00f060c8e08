#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/disk_formats/vhd_layout.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files::disk_formats {

// A VHD file seen as the raw disk it holds, through the file operations of its host file.
// A fixed disk is its bytes followed by the footer. In a dynamic disk each block is
// unallocated (it reads as zeros) or allocated (its sectors read from the file, but for
// those its bitmap marks absent, which read as zeros). A write of anything but zeros into
// an unallocated block allocates it at the end of the file, in three synced steps that
// each leave a sound VHD: (1) the footer written again past the new block's end, (2) the
// block's bitmap (every sector present) and bytes written where the footer was, (3) the
// table's entry set. Until (3) the disk reads as before; a cut leaves at most unused bytes
// before the footer, which the next allocation reuses, or (cut in (1)) torn bytes after
// the old footer, which the next open removes.
class VhdDisk {
public:
    // Reads and checks the footer (for a dynamic disk its header and table too); null and
    // the reason (French, whole) when the file is not a VHD this layer can edit.
    static std::unique_ptr<VhdDisk> open(FileOps& host, int fd, std::string& fault);

    // The descriptor of the same file the next calls go through.
    void go_through(int fd) { fd_ = fd; }
    std::uint64_t size() const { return disk_bytes_; }
    // As pread and pwrite on the raw disk, with their errno: a read past its end is short,
    // a write past it fails with ENOSPC.
    ssize_t read(void* out, std::size_t size, std::uint64_t offset);
    ssize_t write(const void* in, std::size_t size, std::uint64_t offset);

    VhdDisk(FileOps& host, int fd) : host_(host), fd_(fd) {}

private:
    // The footer, and for a dynamic disk its header and table; the reason, or "".
    std::string read_structures();
    std::string read_dynamic_parts();
    std::string read_table();
    bool find_footer_of_cut_allocation(std::uint64_t file_bytes);
    bool read_in_block(std::uint32_t block, std::uint32_t within, std::uint8_t* out,
                       std::uint32_t count);
    bool write_in_block(std::uint32_t block, std::uint32_t within, const std::uint8_t* in,
                        std::uint32_t count);
    bool allocate(std::uint32_t block, std::uint32_t within, const std::uint8_t* in,
                  std::uint32_t count);
    // Calls piece(block, offset in the block, bytes done, count) for each block's part of
    // the range, in order, until one answers false.
    template <typename Piece>
    bool each_block_piece(std::uint64_t offset, std::size_t size, Piece piece) const;
    // The block's bitmap, read once; null on a read error.
    std::vector<std::uint8_t>* bitmap(std::uint32_t block);
    std::uint64_t block_start(std::uint32_t block) const {
        return std::uint64_t{table_[block]} * kVhdSectorBytes + header_.bitmap_bytes;
    }

    FileOps& host_;
    int fd_;
    VhdFooter footer_;
    std::vector<std::uint8_t> footer_bytes_;
    std::uint64_t footer_offset_ = 0;  // where the footer lies, at the end of the file
    std::uint64_t next_block_at_ = 0;  // past the header, the table and every block
    std::uint64_t disk_bytes_ = 0;
    VhdHeader header_;  // dynamic disks only
    std::vector<std::uint32_t> table_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> bitmaps_;
};

}  // namespace orbiconf::files::disk_formats
