#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orbiconf::network {

inline constexpr std::size_t kNetworkConfigSize = 28;
inline constexpr std::size_t kSignatureEntrySize = 44;
inline constexpr int kSignatureRecords = 16;
// The part of OC3.DAT the editor reads and writes; bytes after it are never touched.
inline constexpr std::size_t kNetworkFileSize =
    kNetworkConfigSize + kSignatureRecords * kSignatureEntrySize;  // 732
inline constexpr int kDiskCount = 10;                              // ORBICLASSE disks 0 to 9
inline constexpr int kDriveCount = 10;                             // MS-DOS drives A to J
inline constexpr int kPrinterPorts = 4;

// The header of OC3.DAT, 28 bytes in file order.
struct NetworkConfig {
    std::array<std::uint8_t, kNetworkConfigSize> bytes{};

    static constexpr std::size_t kPreservedOffset = 0;  // 2 bytes, never interpreted
    static constexpr std::size_t kReturnDiskOffset = 2;
    static constexpr std::size_t kReturnNameOffset = 3;
    static constexpr std::size_t kReturnNameSize = 8;
    static constexpr std::size_t kPrinterConnectedOffset = 11;  // 4 bytes, :0 to :3
    static constexpr std::size_t kDiskMapOffset = 15;           // 10 DriveCode bytes
    static constexpr std::size_t kSpoolDiskOffset = 25;
    static constexpr std::size_t kPrintOptionsOffset = 26;
    static constexpr std::size_t kSignatureCountOffset = 27;

    static constexpr std::uint8_t kNoTitlePage = 0x10;
    static constexpr std::uint8_t kNoFormFeed = 0x20;

    // Disk numbers are stored as the number + 1 (0: none).
    std::uint8_t& return_disk() { return bytes[kReturnDiskOffset]; }
    std::uint8_t return_disk() const { return bytes[kReturnDiskOffset]; }
    std::uint8_t* return_name() { return &bytes[kReturnNameOffset]; }
    const std::uint8_t* return_name() const { return &bytes[kReturnNameOffset]; }
    // printer 0 to 3: 1 connected, anything else not.
    std::uint8_t& printer_connected(int printer) {
        return bytes[kPrinterConnectedOffset + static_cast<std::size_t>(printer)];
    }
    std::uint8_t printer_connected(int printer) const {
        return bytes[kPrinterConnectedOffset + static_cast<std::size_t>(printer)];
    }
    // disk 0 to 9: the DriveCode of the MS-DOS drive that holds it.
    std::uint8_t& disk_map(int disk) {
        return bytes[kDiskMapOffset + static_cast<std::size_t>(disk)];
    }
    std::uint8_t disk_map(int disk) const {
        return bytes[kDiskMapOffset + static_cast<std::size_t>(disk)];
    }
    std::uint8_t& spool_disk() { return bytes[kSpoolDiskOffset]; }
    std::uint8_t spool_disk() const { return bytes[kSpoolDiskOffset]; }
    std::uint8_t& print_options() { return bytes[kPrintOptionsOffset]; }
    std::uint8_t print_options() const { return bytes[kPrintOptionsOffset]; }
    std::uint8_t& signature_count() { return bytes[kSignatureCountOffset]; }
    std::uint8_t signature_count() const { return bytes[kSignatureCountOffset]; }

    bool no_title_page() const { return (print_options() & kNoTitlePage) != 0; }
    bool no_form_feed() const { return (print_options() & kNoFormFeed) != 0; }
    // Only the one bit changes: the six others are written back as read.
    void set_no_title_page(bool set) { set_option(kNoTitlePage, set); }
    void set_no_form_feed(bool set) { set_option(kNoFormFeed, set); }

private:
    void set_option(std::uint8_t bit, bool set) {
        print_options() =
            static_cast<std::uint8_t>(set ? print_options() | bit : print_options() & ~bit);
    }
};
static_assert(sizeof(NetworkConfig) == kNetworkConfigSize);

// One signature record, 44 bytes: the ROM's 32 bytes, then the file reference it loads.
struct SignatureEntry {
    std::array<std::uint8_t, kSignatureEntrySize> bytes{};

    static constexpr std::size_t kSignatureOffset = 0;
    static constexpr std::size_t kSignatureSize = 32;
    static constexpr std::size_t kDriveOffset = 32;  // drive digit + 1
    static constexpr std::size_t kFileNameOffset = 33;
    static constexpr std::size_t kFileNameSize = 8;  // space filled
    static constexpr std::size_t kFileExtOffset = 41;
    static constexpr std::size_t kFileExtSize = 3;

    bool operator==(const SignatureEntry&) const = default;
};
static_assert(sizeof(SignatureEntry) == kSignatureEntrySize);

// The 16 records of the file, those past the count included.
using SignatureRecords = std::array<SignatureEntry, kSignatureRecords>;

// The signatures the list shows and edits: signature_count, which may lie above the 16
// records in a file from elsewhere, kept to them.
inline int listed_signatures(const NetworkConfig& config) {
    return config.signature_count() < kSignatureRecords ? config.signature_count()
                                                        : kSignatureRecords;
}

enum class DriveType { none, floppy, ram, hard };

// One byte naming an MS-DOS drive and its type: bits 0 to 5 the drive number (1 to 10 for
// A to J), bits 6 and 7 the type (00 floppy, 01 RAM, 10 hard disk); 0 is no drive.
struct DriveCode {
    std::uint8_t code = 0;

    static constexpr std::uint8_t kTypeFloppy = 0x00;
    static constexpr std::uint8_t kTypeRam = 0x40;
    static constexpr std::uint8_t kTypeHard = 0x80;
    static constexpr std::uint8_t kNumberMask = 0x3F;

    static DriveCode of(int drive, DriveType type) {
        if (type == DriveType::none) return DriveCode{};
        const std::uint8_t bits = type == DriveType::floppy ? kTypeFloppy
                                  : type == DriveType::ram  ? kTypeRam
                                                            : kTypeHard;
        return DriveCode{static_cast<std::uint8_t>(bits | (drive + 1))};
    }

    bool is_none() const { return code == 0; }
    // A drive A to J with one of the three types: the only codes usable as an index.
    bool is_valid_drive() const {
        const int number = code & kNumberMask;
        return number >= 1 && number <= kDriveCount && (code & 0xC0) != 0xC0;
    }
    // 0 to 9 for A to J; only for a valid drive.
    int drive_index() const { return (code & kNumberMask) - 1; }
    // The type as the disk page reads it: below 0x10 floppy, from 0x80 hard disk, else RAM.
    DriveType type() const {
        if (code == 0) return DriveType::none;
        if (code < 0x10) return DriveType::floppy;
        if (code >= 0x80) return DriveType::hard;
        return DriveType::ram;
    }
};
static_assert(sizeof(DriveCode) == 1);

}  // namespace orbiconf::network
