#include "lists/numbered_records.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace orbiconf::testing {
namespace {

// A 44-byte record, the size of a signature, whose every byte tells its entry.
struct Record {
    std::array<std::uint8_t, 44> bytes{};
    bool operator==(const Record&) const = default;
};

Record marked(int mark) {
    Record record;
    for (std::size_t i = 0; i < record.bytes.size(); ++i) {
        record.bytes[i] = static_cast<std::uint8_t>(mark * 5 + static_cast<int>(i));
    }
    return record;
}

// Sixteen marked records, as a signature list holds them.
std::array<Record, 16> sixteen() {
    std::array<Record, 16> records;
    for (int k = 1; k <= 16; ++k) records[static_cast<std::size_t>(k - 1)] = marked(k);
    return records;
}

TEST(NumberedRecords, CountAboveTheRecordsNeverReachesPastThem) {
    // A signature count of 20 read from a file: only the 16 records are ever moved.
    auto records = sixteen();
    EXPECT_FALSE(lists::remove_record(records, 20, 17));
    EXPECT_EQ(records, sixteen());
    ASSERT_TRUE(lists::remove_record(records, 20, 15));
    EXPECT_EQ(records[14], marked(16));
    EXPECT_EQ(records[15], marked(16));  // the former last record keeps its copy
    EXPECT_EQ(records[13], marked(14));
}

TEST(NumberedRecords, RemovalMovesWholeRecords) {
    auto records = sixteen();
    ASSERT_TRUE(lists::remove_record(records, 3, 1));
    EXPECT_EQ(records[0], marked(2));
    EXPECT_EQ(records[1], marked(3));
    EXPECT_EQ(records[2], marked(3));
    EXPECT_EQ(records[3], marked(4));
}

TEST(NumberedRecords, AppendRefusedWhenEveryRecordIsInUse) {
    for (int count : {16, 17, 255}) {
        SCOPED_TRACE(count);
        auto records = sixteen();
        EXPECT_FALSE(lists::append_record(records, count, count + 1));
        EXPECT_EQ(records, sixteen());
    }
    auto records = sixteen();
    ASSERT_TRUE(lists::append_record(records, 15, 16));
    EXPECT_EQ(records[15], Record{});
    EXPECT_EQ(records[14], marked(15));
}

}  // namespace
}  // namespace orbiconf::testing
