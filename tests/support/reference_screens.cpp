/*
 * Holds the tests' reference data: builders for the input files, and the screens the program
 * should draw from them. A screen is a list of text pieces at 1-based positions plus a cursor.
 * as_bytes() turns it into escape sequences, and shows_screen() plays those into a second emulator
 * and compares the two. A file builder and the screen drawn from it repeat the same values by
 * hand, so a change to one must be carried to the other.
 */
#include "support/reference_screens.hpp"

#include <cstdio>

#include "support/menu_fixtures.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" (C3 A9) counts once.
// This equals the width on screen only while each character fills one cell.
int cells_of(const std::string& utf8) {
    int cells = 0;
    for (char c : utf8) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return cells;
}

// Lower case and padded with a blank, not a zero: 1 gives " 1" and 0x7B gives "7b".
std::string hex_cell(unsigned byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%2x", byte);
    return text;
}

// A printer's three-line block from row r.
void add_printer_block(std::vector<ScreenPiece>& pieces, int row, int printer,
                       const std::string& name, const std::string& type, char physical, bool ibm) {
    // The box fills columns 1 to 3 with a one-digit number; a longer one would run into the name
    // piece at column 4.
    pieces.push_back({row, 1, " " + std::to_string(printer) + " ", true});
    pieces.push_back({row, 4, " Nom : " + name, false});
    pieces.push_back({row, 29, "Num\xc3\xa9ro", false});
    pieces.push_back({row + 1, 5, "Type:  " + type, false});
    pieces.push_back({row + 1, 29, std::string("Physique: ") + physical, false});
    pieces.push_back({row + 2, 5, "IBM : ", false});
    pieces.push_back({row + 2, 12, ibm ? "Oui" : "Non", false});
    pieces.push_back({row + 2, 29, "(Ms/dos)", false});
}

// A transcoding slot from row r: code, stars, 22 cells of which count hold bytes.
void add_slot(std::vector<ScreenPiece>& pieces, int row, unsigned code,
              const std::vector<unsigned>& output) {
    pieces.push_back({row, 1, hex_cell(code), true});
    pieces.push_back({row, 3, "*****", false});
    // An unused slot shows only its code and the stars, without output cells.
    if (code == 0xFF) return;
    for (int k = 0; k < 22; ++k) {
        // Cells 0 to 15 stand on the slot's first row, columns 8 to 53; cells 16 to 21 go to the
        // next row, columns 8 to 23.
        const int cell_row = k < 16 ? row : row + 1;
        const int column = 8 + 3 * (k < 16 ? k : k - 16);
        const bool used = static_cast<std::size_t>(k) < output.size();
        pieces.push_back(
            {cell_row, column, used ? hex_cell(output[static_cast<std::size_t>(k)]) : "__", true});
        // The gap is drawn in normal video, so neighbouring reverse cells stay separate boxes.
        pieces.push_back({cell_row, column + 2, " ", false});
    }
}

}  // namespace

// Clears the screen, then draws the pieces in list order, so a later piece overwrites an earlier
// one where they overlap. The cursor is placed last because drawing moves it.
std::string ReferenceScreen::as_bytes() const {
    std::string bytes = "\x1b[2J";
    // The longest sequence is the closing one: with two-digit coordinates it takes 12 characters
    // and the terminator.
    char position[16];
    for (const ScreenPiece& piece : pieces) {
        std::snprintf(position, sizeof position, "\x1b[%d;%dH", piece.row, piece.column);
        bytes += position;
        // Set for every piece, so no piece inherits the video of the one before.
        bytes += piece.reverse ? "\x1b[7m" : "\x1b[0m";
        bytes += piece.text;
    }
    std::snprintf(position, sizeof position, "\x1b[0m\x1b[%d;%dH", cursor_row, cursor_column);
    return bytes + position;
}

::testing::AssertionResult shows_screen(const VtermScreen& screen,
                                        const ReferenceScreen& expected) {
    // The expected screen passes through the same emulator class as the tested one, so both are
    // read back in the same form.
    const VtermScreen reference(expected.as_bytes());
    for (int row = 1; row <= kRows; ++row) {
        if (screen.row(row) != reference.row(row)) {
            return ::testing::AssertionFailure()
                   << expected.name << ": row " << row << " is \"" << screen.trimmed_row(row)
                   << "\" instead of \"" << reference.trimmed_row(row) << "\"\n"
                   << screen.dump();
        }
        // Row text carries no attributes, so reverse video is checked cell by cell, once the text
        // of the row is known to match.
        for (int column = 1; column <= kColumns; ++column) {
            if (screen.reverse(row, column) != reference.reverse(row, column)) {
                // The message describes the tested screen: "not in reverse video" means that the
                // reference has the cell reversed.
                return ::testing::AssertionFailure()
                       << expected.name << ": (" << row << ", " << column << ") is "
                       << (reference.reverse(row, column) ? "not " : "") << "in reverse video\n"
                       << screen.dump();
            }
        }
    }
    if (screen.cursor_row() != expected.cursor_row ||
        screen.cursor_column() != expected.cursor_column) {
        return ::testing::AssertionFailure()
               << expected.name << ": cursor at (" << screen.cursor_row() << ", "
               << screen.cursor_column() << ") instead of (" << expected.cursor_row << ", "
               << expected.cursor_column << ")";
    }
    return ::testing::AssertionSuccess();
}

// "Votre choix ? " fills columns 1 to 14 of row 20, which puts the cursor at column 15.
ReferenceScreen main_menu_screen() {
    return {"main menu",
            {
                {1, 25, " CONFIGURATION DU ORBICLASSE ", true},
                {6, 1, "MODIFICATIONS:", false},
                {9, 5, " S ", true},
                {9, 8, " SIGNATURE des programmes en ROM [OC3.DAT]", false},
                {11, 5, " P ", true},
                {11, 8, " CONFIGURATION des imprimantes dans PRINTER.SYS", false},
                {13, 5, " L ", true},
                {13, 8, " LIBELLE des programmes de la biblioth\xc3\xa8que [XMENU]", false},
                {17, 5, " Q ", true},
                {17, 8, " QUITTER", false},
                {20, 1, "Votre choix ? ", false},
            },
            20,
            15};
}

// The table at 88 holds entries of code, count and output bytes, ended by 0xFF: 3 + 14 + 1 = 18
// bytes, so the next one starts at 106. The three 0xFF bytes at 106, 107 and 108 are empty tables
// for printers 1 to 3. Lengthening the first table means moving the others and their records. The
// names are given with explicit lengths to keep their final NUL.
std::string reference_printer_file() {
    PrinterImage image;
    image.record(0, 88, 'P', 0, std::string(" Salle 1\0", 9))
        .record(1, 106, 'S', 2, std::string(" Atelier\0", 9))
        .record(2, 107, 'P', 1, std::string(" Bureau\0", 8))
        .record(3, 108, 'X', 3, std::string(" CDI\0", 5))
        .at(88, {0x82, 1, 0x7B, 0x41, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xFF})
        .at(106, {0xFF, 0xFF, 0xFF});
    return image.bytes;
}

// Blocks start four rows apart, three lines and a blank one. The command line is 31 cells long,
// hence cursor column 32.
ReferenceScreen printer_list_screen() {
    ReferenceScreen screen{"printer list", {}, 23, 32};
    screen.pieces.push_back({1, 25, " CONFIGURATEUR DE PRINTER.SYS ", true});
    add_printer_block(screen.pieces, 5, 0, " Salle 1", "Parall\xc3\xa8le", '0', false);
    add_printer_block(screen.pieces, 9, 1, " Atelier", "Serie", '2', true);
    add_printer_block(screen.pieces, 13, 2, " Bureau", "Parall\xc3\xa8le", '1', true);
    add_printer_block(screen.pieces, 17, 3, " CDI", "Parall\xc3\xa8le", '3', true);
    screen.pieces.push_back({23, 1, "[Q]uitter,[P]ermuter,[M]odifier", false});
    return screen;
}

ReferenceScreen transcoding_page_screen() {
    // The literal is split wherever a hex digit follows an escape; joined, "\xa9" and "c" would
    // read as a single, too large escape.
    const std::string footer =
        "[M]odifie,[R]\xc3\xa9initialise,[Q]uitte,[+]page suivante,[-]page pr\xc3\xa9"
        "c\xc3\xa8"
        "dente";
    // The footer has 69 cells but 72 bytes because of three accented letters; counting cells puts
    // the cursor at column 70.
    ReferenceScreen screen{"transcoding page", {}, 24, 1 + cells_of(footer)};
    screen.pieces.push_back({1, 25, " MODIFICATION TABLE DE TRANSCODAGE ", true});
    add_printer_block(screen.pieces, 3, 0, " AB", "Parall\xc3\xa8le", '0', false);
    add_slot(screen.pieces, 7, 0x82, {0x7B});
    add_slot(screen.pieces, 10, 0x41, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The page has five slots, three rows apart; the two entries fill the first two and the rest
    // show as unused.
    for (int row : {13, 16, 19}) add_slot(screen.pieces, row, 0xFF, {});
    screen.pieces.push_back({24, 1, footer, false});
    return screen;
}

// The disk number is stored one higher than it is shown: 1 appears as "0:" and 4 as "3:" in
// label_list_screen().
std::string reference_menu_file() {
    MenuImage image;
    image.count(2)
        .slot(1, label_record("CALCUL MENTAL", 1, "CALCUL  ", "MO5", "ECOLE/MATHS"))
        .slot(2, label_record("DESSIN", 4, "DESSIN  ", "MO5", ""));
    return image.bytes;
}

ReferenceScreen label_list_screen() {
    const std::string commands =
        "[Q]uitter,[A]jouter,[R]etirer,[-] page pr\xc3\xa9"
        "c\xc3\xa9"
        "dente,[+] page suivante";
    ReferenceScreen screen{"label list", {}, 23, 1 + cells_of(commands)};
    screen.pieces.push_back({1, 20, " CONFIGURATEUR DE XMENU.MO5 ", true});
    screen.pieces.push_back({3, 1,
                             "2 libell\xc3\xa9(s) d\xc3\xa9"
                             "clar\xc3\xa9(s).",
                             false});
    struct Label {
        const char* label;
        const char* reference;
        const char* directory;
    };
    const Label labels[] = {{"CALCUL MENTAL", "0:CALCUL  .MO5", "ECOLE/MATHS"},
                            {"DESSIN", "3:DESSIN  .MO5", ""}};
    int row = 5;
    // Labels are numbered from 1 on screen, while the array counts from 0.
    for (int k = 1; k <= 2; ++k, row += 4) {
        const Label& label = labels[k - 1];
        screen.pieces.push_back({row, 1, " " + std::to_string(k) + " ", true});
        screen.pieces.push_back({row, 4, std::string(" Lib : ") + label.label, false});
        screen.pieces.push_back({row + 1, 1, std::string("    Fich: ") + label.reference, false});
        // The caption is drawn even when the directory is empty, as for DESSIN.
        screen.pieces.push_back({row + 2, 1, std::string("    Rep : ") + label.directory, false});
    }
    screen.pieces.push_back({23, 1, commands, false});
    return screen;
}

std::string reference_network_file() {
    std::string bytes(732, '\0');
    bytes[2] = 1;  // return disk 0
    bytes.replace(3, 5, "OCDOS");
    // One byte per printer, 0 to 3, nonzero when connected. The explicit length keeps the zero
    // bytes, and replacing four bytes by four leaves later offsets in place.
    bytes.replace(11, 4, std::string("\x01\x00\x01\x00", 4));
    // One byte per disk, 0 to 9. The low digit gives the drive letter, so 0x83 is C, 0x01 is A and
    // 0x44 is D; zero shows as a blank.
    bytes.replace(15, 10, std::string("\x83\x83\x01\x02\x44\0\0\0\0\0", 10));
    bytes[25] = 3;     // spool disk 2
    bytes[26] = 0x10;  // no title page; form feed
    return bytes;
}

ReferenceScreen network_page_screen() {
    ReferenceScreen screen{"network page", {}, 3, 29};
    auto& pieces = screen.pieces;
    pieces.push_back({1, 25, " CONFIGURATEUR DE OC3.DAT ", true});
    pieces.push_back({3, 1, "Fichier RETOUR au SYSTEME :", false});
    pieces.push_back({3, 29, "0:OCDOS    ", true});
    pieces.push_back({6, 1,
                      "Imprimantes connect\xc3\xa9"
                      "es ",
                      false});
    // Must agree with the four bytes at offset 11 of reference_network_file().
    const bool connected[] = {true, false, true, false};
    for (int printer = 0; printer < 4; ++printer) {
        const int row = 5 + printer;
        pieces.push_back({row, 24, ":" + std::to_string(printer) + "= ", false});
        // The chosen word alone is reversed; the slash stays in normal video, so it belongs to the
        // "/non" piece or to the "oui/" piece depending on the choice.
        if (connected[printer]) {
            pieces.push_back({row, 28, "oui", true});
            pieces.push_back({row, 31, "/non", false});
        } else {
            pieces.push_back({row, 28, "oui/", false});
            pieces.push_back({row, 32, "non", true});
        }
    }
    pieces.push_back({10, 1, "Disque SPOOL (0-9) : ", false});
    // Stored as 3 in the file, one above the number shown.
    pieces.push_back({10, 22, "2", true});
    pieces.push_back({13, 1, "Titre sur une page : ", false});
    pieces.push_back({13, 21, "oui/", false});
    pieces.push_back({13, 25, "non", true});
    pieces.push_back({13, 30, "Saut de page : ", false});
    pieces.push_back({13, 46, "oui", true});
    pieces.push_back({13, 49, "/non", false});
    pieces.push_back({17, 13, "MS/DOS: ", false});
    const char letters[] = "CCABD     ";
    for (int disk = 0; disk < 10; ++disk) {
        // Disk d stands at column 21 + 2d, from 21 to 39, directly above its bar on row 18 and its
        // digit on row 19.
        pieces.push_back({17, 21 + 2 * disk, std::string(1, letters[disk]), true});
        pieces.push_back({17, 22 + 2 * disk, " ", false});
    }
    pieces.push_back({18, 1, "Disques             | | | | | | | | | |", false});
    pieces.push_back({19, 9, "ORBICLASSE: 0 1 2 3 4 5 6 7 8 9 ", false});
    pieces.push_back({23, 1, "[Q]uitter,  [+] page suivante", false});
    return screen;
}

}  // namespace orbiconf::testing
