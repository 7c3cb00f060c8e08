#include "console/titles.hpp"

namespace orbiconf::console {
namespace {

void fixed_title(Console& console, int row, int column, const char* text) {
    console.clear_screen();
    console.set_cursor(row, column);
    console.reverse_on();
    console.put_text(text);
    console.reverse_off();
    title_note(console);
}

void file_title(Console& console, int column, const char* file_name) {
    console.clear_screen();
    console.set_cursor(0, column);
    console.reverse_on();
    console.print_formatted(" CONFIGURATEUR DE %s ", file_name);
    console.reverse_off();
    title_note(console);
}

}  // namespace

void title_note(Console& console) {
    if (console.title_note().empty()) return;
    console.put_char(' ');
    console.put_text(console.title_note());
}

void title_main_menu(Console& console) {
    fixed_title(console, 1, 25, " CONFIGURATION DU ORBICLASSE ");
}

void title_menu_file(Console& console, const char* file_name) {
    file_title(console, 20, file_name);
}

void title_network_file(Console& console, const char* file_name) {
    file_title(console, 25, file_name);
}

void title_printer_file(Console& console) {
    fixed_title(console, 0, 25, " CONFIGURATEUR DE PRINTER.SYS ");
}

void title_printer_modification(Console& console) {
    fixed_title(console, 0, 25, " MODIFICATION IMPRIMANTE ");
}

void title_table_creation(Console& console) {
    fixed_title(console, 0, 26, " CREATION TABLE DE TRANSCODAGE ");
}

void title_table_modification(Console& console) {
    fixed_title(console, 0, 25, " MODIFICATION TABLE DE TRANSCODAGE ");
}

void title_signature_modification(Console& console) {
    fixed_title(console, 1, 25, " MODIFICATION DES SIGNATURES ");
}

void clear_work_area(Console& console) {
    // Sixteen rows; 1 to 6 and 23 to 25 keep their content.
    for (int row = 7; row <= 22; ++row) {
        // Clearing runs from the cursor to the end of the row, so each row needs column 1 first.
        console.set_cursor(row, 1);
        console.clear_to_end_of_line();
    }
    console.set_cursor(7, 1);
}

}  // namespace orbiconf::console
