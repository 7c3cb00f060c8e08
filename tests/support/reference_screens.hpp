#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/vterm_screen.hpp"

namespace orbiconf::testing {

// A whole expected screen: the texts at their places (UTF-8), each in normal or reverse
// video, every other cell blank and in normal video, and the cursor.
struct ScreenPiece {
    int row;
    int column;
    std::string text;
    bool reverse;
};

struct ReferenceScreen {
    std::string name;
    std::vector<ScreenPiece> pieces;
    int cursor_row;
    int cursor_column;

    // The screen as a terminal emulator shows it.
    std::string as_bytes() const;
};

// Every row's text, every cell's reverse attribute and the cursor, compared with the
// reference; the first difference is named. One check for every terminal the tests use:
// libvterm fed by the console, and tmux read back by capture-pane.
::testing::AssertionResult shows_screen(const VtermScreen& screen, const ReferenceScreen& expected);

// The main menu as the program draws it at start, the cursor after "Votre choix ? ".
ReferenceScreen main_menu_screen();

// The reference PRINTER.SYS of the screen checks, built from the file layout: printer 0
// parallel, physical number 0, " Salle 1", with the entries 0x82 -> 7B and 0x41 -> 01 to 0C;
// printer 1 serial " Atelier", 2; printer 2 parallel " Bureau", 1; printer 3 of type "X"
// (shown as parallel) " CDI", 3; printers 1 to 3 IBM.
std::string reference_printer_file();

// Keys, as xterm sends them, from the main menu to each reference screen below.
inline constexpr const char* kKeysToPrinterList = "p";
// Printer 0 modified: name "ab" typed, type, IBM and number kept, validated.
inline constexpr const char* kKeysToTranscodingPage =
    "pm0oo"
    "ab\r"
    "\r\r\r"
    "o";

// The printer list of the reference file.
ReferenceScreen printer_list_screen();

// Printer 0's transcoding page once its name is "AB".
ReferenceScreen transcoding_page_screen();

// The reference XMENU.MO5: two labels, "CALCUL MENTAL" (0:CALCUL.MO5 in ECOLE/MATHS) and
// "DESSIN" (3:DESSIN.MO5, no directory), laid out as the file format places them.
std::string reference_menu_file();
// The L run on it, the default name taken: its label list.
inline constexpr const char* kKeysToLabelList = "l\r";
ReferenceScreen label_list_screen();

// The reference OC3.DAT: return file 0:OCDOS, printers :0 and :2 connected, spool disk 2,
// no title page, form feed, disks 0 and 1 on C (hard disk), 2 on A and 3 on B (floppies),
// 4 on D (RAM disk).
std::string reference_network_file();
// The S run on it, the default name taken, past the disk page: the network page, field 0.
inline constexpr const char* kKeysToNetworkPage = "s\r+";
ReferenceScreen network_page_screen();

}  // namespace orbiconf::testing
