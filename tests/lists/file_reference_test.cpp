/*
 * Pins down how a typed reference such as 3:JEU.MO5 is split into a record's drive, name and
 * extension bytes, and when it is accepted. Tests fill a record with known bytes, pass it to the
 * parser with a text and a machine, then read back the verdict and the bytes. The two are checked
 * apart because a refused text can still change the record.
 */
#include "lists/file_reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace orbiconf::testing {
namespace {

TEST(FileReference, ValidNameCharacters) {
    // An int counter, since a std::uint8_t would wrap from 255 to 0 and never end the loop. The
    // upper range takes in lowercase letters, '[' and '_', but not ':' to '@'.
    for (int c = 0; c < 256; ++c) {
        const bool expected = c == '$' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 0x7F);
        EXPECT_EQ(lists::valid_name_char(static_cast<std::uint8_t>(c)), expected) << c;
    }
}

using Record = std::array<std::uint8_t, 108>;

// A label-sized record whose every byte differs from its neighbours'.
Record marked_record() {
    Record record;
    // 3 is odd, so the 108 products stay distinct modulo 256 and a byte copied to the wrong place
    // shows.
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 3);
    return record;
}

std::string name_of(const Record& record) {
    return std::string(record.begin() + 33, record.begin() + 41);
}

std::string ext_of(const Record& record) {
    return std::string(record.begin() + 41, record.begin() + 44);
}

TEST(FileReference, ParseFileReference) {
    struct Case {
        const char* text;
        services::ReferenceMachines machine;
        const char* old_ext;  // three bytes
        bool valid;
        const char* name;
        const char* ext;
    };
    const std::string zeros(3, '\0');
    constexpr services::ReferenceMachines kMo5 = services::Machine::mo5;
    constexpr services::ReferenceMachines kTo7 = services::Machine::to7;
    constexpr services::ReferenceMachines kEither = std::nullopt;
    const Case cases[] = {
        {"ABCDEFGH.MO5", kMo5, "\0\0\0", true, "ABCDEFGH", "MO5"},
        {"ABCDEFGHI.MO5", kMo5, "\0\0\0", false, "ABCDEFGH", "\0\0\0"},
        {"ABCDEFGHI.MO5", kMo5, "MO5", true, "ABCDEFGH", "MO5"},  // a modified entry
        {".MO5", kMo5, "\0\0\0", true, "        ", "MO5"},
        {"A.MO", kMo5, "\0\0\0", false, "A       ", "MO "},
        {"A.MO5X", kMo5, "\0\0\0", true, "A       ", "MO5"},
        {"A-B.MO5", kMo5, "\0\0\0", false, "A-B     ", "MO5"},
        {"JEU.TO7", kMo5, "\0\0\0", false, "JEU     ", "TO7"},
        {"JEU.TO7", kTo7, "\0\0\0", true, "JEU     ", "TO7"},
        {"JEU.MO5", kTo7, "\0\0\0", false, "JEU     ", "MO5"},
        {"JEU.TO7", kEither, "\0\0\0", true, "JEU     ", "TO7"},
        {"JEU.MO5", kEither, "\0\0\0", true, "JEU     ", "MO5"},
        {"JEU.DAT", kEither, "\0\0\0", false, "JEU     ", "DAT"},
        {"JEU", kMo5, "\0\0\0", false, "JEU     ", "\0\0\0"},
        {"JEU", kMo5, "MO5", true, "JEU     ", "MO5"},
        {"", kMo5, "\0\0\0", false, "        ", "\0\0\0"},
        {"J E.MO5", kMo5, "\0\0\0", false, "J E     ", "MO5"},
        {"JEU.M 5", kMo5, "\0\0\0", false, "JEU     ", "M 5"},
        {"$1_[.MO5", kMo5, "\0\0\0", true, "$1_[    ", "MO5"},
        {"JEU.", kMo5, "MO5", false, "JEU     ", "   "},
        {"\x82T\x82.MO5", kMo5, "\0\0\0", false, "\x82T\x82     ", "MO5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Record slot = marked_record();
        std::copy_n(c.old_ext, 3, slot.begin() + 41);
        const Record before = slot;
        EXPECT_EQ(lists::parse_file_reference(slot, c.text, c.machine), c.valid);
        EXPECT_EQ(name_of(slot), c.name);
        // The length is given because the extension may be three NUL bytes, which a plain C string
        // would show as empty.
        EXPECT_EQ(ext_of(slot), std::string(c.ext, 3));
        // Nothing outside the name and extension moves.
        for (std::size_t i = 0; i < slot.size(); ++i) {
            if (i < 33 || i >= 44) {
                EXPECT_EQ(slot[i], before[i]) << i;
            }
        }
    }
}

TEST(FileReference, DrivePrefix) {
    struct Case {
        const char* text;
        bool accepted;
        int drive;  // stored value; -1: left as it was
    };
    // A digit is stored plus one, so 9 gives 10, and no prefix gives 1. The drive is stored even
    // when the rest is refused: 1:ABCDEFGH.MO leaves 2.
    const Case cases[] = {
        {"9:JEU.MO5", true, 10},   {"0:JEU.MO5", true, 1},   {"JEU.MO5", true, 1},
        {"A:JEU.MO5", false, -1},  {":JEU.MO5", false, 1},   {"1:ABCDEFGH.MO", false, 2},
        {"ABCDEFGH.MO5", true, 1}, {"3:", false, 4},         {"", false, 1},
        {"5", false, 1},           {"12:JEU.MO5", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Record record = marked_record();
        // 0x77 is 119, outside the stored values 1 to 10, so an untouched byte cannot pass for a
        // written one.
        record[lists::FileReference::kDriveOffset] = 0x77;
        EXPECT_EQ(lists::accept_file_reference(record, c.text, services::Machine::mo5), c.accepted);
        EXPECT_EQ(record[32], c.drive < 0 ? 0x77 : c.drive);
    }
}

// A record too short to hold a reference is never read or written past its end.
TEST(FileReference, ShortRecordHoldsNoReference) {
    // The extension ends at byte 43, so a reference needs 44 bytes; this record is one short.
    std::array<std::uint8_t, 43> record{};
    record.fill(0x41);
    EXPECT_FALSE(lists::accept_file_reference(record, "JEU.MO5", std::nullopt));
    EXPECT_FALSE(lists::parse_file_reference(record, "JEU.MO5", std::nullopt));
    lists::forget_extension(record);
    EXPECT_TRUE(
        std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0x41; }));
    EXPECT_EQ(lists::drive_char(record), '/');
    // Three bytes from 41 are cut to the two that exist; a start past the end gives nothing.
    EXPECT_EQ(lists::field_text(record, 41, 3), "AA");
    EXPECT_EQ(lists::field_text(record, 50, 3), "");
}

}  // namespace
}  // namespace orbiconf::testing
