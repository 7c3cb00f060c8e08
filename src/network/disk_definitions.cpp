/*
 * Lets the user choose a type for each MS-DOS drive on a full-screen page and carries the choices
 * back to the disk map. The map lists drives by disk, so it is first turned into
 * state.drive_types, indexed by drive; the keys change only that table, and leaving the page
 * copies it back over the map. Building must come before drawing and editing, because both read
 * the table.
 */
#include "network/disk_definitions.hpp"

#include "console/help.hpp"
#include "console/input.hpp"
#include "console/titles.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::network {
namespace {

constexpr std::string_view kDiskPageLines[] = {
    "Flèche droite : type suivant du lecteur (NUL, SOUPLE, DUR, RAM)"_cp437,
    "Flèche gauche : type précédent"_cp437,
    "Flèche bas, flèche haut : lecteur suivant, lecteur précédent"_cp437,
    "+ ou Page suiv. : passe à l'écran de configuration du réseau"_cp437,
    "Toute autre touche, Page préc. comprise : un bip"_cp437,
    "Le fichier garde le type d'un lecteur par les disques ORBICLASSE qui"_cp437,
    "  l'utilisent : le type d'un lecteur qu'aucun disque n'utilise est perdu"_cp437,
    "  à l'enregistrement (NUL ensuite) ; donnez d'abord le lecteur à un"_cp437,
    "  disque sur l'écran de configuration du réseau"_cp437,
};
constexpr console::HelpText kDiskPageHelp{"Lecteurs MS-DOS", kDiskPageLines};

// Takes three lines from kDiskPageLines by index, so inserting or reordering lines there changes
// this help too.
constexpr std::string_view kLookedAtDiskPageLines[] = {
    "Flèches droite et gauche : refusées (un bip), le fichier est en"_cp437,
    "  consultation seule",
    kDiskPageLines[2],
    kDiskPageLines[3],
    kDiskPageLines[4],
};
constexpr console::HelpText kLookedAtDiskPageHelp{"Lecteurs MS-DOS", kLookedAtDiskPageLines};

// Two columns of five hold the ten drives. A drive 10 would get row 8, column 41, on top of drive
// 5.
constexpr int kDrivesPerColumn = 5;

int drive_row(int drive) {
    return 8 + 2 * (drive % kDrivesPerColumn);
}
int letter_column(int drive) {
    return drive < kDrivesPerColumn ? 1 : 41;
}
// The 8 is the width of the letter cell (3) plus " *** " (5), so a redraw lands exactly where
// show_page first put the selector. Drive 7 (H) has its letter at row 12, column 41 and its
// selector at column 49.
int selector_column(int drive) {
    return letter_column(drive) + 8;
}

// Follows the order of the words on screen, which differs from the order of the enum, so adding 1
// to the value would not do.
DriveType next_type(DriveType type) {
    switch (type) {
        case DriveType::none:
            return DriveType::floppy;
        case DriveType::floppy:
            return DriveType::hard;
        case DriveType::hard:
            return DriveType::ram;
        case DriveType::ram:
            break;
    }
    return DriveType::none;
}

DriveType previous_type(DriveType type) {
    switch (type) {
        case DriveType::none:
            return DriveType::ram;
        case DriveType::ram:
            return DriveType::hard;
        case DriveType::hard:
            return DriveType::floppy;
        case DriveType::floppy:
            break;
    }
    return DriveType::none;
}

void show_page(console::Console& console, const NetworkState& state) {
    console.clear_screen();
    console.set_cursor(0, 24);
    console.reverse_on();
    console.put_text(" Définition des disques MS/DOS "_cp437);
    console.reverse_off();
    console::title_note(console);
    for (int drive = 0; drive < kDriveCount; ++drive) {
        console.set_cursor(drive_row(drive), letter_column(drive));
        console.reverse_on();
        console.print_formatted(" %c ", 'A' + drive);
        console.reverse_off();
        console.put_text(" *** ");
        show_drive_type(console, state, drive);
    }
    console.set_cursor(23, 1);
    console.put_text("Frappez [+] pour passer à la page suivante"_cp437);
}

}  // namespace

void build_drive_types(NetworkState& state) {
    state.drive_types.fill(DriveCode{});
    for (int disk = 0; disk < kDiskCount; ++disk) {
        const DriveCode code{state.config.disk_map(disk)};
        // Code 0 would give index -1, and numbers above 10 would fall past the table.
        if (!code.is_valid_drive()) continue;
        state.drive_types[static_cast<std::size_t>(code.drive_index())] = code;
    }
}

// The drive number comes from the disk's old byte, the type from the table. If disks 0 and 4 hold
// 0x03 and 0x83, both name C, the build keeps 0x83 and both disks end with 0x83. With C set to NUL
// both become 0 and no longer name a drive.
void write_back_drive_types(NetworkState& state) {
    for (int disk = 0; disk < kDiskCount; ++disk) {
        const DriveCode code{state.config.disk_map(disk)};
        if (!code.is_valid_drive()) continue;
        state.config.disk_map(disk) =
            state.drive_types[static_cast<std::size_t>(code.drive_index())].code;
    }
}

// Each case prints 26 characters in all, so a redraw covers the previous selector without
// clearing. Keep that total when changing the spacing.
void show_drive_type(console::Console& console, const NetworkState& state, int drive) {
    // The four words stay at the same columns; the current one is in reverse video.
    switch (state.drive_types[static_cast<std::size_t>(drive)].type()) {
        case DriveType::none:
            console.reverse_on();
            console.put_text(" NUL ");
            console.reverse_off();
            // Saved right after the highlighted word, so the restore at the end brings the cursor
            // back there once the remaining words are printed.
            console.save_cursor();
            console.put_text("  SOUPLE   DUR   RAM ");
            break;
        case DriveType::floppy:
            console.put_text(" NUL  ");
            console.reverse_on();
            console.put_text(" SOUPLE ");
            console.reverse_off();
            console.save_cursor();
            console.put_text("  DUR   RAM ");
            break;
        case DriveType::hard:
            console.put_text(" NUL  ");
            console.put_text(" SOUPLE  ");
            console.reverse_on();
            console.put_text(" DUR ");
            console.reverse_off();
            console.save_cursor();
            console.put_text("  RAM ");
            break;
        case DriveType::ram:
            console.put_text(" NUL   SOUPLE   DUR  ");
            console.reverse_on();
            console.put_text(" RAM ");
            console.reverse_off();
            console.save_cursor();
            break;
    }
    console.restore_cursor();
}

void edit_disk_definitions(console::Console& console, NetworkState& state, bool looking_only) {
    build_drive_types(state);
    show_page(console, state);
    int drive = 0;
    for (;;) {
        // Needed on each pass, as the last draw left the cursor inside the selector and the drive
        // may have changed.
        console.set_cursor(drive_row(drive), selector_column(drive));
        show_drive_type(console, state, drive);
        const console::Key key =
            console::read_key(console, looking_only ? kLookedAtDiskPageHelp : kDiskPageHelp);
        DriveCode& code = state.drive_types[static_cast<std::size_t>(drive)];
        // Looking only, a change of type is a key like any other unwanted one.
        if (key == console::key_right && !looking_only) {
            // The code is rebuilt from the drive because NUL wipes the number as well. For C,
            // right goes from 0 to 0x03, 0x83, 0x43 and back to 0.
            code = DriveCode::of(drive, next_type(code.type()));
        } else if (key == console::key_left && !looking_only) {
            code = DriveCode::of(drive, previous_type(code.type()));
        } else if (key == console::key_down) {
            drive = (drive + 1) % kDriveCount;
        } else if (key == console::key_up) {
            // Adding kDriveCount - 1 keeps the remainder from going negative: from A, (0 + 9) % 10
            // gives J.
            drive = (drive + kDriveCount - 1) % kDriveCount;
        } else if (key == '+') {
            break;
        } else {
            console.beep();
        }
    }
    write_back_drive_types(state);
}

}  // namespace orbiconf::network
