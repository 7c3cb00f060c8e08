#include "app/report.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/main_menu.hpp"
#include "network/network_fixtures.hpp"
#include "printers/printer_editor.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

// Printer 0 parallel with the entry 0x82 -> 7B, printer 1 serial with a 12-byte entry
// (it takes a continuation line), printers 2 and 3 IBM.
std::string printer_file() {
    PrinterImage image;
    image.record(0, 88, 'P', 0, std::string(" Salle \x82l\x8Ave\0", 13))
        .record(1, 92, 'S', 2, std::string(" Atelier\0", 9))
        .record(2, 107, 'P', 1, std::string(" Bureau\0", 8))
        .record(3, 108, 'S', 3, std::string(" CDI\0", 5))
        .at(88, {0x82, 0x01, 0x7B, 0xFF})
        .at(92, {0x41, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xFF})
        .at(107, {0xFF, 0xFF});
    return image.bytes;
}

// The printout the P run sends after a save answered O and the printout question O.
std::string printout_of_editor_run(const std::string& keys_before_save) {
    Harness h;
    h.terminal.keys(keys_before_save +
                    "QO"
                    "k"
                    "O");
    EXPECT_TRUE(h.run([&] { printers::printer_editor(h.context(), h.printers()); }));
    return h.printer.bytes;
}

app::Report report_of(const std::string& path) {
    files::FileOps files;
    return app::make_report(files, path);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "old -> new" for each line that differs, of two texts with as many lines.
std::vector<std::string> changed_lines(const std::vector<std::string>& old_lines,
                                       const std::vector<std::string>& new_lines) {
    std::vector<std::string> changes;
    for (std::size_t i = 0; i < old_lines.size(); ++i) {
        if (old_lines[i] != new_lines[i]) changes.push_back(old_lines[i] + " -> " + new_lines[i]);
    }
    return changes;
}

TEST(Report, PrinterFileIsTheEditorsPrintoutAsText) {
    ScopedTempDir dir;
    write_file("printer.sys", printer_file());
    const std::string printed = printout_of_editor_run("");
    ASSERT_FALSE(printed.empty());

    const app::Report report = report_of("printer.sys");
    ASSERT_TRUE(report.loaded) << report.error;
    EXPECT_EQ(report.text, app::printout_to_text(printed));
    EXPECT_NE(report.text.find("\nNOM     : Salle \xc3\xa9l\xc3\xa8ve\nTYPE"), std::string::npos);
    EXPECT_EQ(report.text.find_first_of("\r\f"), std::string::npos);
    EXPECT_NE(report.text.find("TYPE    : Parall\xc3\xa8le"), std::string::npos);
}

TEST(Report, ReadsAnyNameReadOnlyAndChangesNothing) {
    ScopedTempDir dir;
    write_file("copy-2024.bak", printer_file());
    ASSERT_EQ(chmod("copy-2024.bak", 0444), 0);
    const app::Report report = report_of("copy-2024.bak");
    ASSERT_TRUE(report.loaded) << report.error;
    EXPECT_NE(report.text.find("IMPRIMANTE No: 3"), std::string::npos);
    EXPECT_EQ(read_file("copy-2024.bak"), printer_file());
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"copy-2024.bak"});
}

// The name is matched without regard to case, in the directory it names.
TEST(Report, FindsTheFileWithoutRegardToCase) {
    ScopedTempDir dir;
    write_file("printer.sys", printer_file());
    ASSERT_EQ(mkdir("salle", 0755), 0);
    write_file("salle/Oc3.Dat", typical_network().bytes);
    const app::Report printer = report_of("PRINTER.SYS");
    ASSERT_TRUE(printer.loaded) << printer.error;
    EXPECT_EQ(printer.text, report_of("printer.sys").text);
    const app::Report network = report_of("salle/OC3.DAT");
    ASSERT_TRUE(network.loaded) << network.error;
    EXPECT_EQ(network.text.substr(0, 26), "Fichier RETOUR au SYSTEME ");
    EXPECT_FALSE(report_of("SALLE/OC3.DAT").loaded);  // only the last name is matched
}

TEST(Report, FileThatDoesNotLoadGivesItsMessage) {
    ScopedTempDir dir;
    PrinterImage unsound;
    unsound.record(0, 40, 'P', 0, "x");  // a table offset outside the area
    write_file("unsound.sys", unsound.bytes);
    write_file("short.sys", printer_file().substr(0, 60));
    ASSERT_EQ(mkdir("folder.sys", 0755), 0);
    for (const char* name : {"missing.sys", "unsound.sys", "short.sys", "folder.sys"}) {
        SCOPED_TRACE(name);
        const app::Report report = report_of(name);
        EXPECT_FALSE(report.loaded);
        EXPECT_EQ(report.text, "");
        EXPECT_EQ(report.error, std::string(name) +
                                    " : fichier absent ou d\xc3\xa9"
                                    "fectueux");
    }
}

// Two reports of the same file, before and after a change made in the editor, differ by
// the changed line only.
TEST(Report, DiffOfTwoReportsShowsAnEditorChange) {
    ScopedTempDir dir;
    write_file("printer.sys", printer_file());
    const app::Report before = report_of("printer.sys");
    ASSERT_TRUE(before.loaded);

    // Printer 2 renamed "Direction", type, IBM and number kept.
    printout_of_editor_run(
        "M2O"
        "O"
        "Direction\r"
        "\r"
        "\r"
        "\r"
        "O");
    const app::Report after = report_of("printer.sys");
    ASSERT_TRUE(after.loaded);

    const std::vector<std::string> old_lines = lines_of(before.text);
    const std::vector<std::string> new_lines = lines_of(after.text);
    ASSERT_EQ(old_lines.size(), new_lines.size());
    const std::vector<std::string> changes = changed_lines(old_lines, new_lines);
    EXPECT_EQ(changes, std::vector<std::string>{"NOM     : Bureau -> NOM     : DIRECTION"});
}

// Keys through the main menu; the printout the session sent.
std::string printout_of_session(const std::string& keys) {
    Harness h;
    h.terminal.keys(keys);
    EXPECT_TRUE(h.run([&] { app::run_main_loop(*h.session); }));
    return h.printer.bytes;
}

TEST(Report, MenuFileIsTheLabelPrintoutAsText) {
    ScopedTempDir dir;
    MenuImage image;
    image.count(2)
        .slot(1, label_record("CALCUL \x82L\x8AVE", 1, "CALCUL  ", "MO5", "ECOLE/MATHS"))
        .slot(2, label_record("DESSIN", 4, "DESSIN  ", "MO5", ""));
    write_file("xmenu.mo5", image.bytes);
    // L, the default name, quit the list, save, a key, print; then quit the menu.
    const std::string printed = printout_of_session(
        "l\rqoko"
        "q");
    ASSERT_NE(printed.find("CALCUL"), std::string::npos);

    const app::Report report = report_of("xmenu.mo5");
    ASSERT_TRUE(report.loaded) << report.error;
    EXPECT_EQ(report.text, app::printout_to_text(printed));
    EXPECT_NE(report.text.find(" Lib : CALCUL \xc3\xa9L\xc3\xa8VE\n"), std::string::npos);
    EXPECT_NE(report.text.find("Fich: 3:DESSIN  .MO5"), std::string::npos);
}

// The two-byte signature cells as the signature list shows them.
std::string signature_cells(int seed) {
    std::string cells;
    char cell[8];
    for (int i = 0; i < 32; ++i) {
        std::snprintf(cell, sizeof cell, " %02x", static_cast<unsigned>((seed + 7 * i) & 0xFF));
        cells += cell;
    }
    return cells;
}

TEST(Report, NetworkFileValuesOnePerLineUnderTheScreensLabels) {
    ScopedTempDir dir;
    write_file("OC3.DAT", typical_network().bytes);
    const app::Report report = report_of("OC3.DAT");
    ASSERT_TRUE(report.loaded) << report.error;
    const std::string expected =
        "Fichier RETOUR au SYSTEME : 0:OCDOS\n"
        "Imprimantes connect\xc3\xa9"
        "es :0= oui\n"
        "Imprimantes connect\xc3\xa9"
        "es :1= non\n"
        "Imprimantes connect\xc3\xa9"
        "es :2= oui\n"
        "Imprimantes connect\xc3\xa9"
        "es :3= non\n"
        "Disque SPOOL (0-9) : 2\n"
        "Titre sur une page : non\n"
        "Saut de page : oui\n"
        "ORBICLASSE: 0 MS/DOS: C DUR\n"
        "ORBICLASSE: 1 MS/DOS: C DUR\n"
        "ORBICLASSE: 2 MS/DOS: A SOUPLE\n"
        "ORBICLASSE: 3 MS/DOS: B SOUPLE\n"
        "ORBICLASSE: 4 MS/DOS: D RAM\n"
        "ORBICLASSE: 5 MS/DOS:   NUL\n"
        "ORBICLASSE: 6 MS/DOS:   NUL\n"
        "ORBICLASSE: 7 MS/DOS:   NUL\n"
        "ORBICLASSE: 8 MS/DOS:   NUL\n"
        "ORBICLASSE: 9 MS/DOS:   NUL\n"
        "3 signature(s) d\xc3\xa9"
        "clar\xc3\xa9"
        "e(s).\n"
        " 1 Fichier  : 0:PROG0   .MO5\n"
        " 1 Signature:" +
        signature_cells(0x03) +
        "\n"
        " 2 Fichier  : 1:PROG1   .TO7\n"
        " 2 Signature:" +
        signature_cells(0x13) +
        "\n"
        " 3 Fichier  : 2:PROG2   .MO5\n"
        " 3 Signature:" +
        signature_cells(0x23) + "\n";
    EXPECT_EQ(report.text, expected);
}

// Values no screen expects are shown as the screens show them, and never read past the
// sixteen records.
TEST(Report, NetworkFileFromElsewhere) {
    ScopedTempDir dir;
    NetworkImage image = typical_network();
    image.disk_map({0xC5, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}).signature_count(40).at(25, {0});
    write_file("odd.dat", image.bytes);
    const app::Report report = report_of("odd.dat");
    ASSERT_TRUE(report.loaded) << report.error;
    EXPECT_NE(report.text.find("Disque SPOOL (0-9) : /\n"), std::string::npos);
    EXPECT_NE(report.text.find("40 signature(s)"), std::string::npos);
    EXPECT_NE(report.text.find("16 Signature:"), std::string::npos);
    EXPECT_EQ(report.text.find("17 Fichier"), std::string::npos);

    write_file("short.dat", image.bytes.substr(0, 731));
    EXPECT_FALSE(report_of("short.dat").loaded);
}

TEST(Report, DiffOfTwoNetworkReportsShowsAnEditorChange) {
    ScopedTempDir dir;
    write_file("OC3.DAT", typical_network().bytes);
    const app::Report before = report_of("OC3.DAT");
    // S, the default name, past the disk page, down to the spool disk, 7, quit, save.
    printout_of_session("s\r+" + kDown + kDown + kDown + kDown + kDown +
                        "7qok"
                        "q");
    const app::Report after = report_of("OC3.DAT");
    ASSERT_TRUE(before.loaded && after.loaded);
    const std::vector<std::string> old_lines = lines_of(before.text);
    const std::vector<std::string> new_lines = lines_of(after.text);
    ASSERT_EQ(old_lines.size(), new_lines.size());
    const std::vector<std::string> changes = changed_lines(old_lines, new_lines);
    EXPECT_EQ(changes,
              std::vector<std::string>{"Disque SPOOL (0-9) : 2 -> Disque SPOOL (0-9) : 7"});
}

TEST(Report, KindByExtension) {
    struct Case {
        const char* path;
        app::ReportKind kind;
    };
    const Case cases[] = {
        {"PRINTER.SYS", app::ReportKind::printer_file},
        {"printer", app::ReportKind::printer_file},
        {"a.dat/printer.sys", app::ReportKind::printer_file},
        {"OC3.DAT", app::ReportKind::network_file},
        {"/srv/orbi/oc3.dat", app::ReportKind::network_file},
        {"xmenu.mo5", app::ReportKind::menu_file},
        {"MENU2.To7", app::ReportKind::menu_file},
        {"menu.mo55", app::ReportKind::printer_file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(app::report_kind(c.path), c.kind);
    }
}

// The files in their order under their names; one that does not load is named and skipped,
// and a write that fails ends the reports there.
TEST(Report, SeveralFilesAndTheirFailures) {
    ScopedTempDir dir;
    write_file("OC3.DAT", typical_network().bytes);
    write_file("B.DAT", typical_network().bytes);
    files::FileOps files;
    const std::string one = report_of("OC3.DAT").text;
    struct Case {
        const char* why;
        std::vector<std::string> paths;
        int failing_write;  // the write that fails, from 1; 0 for none
        int status;
        std::string out;
        std::string errors;
    };
    const std::string kMissing =
        "NONE.DAT : fichier absent ou d\xc3\xa9"
        "fectueux|";
    const Case cases[] = {
        {"one file, no heading", {"OC3.DAT"}, 0, 0, one, ""},
        {"two files",
         {"OC3.DAT", "b.dat"},
         0,
         0,
         "==> OC3.DAT <==\n" + one + "\n==> b.dat <==\n" + one,
         ""},
        {"the first missing", {"NONE.DAT", "OC3.DAT"}, 0, 1, "==> OC3.DAT <==\n" + one, kMissing},
        {"the last missing", {"OC3.DAT", "NONE.DAT"}, 0, 1, "==> OC3.DAT <==\n" + one, kMissing},
        {"the first write fails", {"OC3.DAT", "b.dat"}, 1, 1, "", ""},
        {"the second write fails", {"OC3.DAT", "b.dat"}, 2, 1, "==> OC3.DAT <==\n" + one, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string out;
        std::string errors;
        int writes = 0;
        const int status = app::write_reports(
            files, c.paths,
            [&](const std::string& text) {
                if (++writes == c.failing_write) return false;
                out += text;
                return true;
            },
            [&](const std::string& error) { errors += error + "|"; });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(Report, PrinterBytesToText) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"\f\n\r\tA~", "\n\n\tA~\n"},
        // Line breaks read from left to right: each pair, then each lone CR or LF.
        {"a\r\nb\n\rc\rd\ne", "a\nb\nc\nd\ne\n"},
        {"\n\r\n\r", "\n\n"},
        {"\r\n\r\n", "\n\n"},
        {"x\n\n\ry", "x\n\ny\n"},
        {"x\r\r\ny", "x\n\ny\n"},
        {"\n\r\r", "\n\n"},
        {"\r", "\n"},
        {"", ""},
        // A form feed is a blank line, after the line it ends; the last line ends in LF.
        {"\f\f", "\n\n"},
        {"[ff] *****\f", "[ff] *****\n\n"},
        {"a\r\n\fb", "a\n\nb\n"},
        {"a\fb", "a\n\nb\n"},
        {"\x82\x8A\x85\x88", "\xc3\xa9\xc3\xa8\xc3\xa0\xc3\xaa\n"},
        // Control bytes a label may hold are shown, never sent.
        {"\x1b[2J", "\xe2\x86\x90[2J\n"},
        {std::string("\x00\x7f\xff", 3), " \xe2\x8c\x82\xc2\xa0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(app::printout_to_text(c.bytes), c.utf8);
    }
}

}  // namespace
}  // namespace orbiconf::testing
