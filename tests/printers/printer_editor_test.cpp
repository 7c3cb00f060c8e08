/*
 * Drives the save step and the whole printer editor with scripted keys, then compares the final
 * screen, the returned step and the bytes on disk. The save tests load the file themselves and
 * call save_printer_file directly; the run tests go through printer_editor, which loads, edits and
 * saves in one call. A save asks for confirmation, writes the file and then offers a printout, so
 * the script OkN confirms, acknowledges the message and declines the printout. Tables that do not
 * fit send the operator back to editing instead of ending the run.
 */
#include "printers/printer_editor.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"
#include "services/codec_file.hpp"
#include "services/file_choice.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_run.hpp"
#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;
using printers::PrinterConfig;

// Tables of 1, 5, 1 and 4 bytes from offset 88, and leftover bytes after them.
PrinterImage sample() {
    // The four tables lie end to end: printer 0's lone end byte at 88, printer 1's table at 89 to
    // 93, printer 2's lone end byte at 94 and printer 3's table at 95 to 98. An entry is a code, a
    // count and that many output bytes, so 82 02 1B 7B is one entry, and FF closes the table. The
    // two bytes at 99 belong to no table and must survive a save.
    PrinterImage image;
    image.record(0, 88, 'P', 0, std::string(" Imprimante 1\0", 14))
        .record(1, 89, 'S', 2, std::string("*Atelier\0", 9))
        .record(2, 94, 'P', 1, std::string("-Traceur\0", 9))
        .record(3, 95, 'S', 3, std::string(" Salle 2\0", 9))
        .at(88, {0xFF, 0x82, 0x02, 0x1B, 0x7B, 0xFF, 0xFF, 0x85, 0x01, 0x40, 0xFF})
        .at(99, {0x33, 0x44});
    return image;
}

const std::vector<std::string> kOnlyThePrinterFile = {"printer.sys"};

// A session with printer.sys loaded and unpacked, ready for the save step.
void load(Harness& h) {
    // A fatal assertion leaves only this helper, not the calling test. Unpacking has to follow the
    // load, because it copies each table out of the area that the load has just filled.
    ASSERT_EQ(services::load_file<printers::PrinterCodec>(h.context(), printers::kPrinterFileName,
                                                          h.printers().config),
              services::OpenOutcome::opened);
    printers::unpack_tables(h.printers().config);
}

const char kQuestion[] = "Validation des modifications dans:  PRINTER.SYS  (O/N)";
const char kPrintQuestion[] = "Voulez-vous sortir sur imprimante Le contenu de PRINTER.SYS (O/N) ?";
const char kWriteFailed[] = "mise à jour de PRINTER.SYS impossible";

TEST(PrinterSave, NoLeavesTheFileUntouched) {
    const PrinterImage image = sample();
    FileRun fixture("printer.sys", image.bytes);
    Harness& h = fixture.h;
    load(h);
    // Both a name and a table differ in memory, so an unchanged file shows that the answer N kept
    // them from being written.
    h.printers().config.records[0].bytes[5] = 'J';
    h.printers().config.tables[2].bytes[0] = 0x41;
    h.terminal.keys("N");
    std::optional<services::SaveStep> step;
    ASSERT_TRUE(h.run([&] { step = printers::save_printer_file(h.context(), h.printers()); }));

    EXPECT_EQ(step, services::SaveStep::run_over);
    EXPECT_EQ(read_file("printer.sys"), image.bytes);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                         CONFIGURATEUR DE PRINTER.SYS");
    EXPECT_EQ(screen->trimmed_row(10), std::string(kQuestion) + "N");
    EXPECT_TRUE(screen->reverse_span(10, 36, 48));
    EXPECT_FALSE(screen->reverse(10, 35));
    EXPECT_FALSE(screen->reverse(10, 49));
}

TEST(PrinterSave, YesWithNothingChangedRewritesTheSameBytes) {
    const PrinterImage image = sample();
    FileRun fixture("printer.sys", image.bytes);
    Harness& h = fixture.h;
    load(h);
    // The script ends at the key that acknowledges the message.
    h.terminal.keys("O");
    // The run returns false because the script has no key left for the acknowledgement. Stopping
    // there leaves the success message on the screen, and the file has already been written at
    // that point.
    EXPECT_FALSE(h.run([&] { (void)printers::save_printer_file(h.context(), h.printers()); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(10), "PRINTER.SYS mis à jour");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    EXPECT_EQ(screen->trimmed_row(1), "");  // the question was cleared away
    EXPECT_EQ(read_file("printer.sys"), image.bytes);
    EXPECT_EQ(directory_listing("."), kOnlyThePrinterFile);
}

TEST(PrinterSave, PrintoutIsOfferedAfterTheWrite) {
    struct Case {
        const char* answer;
        int printouts;
    };
    const Case cases[] = {{"N", 0}, {"O", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        FileRun fixture("printer.sys", sample().bytes);
        Harness& h = fixture.h;
        load(h);
        h.terminal.keys(std::string("Ok") + c.answer);
        std::optional<services::SaveStep> step;
        ASSERT_TRUE(h.run([&] { step = printers::save_printer_file(h.context(), h.printers()); }));
        EXPECT_TRUE(h.terminal.script_done());
        EXPECT_EQ(step, services::SaveStep::run_over);
        auto screen = h.screen();
        EXPECT_EQ(screen->trimmed_row(12), std::string(kPrintQuestion) + c.answer);
        EXPECT_EQ(screen->trimmed_row(10), "");
        EXPECT_EQ(h.printer.printouts, c.printouts);
        if (c.printouts > 0) {
            EXPECT_EQ(h.printer.bytes.substr(0, 3), "\f\n\r");
            EXPECT_NE(h.printer.bytes.find("NOM     :-Traceur\n\r"), std::string::npos);
        }
    }
}

TEST(PrinterSave, TablesAbove936BytesGoBackToTheList) {
    const PrinterImage image = sample();
    FileRun fixture("printer.sys", image.bytes);
    Harness& h = fixture.h;
    load(h);
    PrinterConfig& config = h.printers().config;
    // Printer 2: 38 entries of 22 bytes and one of 19, 934 bytes; 937 with the three others.
    auto& table = config.tables[2].bytes;
    // Each entry costs two bytes beyond its outputs: 38 x 24 = 912, then 21, then the end byte.
    // The limit is 1024 - 88 = 936, so the total of 937 misses it by one byte.
    std::size_t at = 0;
    for (int e = 0; e < 39; ++e) {
        const int count = e < 38 ? 22 : 19;
        table[at++] = 0x41;
        table[at++] = static_cast<std::uint8_t>(count);
        for (int i = 0; i < count; ++i) table[at++] = 0x20;
    }
    table[at] = 0xFF;
    config.tables[0].bytes[0] = 0xFF;
    config.tables[1].bytes[0] = 0xFF;
    config.tables[3].bytes[0] = 0xFF;
    // Taken after the tables are built, so the later comparison shows that the refused save left
    // the configuration as the operator had it.
    const ConfigSnapshot before(config);

    h.terminal.keys("Ok");
    std::optional<services::SaveStep> step;
    ASSERT_TRUE(h.run([&] { step = printers::save_printer_file(h.context(), h.printers()); }));
    EXPECT_TRUE(h.terminal.script_done());
    EXPECT_EQ(step, services::SaveStep::back_to_edit);
    EXPECT_TRUE(ConfigSnapshot(config) == before);
    EXPECT_EQ(read_file("printer.sys"), image.bytes);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(10), std::string(kQuestion) + "O");
    EXPECT_EQ(screen->trimmed_row(12), "Attention dépassement de capacité");
    EXPECT_EQ(screen->trimmed_row(13), "du buffer contenant le transcodage");
    EXPECT_EQ(screen->trimmed_row(14), "des imprimantes");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
}

// Every file operation of the save fails in turn. Before the rename the file keeps its old
// bytes; no temporary is ever left; a success message always means the new bytes.
TEST(PrinterSave, FailureAtAnyFileOperationLeavesTheFileWhole) {
    const PrinterImage old_image = sample();
    PrinterImage new_image = old_image;
    new_image.at(5, {'J'});
    // Runs one save on a fresh session with the given file operations and returns the last screen.
    // A fail_at of 0 injects nothing; a positive value makes the operation with that number fail
    // with EIO. The caller must have put printer.sys into the current directory first.
    auto save = [&](FaultyFileOps& files, int fail_at) {
        Harness h(&files);
        load(h);
        // The reset comes after the load so that operation 1 is the first one of the save; the
        // probe and the failing runs then number their operations alike.
        files.reset();
        if (fail_at > 0) files.fail_any_call(fail_at, EIO);
        h.printers().config.records[0].bytes[5] = 'J';
        h.terminal.keys("OkN");
        std::optional<services::SaveStep> step;
        EXPECT_TRUE(h.run([&] { step = printers::save_printer_file(h.context(), h.printers()); }));
        EXPECT_EQ(step, services::SaveStep::run_over);
        services::close_current_file(h.context());
        return h.screen();
    };

    FaultyFileOps probe;
    int rename_call = 0;
    {
        ScopedTempDir dir;
        write_file("printer.sys", old_image.bytes);
        auto screen = save(probe, 0);
        ASSERT_EQ(screen->trimmed_row(12), std::string(kPrintQuestion) + "N");
        ASSERT_EQ(read_file("printer.sys"), new_image.bytes);
        // Call numbers start at 1 while the log is indexed from 0. The rename divides the
        // outcomes: up to and including it a failure must leave the old bytes, after it the new
        // ones are in place.
        for (int k = 1; k <= probe.total_calls(); ++k) {
            if (probe.log()[static_cast<std::size_t>(k - 1)].op == Op::rename) rename_call = k;
        }
    }
    // If the log held no rename, rename_call would stay 0 and the checks below would take each
    // failure for one after the rename.
    ASSERT_GT(rename_call, 0);

    for (int k = 1; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        ScopedTempDir dir;
        write_file("printer.sys", old_image.bytes);
        FaultyFileOps files;
        auto screen = save(files, k);
        const std::string now = read_file("printer.sys");
        EXPECT_EQ(directory_listing("."), kOnlyThePrinterFile);
        const Op op = probe.log()[static_cast<std::size_t>(k - 1)].op;
        // A failed write, sync or rename before the new file is in place has to be reported. For
        // other operations, or after the rename, either message is accepted, as long as the bytes
        // on disk agree with it.
        const bool must_fail =
            k <= rename_call && (op == Op::write || op == Op::fsync || op == Op::rename);
        if (screen->trimmed_row(10) == kWriteFailed) {
            EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
            // At k == rename_call the rename itself failed, so the old bytes still stand; from the
            // next call on the new bytes are expected even under the failure message.
            EXPECT_EQ(now, k <= rename_call ? old_image.bytes : new_image.bytes);
        } else {
            EXPECT_FALSE(must_fail) << screen->dump();
            EXPECT_EQ(screen->trimmed_row(12), std::string(kPrintQuestion) + "N");
            EXPECT_EQ(now, new_image.bytes);
        }
    }
}

TEST(PrinterRun, MissingOrDefectiveFileIsReportedAndNothingIsWritten) {
    PrinterImage defective = sample();
    defective.at(22, {0x57, 0x00});  // printer 1's table at 87, before the area
    struct Case {
        const char* why;
        const char* name;
        std::string bytes;
    };
    // The first case holds good bytes under a name one letter short; the last stops 8 bytes before
    // the four 22-byte records, 88 bytes, are complete.
    const Case cases[] = {
        {"missing", "printer.sy", sample().bytes},
        {"defective", "printer.sys", defective.bytes},
        {"records short", "printer.sys", sample().bytes.substr(0, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FileRun fixture(c.name, c.bytes);
        Harness& h = fixture.h;
        h.terminal.keys("k");
        ASSERT_TRUE(h.run([&] { printers::printer_editor(h.context(), h.printers()); }));
        EXPECT_TRUE(h.terminal.script_done());
        auto screen = h.screen();
        EXPECT_EQ(screen->trimmed_row(1), "                         CONFIGURATEUR DE PRINTER.SYS");
        EXPECT_EQ(screen->trimmed_row(13),
                  "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT");
        EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
        // The editor has to close the file itself when the load is refused, since a refused load
        // leaves it open.
        EXPECT_EQ(h.context().current_file.handle.get(), -1);
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{c.name});
        EXPECT_EQ(read_file(c.name), c.bytes);
    }
}

// A read-only printer.sys is said to be so where a missing one is reported, sound or not.
TEST(PrinterRun, ReadOnlyFileIsSaidSoAndNothingIsWritten) {
    PrinterImage defective = sample();
    defective.at(22, {0x57, 0x00});
    for (const std::string& bytes : {sample().bytes, defective.bytes}) {
        ScopedTempDir dir;
        write_file("Printer.Sys", bytes);
        ASSERT_EQ(::chmod("Printer.Sys", 0444), 0);
        Harness h;
        // The input ends at the message: what follows it is the consultation's.
        EXPECT_FALSE(h.run([&] { printers::printer_editor(h.context(), h.printers()); }));
        auto screen = h.screen();
        EXPECT_EQ(screen->trimmed_row(1), "                         CONFIGURATEUR DE PRINTER.SYS");
        EXPECT_EQ(screen->trimmed_row(13),
                  "Fichier PRINTER.SYS en lecture seule : modification impossible");
        EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"Printer.Sys"});
        EXPECT_EQ(read_file("Printer.Sys"), bytes);
    }
}

TEST(PrinterRun, QuitAndNoLeavesTheFileUntouched) {
    const PrinterImage image = sample();
    FileRun fixture("printer.sys", image.bytes);
    Harness& h = fixture.h;
    // Exchanges printers 0 and 3 on the list, then gives the change up.
    h.terminal.keys("P03OQN");
    ASSERT_TRUE(h.run([&] { printers::printer_editor(h.context(), h.printers()); }));
    EXPECT_TRUE(h.terminal.script_done());
    EXPECT_EQ(h.context().current_file.handle.get(), -1);
    EXPECT_EQ(read_file("printer.sys"), image.bytes);
    EXPECT_EQ(h.screen()->trimmed_row(10), std::string(kQuestion) + "N");
}

TEST(PrinterRun, PermutedPrintersAreSavedInTheirNewOrder) {
    FileRun fixture("PRINTER.SYS", sample().bytes);
    Harness& h = fixture.h;
    h.terminal.keys("P03OQOkN");
    ASSERT_TRUE(h.run([&] { printers::printer_editor(h.context(), h.printers()); }));
    EXPECT_TRUE(h.terminal.script_done());
    EXPECT_EQ(h.context().current_file.handle.get(), -1);

    PrinterImage expected;
    // A printer moves with its type, number, name and table, while the offsets are worked out
    // afresh in the new order: 88, 88 + 4 = 92, 92 + 5 = 97 and 97 + 1 = 98. The tables still
    // total 11 bytes, so 33 44 stays at 99.
    expected.record(0, 88, 'S', 3, std::string(" Salle 2\0", 9))
        .record(1, 92, 'S', 2, std::string("*Atelier\0", 9))
        .record(2, 97, 'P', 1, std::string("-Traceur\0", 9))
        .record(3, 98, 'P', 0, std::string(" Imprimante 1\0", 14))
        .at(88, {0x85, 0x01, 0x40, 0xFF, 0x82, 0x02, 0x1B, 0x7B, 0xFF, 0xFF, 0xFF, 0x33, 0x44});
    EXPECT_EQ(read_file("PRINTER.SYS"), expected.bytes);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
}

// Two printers share one large table: the file loads, but the save finds 1012 bytes of
// tables. Back on the list, printer 1 is made IBM, and the second save goes through.
TEST(PrinterRun, CapacityWarningReturnsToTheListUntilTheTablesFit) {
    ScopedTempDir dir;
    PrinterImage image;
    image.record(0, 88, 'P', 0, std::string(" Grand\0", 7))
        .record(1, 88, 'P', 1, std::string(" Copie\0", 7))
        .record(2, 593, 'S', 0, std::string(" Vide\0", 6))
        .record(3, 593, 'S', 1, std::string(" Vide\0", 6));
    std::size_t at = 88;
    // Entries of 2 + 22 = 24 bytes carry the codes 0x80 to 0x94, and their outputs run from 0x30
    // to 0x45, so no FF occurs inside the table. The 21 entries end at 88 + 504 = 592.
    for (int e = 0; e < 21; ++e) {
        image.at(at, {0x80 + e, 22});
        for (int i = 0; i < 22; ++i) image.at(at + 2 + static_cast<std::size_t>(i), {0x30 + i});
        at += 24;
    }
    image.at(at, {0xFF});  // at 592: the shared table takes 505 bytes
    image.at(593, {0xFF});
    write_file("printer.sys", image.bytes);

    Harness h;
    // The load accepts shared offsets, but each printer gets its own unpacked copy, so the first
    // save counts 505 + 505 + 1 + 1 = 1012 bytes.
    h.terminal.keys(
        "QOk"             // first save: the warning, a key, back to the list
        "M1OO\r\r \r\rO"  // printer 1: name and type kept, IBM set to yes, validated
        "QOkN");          // second save, no printout
    ASSERT_TRUE(h.run([&] { printers::printer_editor(h.context(), h.printers()); }));
    EXPECT_TRUE(h.terminal.script_done());
    EXPECT_EQ(h.context().current_file.handle.get(), -1);

    PrinterImage expected = image;
    // Setting IBM leaves printer 1 with an empty table, so the second save packs 505 + 1 + 1 + 1 =
    // 508 bytes: printer 1's end byte falls at 593, and printers 2 and 3 move to 594 and 595.
    expected.record(1, 593, 'P', 1, "").record(2, 594, 'S', 0, "").record(3, 595, 'S', 1, "");
    expected.at(594, {0xFF, 0xFF});
    EXPECT_EQ(read_file("printer.sys"), expected.bytes);
}

}  // namespace
}  // namespace orbiconf::testing
