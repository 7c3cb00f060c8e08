// A read-only file, or one on a read-only mount, is looked at: each editor shows it, every
// command that would change something beeps, Q says that nothing was written and offers the
// printout, and the file is never opened for writing nor locked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "app/main_menu.hpp"
#include "support/harness.hpp"
#include "support/reference_screens.hpp"
#include "support/same_screen.hpp"
#include "support/watched_file_ops.hpp"

namespace orbiconf::testing {
namespace {

const std::string kRight = "\x1b[C";
const std::string kLeft = "\x1b[D";
const std::string kDown = "\x1b[B";
const char* const kNothingWritten = "consultation seule, rien n'a été écrit";

struct Case {
    const char* editor;
    const char* file;
    std::string reach;    // from the menu to the read-only message
    int message_row;      // where the read-only message stands
    std::string refused;  // commands that would change something, each beeping
    int refusals;         // how many keys of refused beep
    std::string looked;   // keys that only look (paging, moving), none beeping
    std::string after_q;  // answers after Q up to the menu again
    bool printout;        // whether a printout was asked for and made
};

const Case kCases[] = {
    // M shows printer 0, then its table, where M and R beep.
    {"P", "printer.sys", "p", 13, "PM0 +-MRQ", 3, "", " O", true},
    {"L", "xmenu.mo5", "l\r", 18, "AR", 2, "+-", " N", false},
    {"S", "oc3.dat", "s\r", 18, kRight + kLeft + "+x" + kDown + kLeft + "+ARM", 7, "", " ", false},
};

TEST(Consultation, EachEditorShowsAReadOnlyFileAndChangesNothing) {
    for (const bool mount : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.editor) + (mount ? ", read-only mount" : ", mode 0444"));
            ScopedTempDir dir;
            write_file("xmenu.mo5", reference_menu_file());
            write_file("oc3.dat", reference_network_file());
            write_file("printer.sys", reference_printer_file());
            if (!mount) {
                ASSERT_EQ(::chmod(c.file, 0444), 0);
            }
            const std::string before = read_file(c.file);
            WatchedFileOps files;
            files.read_only_mount = mount;
            Harness h(&files);
            h.terminal.keys(c.reach + " " + c.refused + c.looked + "Q" + c.after_q + "Q");
            EXPECT_TRUE(h.run([&] { app::run_main_loop(*h.session); }));
            EXPECT_TRUE(h.terminal.script_done());

            const std::string output = h.terminal.output();
            EXPECT_NE(output.find(std::string(c.file == std::string("printer.sys") ? "PRINTER.SYS"
                                              : c.file == std::string("xmenu.mo5") ? "XMENU.MO5"
                                                                                   : "OC3.DAT") +
                                  " en lecture seule : modification impossible"),
                      std::string::npos);
            EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), c.refusals);
            EXPECT_NE(output.find(kNothingWritten), std::string::npos);
            EXPECT_EQ(output.find("Validation des modifications"), std::string::npos);
            EXPECT_EQ(h.printer.printouts, c.printout ? 1 : 0);
            EXPECT_EQ(read_file(c.file), before);
            EXPECT_EQ(directory_listing(".").size(), 3u);
            EXPECT_EQ(files.write_opens_made, 0);
            if (!mount) {
                EXPECT_EQ(files.write_opens_tried, 0);
            }
            EXPECT_EQ(files.locks, 0);
            EXPECT_FALSE(h.context().current_file.read_only);
        }
    }
}

// The message stands where the save messages do, on a clear screen, with the file's name
// as the titles show it.
TEST(Consultation, QSaysNothingWasWrittenWhereTheSaveMessageStands) {
    ScopedTempDir dir;
    write_file("printer.sys", reference_printer_file());
    ASSERT_EQ(::chmod("printer.sys", 0444), 0);
    Harness h;
    h.terminal.keys("p Q");
    EXPECT_FALSE(h.run([&] { app::run_main_loop(*h.session); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(10), "PRINTER.SYS : consultation seule, rien n'a été écrit");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    for (const int row : {1, 5, 12, 23}) EXPECT_EQ(screen->trimmed_row(row), "") << row;
}

// After a consultation the next run of the same program edits a writable file again.
TEST(Consultation, TheNextRunEditsAWritableFileAgain) {
    ScopedTempDir dir;
    write_file("printer.sys", reference_printer_file());
    write_file("xmenu.mo5", reference_menu_file());
    ASSERT_EQ(::chmod("printer.sys", 0444), 0);
    Harness h;
    // Looked at PRINTER.SYS, then XMENU.MO5 edited: its first label removed and saved.
    h.terminal.keys("p Q Ol\rR1\rQO Nq");
    EXPECT_TRUE(h.run([&] { app::run_main_loop(*h.session); }));
    EXPECT_NE(read_file("xmenu.mo5"), reference_menu_file());
    EXPECT_NE(h.terminal.output().find("XMENU.MO5 mis à jour"), std::string::npos);
}

// F1 while looking at a file: each screen's help says the file is only looked at, and none
// promises the validation question or a written file, which Q never leads to here.
TEST(Consultation, TheHelpOfEveryScreenSaysTheFileIsOnlyLookedAt) {
    const std::string kF1 = "\x1bOP";
    const struct {
        const char* screen;
        const char* file;
        std::string reach;  // from the menu, past the read-only message
        const char* said;   // a text of the help box
    } cases[] = {
        {"printer list", "printer.sys", "p ", "P : refus"},
        {"printer shown", "printer.sys", "p M0", "rien n'y change"},
        {"transcoding table", "printer.sys", "p M0 ", "M, R : refus"},
        {"printout question", "printer.sys", "p Q ", "Consultation seule : rien n'a"},
        {"label list", "xmenu.mo5", "l\r ", "A, R : refus"},
        {"disk page", "oc3.dat", "s\r ", "gauche : refus"},
        {"network page", "oc3.dat", "s\r +", "Les champs ne changent pas"},
        {"signature list", "oc3.dat", "s\r ++", "A, R, M : refus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        ScopedTempDir dir;
        write_file("xmenu.mo5", reference_menu_file());
        write_file("oc3.dat", reference_network_file());
        write_file("printer.sys", reference_printer_file());
        ASSERT_EQ(::chmod(c.file, 0444), 0);
        Harness h;
        h.terminal.keys(c.reach + kF1);
        EXPECT_FALSE(h.run([&] { app::run_main_loop(*h.session); }));
        const VtermScreen shown(h.terminal.output());
        EXPECT_GT(row_holding(shown, c.said), 0) << shown.dump();
        EXPECT_GT(row_holding(shown, "Une touche pour revenir"), 0) << shown.dump();
        EXPECT_EQ(row_holding(shown, "validation"), 0) << shown.dump();
        EXPECT_EQ(row_holding(shown, "Le fichier est"), 0) << shown.dump();
        EXPECT_EQ(row_holding(shown, "le fichier est d"), 0) << shown.dump();
    }
}

// The screen after keys from the menu, the file given made read-only first (or none).
std::string screen_after(const char* read_only_file, const std::string& keys) {
    ScopedTempDir dir;
    write_file("xmenu.mo5", reference_menu_file());
    write_file("oc3.dat", reference_network_file());
    write_file("printer.sys", reference_printer_file());
    if (read_only_file != nullptr) {
        EXPECT_EQ(::chmod(read_only_file, 0444), 0);
    }
    Harness h;
    h.terminal.keys(keys);
    h.run([&] { app::run_main_loop(*h.session); });
    h.console.flush();
    return h.terminal.output();
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every screen of a consultation says so on its title row, and its command row offers only
// what works there.
TEST(Consultation, EveryScreenSaysSoAndOffersOnlyWhatWorks) {
    const struct {
        const char* screen;
        const char* file;
        std::string reach;  // from the menu, past the read-only message
        int command_row;
        const char* commands;
    } cases[] = {
        {"printer list", "printer.sys", "p ", 23, "[Q]uitter,[M] voir une imprimante"},
        {"printer shown", "printer.sys", "p M0", 20, "FRAPPEZ UN CARACTERE POUR CONTINUER"},
        {"transcoding table", "printer.sys", "p M0 ", 24,
         "[Q]uitte,[+]page suivante,[-]page précèdente"},
        {"label list", "xmenu.mo5", "l\r ", 23, "[Q]uitter,[-] page précédente,[+] page suivante"},
        {"disk page", "oc3.dat", "s\r ", 23, "Frappez [+] pour passer à la page suivante"},
        {"network page", "oc3.dat", "s\r +", 23, "[Q]uitter,  [+] page suivante"},
        {"signature list", "oc3.dat", "s\r ++", 24, "[Q]uitter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const VtermScreen shown(screen_after(c.file, c.reach));
        EXPECT_TRUE(ends_with(shown.trimmed_row(1), " (consultation)")) << shown.dump();
        EXPECT_EQ(shown.trimmed_row(c.command_row), c.commands) << shown.dump();
    }
    const VtermScreen signatures(screen_after("oc3.dat", "s\r ++"));
    EXPECT_EQ(signatures.trimmed_row(25), "[-] page précédente,[+] page suivante");
    // The same screens of a writable file say nothing of a consultation.
    for (const char* keys : {"p", "l\r", "s\r", "s\r+", "s\r++"}) {
        SCOPED_TRACE(keys);
        const VtermScreen edited(screen_after(nullptr, keys));
        EXPECT_EQ(row_holding(edited, "consultation"), 0) << edited.dump();
    }
}

// M shows a printer as its modification does, values and then transcoding table, with
// nothing changed.
TEST(Consultation, MShowsThePrinterAndItsTableAsAModificationDoes) {
    const auto without_title = [](const VtermScreen& screen, int first, int last) {
        std::string rows;
        for (int row = first; row <= last; ++row) rows += screen.row(row) + "\n";
        return rows;
    };
    // The modification with every value kept (Enter at each), before its question.
    const VtermScreen edited_fields(screen_after(nullptr, "pM0OO\r\r\r\r"));
    const VtermScreen shown_fields(screen_after("printer.sys", "p M0"));
    EXPECT_EQ(without_title(shown_fields, 2, 15), without_title(edited_fields, 2, 15))
        << shown_fields.dump() << edited_fields.dump();
    const VtermScreen edited_table(screen_after(nullptr, "pM0OO\r\r\r\rO"));
    const VtermScreen shown_table(screen_after("printer.sys", "p M0 "));
    EXPECT_EQ(without_title(shown_table, 2, 22), without_title(edited_table, 2, 22))
        << shown_table.dump() << edited_table.dump();
    EXPECT_NE(shown_table.trimmed_row(7), "") << "no entry of the table shown";
    // Paging works there, and Esc at the number goes back to the list.
    const VtermScreen paged(screen_after("printer.sys", "p M0 +"));
    const VtermScreen edited_paged(screen_after(nullptr, "pM0OO\r\r\r\rO+"));
    EXPECT_EQ(without_title(paged, 2, 22), without_title(edited_paged, 2, 22));
    const VtermScreen left(screen_after("printer.sys", std::string("p M\x1b")));
    EXPECT_EQ(left.trimmed_row(23), "[Q]uitter,[M] voir une imprimante") << left.dump();
}

}  // namespace
}  // namespace orbiconf::testing
