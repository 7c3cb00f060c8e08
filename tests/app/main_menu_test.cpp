/*
 * Checks what the main menu draws, which keys it ignores, how it ends and which file name each run
 * starts with, then the entry that starts one editor without the menu. Each test queues keys, runs
 * the loop over them, and reads the resulting screen, the raw output or the session's context. The
 * result of the run matters: true means the loop returned by itself, false that the keys ran out
 * while a screen still waited for one. Tests that stop half-way on purpose therefore expect false,
 * or ignore the result.
 */
#include "app/main_menu.hpp"

#include <gtest/gtest.h>

#include "support/file_run.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"

namespace orbiconf::testing {
namespace {

// Holds the whole menu screen, so a stray character on any row fails. Rows and columns count from
// 1: the title's 29 characters from column 25 end at column 53, the last reversed one.
void expect_menu(const VtermScreen& screen) {
    EXPECT_EQ(screen.text(1, 25, 29), " CONFIGURATION DU ORBICLASSE ");
    EXPECT_TRUE(screen.reverse_span(1, 25, 53));
    EXPECT_EQ(screen.trimmed_row(6), "MODIFICATIONS:");
    struct Item {
        int row;
        char letter;
        const char* text;
    };
    const Item items[] = {
        {9, 'S', " SIGNATURE des programmes en ROM [OC3.DAT]"},
        {11, 'P', " CONFIGURATION des imprimantes dans PRINTER.SYS"},
        {13, 'L', " LIBELLE des programmes de la bibliothèque [XMENU]"},
        {17, 'Q', " QUITTER"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.row);
        // Five blanks put the letter in column 6; the reversed box covers it and one blank on each
        // side, columns 5 to 7, which is why columns 4 and 8 must be plain.
        EXPECT_EQ(screen.trimmed_row(item.row),
                  std::string("     ") + item.letter + " " + item.text);
        EXPECT_TRUE(screen.reverse_span(item.row, 5, 7));
        EXPECT_FALSE(screen.reverse(item.row, 4));
        EXPECT_FALSE(screen.reverse(item.row, 8));
    }
    // These 18 rows and the seven checked by text (1, 6, 9, 11, 13, 17 and 20) make up the 25
    // rows.
    for (int row : {2, 3, 4, 5, 7, 8, 10, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25}) {
        EXPECT_EQ(screen.trimmed_row(row), "") << "row " << row;
    }
    EXPECT_EQ(screen.trimmed_row(20), "Votre choix ?");
    EXPECT_EQ(screen.cursor_row(), 20);
    // The prompt fills columns 1 to 13, so one blank stands between it and the cursor.
    EXPECT_EQ(screen.cursor_column(), 15);
}

TEST(MainMenu, DrawsTheMenuExactly) {
    Harness h;
    app::show_main_menu(*h.session);
    expect_menu(*h.screen());
}

TEST(MainMenu, OtherKeysRedrawTheMenuWithoutBeep) {
    // PgDn and PgUp are "+" and "-", which the menu ignores; Home, End, Ins, Del and F2 are
    // no letters (PgDn was "Q", Del "S").
    for (const char* keys : {"x", "\r", "\x1b[A", "\x1b[F", "1", "\x1b[6~", "\x1b[5~", "\x1b[H",
                             "\x1b[2~", "\x1b[3~", "\x1bOQ", "+", "-"}) {
        SCOPED_TRACE(keys);
        Harness h;
        h.terminal.keys(keys);
        EXPECT_FALSE(h.run([&] { app::run_main_loop(*h.session); }));
        EXPECT_EQ(h.terminal.output().find('\a'), std::string::npos);
        expect_menu(*h.screen());
    }
}

TEST(MainMenu, QuitLeavesABlankScreenWithTheCursorHome) {
    for (const char* keys : {"q", "Q"}) {
        SCOPED_TRACE(keys);
        Harness h;
        h.terminal.keys(keys);
        EXPECT_TRUE(h.run([&] { app::run_main_loop(*h.session); }));
        auto screen = h.screen();
        // A blank screen dumps as one line end for each of its 25 rows.
        EXPECT_EQ(screen->dump(), std::string(25, '\n'));
        EXPECT_EQ(screen->cursor_row(), 1);
        EXPECT_EQ(screen->cursor_column(), 1);
    }
}

TEST(MainMenu, EntryRunsGetTheirDefaultName) {
    struct Case {
        const char* keys;
        const char* title;
        int title_column;
    };
    const Case cases[] = {
        {"l", " CONFIGURATEUR DE XMENU.MO5 ", 20},
        {"s", " CONFIGURATEUR DE OC3.DAT ", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        h.terminal.keys(c.keys);
        EXPECT_FALSE(h.run([&] { app::run_main_loop(*h.session); }));
        auto screen = h.screen();
        EXPECT_EQ(screen->text(1, c.title_column, static_cast<int>(std::string(c.title).size())),
                  c.title);
        // The prompt's 18 characters end at column 18, so the offered name starts at column 19,
        // where later tests read it.
        EXPECT_EQ(screen->trimmed_row(13).substr(0, 18), "modification de : ");
    }
}

TEST(MainMenu, PrinterRunLeavesTheCurrentNameAlone) {
    Harness h;
    // This name is no run's default, so any default set by the printer run would show.
    services::set_current_name(h.context().current_file, "KEEP.DAT");
    h.terminal.keys("p");
    h.run([&] { app::run_main_loop(*h.session); });
    EXPECT_STREQ(h.context().current_file.name.data(), "KEEP.DAT");
}

TEST(MainMenu, EachRunOffersTheDefaultNameAgain) {
    // First L run: XMENU.TO7 typed and refused later steps aside, the next L offers XMENU.MO5.
    ScopedTempDir dir;
    Harness h;
    h.terminal.keys("l").keys("xmenu.to7\r");
    h.terminal.keys("n");  // the file is missing: not created, the run ends
    h.terminal.keys("l");
    h.run([&] { app::run_main_loop(*h.session); });
    EXPECT_STREQ(h.context().current_file.name.data(), "XMENU.MO5");
    EXPECT_EQ(h.screen()->text(13, 19, 11), " XMENU.MO5 ");
}

TEST(MainMenu, NetworkRunAfterASaveOffersTheDefaultNameAgain) {
    FileRun fixture("SALLE2.DAT", std::string(732, '\0'));
    Harness& h = fixture.h;
    h.terminal.keys("s").keys("salle2.dat\r");
    // "+" goes from the disk page to the network page, where Q quits; O accepts the changes and x
    // answers the message that follows, so the next "s" reaches the menu.
    h.terminal.keys("+Q").keys("Ox");  // disk page left, quit, saved
    h.terminal.keys("s");
    h.run([&] { app::run_main_loop(*h.session); });
    EXPECT_STREQ(h.context().current_file.name.data(), "OC3.DAT");
    auto screen = h.screen();
    EXPECT_EQ(screen->text(1, 25, 26), " CONFIGURATEUR DE OC3.DAT ");
    EXPECT_EQ(screen->text(13, 19, 9), " OC3.DAT ");
    // Nothing was edited, so the save must give back the same bytes.
    EXPECT_EQ(read_file("SALLE2.DAT"), std::string(732, '\0'));
}

// A file named on the command line: its run with that name and family, no dialogue, no
// menu, then the screen cleared as after Q.
TEST(FileEditorRun, RunsTheOneEditorItNames) {
    ScopedTempDir dir;
    write_file("jeux.to7", MenuImage().count(0).bytes);
    write_file("SALLE2.DAT", std::string(732, '\0'));
    struct Case {
        app::StartPoint::Editor editor;
        const char* name;
        services::Machine machine;
        const char* keys;                    // through the run to its end
        services::ReferenceMachines target;  // the families the run's file references take
    };
    // The label list quits at once with q, while the network run needs "+" first; n then declines
    // the validation in both.
    const Case cases[] = {
        {app::StartPoint::Editor::labels, "JEUX.TO7", services::Machine::to7, "qn",
         services::Machine::to7},
        {app::StartPoint::Editor::network, "SALLE2.DAT", services::Machine::mo5, "+qn",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.context().target_machine = services::Machine::mo5;  // not what either run sets
        app::StartPoint start;
        start.editor = c.editor;
        start.name = c.name;
        start.machine = c.machine;
        h.terminal.keys(c.keys);
        bool edited = false;
        // The result of run only says that the call returned; what the editor itself reported is
        // kept in edited.
        EXPECT_TRUE(h.run([&] { edited = app::run_file_editor(*h.session, start); }));
        EXPECT_TRUE(edited);
        EXPECT_TRUE(h.terminal.script_done());
        EXPECT_STREQ(h.context().current_file.name.data(), c.name);
        // The mo5 set beforehand differs from both expected values, to7 and none, so a run that
        // left it alone would fail. The network case also shows that the target is not simply the
        // start's machine.
        EXPECT_EQ(h.context().target_machine, c.target);
        // The whole output is searched, because the final clearing would hide a dialogue or menu
        // shown earlier.
        EXPECT_EQ(h.terminal.output().find("modification de"), std::string::npos);
        EXPECT_EQ(h.terminal.output().find("Votre choix"), std::string::npos);
        EXPECT_EQ(h.screen()->dump(), std::string(25, '\n'));
    }
    EXPECT_EQ(read_file("SALLE2.DAT"), std::string(732, '\0'));
}

}  // namespace
}  // namespace orbiconf::testing
