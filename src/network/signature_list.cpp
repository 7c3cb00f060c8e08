#include "network/signature_list.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/help.hpp"
#include "console/input.hpp"
#include "console/titles.hpp"
#include "network/network_config.hpp"
#include "network/network_page.hpp"

namespace orbiconf::network {
namespace {

constexpr std::string_view kSignatureListLines[] = {
    "+ ou PgDn : page suivante",
    "- ou PgUp : page pr\x82"
    "c\x82"
    "dente ; sur la premi\x8Are page, retour \x85",
    "  l'\x82"
    "cran de configuration du r\x82seau",
    "A : ajoute une signature et son fichier",
    "R : retire une signature (son num\x82ro est demand\x82)",
    "M : change le fichier associ\x82 \x85 une signature de la page",
    "Q : termine (question de validation des modifications)",
    "Toute autre touche : un bip",
};
constexpr console::HelpText kSignatureListHelp{"Liste des signatures", kSignatureListLines};

constexpr std::string_view kSignatureGridLines[] = {
    "0 \x85 9, A \x85 F : les deux chiffres hexad\x82"
    "cimaux d'un octet",
    "Fl\x8A"
    "che bas : garde l'octet et passe au suivant",
    "Fl\x8A"
    "ches gauche et droite : octet pr\x82"
    "c\x82"
    "dent ou suivant (avant",
    "  le premier chiffre) ; droite sur le dernier octet : fin",
    "La saisie finit apr\x8As le 32e octet",
    "Toute autre touche : sans effet",
};
constexpr console::HelpText kSignatureGridHelp{"Saisie d'une signature", kSignatureGridLines};

constexpr int kGridRow = 12;
constexpr int kGridColumn = 11;
constexpr int kGridRowStep = 2;
constexpr int kLastCell = static_cast<int>(SignatureEntry::kSignatureSize) - 1;
constexpr int kFormAnswerMax = 13;
constexpr int kModifyAnswerMax = 15;
// The number prompt at (24, 1) and its line fill the row at most: a longer line would wrap
// onto row 25 and, ended there, scroll the whole screen.
constexpr std::string_view kNumberPrompt = "Num\x82ro de la signature?: ";
constexpr std::size_t kNumberLineMax = 80 - kNumberPrompt.size();

// The records the file holds: the count as the list may use it.
std::int16_t listed_count(const NetworkConfig& config) {
    return static_cast<std::int16_t>(std::min<int>(config.signature_count(), kSignatureRecords));
}

void print_signature_bytes(console::Console& console, const std::uint8_t* bytes) {
    for (int i = 0; i < 16; ++i) {
        console.put_char(' ');
        console.reverse_on();
        console.print_formatted("%2x", bytes[i]);
        console.reverse_off();
    }
}

void show_entry(console::Console& console, const entries::EntryTable& table, int n) {
    console.reverse_on();
    console.print_formatted("%2d ", n);
    console.reverse_off();
    console.put_text(" Fichier  : ");
    entries::show_file_reference(console, entries::entry(table, n));
    console.print_formatted("\n\n");
    const std::uint8_t* signature = entries::entry(table, n).data();
    console.put_text("    Signature:");
    print_signature_bytes(console, signature);
    console.print_formatted("\n\n");
    console.put_text("              ");
    print_signature_bytes(console, signature + 16);
    console.print_formatted("\n\n");
}

// The signature line: 32 cells in two half-lines, the arrows free or locked.
constexpr console::HexGrid kFreeGrid{kGridRow, kGridColumn, kLastCell, kGridRowStep, false};
constexpr console::HexGrid kLockedGrid{kGridRow, kGridColumn, kLastCell, kGridRowStep, true};

void draw_empty_grid(console::Console& console) {
    console.set_cursor(kGridRow, 1);
    console.put_text("Signature:");
    for (int cell = 0; cell <= kLastCell; ++cell) {
        console::place_hex_cursor(console, kFreeGrid, cell);
        console.reverse_on();
        console.put_text("  ");
        console.reverse_off();
    }
}

// The 32 cells, from the first until the last is passed. A down arrow keeps a byte; at the
// second digit of a byte only a hexadecimal digit is taken, so the byte is always whole.
void input_signature(console::Console& console, std::uint8_t* signature) {
    console::HelpScope help(console, kSignatureGridHelp);
    int cell = 0;
    while (cell <= kLastCell) {
        console::place_hex_cursor(console, kFreeGrid, cell);
        const int first = console::input_hex_digit(console, kFreeGrid, cell);
        if (first == console::key_down) {
            ++cell;
            continue;
        }
        // Ctrl+Y names no byte: it is passed over.
        if (!console::is_hex_digit(first)) continue;
        int second = 0;
        do {
            second = console::input_hex_digit(console, kLockedGrid, cell);
        } while (!console::is_hex_digit(second));
        signature[cell] = static_cast<std::uint8_t>(console::hex_digit_value(first) << 4 |
                                                    console::hex_digit_value(second));
        ++cell;
    }
}

// The entry number typed for a modification: one of the page's places, and one of the 16
// records, asked again until it is.
int ask_modified_number(console::Console& console, const entries::EntryTable& table) {
    const int first = table.page * table.per_page + 1;
    const int last = std::min<int>((table.page + 1) * table.per_page, kSignatureRecords);
    for (;;) {
        console.set_cursor(24, 1);
        console.clear_to_end_of_line();
        console.put_text(kNumberPrompt);
        int number = 0;
        if (!entries::parse_entry_number(console::read_line(console, kNumberLineMax), number)) {
            continue;
        }
        if (number >= first && number <= last) return number;
    }
}

}  // namespace

void show_signature_page(console::Console& console, const NetworkState& state,
                         entries::EntryTable& table) {
    console::title_signature_modification(console);
    console.set_cursor(24, 1);
    console.put_text(
        "[Q]uitter,[A]jouter,[R]etirer,[M]odifier\n\r[-] page pr\x82"
        "c\x82"
        "dente,[+] page suivante");
    table.count = listed_count(state.config);
    console.set_cursor(3, 1);
    // The byte as the file holds it, even above the 16 records listed.
    console.print_formatted(
        "%d signature(s) d\x82"
        "clar\x82"
        "e(s).",
        state.config.signature_count());
    console.set_cursor(5, 1);
    const entries::PageSpan shown = entries::page_span(table);
    for (int n = shown.first; n <= shown.last; ++n) show_entry(console, table, n);
    console.set_cursor(24, 41);
}

// A: the form of a new signature; the list then shows its last page.
void add_signature(shell::Context& context, NetworkState& state, entries::EntryTable& table) {
    const int before = table.count;
    entries::add_entry(context.console, table, [&](int n) { signature_form(context, table, n); });
    if (table.count > before) {
        entries::last_page(table);
        state.config.signature_count() = static_cast<std::uint8_t>(table.count);
    }
}

// R: the number of the signature to remove, asked on row 23.
void remove_signature(console::Console& console, NetworkState& state, entries::EntryTable& table) {
    const int before = table.count;
    entries::ask_and_remove_entry(console, table, "Num\x82ro de la signature \x85 supprimer ? ");
    // Without a removal the count is the byte already, unless the byte lies above the 16
    // records: then it goes back as read.
    if (table.count != before) {
        state.config.signature_count() = static_cast<std::uint8_t>(table.count);
    }
}

int signature_list(shell::Context& context, NetworkState& state, entries::EntryTable& table) {
    console::Console& console = context.console;
    table.page = 0;
    for (;;) {
        show_signature_page(console, state, table);
        const console::Key key = console::read_key(console, kSignatureListHelp);
        switch (key.command()) {
            case '+':
                entries::next_page(table);
                break;
            case '-':
                if (table.page > 0) {
                    entries::previous_page(table);
                    break;
                }
                console::title_network_file(console, context.current_file.name.data());
                show_network_page(console, state);
                table.page = 0;
                return kSignatureKeyBack;
            case 'A':
                add_signature(context, state, table);
                break;
            case 'R':
                remove_signature(console, state, table);
                break;
            case 'M':
                modify_signature_file(context, table);
                break;
            case 'Q':
                table.page = 0;
                return kSignatureKeyQuit;
            default:
                console.beep();
                break;
        }
    }
}

void signature_form(shell::Context& context, entries::EntryTable& table, int n) {
    console::Console& console = context.console;
    console::title_signature_modification(console);
    for (;;) {
        std::array<char, kFormAnswerMax + 1> answer{};
        entries::forget_extension(table, n);
        console.set_cursor(7, 1);
        console.put_text("Fichier associ\x82 : ");
        console.clear_to_end_of_line();
        console::input_text_field(console, kFormAnswerMax, answer.data());
        if (answer[0] == '\0') continue;
        if (entries::accept_file_reference(table, n, answer.data(), context.target_machine)) {
            break;
        }
    }
    draw_empty_grid(console);
    input_signature(console, entries::entry(table, n).data() + SignatureEntry::kSignatureOffset);
}

void modify_signature_file(shell::Context& context, entries::EntryTable& table) {
    console::Console& console = context.console;
    std::array<char, kModifyAnswerMax + 1> answer{};
    console.set_cursor(24, 1);
    console.clear_to_end_of_line();
    console.set_cursor(25, 1);
    console.clear_to_end_of_line();
    console.set_cursor(23, 1);
    console.put_text("Modifier le nom du fichier associ\x82 \x85 une signature.");
    const int n = ask_modified_number(console, table);

    console.set_cursor(24, 1);
    console.clear_to_end_of_line();
    console.put_text("Fichier: ");
    entries::show_file_reference(console, entries::entry(table, n));
    console.set_cursor(24, 10);
    auto& record = entries::entry(table, n);
    std::copy_n(record.begin(), kSignatureEntrySize, table.spare_slot.begin());
    console::input_text_field(console, kModifyAnswerMax, answer.data());
    if (answer[0] == '\0') return;
    if (!entries::accept_file_reference(table, n, answer.data(), context.target_machine)) {
        std::copy_n(table.spare_slot.begin(), kSignatureEntrySize, record.begin());
    }
}

}  // namespace orbiconf::network
