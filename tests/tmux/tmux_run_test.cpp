// The real binary in tmux, a terminal emulator other than libvterm: the same reference
// screens as the in-process tests, and the keys as xterm (through tmux), the Linux console
// and rxvt send them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/pty_session.hpp"
#include "support/reference_screens.hpp"
#include "support/tmux_session.hpp"

namespace orbiconf::testing {
namespace {

// A key as tmux names it (tmux then encodes it, as for any program in a pane) or as the
// bytes another terminal sends.
struct Key {
    enum class Kind { named, bytes } kind;
    std::string value;
};

Key named(const char* name) {
    return {Key::Kind::named, name};
}
Key bytes(const char* sequence) {
    return {Key::Kind::bytes, sequence};
}

struct KeyForms {
    const char* family;
    const char* term;
    Key down, up, right, left, end, page_down;
    // Sequences the program does not know: read whole and dropped, so a text field neither
    // stores nor shows any of their bytes.
    std::vector<Key> unknown;
};

const KeyForms kFamilies[] = {
    {"xterm forms, encoded by tmux",
     "screen-256color",
     named("Down"),
     named("Up"),
     named("Right"),
     named("Left"),
     named("End"),
     named("NPage"),
     {bytes("\x1b[?64;1;2c"), bytes("\x1b[I"), bytes("\x1b[O")}},
    {"Linux console",
     "linux",
     bytes("\x1b[B"),
     bytes("\x1b[A"),
     bytes("\x1b[C"),
     bytes("\x1b[D"),
     bytes("\x1b[4~"),
     bytes("\x1b[6~"),
     {bytes("\x1b[25~"), bytes("\x1b[29~")}},
    {"rxvt",
     "rxvt",
     bytes("\x1b[B"),
     bytes("\x1b[A"),
     bytes("\x1b[C"),
     bytes("\x1b[D"),
     bytes("\x1b[8~"),
     bytes("\x1b[6~"),
     {bytes("\x1b[a"), bytes("\x1bOa")}},
};

void press(TmuxSession& session, const Key& key) {
    if (key.kind == Key::Kind::named) {
        session.send_keys({key.value});
    } else {
        session.send_bytes(key.value);
    }
}

auto cursor_at(int row, int column) {
    return [row, column](const VtermScreen& screen) {
        return screen.cursor_row() == row && screen.cursor_column() == column;
    };
}

auto row_starts(int row, std::string text) {
    return [row, text](const VtermScreen& screen) {
        return screen.trimmed_row(row).rfind(text, 0) == 0;
    };
}

TEST(TmuxRun, TmuxIsInstalled) {
    ASSERT_TRUE(tmux_installed());
}

// From the main menu to the transcoding page and back, End at the save question and PgDn at
// the menu (once "O" and "Q" as PC scan codes, now no answer and no choice), then O and Q:
// every screen is the reference, every key form is decoded, and the file holds the new name.
TEST(TmuxRun, ScreensAndKeysOfEachTerminal) {
    ASSERT_TRUE(tmux_installed());
    for (const KeyForms& forms : kFamilies) {
        SCOPED_TRACE(forms.family);
        ScopedTempDir dir;
        write_file("printer.sys", reference_printer_file());
        TmuxSession session(
            {{ORBICONF_BINARY, "--printer", "impression.prn"}, dir.path(), forms.term});
        ASSERT_TRUE(session.started());

        ASSERT_TRUE(session.wait_until([](const VtermScreen& s) {
            return bool(shows_main_menu(s));
        })) << shows_main_menu(*session.screen()).message();
        session.send_text(kKeysToPrinterList);
        ASSERT_TRUE(session.wait_until([](const VtermScreen& s) {
            return bool(shows_screen(s, printer_list_screen()));
        })) << shows_screen(*session.screen(), printer_list_screen()).message();

        // Printer 0: the name typed with keys that must not reach it, then validated.
        session.send_text("m0oo");
        ASSERT_TRUE(session.wait_until(cursor_at(7, 12)));
        session.send_text("a");
        for (const Key& key : forms.unknown) press(session, key);
        session.send_text("b");
        ASSERT_TRUE(session.wait_until(row_starts(7, "Nom     :  AB"))) << session.screen()->dump();
        session.send_keys({"Enter", "Enter", "Enter", "Enter"});
        session.send_text("o");
        ASSERT_TRUE(session.wait_until([](const VtermScreen& s) {
            return bool(shows_screen(s, transcoding_page_screen()));
        })) << shows_screen(*session.screen(), transcoding_page_screen()).message();

        // Modification mode: the arrows walk the code field and the cells of two slots;
        // down on the empty third slot ends the mode with the table as it was.
        session.send_text("m");
        ASSERT_TRUE(session.wait_until(cursor_at(7, 1)));
        struct Step {
            const Key* key;
            int row, column;
        };
        const Step steps[] = {{&forms.down, 7, 8},  {&forms.right, 7, 11}, {&forms.left, 7, 8},
                              {&forms.down, 10, 1}, {&forms.down, 10, 8},  {&forms.down, 13, 1}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.row * 100 + step.column);
            press(session, *step.key);
            ASSERT_TRUE(session.wait_until(cursor_at(step.row, step.column)))
                << session.screen()->cursor_row() << ", " << session.screen()->cursor_column();
        }
        press(session, forms.down);
        ASSERT_TRUE(session.wait_until([](const VtermScreen& s) {
            return bool(shows_screen(s, transcoding_page_screen()));
        })) << shows_screen(*session.screen(), transcoding_page_screen()).message();

        session.send_text("q");
        ASSERT_TRUE(session.wait_until(row_starts(5, " 0  Nom :  AB")));
        session.send_text("q");
        ASSERT_TRUE(session.wait_until(row_starts(10, "Validation des modifications dans:")));
        press(session, forms.end);
        session.send_text("o");
        ASSERT_TRUE(session.wait_until(row_starts(10, "PRINTER.SYS mis \xc3\xa0 jour")));
        session.send_text("x");
        ASSERT_TRUE(session.wait_until(row_starts(12, "Voulez-vous sortir sur imprimante")));
        session.send_text("n");
        ASSERT_TRUE(
            session.wait_until([](const VtermScreen& s) { return bool(shows_main_menu(s)); }));
        press(session, forms.page_down);
        session.send_text("q");
        EXPECT_EQ(session.wait_exit(), 0);

        std::string expected = reference_printer_file();
        expected.replace(5, 3, std::string("AB\0", 3));
        EXPECT_EQ(read_file("printer.sys"), expected);
    }
}

// The label list and the network page, then the arrows of each terminal on the network
// page's fields, End at the save question and PgDn at the menu (neither acts), then O and Q.
TEST(TmuxRun, LabelAndNetworkScreens) {
    ASSERT_TRUE(tmux_installed());
    ScopedTempDir dir;
    write_file("xmenu.mo5", reference_menu_file());
    {
        TmuxSession session({{ORBICONF_BINARY}, dir.path(), "screen-256color"});
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(
            session.wait_until([](const VtermScreen& s) { return bool(shows_main_menu(s)); }));
        session.send_text(kKeysToLabelList);
        ASSERT_TRUE(session.wait_until([](const VtermScreen& s) {
            return bool(shows_screen(s, label_list_screen()));
        })) << shows_screen(*session.screen(), label_list_screen()).message();
    }
    for (const KeyForms& forms : kFamilies) {
        SCOPED_TRACE(forms.family);
        write_file("oc3.dat", reference_network_file());
        TmuxSession session({{ORBICONF_BINARY}, dir.path(), forms.term});
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(
            session.wait_until([](const VtermScreen& s) { return bool(shows_main_menu(s)); }));
        session.send_text(kKeysToNetworkPage);
        ASSERT_TRUE(session.wait_until([](const VtermScreen& s) {
            return bool(shows_screen(s, network_page_screen()));
        })) << shows_screen(*session.screen(), network_page_screen()).message();
        // Printer :0 is connected (the cursor on the last letter of "oui"), :1 is not (the
        // cursor after "non").
        press(session, forms.down);
        ASSERT_TRUE(session.wait_until(cursor_at(5, 30)));
        press(session, forms.down);
        ASSERT_TRUE(session.wait_until(cursor_at(6, 35)));
        press(session, forms.left);
        press(session, forms.right);
        press(session, forms.up);
        ASSERT_TRUE(session.wait_until(cursor_at(5, 30)));
        session.send_text("q");
        ASSERT_TRUE(session.wait_until(row_starts(10, "Validation des modifications dans:")));
        press(session, forms.end);
        session.send_text("o");
        ASSERT_TRUE(session.wait_until(row_starts(10, "OC3.DAT mis \xc3\xa0 jour")));
        session.send_text("x");
        ASSERT_TRUE(
            session.wait_until([](const VtermScreen& s) { return bool(shows_main_menu(s)); }));
        press(session, forms.page_down);
        session.send_text("q");
        EXPECT_EQ(session.wait_exit(), 0);
        // Left then right on printer :1 made it connected, then not: as it was.
        EXPECT_EQ(read_file("oc3.dat"), reference_network_file());
    }
}

}  // namespace
}  // namespace orbiconf::testing
