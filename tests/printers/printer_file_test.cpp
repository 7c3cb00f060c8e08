/*
 * Checks reading, unpacking, packing and writing the printer file below the editor's screens. A
 * load copies the four 22-byte records and the 936-byte area into the configuration; unpack_tables
 * gives each printer its own copy of its table; pack_tables lays the copies end to end from offset
 * 88 and rewrites the offsets; save_file writes the result back to the loaded file. Tests that
 * save a loaded file keep to that order, and a save without a loaded file fails. Several tests
 * compare whole file images, so bytes that no edit touches are checked too.
 */
#include "printers/printer_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "services/codec_file.hpp"
#include "services/file_choice.hpp"
#include "support/file_run.hpp"
#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using printers::PrinterConfig;

// A file as this editor writes it: tables of 1, 8, 1 and 6 bytes packed from offset 88, a
// type byte that is neither S nor P, an 18-byte name without zero, and leftover bytes after
// the tables.
PrinterImage written_image() {
    // The tables take 88, 89 to 96, 97 and 98 to 103 without a gap, which is what packing
    // produces; otherwise an unchanged load and save could not give the same bytes back. The fill
    // covers 104 to 1023. The letters after the zero in printer 0's name show whether the whole
    // field is kept.
    PrinterImage image;
    image.record(0, 88, 'P', 0, std::string(" Imprimante 1\0xy", 16))
        .record(1, 89, 'S', 2, std::string("*Atelier\0", 9))
        .record(2, 97, 'X', 1, std::string("-Traceur\0", 9))
        .record(3, 98, 'S', 3, "#ABCDEFGHIJKLMNOPQ")
        .at(88, {0xFF})
        .at(89, {0x82, 0x02, 0x1B, 0x7B, 0x8A, 0x01, 0x7D, 0xFF})
        .at(97, {0xFF})
        .at(98, {0x85, 0x03, 0x61, 0x08, 0x60, 0xFF})
        .fill(104, 920, 0x5A);
    return image;
}

std::string slice(const std::string& bytes, std::size_t from, std::size_t count) {
    return bytes.substr(from, count);
}

// A table of `entries` entries of `count` output bytes each, then an entry of `last`
// output bytes when last > 0, then the end byte.
std::vector<std::uint8_t> table_of(int entries, int count, int last = 0) {
    // The size is entries x (2 + count), plus 2 + last when last is positive, plus 1: table_of(38,
    // 22, 18) gives 912 + 20 + 1 = 933 bytes. Outputs count up from 0x20, so with a count of 22
    // they stay clear of FF, the end byte.
    std::vector<std::uint8_t> bytes;
    auto entry = [&](int n) {
        bytes.push_back(0x41);
        bytes.push_back(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(0x20 + i));
    };
    for (int i = 0; i < entries; ++i) entry(count);
    if (last > 0) entry(last);
    bytes.push_back(0xFF);
    return bytes;
}

TEST(PrinterFile, LoadReadsTheRecordsAndTheArea) {
    const PrinterImage image = written_image();
    FileRun fixture("printer.sys", image.bytes);
    Harness& h = fixture.h;
    PrinterConfig& config = h.printers().config;

    ASSERT_EQ(services::load_file<printers::PrinterCodec>(h.context(), printers::kPrinterFileName,
                                                          h.printers().config),
              services::OpenOutcome::opened);
    EXPECT_GE(h.context().current_file.handle.get(), 0);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(as_string(config.record(p).bytes),
                  slice(image.bytes, 22 * static_cast<std::size_t>(p), 22));
    }
    EXPECT_EQ(as_string(config.area.bytes), slice(image.bytes, 88, 936));
    EXPECT_EQ(config.records[1].table_offset(), 89);

    printers::unpack_tables(config);
    const int lengths[] = {1, 8, 1, 6};
    const std::size_t offsets[] = {88, 89, 97, 98};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        // The length includes the end byte: printer 1 has entries of 4 and 3 bytes and the end
        // byte, 8 in all.
        EXPECT_EQ(printers::table_length(config, p), lengths[p]);
        // The copy runs from the table's start to the end of the area.
        EXPECT_EQ(as_string(config.table(p).bytes, 1024 - offsets[p]),
                  slice(image.bytes, offsets[p], 1024 - offsets[p]));
    }
}

TEST(PrinterFile, NameIsFoundWhateverItsCase) {
    const PrinterImage image = written_image();
    FileRun fixture("PRINTER.SYS", image.bytes);
    Harness& h = fixture.h;
    ASSERT_EQ(services::load_file<printers::PrinterCodec>(h.context(), printers::kPrinterFileName,
                                                          h.printers().config),
              services::OpenOutcome::opened);
    printers::unpack_tables(h.printers().config);
    // Byte 5 is the second character of the name, which starts at byte 4 after the offset, the
    // type and the number. The save has to go back to the file under its capital name, without
    // leaving a second one in lower case.
    h.printers().config.records[0].bytes[5] = 'J';
    ASSERT_TRUE(printers::pack_tables(h.printers().config));
    ASSERT_EQ(services::save_file<printers::PrinterCodec>(h.context(), h.printers().config),
              services::SaveOutcome::saved);
    services::close_current_file(h.context());

    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
    std::string expected = image.bytes;
    expected[5] = 'J';
    EXPECT_EQ(read_file("PRINTER.SYS"), expected);
}

TEST(PrinterFile, MissingFileIsNotCreated) {
    FileRun fixture("printer.sy", written_image().bytes);
    Harness& h = fixture.h;
    EXPECT_EQ(services::load_file<printers::PrinterCodec>(h.context(), printers::kPrinterFileName,
                                                          h.printers().config),
              services::OpenOutcome::failed);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"printer.sy"});
}

TEST(PrinterFile, UnchangedFileIsWrittenBackByteForByte) {
    const PrinterImage image = written_image();
    FileRun fixture("printer.sys", image.bytes);
    Harness& h = fixture.h;
    PrinterConfig& config = h.printers().config;
    ASSERT_EQ(services::load_file<printers::PrinterCodec>(h.context(), printers::kPrinterFileName,
                                                          h.printers().config),
              services::OpenOutcome::opened);
    printers::unpack_tables(config);
    // Nothing was edited, but packing still rebuilds the area and the offsets; since the image was
    // packed to begin with, the result has to be identical.
    ASSERT_TRUE(printers::pack_tables(config));
    // A type that is neither S nor P stays as it is.
    EXPECT_EQ(config.records[2].type(), 'X');
    ASSERT_EQ(services::save_file<printers::PrinterCodec>(h.context(), h.printers().config),
              services::SaveOutcome::saved);
    services::close_current_file(h.context());

    EXPECT_EQ(read_file("printer.sys"), image.bytes);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"printer.sys"});
}

TEST(PrinterFile, BytesAfterTheFirst1024AreKept) {
    PrinterImage image = written_image();
    std::string tail;
    // The bytes are all different, 0xFF down to 0xB4, so a shifted or repeated tail would be
    // noticed; 1024 + 76 gives the 1100 bytes checked below.
    for (int i = 0; i < 76; ++i) tail.push_back(static_cast<char>(0xFF - i));
    FileRun fixture("printer.sys", image.bytes + tail);
    Harness& h = fixture.h;
    PrinterConfig& config = h.printers().config;
    ASSERT_EQ(services::load_file<printers::PrinterCodec>(h.context(), printers::kPrinterFileName,
                                                          h.printers().config),
              services::OpenOutcome::opened);
    printers::unpack_tables(config);
    // Printer 1 loses its second entry: the later tables move down by three bytes.
    config.tables[1].bytes[4] = 0xFF;
    ASSERT_TRUE(printers::pack_tables(config));
    ASSERT_EQ(services::save_file<printers::PrinterCodec>(h.context(), h.printers().config),
              services::SaveOutcome::saved);
    services::close_current_file(h.context());

    PrinterImage expected = image;
    // Table 2 starts at 89 + 5 = 94 and table 3 at 95, ending at 100. The bytes freed behind it
    // are not cleared, so the expected image leaves them alone.
    expected.record(2, 94, 'X', 1, "").record(3, 95, 'S', 3, "");
    expected.at(89, {0x82, 0x02, 0x1B, 0x7B, 0xFF})
        .at(94, {0xFF})
        .at(95, {0x85, 0x03, 0x61, 0x08, 0x60, 0xFF});
    // From 101 on, the area keeps its old bytes: 08 60 FF, then the leftover 5A.
    const std::string written = read_file("printer.sys");
    ASSERT_EQ(written.size(), 1100u);
    EXPECT_EQ(written.substr(0, 1024), expected.bytes);
    EXPECT_EQ(written.substr(1024), tail);
}

TEST(PrinterFile, ShortAreaIsReadOverZeros) {
    PrinterImage image(92);
    image.record(0, 88, 'P', 0, "").record(1, 89, 'P', 0, "");
    image.record(2, 90, 'P', 0, "").record(3, 91, 'P', 0, "");
    image.at(88, {0xFF, 0xFF, 0xFF, 0xFF});
    FileRun fixture("printer.sys", image.bytes);
    Harness& h = fixture.h;
    PrinterConfig& config = h.printers().config;
    // The area is filled first because a load that copied only the file's 4 area bytes would
    // otherwise seem right over memory that was already zero.
    config.area.bytes.fill(0xAA);  // what an earlier run left

    ASSERT_EQ(services::load_file<printers::PrinterCodec>(h.context(), printers::kPrinterFileName,
                                                          h.printers().config),
              services::OpenOutcome::opened);
    EXPECT_EQ(as_string(config.area.bytes, 4), std::string(4, '\xFF'));
    EXPECT_EQ(std::count(config.area.bytes.begin() + 4, config.area.bytes.end(), 0), 932);
}

TEST(PrinterFile, ShortOrDefectiveFilesDoNotLoad) {
    // Printers 1 to 3 share the empty table at 88; printer 0's table starts at 89.
    auto base = [] {
        // The shared empty table costs one byte, so printer 0 has 89 to 1023 for the cases to
        // shape. Shared offsets are accepted in a loaded file.
        PrinterImage image;
        image.record(0, 89, 'P', 0, " A").record(1, 88, 'S', 1, " B");
        image.record(2, 88, 'P', 2, " C").record(3, 88, 'S', 3, " D");
        image.at(88, {0xFF});
        return image;
    };
    auto entries_of = [](int entries, int count) {
        return [=](PrinterImage& image) {
            std::size_t at = 89;
            for (int e = 0; e < entries; ++e) {
                image.at(at, {0x41, count});
                image.fill(at + 2, static_cast<std::size_t>(count), 0x30);
                at += 2 + static_cast<std::size_t>(count);
            }
            image.at(at, {0xFF});
        };
    };
    struct Case {
        const char* why;
        std::function<void(PrinterImage&)> change;
        bool loads;
    };
    // Offsets are written low byte first: 0x00, 0x04 is 1024, one past the area. A table may start
    // from 88 to 1023, hold up to 312 entries and give each up to 22 output bytes, and its end
    // byte must lie inside the area.
    const Case cases[] = {
        {"sound file",
         [](PrinterImage& i) {
             i.at(89, {0x41, 0x01, 0x42, 0xFF});
         },
         true},
        {"offset 87",
         [](PrinterImage& i) {
             i.at(0, {87, 0});
         },
         false},
        {"offset 0",
         [](PrinterImage& i) {
             i.at(0, {0, 0});
         },
         false},
        {"offset 1024",
         [](PrinterImage& i) {
             i.at(0, {0x00, 0x04});
         },
         false},
        {"offset 65535",
         [](PrinterImage& i) {
             i.at(0, {0xFF, 0xFF});
         },
         false},
        {"printer 3's offset is 87",
         [](PrinterImage& i) {
             i.at(66, {87, 0});
         },
         false},
        {"end byte as the last area byte",
         [](PrinterImage& i) {
             // 0x03FF is 1023, the last offset in the area: a table that is only its end byte just
             // fits.
             i.at(0, {0xFF, 0x03}).at(1023, {0xFF});
         },
         true},
        {"entry ending at the last byte, end byte outside",
         [](PrinterImage& i) {
             // Code and count take 1022 and 1023, so the end byte would have to be at 1024.
             i.at(0, {0xFE, 0x03}).at(1022, {0x41, 0x00});
         },
         false},
        {"entry code as the last area byte",
         [](PrinterImage& i) {
             i.at(0, {0xFF, 0x03}).at(1023, {0x41});
         },
         false},
        {"entry running past the area",
         [](PrinterImage& i) {
             // The outputs start at 1022 and a count of 5 would carry them to 1026, past 1023.
             i.at(0, {0xFC, 0x03}).at(1020, {0x41, 0x05, 0x01, 0x02});
         },
         false},
        {"311 entries of one byte, then one of none, up to the area's end",
         [](PrinterImage& i) {
             // The 311 x 3 = 933 bytes reach from 89 to 1021 and the last entry fills 1022 and
             // 1023. That makes 312 entries, which is allowed, so it is the absent end byte that
             // rules the table out.
             for (std::size_t at = 89; at < 89 + 311 * 3; at += 3) i.at(at, {0x41, 0x01, 0x42});
             i.at(1022, {0x43, 0x00});
         },
         false},
        {"count 22", entries_of(1, 22), true},
        {"count 23", entries_of(1, 23), false},
        {"count byte 0xFF",
         [](PrinterImage& i) {
             i.at(89, {0x41, 0xFF, 0xFF});
         },
         false},
        {"0xFF among the output bytes",
         [](PrinterImage& i) {
             // By its count the entry would end properly, with the last FF as end byte at 94; it
             // is refused because FF may not occur among the outputs.
             i.at(89, {0x41, 0x03, 0x01, 0xFF, 0x02, 0xFF});
         },
         false},
        {"312 entries", entries_of(312, 0), true},
        {"313 entries", entries_of(313, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrinterImage image = base();
        c.change(image);
        FileRun fixture("printer.sys", image.bytes);
        Harness& h = fixture.h;
        EXPECT_EQ(services::load_file<printers::PrinterCodec>(
                      h.context(), printers::kPrinterFileName, h.printers().config) ==
                      services::OpenOutcome::opened,
                  c.loads);
        // The file stays open either way, for the run to close.
        EXPECT_GE(h.context().current_file.handle.get(), 0);
        services::close_current_file(h.context());
        EXPECT_EQ(read_file("printer.sys"), image.bytes);
    }
}

TEST(PrinterFile, FilesShorterThanTheRecordsOrTheirTablesDoNotLoad) {
    PrinterImage full;
    full.record(0, 88, 'P', 0, "").record(1, 89, 'P', 0, "");
    full.record(2, 90, 'P', 0, "").record(3, 91, 'P', 0, "");
    full.at(88, {0xFF, 0xFF, 0xFF, 0xFF});
    struct Case {
        // Each size cuts the same image short. At 91 bytes printer 3's table, at offset 91, has no
        // byte left; at 92 its end byte is the last byte of the file. At 87 and below the records
        // themselves are incomplete.
        std::size_t size;
        bool loads;
    };
    // 88 and 91 bytes: the records are whole, but tables lie beyond the end of the file.
    const Case cases[] = {{0, false},  {21, false}, {22, false}, {87, false},
                          {88, false}, {91, false}, {92, true},  {1024, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        FileRun fixture("printer.sys", full.bytes.substr(0, c.size));
        Harness& h = fixture.h;
        EXPECT_EQ(services::load_file<printers::PrinterCodec>(
                      h.context(), printers::kPrinterFileName, h.printers().config) ==
                      services::OpenOutcome::opened,
                  c.loads);
    }
}

// The parse alone, from bytes: what it refuses leaves the configuration as it was.
TEST(PrinterFile, ParseTakesBytesAndLeavesARefusedConfigurationAlone) {
    PrinterImage sound;
    // Printers 0 to 2 share the end byte at 88, and printer 3's table takes 90 to 93. The area
    // starts at offset 88, so the code at 90 is area byte 2.
    sound.record(0, 88, 'P', 0, " A").record(1, 88, 'S', 1, " B");
    sound.record(2, 88, 'P', 2, " C").record(3, 90, 'S', 3, " D");
    sound.at(88, {0xFF}).at(90, {0x82, 0x01, 0x7B, 0xFF});
    auto config = std::make_unique<PrinterConfig>();
    const std::vector<std::uint8_t> bytes(sound.bytes.begin(), sound.bytes.end());
    ASSERT_TRUE((printers::PrinterCodec::parse(bytes, *config) == files::ParseResult::parsed));
    EXPECT_EQ(config->records[3].table_offset(), 90);
    EXPECT_EQ(config->area.bytes[2], 0x82);

    // The copy is compared as raw memory, so a refused parse must not have changed a record, the
    // area or a table, even in part.
    const auto before = std::make_unique<PrinterConfig>(*config);
    for (const std::size_t size : {std::size_t{0}, std::size_t{87}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> short_bytes(bytes.begin(),
                                                    bytes.begin() + static_cast<long>(size));
        EXPECT_FALSE(
            (printers::PrinterCodec::parse(short_bytes, *config) == files::ParseResult::parsed));
        EXPECT_EQ(std::memcmp(config.get(), before.get(), sizeof(PrinterConfig)), 0);
    }
    std::vector<std::uint8_t> unsound = bytes;
    unsound[92] = 0xFF;  // the end byte inside printer 3's entry
    EXPECT_FALSE((printers::PrinterCodec::parse(unsound, *config) == files::ParseResult::parsed));
    EXPECT_EQ(std::memcmp(config.get(), before.get(), sizeof(PrinterConfig)), 0);
}

TEST(PrinterFile, WorkedExamplePacksToItsOffsets) {
    PrinterConfig config;
    // The filler shows which bytes packing touches: 1 + 9 + 1 + 4 = 15 are written and the other
    // 921 must still read AA.
    config.area.bytes.fill(0xAA);
    set_table(config, 0, {0xFF});
    set_table(config, 1, {0x82, 0x06, 0x1B, 0x52, 0x01, 0x7B, 0x1B, 0x52, 0xFF});
    set_table(config, 2, {0xFF});
    set_table(config, 3, {0x85, 0x01, 0x40, 0xFF});
    const int lengths[] = {1, 9, 1, 4};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(printers::table_length(config, p), lengths[p]);

    ASSERT_TRUE(printers::pack_tables(config));
    // An offset is 88 plus the lengths before it: 88, 88 + 1 = 89, 89 + 9 = 98, 98 + 1 = 99. Each
    // is below 256, so the high byte, stored second, is 0.
    const unsigned offsets[] = {88, 89, 98, 99};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(config.record(p).bytes[0], offsets[p]);
        EXPECT_EQ(config.record(p).bytes[1], 0);
    }
    const std::string packed(
        "\xFF"
        "\x82\x06\x1B\x52\x01\x7B\x1B\x52\xFF"
        "\xFF"
        "\x85\x01\x40\xFF",
        15);
    EXPECT_EQ(as_string(config.area.bytes, 15), packed);
    // The area after the packed tables keeps what it held.
    EXPECT_EQ(std::count(config.area.bytes.begin() + 15, config.area.bytes.end(), 0xAA), 921);
}

TEST(PrinterFile, FourEmptyTablesTakeFourBytes) {
    PrinterConfig config;
    // The bytes after FF are not part of the table; they must neither add to the length nor reach
    // the area, whose fifth byte stays 0.
    for (int p = 0; p < 4; ++p) set_table(config, p, {0xFF, 0x41, 0x01});
    ASSERT_TRUE(printers::pack_tables(config));
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(printers::table_length(config, p), 1);
        EXPECT_EQ(config.record(p).table_offset(), 88 + p);
    }
    EXPECT_EQ(as_string(config.area.bytes, 5), std::string("\xFF\xFF\xFF\xFF\0", 5));
}

TEST(PrinterFile, TablesFitUpTo936Bytes) {
    struct Case {
        const char* why;
        int last;  // output bytes of printer 0's last entry
        bool fits;
    };
    // 38 entries of 22 bytes (912) and the three other end bytes: the last entry makes the sum.
    const Case cases[] = {{"936 bytes", 18, true}, {"937 bytes", 19, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrinterConfig config;
        // Area and records get recognisable contents, so that a refused pack that had already
        // written an offset or copied a table would show in the snapshot.
        config.area.bytes.fill(0x11);
        for (int p = 0; p < 4; ++p) config.record(p).bytes.fill(static_cast<std::uint8_t>(p));
        // With last = 18 the table is 912 + 20 + 1 = 933 bytes and the three others bring the sum
        // to 936; with 19 it is one byte more, which pack_tables must refuse before changing
        // anything.
        set_table(config, 0, table_of(38, 22, c.last));
        for (int p = 1; p < 4; ++p) set_table(config, p, {0xFF});
        const int sum = printers::table_length(config, 0) + printers::table_length(config, 1) +
                        printers::table_length(config, 2) + printers::table_length(config, 3);
        EXPECT_EQ(sum, c.fits ? 936 : 937);
        const ConfigSnapshot before(config);

        EXPECT_EQ(printers::pack_tables(config), c.fits);
        if (c.fits) {
            // Table 3 follows 933 + 1 + 1 = 935 bytes, so its end byte lands at offset 1023, the
            // area's last byte.
            EXPECT_EQ(config.records[3].table_offset(), 88 + 935);
            EXPECT_EQ(as_string(config.area.bytes, 933), as_string(config.tables[0].bytes, 933));
            EXPECT_EQ(config.area.bytes[935], 0xFF);
        } else {
            EXPECT_TRUE(ConfigSnapshot(config) == before);
        }
    }
}

TEST(PrinterFile, TableWithoutEndByteIsNeverPacked) {
    PrinterConfig config;
    // Read as entries, 41 41 is a code and a count of 65, and so on without meeting an FF. The
    // length still comes back, above 936, so the capacity limit is enough to refuse the table.
    config.tables[0].bytes.fill(0x41);
    for (int p = 1; p < 4; ++p) set_table(config, p, {0xFF});
    EXPECT_GT(printers::table_length(config, 0), 936);
    const ConfigSnapshot before(config);
    EXPECT_FALSE(printers::pack_tables(config));
    EXPECT_TRUE(ConfigSnapshot(config) == before);
}

TEST(PrinterFile, WriteWithoutALoadedFileFails) {
    ScopedTempDir dir;
    Harness h;
    // No load has run, so there is no current file to write to; the save must fail rather than
    // create printer.sys.
    EXPECT_EQ(services::save_file<printers::PrinterCodec>(h.context(), h.printers().config),
              services::SaveOutcome::failed);
    EXPECT_TRUE(directory_listing(".").empty());
}

}  // namespace
}  // namespace orbiconf::testing
