// The demonstration oc3.dat, which is also the reference for new network files.
#include <gtest/gtest.h>

#include <string>

#include "../../tools/samples.hpp"
#include "lists/file_reference.hpp"
#include "network/disk_definitions.hpp"
#include "network/network_file.hpp"
#include "network/network_page.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

TEST(NetworkSample, HoldsARealisticConfiguration) {
    const samples::Bytes file = samples::network_file();
    ASSERT_EQ(file.size(), 732u);
    network::NetworkState state;
    ASSERT_EQ(network::NetworkCodec::parse(file.data(), state), files::ParseResult::parsed);
    const network::NetworkConfig& config = state.config;

    // The return file names disk 0 to 9 and passes the name check of its field.
    EXPECT_GE(config.return_disk(), 1);
    EXPECT_LE(config.return_disk(), 10);
    std::string name(reinterpret_cast<const char*>(config.return_name()), 8);
    EXPECT_TRUE(network::check_name_chars(name.c_str(), 0));

    int printers = 0;
    for (int p = 0; p < 4; ++p) printers += config.printer_connected(p) == 1;
    EXPECT_EQ(printers, 2);
    EXPECT_GE(config.spool_disk(), 1);
    EXPECT_LE(config.spool_disk(), 10);

    // Every disk map code is a drive A to J or none; a hard disk and a floppy among them.
    bool hard = false;
    bool floppy = false;
    for (int disk = 0; disk < 10; ++disk) {
        const network::DriveCode code{config.disk_map(disk)};
        EXPECT_TRUE(code.is_none() || code.is_valid_drive()) << disk;
        hard |= code.type() == network::DriveType::hard;
        floppy |= code.type() == network::DriveType::floppy;
    }
    EXPECT_TRUE(hard);
    EXPECT_TRUE(floppy);
    // The disk page gives every disk its drive's type already: leaving it changes nothing.
    const auto before = config.bytes;
    network::build_drive_types(state);
    network::write_back_drive_types(state);
    EXPECT_EQ(state.config.bytes, before);

    // A few signatures, each naming an MO5 or TO7 file the list accepts, both kinds present.
    const int count = config.signature_count();
    EXPECT_GE(count, 3);
    EXPECT_LE(count, 16);
    bool mo5 = false;
    bool to7 = false;
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(n);
        const auto& record = state.signatures[static_cast<std::size_t>(n - 1)].bytes;
        auto copy = record;
        std::string typed(record.begin() + 33, record.begin() + 41);
        typed.erase(typed.find_last_not_of(' ') + 1);
        const std::string ext(record.begin() + 41, record.begin() + 44);
        typed = std::string(1, static_cast<char>('0' + record[32] - 1)) + ":" + typed + "." + ext;
        EXPECT_TRUE(lists::accept_file_reference(copy, typed.c_str(), std::nullopt));
        EXPECT_EQ(copy, record);
        mo5 |= ext == "MO5";
        to7 |= ext == "TO7";
    }
    EXPECT_TRUE(mo5);
    EXPECT_TRUE(to7);
}

}  // namespace
}  // namespace orbiconf::testing
