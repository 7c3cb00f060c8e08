#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../tools/samples.hpp"
#include "printers/printer_file.hpp"
#include "shell/file_choice.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

TEST(Samples, PrinterFileLoadsWithIbmAndTranscodedPrinters) {
    ScopedTempDir dir;
    ASSERT_TRUE(samples::write_samples(dir.path()));
    EXPECT_EQ(read_file("printer.sys").size(), 1024u);

    Harness h;
    ASSERT_EQ(printers::load_printer_file(h.shell(), h.printers()), shell::LoadOutcome::loaded);
    shell::close_current_file(h.shell());
    printers::PrinterConfig& config = h.printers().config;
    printers::unpack_tables(config);
    int ibm = 0;
    int longest = 0;
    int total = 0;
    for (int p = 0; p < 4; ++p) {
        const auto& table = config.table(p).bytes;
        total += printers::table_length(config, p);
        if (table[0] == 0xFF) ++ibm;
        for (std::size_t at = 0; table[at] != 0xFF; at += 2u + table[at + 1]) {
            longest = std::max<int>(longest, table[at + 1]);
        }
    }
    EXPECT_GE(ibm, 1);
    EXPECT_LT(ibm, 4);
    EXPECT_GT(longest, 11);
    // Packed as this editor packs them: saving without change gives the same bytes.
    const std::string before = read_file("printer.sys");
    ASSERT_TRUE(printers::pack_tables(config));
    ASSERT_EQ(printers::write_printer_file(h.shell(), h.printers()), shell::SaveOutcome::saved);
    EXPECT_EQ(read_file("printer.sys"), before);
    EXPECT_LT(total, 936);
}

TEST(Samples, NetworkAndMenuFilesHaveTheirLayouts) {
    ScopedTempDir dir;
    ASSERT_TRUE(samples::write_samples(dir.path()));
    const std::string network = read_file("oc3.dat");
    ASSERT_EQ(network.size(), 732u);
    EXPECT_LE(static_cast<unsigned char>(network[27]), 16);  // signature_count
    for (const char* name : {"xmenu.mo5", "xmenu.to7"}) {
        SCOPED_TRACE(name);
        const std::string menu = read_file(name);
        ASSERT_GE(menu.size(), 2338u);
        ASSERT_LE(menu.size(), 4096u);
        EXPECT_EQ(menu[175], '\x01');
        EXPECT_EQ(menu[176], '\x00');
        const int count = static_cast<unsigned char>(menu[177]);
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 20);
        // The first label's file reference: drive 0 to 9, extension of the file's machine.
        EXPECT_GE(menu[178 + 32], 1);
        EXPECT_LE(menu[178 + 32], 10);
        EXPECT_EQ(menu.substr(178 + 41, 3),
                  std::string(name).substr(6, 3) == "mo5" ? "MO5" : "TO7");
    }
}

TEST(Samples, UnwritableDirectoryIsReported) {
    ScopedTempDir dir;
    EXPECT_FALSE(samples::write_samples(dir.path() + "/absent"));
}

}  // namespace
}  // namespace orbiconf::testing
