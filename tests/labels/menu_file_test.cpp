/*
 * Checks how a label table is read from a menu file and written back, first through the codec
 * alone and then through the shared load and save services on real files. The tests build a file
 * image, load it into a table that already holds other data, and compare slots or whole files byte
 * for byte. The count is the byte at offset 177 and twenty records of 108 bytes follow, so the
 * label data ends at 177 + 1 + 20 * 108 = 2338.
 */
#include "labels/menu_file.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <string>
#include <vector>

#include "labels/label_table.hpp"
#include "services/codec_file.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_run.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;

// The conversion to an unsigned byte is modulo 256, so a char of '\xe9' becomes 0xE9 even where
// char is signed.
std::vector<std::uint8_t> as_bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Takes k from 1 and returns the whole record, zeros and padding included, so comparisons also
// cover bytes outside the text fields.
std::string slot_text(const labels::LabelTable& table, int k) {
    const auto& slot = labels::entry(table, k).bytes;
    return std::string(slot.begin(), slot.end());
}

// A table that already holds something, as after an earlier run.
labels::LabelTable used_table() {
    // The count of 3 and the 0x5A fill let a test see whether a refused load touched the table,
    // and whether an accepted one replaced the unused slots too.
    labels::LabelTable table;
    table.count = 3;
    for (auto& label : table.entries) label.bytes.fill(0x5A);
    return table;
}

TEST(MenuFileParse, AcceptedAndRefusedFiles) {
    struct Case {
        const char* why;
        std::size_t size;
        int count;
        int at_175;
        int at_176;
        bool loads;
    };
    // Each refused row breaks one condition: at most 20 labels, 0x01 at byte 175, 0x00 at byte
    // 176, and at least 2338 bytes. Bytes beyond 2338 are allowed, and a count of 0 is valid.
    const Case cases[] = {
        {"20 labels", 2600, 20, 1, 0, true},        {"21 labels", 2600, 21, 1, 0, false},
        {"255 labels", 2600, 255, 1, 0, false},     {"no label", 2600, 0, 1, 0, true},
        {"byte 175 is 0x02", 2600, 3, 2, 0, false}, {"byte 175 is 0x00", 2600, 3, 0, 0, false},
        {"byte 176 is 0x01", 2600, 3, 1, 1, false}, {"2337 bytes", 2337, 3, 1, 0, false},
        {"2338 bytes", 2338, 3, 1, 0, true},        {"4096 bytes", 4096, 3, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MenuImage image(c.size);
        image.count(c.count)
            .at(175, static_cast<char>(c.at_175))
            .at(176, static_cast<char>(c.at_176));
        labels::LabelTable table = used_table();
        const labels::LabelTable before = table;
        EXPECT_EQ(
            (labels::MenuCodec::parse(as_bytes(image.bytes), table) == files::ParseResult::parsed),
            c.loads);
        if (c.loads) {
            EXPECT_EQ(table.count, c.count);
            // Every slot, in use or not, as the file holds it.
            for (int k = 1; k <= 20; ++k) EXPECT_EQ(slot_text(table, k), image.slot_bytes(k)) << k;
        } else {
            EXPECT_EQ(table.count, before.count);
            EXPECT_EQ(table.entries, before.entries);
        }
    }
}

TEST(MenuFileParse, ShortFilesAreRefused) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{175}, std::size_t{177},
                                   std::size_t{178}, std::size_t{2000}}) {
        SCOPED_TRACE(size);
        // The cuts fall before byte 175, before the count, right after the count, and inside the
        // records. At 2000 bytes the single label in use is complete (it ends at 178 + 108 = 286),
        // yet the file is refused: the required length does not depend on the count.
        std::string bytes = MenuImage(2600).count(1).bytes.substr(0, size);
        labels::LabelTable table = used_table();
        EXPECT_FALSE(
            (labels::MenuCodec::parse(as_bytes(bytes), table) == files::ParseResult::parsed));
        EXPECT_EQ(table.count, 3);
    }
}

TEST(MenuFileParse, RecordsAreTakenAsTheyAre) {
    // Control and escape bytes, bytes above 0x7F, drives 0 and 255, no terminators.
    MenuImage image;
    image.count(20)
        .slot(1, label_record("\x1b[2J\x07\x01", 0, "\x1b\x0a\x0d", "\xff\x80", "\x1b]0;x\x07"))
        .slot(2, label_record(std::string(32, '\xe9'), 255, std::string(8, 'A'), "MO5",
                              std::string(64, '/')));
    labels::LabelTable table = used_table();
    ASSERT_TRUE(
        (labels::MenuCodec::parse(as_bytes(image.bytes), table) == files::ParseResult::parsed));
    EXPECT_EQ(slot_text(table, 1), image.slot_bytes(1));
    EXPECT_EQ(slot_text(table, 2), image.slot_bytes(2));
    // The label fills its 32 bytes without a terminator, so the text has to end at the field
    // width. The directory takes the last 64 bytes of the record, from 44 to 108.
    EXPECT_EQ(lists::field_text(labels::entry(table, 2).bytes, 0, 32), std::string(32, '\xe9'));
    EXPECT_EQ(lists::field_text(labels::entry(table, 2).bytes, 44, 64), std::string(64, '/'));
}

// The current file loaded through the shared services, ready for a write.
void load(Harness& h, labels::LabelTable& table, const char* name) {
    // The name has to be set first, because the load below reads it from current_file.
    services::set_current_name(h.context().current_file, name);
    // A failed ASSERT_EQ leaves only this helper, which must return void for it; the calling test
    // carries on.
    ASSERT_EQ(services::load_file<labels::MenuCodec>(h.context(),
                                                     h.context().current_file.name.data(), table),
              services::OpenOutcome::opened);
}

TEST(MenuFileLoad, OpensTheNameWithoutRegardToCaseAndKeepsItLocked) {
    const MenuImage image = MenuImage(3000).count(2);
    FileRun fixture("xmenu.mo5", image.bytes);
    Harness& h = fixture.h;
    labels::LabelTable table = used_table();
    load(h, table, "XMENU.MO5");
    EXPECT_EQ(table.count, 2);
    EXPECT_TRUE(h.context().current_file.handle.is_open());

    // A second run on the same file finds it busy.
    Harness other;
    labels::LabelTable other_table = used_table();
    // The first harness still has its handle open, so the conflict appears within one process. It
    // is reported as busy, not as failed.
    services::set_current_name(other.context().current_file, "xmenu.MO5");
    EXPECT_EQ(services::load_file<labels::MenuCodec>(
                  other.context(), other.context().current_file.name.data(), other_table),
              services::OpenOutcome::busy);
}

TEST(MenuFileLoad, MissingOrDefectiveFile) {
    ScopedTempDir dir;
    write_file("BAD.MO5", MenuImage(2600).count(21).bytes);
    // BAD.MO5 exists but declares 21 labels, and NONE.MO5 does not exist. Both give the same
    // outcome and leave the count of 3 in the table.
    for (const char* name : {"BAD.MO5", "NONE.MO5"}) {
        SCOPED_TRACE(name);
        Harness h;
        labels::LabelTable table = used_table();
        services::set_current_name(h.context().current_file, name);
        EXPECT_EQ(services::load_file<labels::MenuCodec>(
                      h.context(), h.context().current_file.name.data(), table),
                  services::OpenOutcome::failed);
        EXPECT_EQ(table.count, 3);
    }
}

TEST(MenuFileWrite, OnlyTheCountAndTheRecordsChange) {
    // 2338 is the smallest accepted size, with nothing after the records; 4000 leaves 1662
    // trailing bytes that a save must carry over.
    for (const std::size_t size : {std::size_t{2338}, std::size_t{4000}}) {
        SCOPED_TRACE(size);
        MenuImage image(size);
        image.count(3)
            .slot(1, label_record("UN", 1, "UN      ", "MO5", "A"))
            .slot(2, label_record("DEUX", 2, "DEUX    ", "MO5", "B"))
            .slot(3, label_record("TROIS", 3, "TROIS   ", "MO5", ""));
        FileRun fixture("XMENU.MO5", image.bytes);
        Harness& h = fixture.h;
        labels::LabelTable table = used_table();
        load(h, table, "XMENU.MO5");
        ASSERT_TRUE(labels::remove_entry(table, 2));
        ASSERT_EQ(services::save_file<labels::MenuCodec>(h.context(), table),
                  services::SaveOutcome::saved);
        services::close_current_file(h.context());

        MenuImage expected = image;
        expected.count(2).slot(2, image.slot_bytes(3));  // slot 3 keeps the former entry 3
        const std::string after = read_file("XMENU.MO5");
        EXPECT_EQ(after.size(), size);
        EXPECT_EQ(after.substr(0, 177), image.bytes.substr(0, 177));
        // For the 2338-byte file this starts exactly at the end of the string, which substr allows
        // and answers with an empty string.
        EXPECT_EQ(after.substr(2338), image.bytes.substr(2338));
        // Comparing the whole file covers the three checks above, which help to show whether the
        // size, the start or the tail differs.
        EXPECT_EQ(after, expected.bytes);
    }
}

TEST(MenuFileWrite, NothingChangedRewritesTheSameBytes) {
    const MenuImage image = MenuImage(2900).count(20);
    FileRun fixture("PROG.TO7", image.bytes);
    Harness& h = fixture.h;
    labels::LabelTable table = used_table();
    load(h, table, "PROG.TO7");
    ASSERT_EQ(services::save_file<labels::MenuCodec>(h.context(), table),
              services::SaveOutcome::saved);
    EXPECT_EQ(read_file("PROG.TO7"), image.bytes);
    // The codec's output is the count byte plus all twenty records, 1 + 20 * 108 = 2161 bytes,
    // without the bytes around them.
    EXPECT_EQ(labels::MenuCodec::bytes(table), as_bytes(image.bytes.substr(177, 2161)));
}

TEST(MenuFileWrite, FailedSaveLeavesTheFileWhole) {
    for (const Op op : {Op::write, Op::fsync, Op::rename}) {
        SCOPED_TRACE(FaultyFileOps::op_name(op));
        const MenuImage image = MenuImage(2600).count(4);
        // Declared before the fixture that receives its address, so it is destroyed after it.
        FaultyFileOps files;
        FileRun fixture("XMENU.MO5", image.bytes, &files);
        Harness& h = fixture.h;
        labels::LabelTable table = used_table();
        load(h, table, "XMENU.MO5");
        // Makes the table differ from the file, so a save that got through would show in the bytes
        // read back.
        table.count = 1;
        // Set only after the load, so that opening the file is not affected by the fault.
        files.fail_calls_from(op, 1, ENOSPC);
        EXPECT_EQ(services::save_file<labels::MenuCodec>(h.context(), table),
                  services::SaveOutcome::failed);
        EXPECT_EQ(read_file("XMENU.MO5"), image.bytes);
        // A single name in the listing shows that the failed save left no temporary file behind.
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"XMENU.MO5"});
    }
}

}  // namespace
}  // namespace orbiconf::testing
