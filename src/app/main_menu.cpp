#include "app/main_menu.hpp"

#include "console/input.hpp"
#include "console/titles.hpp"
#include "entries/label_editor.hpp"
#include "network/network_editor.hpp"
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

void prepare_entry_run(Session& session, std::int16_t capacity, std::int16_t per_page,
                       const char* default_name) {
    session.entry_table.record_size = 108;
    session.entry_table.capacity = capacity;
    session.entry_table.per_page = per_page;
    shell::set_current_name(session.shell.current_file, default_name);
}

}  // namespace

void show_main_menu(Session& session) {
    show_main_menu(session.shell.console);
}

void show_main_menu(console::Console& console) {
    console::title_main_menu(console);
    console.set_cursor(6, 1);
    console.put_text("MODIFICATIONS:");
    menu_item(console, 9, " S ", " SIGNATURE des programmes en ROM [OC3.DAT]");
    menu_item(console, 11, " P ", " CONFIGURATION des imprimantes dans PRINTER.SYS");
    menu_item(console, 13, " L ", " LIBELLE des programmes de la biblioth\x8Aque [XMENU]");
    menu_item(console, 17, " Q ", " QUITTER");
    console.set_cursor(20, 1);
    console.put_text("Votre choix ? ");
}

void run_main_loop(Session& session, MenuShown shown) {
    for (;;) {
        if (shown == MenuShown::no) show_main_menu(session);
        shown = MenuShown::no;
        int key = console::read_key(session.shell.console);
        switch (key) {
            case 'L':
                prepare_entry_run(session, 20, 4, "XMENU.MO5");
                entries::label_editor(session.shell, session.entry_table);
                break;
            case 'P':
                printers::printer_editor(session.shell, session.printers);
                break;
            case 'S':
                prepare_entry_run(session, 16, 3, "OC3.DAT");
                network::network_editor(session.shell, session.network, session.entry_table);
                break;
            case 'Q':
                session.shell.console.clear_screen();
                return;
            default:
                break;
        }
    }
}

}  // namespace orbiconf::app
