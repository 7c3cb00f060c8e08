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
    {"P", "printer.sys", "p", 13, "MP", 2, "", " O", true},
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
        {"printer list", "printer.sys", "p ", "P, M : refus"},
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

}  // namespace
}  // namespace orbiconf::testing
