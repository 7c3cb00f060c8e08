// Two runs of the real binary on one file, each in its own pseudo-terminal, and a file
// changed by another program between the load and the save.
#include <gtest/gtest.h>

#include <string>

#include "pty/program.hpp"
#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

// These texts are compared with a whole trimmed row, so each must match the screen to the last
// character.
const char kBusy[] = "Fichier en cours de modification sur un autre terminal";
const char kChangedQuestion[] = "Fichier modifié depuis sa lecture, le remplacer (O/N) ?";
const char kListCommands[] = "[Q]uitter,[P]ermuter,[M]odifier";
const char kPrintQuestion[] = "Voulez-vous sortir sur imprimante Le contenu de PRINTER.SYS (O/N) ?";
const char kNothingWritten[] = "PRINTER.SYS : rien n'a été écrit";

std::string initial_file() {
    return four_printers().bytes;
}

// Printer 0 switched from parallel to serial: "m0oo", Enter on the name, space on the
// type, Enter on IBM and the physical number, "o" to validate.
const char kSwitchPrinterZero[] = "m0oo\r \r\r\ro";

// The edit typed by kSwitchPrinterZero changes one byte, the type letter at offset 2; the rest
// must come back from the save as it was loaded.
std::string switched_file() {
    PrinterImage image;
    image.bytes = initial_file();
    image.at(2, {'S'});
    return image.bytes;
}

// Waits for the whole row to match, since the program draws in its own time; keys or file checks
// that depend on a screen come after this.
bool row_is(PtySession& session, int row, const std::string& text) {
    return session.wait_until([&] { return session.screen().trimmed_row(row) == text; });
}

// Sessions given the same directory work on the same printer.sys. Declare the directory before the
// session, so that it is destroyed after it.
PtyOptions in(const ScopedTempDir& dir) {
    PtyOptions options = program();
    options.cwd = dir.path();
    return options;
}

TEST(PtyTwoRuns, TheSecondRunIsRefusedUntilTheFirstHasClosedTheFile) {
    ScopedTempDir dir;
    write_file("printer.sys", initial_file());
    PtySession first(in(dir));
    PtySession second(in(dir));
    ASSERT_TRUE(wait_for_main_menu(first));
    ASSERT_TRUE(wait_for_main_menu(second));

    // The first run must show its list before the second types p; otherwise either of them could
    // get the file first.
    ASSERT_TRUE(first.write("p"));
    ASSERT_TRUE(row_is(first, 23, kListCommands)) << first.screen().dump();
    ASSERT_TRUE(second.write("p"));
    ASSERT_TRUE(row_is(second, 18, kBusy)) << second.screen().dump();
    ASSERT_TRUE(second.write("x"));
    ASSERT_TRUE(wait_for_main_menu(second));

    // The first saves normally; its new file is still held while it asks about the printout.
    ASSERT_TRUE(first.write(std::string(kSwitchPrinterZero) + "qox"));
    // This question comes after the save, so the new contents can be read on disk while the first
    // run still holds the file.
    ASSERT_TRUE(row_is(first, 12, kPrintQuestion)) << first.screen().dump();
    EXPECT_EQ(read_file("printer.sys"), switched_file());
    ASSERT_TRUE(second.write("p"));
    ASSERT_TRUE(row_is(second, 18, kBusy)) << "the lock stayed on the replaced file\n"
                                           << second.screen().dump();
    ASSERT_TRUE(second.write("x"));
    ASSERT_TRUE(wait_for_main_menu(second));

    // Closed by the first: the second gets it.
    ASSERT_TRUE(first.write("n"));
    ASSERT_TRUE(wait_for_main_menu(first));
    ASSERT_TRUE(second.write("p"));
    ASSERT_TRUE(row_is(second, 23, kListCommands)) << second.screen().dump();
    // Leaves the list and answers no, so the second run writes nothing and the file keeps what the
    // first one saved.
    ASSERT_TRUE(second.write("qn"));
    ASSERT_TRUE(wait_for_main_menu(second));
    ASSERT_TRUE(first.write("q"));
    ASSERT_TRUE(second.write("q"));
    EXPECT_TRUE(first.wait_exit().exited_with(0));
    EXPECT_TRUE(second.wait_exit().exited_with(0));
    EXPECT_EQ(read_file("printer.sys"), switched_file());
    // Neither the saves nor the locking may leave another file in the directory.
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"printer.sys"});
}

TEST(PtyTwoRuns, AFileChangedMeanwhileIsReplacedOnlyAfterTheQuestion) {
    struct Case {
        const char* answer;
        bool replaced;
    };
    for (const Case c : {Case{"n", false}, Case{"o", true}}) {
        SCOPED_TRACE(c.answer);
        ScopedTempDir dir;
        write_file("printer.sys", initial_file());
        PtySession session(in(dir));
        ASSERT_TRUE(wait_for_main_menu(session));
        ASSERT_TRUE(session.write("p"));
        ASSERT_TRUE(row_is(session, 23, kListCommands)) << session.screen().dump();

        // Another program, which takes no lock, writes the file meanwhile.
        PrinterImage other;
        other.bytes = initial_file();
        // The other program changes offset 5 and the edit offset 2, so the bytes on disk tell
        // whose version is there.
        other.at(5, {'Z'});
        write_file("printer.sys", other.bytes);

        // No key follows the o that accepts the save: the question about the changed file must
        // come up before anything is written.
        ASSERT_TRUE(session.write(std::string(kSwitchPrinterZero) + "qo"));
        ASSERT_TRUE(row_is(session, 12, kChangedQuestion)) << session.screen().dump();
        EXPECT_EQ(read_file("printer.sys"), other.bytes);
        ASSERT_TRUE(session.write(c.answer));
        if (c.replaced) {
            ASSERT_TRUE(session.write("x"));
            ASSERT_TRUE(row_is(session, 12, kPrintQuestion)) << session.screen().dump();
            // The replacement is whole, not a merge: the file is the loaded contents plus the
            // edit, and the Z at offset 5 is gone.
            EXPECT_EQ(read_file("printer.sys"), switched_file());
            ASSERT_TRUE(session.write("n"));
        } else {
            // After a no, the message stands where the printout question would come, and one key
            // leads back to the menu.
            ASSERT_TRUE(row_is(session, 10, kNothingWritten)) << session.screen().dump();
            EXPECT_EQ(read_file("printer.sys"), other.bytes);
            ASSERT_TRUE(session.write("x"));
        }
        ASSERT_TRUE(wait_for_main_menu(session));
        ASSERT_TRUE(session.write("q"));
        EXPECT_TRUE(session.wait_exit().exited_with(0));
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"printer.sys"});
    }
}

}  // namespace
}  // namespace orbiconf::testing
