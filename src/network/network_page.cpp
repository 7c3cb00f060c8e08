#include "network/network_page.hpp"

#include <array>
#include <cstring>

#include "console/help.hpp"
#include "console/input.hpp"
#include "lists/file_reference.hpp"
#include "network/network_labels.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::network {
namespace {

constexpr std::string_view kNetworkPageLines[] = {
    "Flèche bas, flèche haut : champ suivant, champ précédent"_cp437,
    "Fichier de retour : F1 pendant sa saisie en dit plus",
    "Imprimantes, page de titre, saut de page : flèche gauche oui,"_cp437,
    "  flèche droite non"_cp437,
    "Disque de spool : un chiffre, Espace pour aucun",
    "Disques ORBICLASSE : flèches gauche et droite pour choisir le"_cp437,
    "  disque, A à J son lecteur, Espace pour aucun"_cp437,
    "+ ou Page suiv. : liste des signatures",
    console::kQuitToValidationLine,
};
constexpr console::HelpText kNetworkPageHelp{"Configuration du réseau"_cp437, kNetworkPageLines};

constexpr std::string_view kLookedAtNetworkPageLines[] = {
    kNetworkPageLines[0],
    "Les champs ne changent pas (un bip) : le fichier est en consultation",
    "  seule",
    "+ ou Page suiv. : liste des signatures",
    console::kQuitConsultationLine,
};
constexpr console::HelpText kLookedAtNetworkPageHelp{"Configuration du réseau"_cp437,
                                                     kLookedAtNetworkPageLines};

constexpr std::string_view kReturnFileLines[] = {
    "Le fichier de retour : NOM ou d:NOM (d, le disque, 1 à 9 ; sans d:"_cp437,
    "  disque 0), NOM fait de lettres et de chiffres, 8 au plus",
    "Entrée : garde ce qui est tapé, la saisie reprend dans ce champ"_cp437,
    "  (Entrée seule : le fichier ne change pas)"_cp437,
    "Flèche bas : garde ce qui est tapé, passe au champ suivant"_cp437,
    "+ ou Page suiv. : garde ce qui est tapé, liste des signatures"_cp437,
    "Q : garde ce qui est tapé et termine toute la configuration"_cp437,
    "  (question de validation des modifications)",
    "Après 10 caractères, toute touche termine la saisie"_cp437,
    "Un nom refusé : le fichier ne change pas (un disque hors de 1 à 9 :"_cp437,
    "  un bip)",
};
// Page suiv. ends this entry as + does: the editing lines of other entries refuse it.
constexpr std::string_view kReturnFileEditingLines[] = {
    "Retour arrière ou flèche gauche : efface le dernier caractère"_cp437,
    "Flèches haut et droite, Échap, Page préc., Début, Fin, Inser, Suppr,"_cp437,
    "  touches de fonction : refusées (un bip)"_cp437,
};
constexpr console::HelpText kReturnFileHelp{
    "Fichier de retour", kReturnFileLines, {}, kReturnFileEditingLines};

// Key reading for the printer, spool, title page and disk fields. The return file reads with its
// own help, and consultation with a third one.
console::Key read_field_key(console::Console& console) {
    return console::read_key(console, kNetworkPageHelp);
}

// Field 0 takes at most ten characters: a disk digit, a colon and an eight-letter name.
constexpr int kReturnEntryMax = 10;
// Value columns follow the labels drawn from column 1: the return file label has 27 characters, so
// a blank and then the value at 29; the spool label has 21, so its value is at 22.
constexpr int kReturnValueColumn = 29;
constexpr int kSpoolColumn = 22;
constexpr int kTitlePageColumn = 21;
constexpr int kFormFeedColumn = 46;
constexpr int kDiskRow = 17;
// The "MS/DOS: " label takes 8 columns from column 13, and the disk number label takes 12 from
// column 9, so both rows of values start at 21 and line up.
constexpr int kFirstDiskColumn = 21;

// Takes a command code, not a raw key. Left, right and Enter are not leaving keys, so editors that
// test with this function keep looping on them.
bool is_leaving_key(int key) {
    return key == console::key_up || key == console::key_down || key == '+' || key == 'Q';
}

// The buffer has one byte more than the field and starts zeroed, which ends the name even when all
// 8 bytes are used. The value fills 11 reversed columns: disk, colon, 8 padded characters and a
// blank, so a shorter name covers a longer one.
void show_return_file(console::Console& console, const NetworkConfig& config) {
    std::array<char, NetworkConfig::kReturnNameSize + 1> name{};
    std::memcpy(name.data(), config.return_name(), NetworkConfig::kReturnNameSize);
    console.set_cursor(3, kReturnValueColumn);
    console.reverse_on();
    console.print_formatted("%c:%-8.8s ", lists::stored_digit_char(config.return_disk()),
                            name.data());
    console.reverse_off();
}

void show_printers(console::Console& console, const NetworkConfig& config) {
    console.set_cursor(6, 1);
    console.put_text(labels::kPrinters);
    for (int printer = 0; printer < kPrinterPorts; ++printer) {
        // Printer 0 is on row 5 and each next one a row lower. The ":0= " text takes 4 columns
        // from 24, which puts the selector at column 28, where edit_printer() redraws it.
        console.set_cursor(5 + printer, 24);
        console.print_formatted(":%d= ", printer);
        show_yes_no(console, config.printer_connected(printer) == 1);
    }
}

void show_spool_value(console::Console& console, const NetworkConfig& config) {
    console.reverse_on();
    console.put_char(lists::stored_digit_char(config.spool_disk()));
    console.reverse_off();
}

void show_spool_disk(console::Console& console, const NetworkConfig& config) {
    console.set_cursor(10, 1);
    console.put_text(labels::kSpoolDisk);
    show_spool_value(console, config);
}

void show_form_feed(console::Console& console, const NetworkConfig& config) {
    console.set_cursor(13, 30);
    console.put_text(labels::kFormFeed);
    console.set_cursor(13, kFormFeedColumn);
    show_yes_no(console, !config.no_form_feed());
}

// The form-feed choice has a meaning here just when there is no title page, and it shares row 13.
// With a title page the row is cleared from the value onward, which wipes a form-feed choice left
// from the previous state.
void show_title_line(console::Console& console, const NetworkConfig& config) {
    console.set_cursor(13, 1);
    console.put_text(labels::kTitlePage);
    console.set_cursor(13, kTitlePageColumn);
    if (config.no_title_page()) {
        show_yes_no(console, false);
        show_form_feed(console, config);
    } else {
        console.set_cursor(13, kTitlePageColumn);
        console.clear_to_end_of_line();
        show_yes_no(console, true);
    }
}

// The letter of a drive code in reverse video (a blank for no drive), then a blank.
void show_drive_letter(console::Console& console, std::uint8_t code) {
    console.reverse_on();
    console.put_char(drive_letter(code));
    console.reverse_off();
    console.put_char(' ');
}

void show_disk_map(console::Console& console, const NetworkConfig& config) {
    console.set_cursor(kDiskRow, 13);
    console.put_text(labels::kDosDrives);
    // Each call writes two columns, the letter and a blank, which keeps the letters above the disk
    // numbers printed below in the same step.
    for (int disk = 0; disk < kDiskCount; ++disk) show_drive_letter(console, config.disk_map(disk));
    console.set_cursor(18, 1);
    console.put_text("Disques             | | | | | | | | | |");
    console.set_cursor(19, 9);
    console.put_text(labels::kOrbiclasseDisks);
    for (int disk = 0; disk < kDiskCount; ++disk) console.print_formatted("%d ", disk);
}

// The typed entry of field 0, stored only when it names a disk and a file correctly.
void store_return_file(console::Console& console, NetworkConfig& config, const char* entry,
                       int count) {
    // Enter alone gives an empty entry, which keeps the stored disk and name without a beep.
    if (count == 0) return;
    if (entry[0] == ':') {
        console.beep();
        return;
    }
    int name_start = 0;
    std::uint8_t disk = 1;  // a name alone is on disk 0
    // An entry of one character has its zero byte here, so the test is valid for it. The disk byte
    // holds the digit plus one: "3:ABC" stores 4 and the name "ABC", while "ABC" alone stores 1.
    // "0:ABC" is refused, since disk 0 is written without a prefix.
    if (entry[1] == ':') {
        if (entry[0] < '1' || entry[0] > '9') {
            console.beep();
            return;
        }
        name_start = 2;
        disk = static_cast<std::uint8_t>(entry[0] - '0' + 1);
    }
    // Both the disk and the name are checked before either is written, so a refused entry leaves
    // the configuration untouched. "3:" fails here because nothing follows the colon.
    if (!check_name_chars(entry, name_start)) {
        console.beep();
        return;
    }
    config.return_disk() = disk;
    // Up to eight characters of the name, NUL padded: nothing of an erased key is kept.
    std::uint8_t* name = config.return_name();
    // A name typed without a disk can have ten characters; the loop below keeps the first eight.
    const char* typed = entry + name_start;
    std::size_t length = std::strlen(typed);
    for (std::size_t i = 0; i < NetworkConfig::kReturnNameSize; ++i) {
        name[i] = i < length ? static_cast<std::uint8_t>(typed[i]) : 0;
    }
}

// Keys the return file refuses with a beep: extended keys and Esc are no part of a file
// name (PgUp is not "-"), and the right and up arrows move nowhere in it.
bool refused_in_return_file(const console::Key& key) {
    // The left arrow is let through because it erases the last character; the caller refuses it
    // itself when there is nothing to erase.
    if (key == console::key_left) return false;
    return !key.typed() || key == console::key_escape || key == console::key_right ||
           key == console::key_up;
}

int edit_return_file(console::Console& console, NetworkConfig& config) {
    console.set_cursor(3, kReturnValueColumn);
    std::array<char, 12> entry{};
    int count = 0;
    bool blanked = false;
    console::Key key;
    console.reverse_on();
    for (;;) {
        key = console::read_key(console, kReturnFileHelp);
        if (key == console::key_enter || key == '+' || key == 'Q' || key == console::key_down) {
            break;
        }
        // With ten characters in, a further key ends the entry whatever it is. It is not added to
        // the text but is returned as the ending key, so the zero byte lands at index 10 at most,
        // inside the 12-byte buffer.
        if (count == kReturnEntryMax) break;
        if (refused_in_return_file(key) || (key == console::key_left && count == 0)) {
            console.beep();
            continue;
        }
        // The count is at least 1 here, as the test above has turned away a left arrow on an empty
        // entry. The backspace steps onto the erased character, which is then blanked.
        if (key == console::key_left) {
            --count;
            console.put_char(0x08);
            console::blank_ahead(console, 9);
            continue;
        }
        entry[static_cast<std::size_t>(count++)] = static_cast<char>(key.code);
        console.put_char(key.code);
        // The old value stays on screen until the first character is typed; what remains of it is
        // then blanked, once.
        if (!blanked) {
            console::blank_ahead(console, 9);
            blanked = true;
        }
    }
    console.reverse_off();
    entry[static_cast<std::size_t>(count)] = '\0';
    store_return_file(console, config, entry.data(), count);
    // Redraws from the configuration, not from the entry: a refused name gives way to the stored
    // one, and an accepted name shows as it was kept.
    show_return_file(console, config);
    return key.command();
}

// Fields 1 and up stand for printers 0 and up, on row field + 4. Left stores 1 and right stores 0;
// the selector is redrawn on each turn, and keys with no use here are ignored without a beep.
int edit_printer(console::Console& console, NetworkConfig& config, int field) {
    const int printer = field - 1;
    for (;;) {
        console.set_cursor(field + 4, 28);
        show_yes_no(console, config.printer_connected(printer) == 1);
        const console::Key key = read_field_key(console);
        if (key == console::key_left) {
            config.printer_connected(printer) = 1;
        } else if (key == console::key_right) {
            config.printer_connected(printer) = 0;
        } else if (is_leaving_key(key.command())) {
            return key.command();
        }
    }
}

int edit_spool_disk(console::Console& console, NetworkConfig& config) {
    for (;;) {
        console.set_cursor(10, kSpoolColumn);
        show_spool_value(console, config);
        // Drawing the value moves the cursor past it, so it is put back on the digit before
        // waiting for a key.
        console.set_cursor(10, kSpoolColumn);
        const int key = read_field_key(console).command();
        if (key >= '0' && key <= '9') {
            // The byte holds the digit plus one, which leaves 0 for no disk: '0' stores 1 and '9'
            // stores 10.
            config.spool_disk() = static_cast<std::uint8_t>(key - '0' + 1);
        } else if (key >= ':' && key <= 0x7F) {
            // "Q" leaves through this range, as do the other codes from ':' to 0x7F; the caller
            // must tell them apart.
            return key;
        } else if (key == ' ') {
            config.spool_disk() = 0;
        } else {
            console.beep();
            if (key == '+' || key == console::key_up || key == console::key_down) return key;
        }
    }
}

// The form-feed choice, shown while there is no title page. A left key on form feed "oui"
// goes back to title page "oui" and is handed back.
int edit_form_feed(console::Console& console, NetworkConfig& config) {
    for (;;) {
        show_form_feed(console, config);
        const console::Key key = read_field_key(console);
        // The two choices work as one line of three positions: right goes to "non", left goes back
        // to "oui", and one more left returns to the title page.
        if (key == console::key_right) {
            config.set_no_form_feed(true);
        } else if (key == console::key_left) {
            if (!config.no_form_feed()) {
                config.set_no_title_page(false);
                // A left key is not a leaving key, so edit_title_page() does not return it: it
                // loops, redraws the row with the title page on "oui" and clears the form-feed
                // choice.
                return key.command();
            }
            config.set_no_form_feed(false);
        } else if (is_leaving_key(key.command())) {
            return key.command();
        }
    }
}

int edit_title_page(console::Console& console, NetworkConfig& config) {
    for (;;) {
        show_title_line(console, config);
        int key = 0;
        // Without a title page the keyboard belongs to the form-feed choice, and this loop sees
        // just the key that ended it.
        if (config.no_title_page()) {
            key = edit_form_feed(console, config);
        } else {
            key = read_field_key(console).command();
            if (key == console::key_left) {
                config.set_no_title_page(false);
            } else if (key == console::key_right) {
                // Choosing "non" goes on directly to the form-feed choice, without waiting for
                // another turn of the loop.
                config.set_no_title_page(true);
                console.set_cursor(13, kTitlePageColumn);
                show_yes_no(console, false);
                console.set_cursor(13, kTitlePageColumn);
                key = edit_form_feed(console, config);
            }
        }
        if (is_leaving_key(key)) return key;
    }
}

int edit_disk_map(console::Console& console, NetworkState& state) {
    NetworkConfig& config = state.config;
    int disk = 0;
    for (;;) {
        // Each disk takes two columns: disk 0 is at column 21 and disk 3 at 27.
        const int column = kFirstDiskColumn + 2 * disk;
        console.set_cursor(kDiskRow, column);
        show_drive_letter(console, config.disk_map(disk));
        console.set_cursor(kDiskRow, column);
        const int key = read_field_key(console).command();
        // This is the last field of the page, so the down arrow is not among the keys that leave
        // it.
        if (key == '+' || key == 'Q' || key == console::key_up) return key;
        if (key == console::key_right) {
            // The ends do not wrap: a right arrow on the last disk, or a left arrow on the first,
            // stays there silently.
            if (disk < kDiskCount - 1) ++disk;
        } else if (key == console::key_left) {
            if (disk > 0) --disk;
        } else if (key == ' ') {
            config.disk_map(disk) = 0;
        } else if (key >= 'A' && key <= 'J') {
            // The letter indexes the drive table, 'A' giving 0 and 'C' giving 2; the range test
            // above keeps the index within A to J. The table must be filled before this field is
            // edited, or the letters are refused as having no drive.
            const DriveCode drive = state.drive_types[static_cast<std::size_t>(key - 'A')];
            if (drive.is_none()) {
                console.beep();
            } else {
                // Stores the drive's whole code, not just its number, so the type goes with it
                // into the map, where the listing reads it back.
                config.disk_map(disk) = drive.code;
            }
        } else {
            console.beep();
        }
    }
}

}  // namespace

void show_network_page(console::Console& console, const NetworkState& state) {
    const NetworkConfig& config = state.config;
    console.set_cursor(3, 1);
    console.put_text(labels::kReturnFile);
    show_return_file(console, config);
    show_printers(console, config);
    show_spool_disk(console, config);
    show_title_line(console, config);
    show_disk_map(console, config);
    console.set_cursor(23, 1);
    console.put_text("[Q]uitter,  [+] page suivante");
}

int edit_network_field(console::Console& console, NetworkState& state, int field) {
    switch (field) {
        case 0:
            return edit_return_file(console, state.config);
        case 1:
        case 2:
        case 3:
        case 4:
            return edit_printer(console, state.config, field);
        case 5:
            return edit_spool_disk(console, state.config);
        case 6:
            return edit_title_page(console, state.config);
        case 7:
            // The disk map needs the drive table as well as the configuration, hence the whole
            // state.
            return edit_disk_map(console, state);
        default:
            // No such field: hand back a key that leaves nothing changed.
            return 0;
    }
}

// Puts the cursor where the matching editor would, then waits. Numbers above 6 fall to the disk
// map position.
int look_at_network_field(console::Console& console, int field) {
    if (field == 0) {
        console.set_cursor(3, kReturnValueColumn);
    } else if (field <= kPrinterPorts) {
        console.set_cursor(field + 4, 28);
    } else if (field == 5) {
        console.set_cursor(10, kSpoolColumn);
    } else if (field == 6) {
        console.set_cursor(13, kTitlePageColumn);
    } else {
        console.set_cursor(kDiskRow, kFirstDiskColumn);
    }
    for (;;) {
        const int key = console::read_key(console, kLookedAtNetworkPageHelp).command();
        if (is_leaving_key(key)) return key;
        console.beep();
    }
}

// Writes 7 columns in both cases. For "oui" the 5 backspaces bring the cursor back to the third
// column, on the last letter of the chosen word; for "non" it stays after the text. Callers that
// redraw must therefore set the cursor again first.
void show_yes_no(console::Console& console, bool yes) {
    if (yes) {
        console.reverse_on();
        console.put_text(labels::kYes);
        console.reverse_off();
        console.put_char('/');
        console.put_text(labels::kNo);
        console.put_text("\b\b\b\b\b");
    } else {
        console.put_text(labels::kYes);
        console.put_char('/');
        console.reverse_on();
        console.put_text(labels::kNo);
        console.reverse_off();
    }
}

// Numbers in the code start at 1, so number 3 gives 'C'. A code that is not zero but has number 0
// gives '@', the character before 'A'.
std::uint8_t drive_letter(std::uint8_t code) {
    // Any code gives a printable byte ('@' to 0x7F): a code from elsewhere is shown, never
    // used to look anything up.
    return code == 0 ? ' ' : static_cast<std::uint8_t>('A' + (code & DriveCode::kNumberMask) - 1);
}

// The start index lets the caller skip a "d:" prefix. A colon inside the name is refused, as it
// lies between the digits and 0x41.
bool check_name_chars(const char* text, int start) {
    const char* at = text + start;
    if (*at == '\0') return false;
    for (; *at != '\0'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        const bool digit = c >= '0' && c <= '9';
        if (!digit && (c < 0x41 || c > 0x7F)) return false;
    }
    return true;
}

}  // namespace orbiconf::network
