#include "printers/printer_editor.hpp"

#include "console/input.hpp"
#include "console/titles.hpp"
#include "printers/printer_file.hpp"
#include "printers/printer_list.hpp"
#include "shell/editor_runs.hpp"
#include "shell/file_choice.hpp"

namespace orbiconf::printers {
namespace {

// Closes the printer file however the run ends, end of input included.
class CloseAtEnd {
public:
    explicit CloseAtEnd(shell::Session& session) : session_(session) {}
    ~CloseAtEnd() { shell::close_current_file(session_); }
    CloseAtEnd(const CloseAtEnd&) = delete;
    CloseAtEnd& operator=(const CloseAtEnd&) = delete;

private:
    shell::Session& session_;
};

}  // namespace

void printer_editor(shell::Session& session) {
    CloseAtEnd close_at_end(session);
    if (!load_printer_file(session)) {
        console::title_printer_file(session.console);
        shell::report_missing_file(session);
        return;
    }
    unpack_tables(session.printer_config);
    do {
        printer_list_loop(session);
        save_printer_file(session);
    } while (session.status_flag == 0);
}

void save_printer_file(shell::Session& session) {
    console::Console& console = session.console;
    console::title_printer_file(console);
    console.set_cursor(10, 1);
    console.put_text("Validation des modifications dans: ");
    console.reverse_on();
    console.put_text(" PRINTER.SYS ");
    console.reverse_off();
    console.put_text(" (O/N)");
    if (!console::ask_yes_no(console)) {
        session.status_flag = 1;
        return;
    }

    PrinterConfig& config = session.printer_config;
    if (total_table_length(config) > static_cast<int>(kAreaSize)) {
        // Back to the list with everything kept, so that the tables can be shortened.
        console.set_cursor(12, 1);
        console.put_text(
            "Attention d\x82passement de capacit\x82\n\rdu buffer contenant le transcodage\n\r"
            "des imprimantes");
        console::press_any_key(console);
        session.status_flag = 0;
        return;
    }

    pack_tables(config);
    console.clear_screen();
    console.set_cursor(10, 1);
    if (write_printer_file(session)) {
        console.set_cursor(10, 1);
        console.put_text("PRINTER.SYS mis \x85 jour\n");
        console::press_any_key(console);
        console.clear_screen();
        console.set_cursor(12, 1);
        console.put_text("Voulez-vous sortir sur imprimante ");
        console.put_text("Le contenu de PRINTER.SYS (O/N) ?");
        if (console::ask_yes_no(console)) print_printer_file(session);
    } else {
        console.set_cursor(10, 1);
        console.put_text("mise \x85 jour de PRINTER.SYS impossible");
        console::press_any_key(console);
    }
    session.status_flag = 1;
}

}  // namespace orbiconf::printers
