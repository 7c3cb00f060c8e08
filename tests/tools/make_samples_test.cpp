/*
 * Writes the sample files into a temporary directory, then checks them as raw bytes at fixed
 * offsets and through the program's own loading, packing and creation code. Each test starts with
 * its own ScopedTempDir and gives its path to write_samples; the later reads use bare names, so
 * they count on those names being looked up in that directory. The raw checks assert a file's size
 * before indexing into it. The loading tests also need a Harness, whose context carries the
 * current file from one call to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../tools/samples.hpp"
#include "labels/label_table.hpp"
#include "labels/menu_file.hpp"
#include "printers/printer_file.hpp"
#include "services/codec_file.hpp"
#include "services/file_choice.hpp"
#include "services/open_or_create.hpp"
#include "support/creation_recipes.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

TEST(Samples, PrinterFileLoadsWithIbmAndTranscodedPrinters) {
    ScopedTempDir dir;
    ASSERT_TRUE(samples::write_samples(dir.path()));
    EXPECT_EQ(read_file("printer.sys").size(), 1024u);

    Harness h;
    ASSERT_EQ(services::load_file<printers::PrinterCodec>(h.context(), printers::kPrinterFileName,
                                                          h.printers().config),
              services::OpenOutcome::opened);
    services::close_current_file(h.context());
    printers::PrinterConfig& config = h.printers().config;
    // The walk below reads the tables unpacked, so this has to come after the load; pack_tables
    // further down undoes it before the save.
    printers::unpack_tables(config);
    int ibm = 0;
    int longest = 0;
    int total = 0;
    for (int p = 0; p < 4; ++p) {
        const auto& table = config.table(p).bytes;
        total += printers::table_length(config, p);
        // A table whose first byte is already the 0xFF end mark has no entries; those are the ones
        // counted here.
        if (table[0] == 0xFF) ++ibm;
        // An entry is one byte, a length byte n, then n bytes, so the step is 2 + n: an entry at 0
        // with length 3 puts the next one at 5.
        for (std::size_t at = 0; table[at] != 0xFF; at += 2u + table[at + 1]) {
            longest = std::max<int>(longest, table[at + 1]);
        }
    }
    EXPECT_GE(ibm, 1);
    // With the check above, the four tables must include at least one empty and at least one
    // filled.
    EXPECT_LT(ibm, 4);
    EXPECT_GT(longest, 11);
    // Packed as this editor packs them: saving without change gives the same bytes.
    const std::string before = read_file("printer.sys");
    ASSERT_TRUE(printers::pack_tables(config));
    ASSERT_EQ(services::save_file<printers::PrinterCodec>(h.context(), h.printers().config),
              services::SaveOutcome::saved);
    EXPECT_EQ(read_file("printer.sys"), before);
    EXPECT_LT(total, 936);
}

TEST(Samples, NetworkAndMenuFilesHaveTheirLayouts) {
    ScopedTempDir dir;
    ASSERT_TRUE(samples::write_samples(dir.path()));
    const std::string network = read_file("oc3.dat");
    ASSERT_EQ(network.size(), 732u);
    // Without the cast, a byte of 0x80 or more would be negative where char is signed, and would
    // pass this check.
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
        // The three letters after "xmenu." choose the extension expected in the record, which is
        // in capitals.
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

namespace orbiconf::testing {
namespace {

TEST(Samples, MenuFilesLoadAndServeAsReferences) {
    struct Case {
        const char* reference;
        const char* file;  // its name on disk
        const char* created;
        int kind;
        // For the MO5 menu, 5 is one more than a page holds, so the labels must reach a second
        // page.
        int least_labels;
    };
    // Two pages of labels (four a page) for the MO5 menu, a few for the TO7 one.
    const Case cases[] = {
        {"XMENU.MO5", "xmenu.mo5", "NOUVEAU.MO5", 0, 5},
        {"XMENU.TO7", "xmenu.to7", "NOUVEAU.TO7", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        ScopedTempDir dir;
        ASSERT_TRUE(samples::write_samples(dir.path()));
        Harness h;
        labels::LabelTable table;
        // The load below takes its name from the current file, so this is set first. The name is
        // in capitals and the file on disk is not: the load must find it all the same.
        services::set_current_name(h.context().current_file, c.reference);
        ASSERT_EQ(services::load_file<labels::MenuCodec>(
                      h.context(), h.context().current_file.name.data(), table),
                  services::OpenOutcome::opened);
        services::close_current_file(h.context());
        EXPECT_GE(table.count, c.least_labels);
        // Entries are numbered from 1, so the last one is table.count itself.
        for (int k = 1; k <= table.count; ++k) {
            SCOPED_TRACE(k);
            const auto& record = labels::entry(table, k).bytes;
            EXPECT_NE(record[0], 0);  // a label
            EXPECT_GE(record[32], 1);
            EXPECT_LE(record[32], 10);
            for (std::size_t i = 33; i < 41; ++i) {
                EXPECT_TRUE(record[i] == ' ' || lists::valid_name_char(record[i])) << i;
            }
            EXPECT_EQ(lists::field_text(record, 41, 3), c.kind == 0 ? "MO5" : "TO7");
        }

        services::set_current_name(h.context().current_file, c.created);
        h.terminal.keys("O");
        // Starts at a value other than the expected one, so a run that never assigns it cannot
        // pass.
        services::Opening opening = services::Opening::run_ends;
        ASSERT_TRUE(h.run(
            [&] { opening = services::open_or_create(h.context(), creation_recipe(c.kind)); }));
        EXPECT_EQ(opening, services::Opening::file_ready);
        // The new file is as long as the sample menu although its count byte says one label: the
        // size does not follow the count.
        EXPECT_EQ(read_file(c.created).size(), read_file(c.file).size());
        EXPECT_EQ(read_file(c.created)[177], 1);
    }
}

}  // namespace
}  // namespace orbiconf::testing
