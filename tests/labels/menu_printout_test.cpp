/*
 * Checks the printed list of labels down to the exact bytes the printer receives. Tables are built
 * from raw records, printed through a harness with a recording printer, and compared with text
 * assembled here: a form feed, a header with the count, then three lines for each entry. The last
 * test makes the printer fail and looks for the message on the screen.
 */
#include "labels/menu_printout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labels/label_table.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"

namespace orbiconf::testing {
namespace {

// The literal is split after \x82 because a hex escape takes in every hex digit that follows:
// written together, the c of "clar" would become part of the escape.
const std::string kHeaderEnd =
    " libell\x82(s) d\x82"
    "clar\x82(s).****************\n\r\n\r";

// Takes at most 20 records, none longer than a slot. With exactly 20 there is no free slot left
// for the hidden CACHE record, so it is left out.
labels::LabelTable table_of(const std::vector<std::string>& records) {
    labels::LabelTable table;
    table.count = static_cast<int>(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::copy(records[i].begin(), records[i].end(), table.entries[i].bytes.begin());
    }
    // A slot past the count that must not be printed.
    if (records.size() < 20) {
        const std::string unused = label_record("CACHE", 1, "CACHE   ", "MO5", "X");
        std::copy(unused.begin(), unused.end(), table.entries[records.size()].bytes.begin());
    }
    return table;
}

// One entry as the printer receives it, spelled out piece by piece.
std::string printed_entry(const std::string& number, const std::string& label,
                          const std::string& reference, const std::string& directory) {
    // The number arrives already padded to two characters, and the reference already joined as
    // drive, colon, name, dot and extension.
    return "\n\r\n\r[" + number + "] " + " Lib : " + label + "\n" + "\n\r      Fich: " + reference +
           "\n" + "\n\r      Rep : " + directory + "\n\n";
}

// Uses a new harness for each call, so the bytes belong to this printout alone. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::string print(const labels::LabelTable& table) {
    Harness h;
    EXPECT_TRUE(h.run([&] { labels::print_menu_file(h.console, table); }));
    EXPECT_EQ(h.printer.printouts, 1);
    return h.printer.bytes;
}

TEST(LabelPrintout, NoLabel) {
    EXPECT_EQ(print(table_of({})), "\f**************** [0]" + kHeaderEnd);
}

TEST(LabelPrintout, EntriesByteForByte) {
    struct Case {
        const char* why;
        std::string record;
        std::string printed;  // the entry's lines
    };
    // The drive is printed as the stored byte plus 47, modulo 256: 1 gives '0', 10 gives '9', 0
    // gives '/', 0xD1 gives 209 + 47 = 256, a zero byte, and 255 gives 302 - 256 = 0x2E, a dot.
    // The zero-byte case passes its length of 14, since the string would otherwise end at its
    // first character. Control bytes go to the printer unchanged.
    const Case cases[] = {
        {"drive 0 and a padded name", label_record("JEU", 1, "JEU     ", "MO5", "JEUX/MO5"),
         printed_entry(" 1", "JEU", "0:JEU     .MO5", "JEUX/MO5")},
        {"32-character label, no terminator",
         label_record(std::string(32, 'L'), 10, "ABCDEFGH", "TO7", "D"),
         printed_entry(" 1", std::string(32, 'L'), "9:ABCDEFGH.TO7", "D")},
        {"64-character directory, no terminator",
         label_record("REP", 1, "R       ", "MO5", std::string(64, 'R')),
         printed_entry(" 1", "REP", "0:R       .MO5", std::string(64, 'R'))},
        {"empty directory", label_record("VIDE", 1, "VIDE    ", "MO5", ""),
         printed_entry(" 1", "VIDE", "0:VIDE    .MO5", "")},
        {"never-filled drive and zeros in the name", label_record("ZERO", 0, "AB", "", ""),
         printed_entry(" 1", "ZERO", "/:AB.", "")},
        {"drive that shows as a zero byte", label_record("NUL", 0xD1, "N       ", "MO5", ""),
         printed_entry(" 1", "NUL", std::string("\0:N       .MO5", 14), "")},
        {"drive 255 and bytes of every kind",
         label_record("\x1b\x07\x82\xff", 255, "\x0c\x0d     ", "\x80\x01\x1b", "A\\B"),
         printed_entry(" 1", "\x1b\x07\x82\xff", std::string("\x2e:\x0c\x0d     .\x80\x01\x1b"),
                       "A\\B")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(print(table_of({c.record})), "\f**************** [1]" + kHeaderEnd + c.printed);
    }
}

TEST(LabelPrintout, EachPieceIsHandedOverAsItIsMade) {
    Harness h;
    const labels::LabelTable table =
        table_of({label_record("JEU", 3, "JEU     ", "MO5", "JEUX/MO5")});
    ASSERT_TRUE(h.run([&] { labels::print_menu_file(h.console, table); }));
    // The joined bytes cannot show where one piece ends and the next begins, so the list fixes
    // those borders: line ends travel with the value before them, not with the next caption.
    const std::vector<std::string> expected = {
        "\f",    "**************** [1]", kHeaderEnd,         "\n\r\n\r[ 1] ",    " Lib : ",
        "JEU\n", "\n\r      Fich: ",     "2:JEU     .MO5\n", "\n\r      Rep : ", "JEUX/MO5\n\n",
    };
    EXPECT_EQ(h.printer.pieces, expected);
}

TEST(LabelPrintout, TwoDigitNumbers) {
    std::vector<std::string> records;
    std::string expected = "\f**************** [12]" + kHeaderEnd;
    for (int k = 1; k <= 12; ++k) {
        const std::string label = "LIBELLE " + std::to_string(k);
        const std::string name = "PROG" + std::to_string(k);
        const std::string padded = name + std::string(8 - name.size(), ' ');
        // The stored drive is one more than the digit printed: k = 9 stores 10 and prints 9, while
        // k = 10 stores 1 and prints 0.
        records.push_back(label_record(label, 1 + k % 10, padded, "MO5", "D" + std::to_string(k)));
        const std::string number = (k < 10 ? " " : "") + std::to_string(k);
        const std::string drive(1, static_cast<char>('0' + k % 10));
        expected +=
            printed_entry(number, label, drive + ":" + padded + ".MO5", "D" + std::to_string(k));
    }
    EXPECT_EQ(print(table_of(records)), expected);
}

TEST(LabelPrintout, TwentyLabels) {
    std::vector<std::string> records(20, label_record("X", 1, "X       ", "TO7", ""));
    const std::string printed = print(table_of(records));
    // 22 characters are the form feed, 16 asterisks, a space and the four of "[20]".
    EXPECT_EQ(printed.substr(0, 22), "\f**************** [20]");
    EXPECT_NE(printed.find("\n\r\n\r[20]  Lib : X\n"), std::string::npos);
    EXPECT_EQ(printed.find("[21]"), std::string::npos);
    EXPECT_EQ(printed.back(), '\n');
}

TEST(LabelPrintout, UndeliveredPrintoutIsReported) {
    Harness h;
    h.printer.fail = true;
    // The key has to be queued beforehand, because the test regains control only once the run is
    // over.
    h.terminal.keys("x");
    const labels::LabelTable table = table_of({label_record("A", 1, "A       ", "MO5", "")});
    ASSERT_TRUE(h.run([&] { labels::print_menu_file(h.console, table); }));
    EXPECT_EQ(h.screen()->trimmed_row(14), "Impression impossible sur MEMOIRE");
}

}  // namespace
}  // namespace orbiconf::testing
