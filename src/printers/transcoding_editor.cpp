#include "printers/transcoding_editor.hpp"

#include <algorithm>

#include "console/dialogue_left.hpp"
#include "console/help.hpp"
#include "console/input.hpp"
#include "console/titles.hpp"
#include "platform/cp437_text.hpp"
#include "printers/printer_block.hpp"
#include "printers/transcoding_grid.hpp"

namespace orbiconf::printers {
namespace {

constexpr std::string_view kTranscodingPageLines[] = {
    console::kNextPageLine,
    console::kPreviousPageLine,
    "M : modifie les codes de la page",
    "R : annule toutes les modifications faites depuis l'ouverture de la table",
    "Q : termine la table",
    console::kOtherKeysBeepLine,
};
constexpr console::HelpText kTranscodingPageHelp{"Table de transcodage", kTranscodingPageLines};

constexpr std::string_view kLookedAtTranscodingPageLines[] = {
    console::kNextPageLine,
    console::kPreviousPageLine,
    "M, R : refusés (un bip), le fichier est en consultation seule"_cp437,
    "Q : termine la table, retour à la liste des imprimantes"_cp437,
    console::kOtherKeysBeepLine,
};
constexpr console::HelpText kLookedAtTranscodingPageHelp{"Table de transcodage",
                                                         kLookedAtTranscodingPageLines};

constexpr std::string_view kTranscodingEditLines[] = {
    "0 à 9, A à F : les deux chiffres hexadécimaux d'un octet"_cp437,
    "Flèche bas : passe du code aux octets envoyés, puis au code suivant"_cp437,
    "Flèches gauche et droite : octet précédent ou suivant ;"_cp437,
    "  droite sur le dernier : comme la flèche bas"_cp437,
    "Ctrl+Y : efface la fin de la ligne en cours de modification",
    "Code FF : la table finit là"_cp437,
    "Le mode modification finit après le dernier code de la page"_cp437,
    "Échap : quitte le mode modification, la page comme avant"_cp437,
    console::kOtherKeysIgnoredLine,
};
constexpr console::HelpText kTranscodingEditHelp{"Mode modification page", kTranscodingEditLines};

// Slots start on rows 7, 10, 13, 16 and 19; a slot draws at most two rows, so the third stays
// blank.
constexpr int kSlotsPerPage = 5;
constexpr int kFirstSlotRow = 7;
constexpr int kRowsPerSlot = 3;
constexpr int kCodeColumn = 1;
// The two digits of the code and the five stars fill columns 1 to 7.
constexpr int kFirstCellColumn = 8;
constexpr int kLastCell = kMaxOutputBytes - 1;

// Reads a byte typed as two digits; the first is given, the second is read with the arrows
// locked and only a digit is taken, so a byte is always made of two real digits.
std::uint8_t complete_byte(console::Console& console, int row, int first_column, int cell,
                           int first_digit) {
    int second = 0;
    do {
        // The grid ends at this very cell and its arrows are locked, so the second digit cannot
        // land in another byte.
        const console::HexGrid locked{
            .row = row, .first_column = first_column, .last_cell = cell, .arrows_locked = true};
        second = console::input_hex_digit(console, locked, cell);
    } while (!console::is_hex_digit(second));
    // The first digit is the high half: 4 then 1 gives 0x41.
    return static_cast<std::uint8_t>(console::hex_digit_value(first_digit) << 4 |
                                     console::hex_digit_value(second));
}

void draw_free_cell(console::Console& console) {
    console.reverse_on();
    console.put_text("__");
    console.reverse_off();
    console.put_char(' ');
}

// The code field of a slot, until the down or right arrow; the code is stored as typed.
void input_code(console::Console& console, TranscodingSlot& slot, int row) {
    for (;;) {
        console.set_cursor(row, kCodeColumn);
        int cell = 0;
        int key = console::input_hex_digit(
            console, {.row = row, .first_column = kCodeColumn, .last_cell = 0}, cell);
        if (key == console::key_down) return;  // the right arrow comes back as key_down too
        // Any other key, Ctrl+Y for instance, leaves the code as it is. After a full byte the loop
        // comes back to the same field, so the code can be typed again until the down arrow.
        if (!console::is_hex_digit(key)) continue;
        slot.code() = complete_byte(console, row, kCodeColumn, cell, key);
    }
}

// The output cells of a slot, until the down arrow, the right arrow on the bound, or a
// byte typed in the last cell.
void input_cells(console::Console& console, TranscodingSlot& slot, int row) {
    // The arrows may go one cell past the bytes in use, to the first free one: 3 bytes give bound
    // 3, the fourth cell. A full slot of 22 has no free cell and stops at 21.
    int bound = std::min<int>(slot.count(), kLastCell);
    int cell = 0;
    for (;;) {
        const console::HexGrid grid{
            .row = row, .first_column = kFirstCellColumn, .last_cell = bound};
        console::place_hex_cursor(console, grid, cell);
        int key = console::input_hex_digit(console, grid, cell);
        if (key == console::key_down) return;
        // Erases from the cursor to the last cell, in the slot and on the screen together, and
        // draws the bound back to the cursor. The count is left alone until recount_slot.
        if (key == console::key_ctrl_y) {
            for (int k = cell; k <= kLastCell; ++k) {
                slot.cell(k) = 0xFF;
                console::place_hex_cursor(console, grid, k);
                draw_free_cell(console);
            }
            bound = cell;
            continue;
        }
        slot.cell(cell) = complete_byte(console, row, kFirstCellColumn, cell, key);
        if (cell == kLastCell) return;
        ++cell;
    }
}

// The page's slots and the command line below them (only paging and Q for a file looked
// at); the number of slots shown.
int show_page(services::Context& context, PrinterState& state, int page, bool looking_only) {
    console::Console& console = context.console;
    console::clear_work_area(console);
    int shown = 0;
    for (int j = 0; j < kSlotsPerPage; ++j) {
        int slot = kSlotsPerPage * page + j;
        if (slot >= kSlotCount) break;
        console.set_cursor(kFirstSlotRow + kRowsPerSlot * j, 1);
        show_slot(context, state, slot);
        ++shown;
    }
    console.set_cursor(25, 1);
    console.clear_to_end_of_line();
    console.set_cursor(24, 1);
    console.clear_to_end_of_line();
    console.put_text(
        looking_only
            ? "[Q]uitte,[+]page suivante,[-]page précèdente"_cp437
            : "[M]odifie,[R]éinitialise,[Q]uitte,[+]page suivante,[-]page précèdente"_cp437);
    return shown;
}

// The codes of a page and their bytes, one slot after the other.
void modify_page_codes(services::Context& context, PrinterState& state, int page) {
    console::Console& console = context.console;
    TranscodingGrid& grid = state.grid;
    console.set_cursor(24, 1);
    console.clear_to_end_of_line();
    console.put_text("Vous êtes en mode modification page"_cp437);
    console.put_text("\n\r[ctrl Y] efface la fin de la ligne en cours de modification");
    console::HelpScope help(console, kTranscodingEditHelp);

    int first = kSlotsPerPage * page;
    int end = std::min(first + kSlotsPerPage, kSlotCount);
    for (int number = first; number < end; ++number) {
        TranscodingSlot& slot = grid.slot(number);
        int row = kFirstSlotRow + kRowsPerSlot * (number - first);
        for (;;) {
            input_code(console, slot, row);
            // This reaches beyond the page: FF typed as the code of slot 7 empties slots 7 to 311,
            // so no old entry survives behind the new end.
            if (slot.code() == kTableEnd) {
                // The table ends before this slot.
                for (int rest = number; rest < kSlotCount; ++rest) grid.slot(rest).bytes.fill(0xFF);
                return;
            }
            input_cells(console, slot, row);
            // A slot cannot be left without an output byte.
            if (slot.cell(0) != 0xFF) break;
        }
        // The input functions change cells without touching the count, and compact_table copies
        // only as many bytes as the count says. Counting stops at the first FF, so cells 1B FF 0F
        // leave a count of 1.
        recount_slot(state.grid.slot(number));
    }
}

// The modification mode of a page; Esc (DialogueLeft) puts the table back as it was.
void modify_page(services::Context& context, PrinterState& state, int page) {
    // The whole grid is copied, not just the page, because an FF code also clears the slots of
    // later pages.
    const TranscodingGrid before = state.grid;
    try {
        modify_page_codes(context, state, page);
    } catch (const console::DialogueLeft&) {
        state.grid = before;
    }
}

void transcoding_page_loop(services::Context& context, PrinterState& state, int printer,
                           bool looking_only) {
    console::Console& console = context.console;
    int page = 0;
    for (;;) {
        const int shown = show_page(context, state, page, looking_only);
        const console::Key key = console::read_key(
            console, looking_only ? kLookedAtTranscodingPageHelp : kTranscodingPageHelp);
        const int command = key.command();
        if (looking_only && (command == 'M' || command == 'R')) {
            console.beep();
            continue;
        }
        switch (command) {
            case '+':
                if (shown == kSlotsPerPage) ++page;
                break;
            case '-':
                if (page > 0) --page;
                break;
            case 'M':
                modify_page(context, state, page);
                break;
            case 'R':
                expand_table(state.config.table(printer), state.grid);
                page = 0;
                break;
            case 'Q':
                return;
            default:
                console.beep();
                break;
        }
    }
}

}  // namespace

namespace {

// The printer's table rebuilt into the grid, the title and the printer's block, then its
// pages until Q.
void open_table_pages(services::Context& context, PrinterState& state, int printer,
                      bool looking_only) {
    console::Console& console = context.console;
    expand_table(state.config.table(printer), state.grid);
    if (state.grid.slots[0].code() == kTableEnd) {
        console::title_table_creation(console);
    } else {
        console::title_table_modification(console);
    }
    // The block shows "Non": the value just chosen on the edit screen.
    show_printer_block(context, state, printer, 3, false);
    transcoding_page_loop(context, state, printer, looking_only);
    console.clear_screen();
}

}  // namespace

void edit_transcoding_table(services::Context& context, PrinterState& state, int printer) {
    open_table_pages(context, state, printer, false);
    compact_table(state.grid, state.config.table(printer));
}

void look_at_transcoding_table(services::Context& context, PrinterState& state, int printer) {
    open_table_pages(context, state, printer, true);
}

void show_slot(services::Context& context, PrinterState& state, int slot) {
    console::Console& console = context.console;
    TranscodingSlot& entry = state.grid.slot(slot);
    console.reverse_on();
    console.print_formatted("%2x", entry.code());
    console.reverse_off();
    console.put_text("*****");
    if (entry.code() == kTableEnd) return;
    for (int k = 0; k < kMaxOutputBytes; ++k) {
        // Sixteen cells of three columns fill columns 8 to 55; the other six go on the next row,
        // indented by seven to line up.
        if (k == 16) console.put_text("\n\r       ");
        // The count decides what is drawn as a byte, so an FF loaded inside an entry shows as ff
        // and not as a free cell.
        if (k < entry.count()) {
            console.reverse_on();
            console.print_formatted("%2x", entry.cell(k));
            console.reverse_off();
            console.put_char(' ');
        } else {
            draw_free_cell(console);
        }
    }
}

}  // namespace orbiconf::printers
