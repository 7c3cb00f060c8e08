// The three formats through the one shape they share: parse the bytes into the model or
// say why not, make the region's bytes from the model, and the region itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/file_format.hpp"
#include "labels/menu_file.hpp"
#include "network/network_file.hpp"
#include "network/network_fixtures.hpp"
#include "printers/printer_file.hpp"
#include "support/menu_fixtures.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using files::ParseResult;

std::span<const std::uint8_t> as_span(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::string as_string(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A file that does not parse, and why.
struct Defect {
    const char* why;
    std::string bytes;
    ParseResult result;
};

// One codec bound to a model of its own, with a sound file of its format and files that
// are not.
struct CodecCase {
    const char* name;
    files::FileRegion expected_region;  // written out here, not taken from the code
    files::FileRegion region;
    std::function<ParseResult(const std::string&)> parse;
    std::function<std::string()> bytes;
    std::string sound_file;
    std::vector<Defect> defects;
};

template <class Codec>
CodecCase codec_case(const char* name, files::FileRegion expected, std::string sound,
                     std::vector<Defect> defects) {
    auto model = std::make_shared<typename Codec::Model>();
    return {name,
            expected,
            Codec::kRegion,
            [model](const std::string& bytes) { return Codec::parse(as_span(bytes), *model); },
            [model] { return as_string(Codec::bytes(*model)); },
            std::move(sound),
            std::move(defects)};
}

std::string with(std::string bytes, std::size_t offset, char value) {
    bytes.at(offset) = value;
    return bytes;
}

CodecCase menu_case() {
    const std::string sound = MenuImage(2600)
                                  .count(2)
                                  .slot(1, label_record("JEUX", 1, "JEU     ", "MO5", "JEUX"))
                                  .slot(2, label_record("LOGO", 2, "LOGO    ", "MO5", ""))
                                  .bytes;
    return codec_case<labels::MenuCodec>(
        "menu file", {177, 2161}, sound,
        {
            {"one byte short of the last record", sound.substr(0, 2337), ParseResult::too_short},
            {"nothing at all", "", ParseResult::too_short},
            {"first marker byte not 0x01", with(sound, 175, '\x02'), ParseResult::wrong_marker},
            {"second marker byte not 0x00", with(sound, 176, '\x01'), ParseResult::wrong_marker},
            {"count 21", with(sound, 177, 21), ParseResult::count_too_large},
            {"count 255", with(sound, 177, '\xFF'), ParseResult::count_too_large},
        });
}

CodecCase network_case() {
    const std::string sound = typical_network().bytes;
    return codec_case<network::NetworkCodec>(
        "network file", {0, 732}, sound,
        {
            {"one byte short of the last record", sound.substr(0, 731), ParseResult::too_short},
            {"the header alone", sound.substr(0, 28), ParseResult::too_short},
            {"nothing at all", "", ParseResult::too_short},
        });
}

// Printer 0 with one two-byte entry, the others empty, and the rest of the area not zero so
// that a round trip shows it kept.
PrinterImage printers_with_a_table() {
    PrinterImage image;
    image.fill(88, 936, 0x33)
        .record(0, 88, 'P', 0, " Salle 1")
        .record(1, 93, 'S', 1, " Atelier")
        .record(2, 94, 'P', 2, " Bureau")
        .record(3, 95, 'S', 3, " Salle 2")
        .at(88, {0x41, 2, 0x1B, 0x40, 0xFF, 0xFF, 0xFF, 0xFF});
    return image;
}

CodecCase printer_case() {
    const std::string sound = printers_with_a_table().bytes;
    // A table of printer 0 at an offset, the rest as sound.
    const auto offset = [&](unsigned value) {
        return with(with(sound, 0, static_cast<char>(value & 0xFF)), 1,
                    static_cast<char>(value >> 8));
    };
    return codec_case<printers::PrinterCodec>(
        "PRINTER.SYS", {0, 1024}, sound,
        {
            {"one byte short of the records", sound.substr(0, 87), ParseResult::too_short},
            {"nothing at all", "", ParseResult::too_short},
            {"the records alone: the tables are not there", sound.substr(0, 88),
             ParseResult::unsound_table},
            {"a table before the area", offset(87), ParseResult::unsound_table},
            {"a table past the file", offset(1024), ParseResult::unsound_table},
            {"an entry of 23 bytes", with(sound, 89, 23), ParseResult::unsound_table},
            {"the end byte inside an entry", with(sound, 91, '\xFF'), ParseResult::unsound_table},
            {"no end byte in the area", with(sound, 95, 0x30), ParseResult::unsound_table},
        });
}

std::vector<CodecCase> all_codecs() {
    std::vector<CodecCase> cases;
    cases.push_back(menu_case());
    cases.push_back(network_case());
    cases.push_back(printer_case());
    return cases;
}

TEST(Codecs, RegionIsWhatTheSaveWrites) {
    for (const CodecCase& c : all_codecs()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.region.offset, c.expected_region.offset);
        EXPECT_EQ(c.region.size, c.expected_region.size);
    }
}

// What a sound file parses into makes again the bytes of its region, exactly; bytes past
// the region are no part of the model.
TEST(Codecs, SoundFileMakesItsRegionAgain) {
    for (const CodecCase& c : all_codecs()) {
        SCOPED_TRACE(c.name);
        for (const std::string& file : {c.sound_file, c.sound_file + std::string(300, '\x5C')}) {
            ASSERT_EQ(c.parse(file), ParseResult::parsed);
            const std::string made = c.bytes();
            EXPECT_EQ(made.size(), c.region.size);
            EXPECT_EQ(made, file.substr(c.region.offset, c.region.size));
        }
    }
}

// A defective file says why, and the model keeps what the last sound file gave it.
TEST(Codecs, DefectIsNamedAndLeavesTheModelAsItWas) {
    for (const CodecCase& c : all_codecs()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.parse(c.sound_file), ParseResult::parsed);
        const std::string before = c.bytes();
        for (const Defect& defect : c.defects) {
            SCOPED_TRACE(defect.why);
            EXPECT_EQ(c.parse(defect.bytes), defect.result);
            EXPECT_EQ(c.bytes(), before);
        }
    }
}

// The edges the defects stand next to: each still parses.
TEST(Codecs, FilesAtTheEdgeOfTheirDefectsParse) {
    const std::string menu = MenuImage(2338).count(20).bytes;
    const std::string network = typical_network().bytes;
    // The four tables end at 96: a file cut there reads as if zeros followed.
    const std::string printer = printers_with_a_table().bytes.substr(0, 96);
    const std::string printer_22 = PrinterImage()
                                       .record(0, 88, 'P', 0, "A")
                                       .record(1, 113, 'P', 1, "B")
                                       .record(2, 114, 'P', 2, "C")
                                       .record(3, 115, 'P', 3, "D")
                                       .at(88, {0x41, 22})
                                       .fill(90, 22, 0x1B)
                                       .at(112, {0xFF, 0xFF, 0xFF, 0xFF})
                                       .bytes;
    const struct {
        const char* why;
        CodecCase codec;
        std::string file;
        std::string region;  // what the model makes again
    } cases[] = {
        {"menu file of 2338 bytes, count 20", menu_case(), menu, menu.substr(177)},
        {"network file of 732 bytes", network_case(), network, network},
        {"PRINTER.SYS cut after its tables", printer_case(), printer,
         printer + std::string(1024 - 96, '\0')},
        {"PRINTER.SYS with an entry of 22 bytes", printer_case(), printer_22, printer_22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(c.codec.parse(c.file), ParseResult::parsed);
        EXPECT_EQ(c.codec.bytes(), c.region);
    }
}

}  // namespace
}  // namespace orbiconf::testing
