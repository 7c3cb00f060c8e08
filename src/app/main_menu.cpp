/*
 * Draws the main menu and sends control to the label, printer or network editor, either in a loop
 * driven by single keys or once for a file named at the start. The session carries the console and
 * each editor's own data, so that data lasts from one editor run to the next. The label and
 * network editors need prepare_named_run called first with a file name; the printer editor is
 * entered without it.
 */
#include "app/main_menu.hpp"

#include "console/help.hpp"
#include "console/input.hpp"
#include "console/titles.hpp"
#include "labels/label_editor.hpp"
#include "network/network_editor.hpp"
#include "platform/cp437_text.hpp"
#include "printers/printer_editor.hpp"

namespace orbiconf::app {
namespace {

void menu_item(console::Console& console, int row, const char* box, const char* text) {
    console.set_cursor(row, 5);
    console.reverse_on();
    console.put_text(box);
    console.reverse_off();
    console.put_text(text);
}

// Lines with accents go through _cp437; the plain ASCII line has the same bytes in both encodings.
constexpr std::string_view kMenuHelpLines[] = {
    "S : configuration du réseau (OC3.DAT) : lecteurs, réseau, signatures"_cp437,
    "P : configuration des imprimantes (PRINTER.SYS)",
    "L : libellés des programmes de la bibliothèque (XMENU)"_cp437,
    "Q : quitte le programme",
    "Page préc., Page suiv. et toute autre touche : sans effet"_cp437,
};
constexpr console::HelpText kMenuHelp{"Menu principal", kMenuHelpLines};

}  // namespace

void show_main_menu(Session& session) {
    show_main_menu(session.context.console);
}

// Needs only the console, so the caller can show the menu before a Session exists.
void show_main_menu(console::Console& console) {
    console::title_main_menu(console);
    console.set_cursor(6, 1);
    console.put_text("MODIFICATIONS:");
    menu_item(console, 9, " S ", " SIGNATURE des programmes en ROM [OC3.DAT]");
    menu_item(console, 11, " P ", " CONFIGURATION des imprimantes dans PRINTER.SYS");
    menu_item(console, 13, " L ", " LIBELLE des programmes de la bibliothèque [XMENU]"_cp437);
    menu_item(console, 17, " Q ", " QUITTER");
    console.set_cursor(20, 1);
    console.put_text("Votre choix ? ");
}

void run_main_loop(Session& session, MenuShown shown) {
    for (;;) {
        if (shown == MenuShown::no) show_main_menu(session);
        // Only the first pass can skip the drawing. After that the menu is redrawn before each key
        // is read, even when the key before it had no effect.
        shown = MenuShown::no;
        const console::Key key = console::read_key(session.context.console, kMenuHelp);
        switch (key.command()) {
            case 'L':
                prepare_named_run(session, "XMENU.MO5");
                labels::label_editor(session.context, session.labels);
                break;
            case 'P':
                printers::printer_editor(session.context, session.printers);
                break;
            case 'S':
                prepare_named_run(session, "OC3.DAT");
                network::network_editor(session.context, session.network);
                break;
            case 'Q':
                // Q is the one way to return from this loop.
                session.context.console.clear_screen();
                return;
            default:
                break;
        }
    }
}

bool run_file_editor(Session& session, const StartPoint& start) {
    bool edited = true;
    switch (start.editor) {
        case StartPoint::Editor::labels:
            prepare_named_run(session, start.name.c_str());
            edited = labels::label_editor_for_name(session.context, session.labels, start.machine);
            break;
        case StartPoint::Editor::network:
            prepare_named_run(session, start.name.c_str());
            edited = network::network_editor_for_name(session.context, session.network);
            break;
        case StartPoint::Editor::printers:
            edited = printers::printer_editor(session.context, session.printers);
            break;
        case StartPoint::Editor::main_menu:
            run_main_loop(session);
            // Returns early because the loop has already cleared the screen on Q, and leaving the
            // menu counts as success.
            return true;
    }
    // Reached whether or not the editor could edit anything; the result only goes back to the
    // caller.
    session.context.console.clear_screen();
    return edited;
}

}  // namespace orbiconf::app
