#include "network/signature_list.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "console/dialogue_left.hpp"
#include "console/help.hpp"
#include "console/input.hpp"
#include "console/titles.hpp"
#include "lists/entry_number.hpp"
#include "lists/file_reference.hpp"
#include "lists/numbered_records.hpp"
#include "network/network_config.hpp"
#include "network/network_labels.hpp"
#include "network/network_page.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::network {
namespace {

// Signature records are handed to the shared file reference functions as plain bytes, so the
// drive, name and extension must sit at the same offsets in both layouts; a mismatch stops the
// build.
static_assert(SignatureEntry::kDriveOffset == lists::FileReference::kDriveOffset);
static_assert(SignatureEntry::kFileNameOffset == lists::FileReference::kNameOffset);
static_assert(SignatureEntry::kFileExtOffset == lists::FileReference::kExtOffset);
constexpr std::string_view kSignatureListLines[] = {
    console::kNextPageLine,
    "- ou Page préc. : page précédente ; sur la première page, retour à"_cp437,
    "  l'écran de configuration du réseau"_cp437,
    "A : ajoute une signature et son fichier",
    "R : retire une signature (son numéro est demandé)"_cp437,
    "M : change le fichier associé à une signature de la page"_cp437,
    console::kQuitToValidationLine,
    console::kOtherKeysBeepLine,
};
constexpr console::HelpText kSignatureListHelp{"Liste des signatures", kSignatureListLines};

// Takes its first three lines from the editing help by index, so those must remain the paging
// lines.
constexpr std::string_view kLookedAtSignatureListLines[] = {
    kSignatureListLines[0],
    kSignatureListLines[1],
    kSignatureListLines[2],
    "A, R, M : refusés (un bip), le fichier est en consultation seule"_cp437,
    console::kQuitConsultationLine,
    console::kOtherKeysBeepLine,
};
constexpr console::HelpText kLookedAtSignatureListHelp{"Liste des signatures",
                                                       kLookedAtSignatureListLines};

// A file only looked at takes no change, and Q asks no validation question.
const console::HelpText& signature_list_help(const services::Context& context) {
    return context.current_file.read_only ? kLookedAtSignatureListHelp : kSignatureListHelp;
}

constexpr std::string_view kSignatureGridLines[] = {
    "0 à 9, A à F : les deux chiffres hexadécimaux d'un octet"_cp437,
    "Flèche bas : garde l'octet et passe au suivant"_cp437,
    "Flèches gauche et droite : octet précédent ou suivant (avant"_cp437,
    "  le premier chiffre) ; droite sur le dernier octet : fin",
    "La saisie finit après le 32e octet"_cp437,
    "Échap : abandonne l'ajout et revient à la liste, rien n'est changé"_cp437,
    console::kOtherKeysIgnoredLine,
};
constexpr console::HelpText kSignatureGridHelp{"Saisie d'une signature", kSignatureGridLines};

constexpr std::string_view kFormFileLines[] = {
    "Le fichier associé à la nouvelle signature, EXT : MO5 ou TO7"_cp437,
    "Entrée seule : le nom est redemandé ; un nom refusé : un bip"_cp437,
    "Échap : abandonne l'ajout et revient à la liste, rien n'est changé"_cp437,
};
constexpr console::HelpText kFormFileHelp{"Fichier associé"_cp437, kFormFileLines,
                                          lists::kFileReferenceLines, console::kTextEntryLines};

constexpr std::string_view kModifiedFileLines[] = {
    "Le nouveau fichier associé à la signature, EXT : MO5 ou TO7"_cp437,
    "Entrée seule : garde le fichier ; un nom refusé : un bip, rien n'est changé"_cp437,
    "Échap : revient à la liste, rien n'est changé"_cp437,
};
constexpr console::HelpText kModifiedFileHelp{"Fichier associé"_cp437, kModifiedFileLines,
                                              lists::kFileReferenceLines, console::kTextEntryLines};

constexpr std::string_view kModifiedNumberLines[] = {
    "Le numéro d'une signature de la page, puis Entrée"_cp437,
    "Tout autre numéro, ou une ligne sans numéro : redemandé"_cp437,
    "Échap : revient à la liste, rien n'est changé"_cp437,
};
constexpr console::HelpText kModifiedNumberHelp{
    "Signature à modifier"_cp437, kModifiedNumberLines, {}, console::kTextEntryLines};

constexpr std::string_view kRemovalLines[] = {
    "Le numéro d'une signature de la liste, puis Entrée"_cp437,
};
constexpr console::HelpText kRemovalHelp{"Signature à retirer"_cp437, kRemovalLines,
                                         lists::kRemovalNumberLines, console::kTextEntryLines};

constexpr int kGridRow = 12;
// "Signature:" takes 10 columns from column 1, so the first cell comes right after it.
constexpr int kGridColumn = 11;
constexpr int kGridRowStep = 2;
// Index of the last byte, 31 for a 32-byte signature; loops over the cells include it.
constexpr int kLastCell = static_cast<int>(SignatureEntry::kSignatureSize) - 1;
// Longest answers accepted in the two dialogues. Their buffers have one byte more, for the zero
// byte.
constexpr int kFormAnswerMax = 13;
constexpr int kModifyAnswerMax = 15;
// The number prompt at (24, 1) and its line fill the row at most: a longer line would wrap
// onto row 25 and, ended there, scroll the whole screen.
constexpr std::string_view kNumberPrompt = "Numéro de la signature?: "_cp437;
// The prompt has 25 bytes in code page 437, one per character, which leaves 55 of the 80 columns.
constexpr std::size_t kNumberLineMax = 80 - kNumberPrompt.size();

// Prints one half of a signature, 16 bytes of 3 columns each, so a caller shows all 32 by passing
// the start and then the start plus 16. A byte below 16 is padded with a blank: 5 shows as " 5".
void print_signature_bytes(console::Console& console, const std::uint8_t* bytes) {
    for (int i = 0; i < 16; ++i) {
        console.put_char(' ');
        console.reverse_on();
        console.print_formatted("%2x", bytes[i]);
        console.reverse_off();
    }
}

// Takes the number shown on screen: signature 1 is at index 0. Passing 0 or a number past the last
// record is a caller's error.
SignatureEntry& record_of(NetworkState& state, int n) {
    return state.signatures.at(static_cast<std::size_t>(n - 1));
}

const SignatureEntry& record_of(const NetworkState& state, int n) {
    return state.signatures.at(static_cast<std::size_t>(n - 1));
}

// Prints from the current cursor position and moves down six rows, so successive calls stack the
// entries. Three entries starting on row 5 end by row 22, just above the prompts on rows 23 to 25;
// a taller entry or a longer page would run into them.
void show_entry(console::Console& console, const SignatureEntry& record, int n) {
    console.reverse_on();
    console.print_formatted("%2d ", n);
    console.reverse_off();
    console.put_text(labels::kSignatureFile);
    lists::show_file_reference(console, record.bytes);
    console.print_formatted("\n\n");
    const std::uint8_t* signature = record.bytes.data() + SignatureEntry::kSignatureOffset;
    console.put_text("    ");
    console.put_text(labels::kSignatureBytes);
    print_signature_bytes(console, signature);
    console.print_formatted("\n\n");
    // These 14 blanks equal the 4 blanks and the 10-character label of the line above, so the
    // second half lines up under the first.
    console.put_text("              ");
    print_signature_bytes(console, signature + 16);
    console.print_formatted("\n\n");
}

// The signature line: 32 cells in two half-lines, the arrows free or locked.
constexpr console::HexGrid kFreeGrid{kGridRow, kGridColumn, kLastCell, kGridRowStep, false};
// Same cells as the free grid: the second digit of a byte is typed in the cell that took the
// first.
constexpr console::HexGrid kLockedGrid{kGridRow, kGridColumn, kLastCell, kGridRowStep, true};

void draw_empty_grid(console::Console& console) {
    console.set_cursor(kGridRow, 1);
    console.put_text(labels::kSignatureBytes);
    for (int cell = 0; cell <= kLastCell; ++cell) {
        // Cells are placed through the grid that the input uses, so the digits typed later fall on
        // the blanks drawn here.
        console::place_hex_cursor(console, kFreeGrid, cell);
        console.reverse_on();
        console.put_text("  ");
        console.reverse_off();
    }
}

// The 32 cells, from the first until the last is passed. A down arrow keeps a byte; at the
// second digit of a byte only a hexadecimal digit is taken, so the byte is always whole.
void input_signature(console::Console& console, std::uint8_t* signature) {
    // The grid's help holds for as long as this object lives, and is dropped on a normal return as
    // well as when Esc throws out of the loop.
    console::HelpScope help(console, kSignatureGridHelp);
    int cell = 0;
    while (cell <= kLastCell) {
        console::place_hex_cursor(console, kFreeGrid, cell);
        const int first = console::input_hex_digit(console, kFreeGrid, cell);
        if (first == console::key_down) {
            // Nothing is written, so the byte already in the record stays and the entry moves on.
            ++cell;
            continue;
        }
        // Ctrl+Y names no byte: it is passed over.
        if (!console::is_hex_digit(first)) continue;
        int second = 0;
        // Repeats until a hexadecimal digit comes, so a first digit is never stored without its
        // second.
        do {
            second = console::input_hex_digit(console, kLockedGrid, cell);
        } while (!console::is_hex_digit(second));
        // The first digit gives the high four bits: "A" then "5" gives 10 * 16 + 5, stored as
        // 0xA5. The byte is written in one go, once both digits are known.
        signature[cell] = static_cast<std::uint8_t>(console::hex_digit_value(first) << 4 |
                                                    console::hex_digit_value(second));
        ++cell;
    }
}

// The entry number typed for a modification: one of the page's places, and one of the 16
// records, asked again until it is. Esc throws DialogueLeft.
int ask_modified_number(console::Console& console, const lists::Pager& pager) {
    // The span is taken over the records the file has room for, not over the declared count, so a
    // place of this page after the last listed signature is accepted too.
    const lists::PageSpan places = pager.span(kSignatureRecords);
    for (;;) {
        // Each attempt starts by clearing the row, which removes the refused answer before the
        // prompt is written again.
        console.set_cursor(24, 1);
        console.clear_to_end_of_line();
        console.put_text(kNumberPrompt);
        const std::optional<int> number = lists::parse_entry_number(
            console::read_line(console, kModifiedNumberHelp, kNumberLineMax));
        if (number && *number >= places.first && *number <= places.last) return *number;
    }
}

// Fills the file reference and the 32 signature bytes of a new record.
void signature_form(services::Context& context, SignatureEntry& record) {
    console::Console& console = context.console;
    console::title_signature_modification(console);
    for (;;) {
        // Declared inside the loop so that each attempt starts from an empty answer.
        std::array<char, kFormAnswerMax + 1> answer{};
        lists::forget_extension(record.bytes);
        console.set_cursor(7, 1);
        console.put_text("Fichier associé : "_cp437);
        console.clear_to_end_of_line();
        console::input_text_field(console, kFormAnswerMax, answer.data(), kFormFileHelp);
        // An empty answer asks again without a beep, as a new signature cannot do without a file;
        // a refused one beeps first.
        if (answer[0] == '\0') continue;
        if (lists::accept_file_reference(record.bytes, answer.data(), context.target_machine)) {
            break;
        }
        console.beep();
    }
    // Reached once the file is accepted. Esc at the name or in the grid passes through this
    // function uncaught, and add_signature() then undoes what was written.
    draw_empty_grid(console);
    input_signature(console, record.bytes.data() + SignatureEntry::kSignatureOffset);
}

// A: the form of a new signature; the list then shows its last page. Esc leaves the list
// as it was.
void add_signature(services::Context& context, NetworkState& state, lists::Pager& pager) {
    const int listed = listed_signatures(state.config);
    // A copy of the slot that the new record will take. It lies past the declared count but is
    // still among the 16 records of the file, so its old bytes must be put back too on Esc. When
    // the list is full there is no such slot, and record_of() must not be called for it.
    const SignatureEntry before =
        listed < kSignatureRecords ? record_of(state, listed + 1) : SignatureEntry{};
    // Fails when there is no free record, before anything is asked of the user. With 4 signatures
    // listed, the new one is number 5, at index 4.
    if (!lists::append_record(state.signatures, listed, listed + 1)) {
        lists::report_no_room(context.console);
        return;
    }
    try {
        signature_form(context, record_of(state, listed + 1));
    } catch (const console::DialogueLeft&) {
        // The count has not been raised yet, so putting the slot back is enough to undo the whole
        // addition.
        record_of(state, listed + 1) = before;
        return;
    }
    pager.to_last(listed + 1);
    // The count is written last, once the form is complete; until then the new record is not part
    // of the list.
    state.config.signature_count() = static_cast<std::uint8_t>(listed + 1);
}

// R: the number of the signature to remove, asked on row 23. Without a removal the byte
// stays as it is, even above the 16 records.
void remove_signature(console::Console& console, NetworkState& state, lists::Pager& pager) {
    lists::show_removal_prompt(console, "Numéro de la signature à supprimer ? "_cp437);
    const int listed = listed_signatures(state.config);
    const std::optional<int> number = lists::read_entry_number(console, kRemovalHelp);
    // No number was given: the records, the count and the page stay as they are.
    if (!number) return;
    // Fails for a number that is not in the list, which beeps and leaves the count alone.
    if (!lists::remove_record(state.signatures, listed, *number)) {
        console.beep();
        return;
    }
    // Computed from the listed count, not from the byte: a file that declares 20 lists 16, and
    // after one removal the byte holds 15.
    state.config.signature_count() = static_cast<std::uint8_t>(listed - 1);
    // The pager is told the new count, since the page shown may have lost its last entry.
    pager.after_removal(listed - 1);
}

// Replaces the file reference of one signature of the page shown; a refused reference is
// undone with a beep. Esc at the number or the name changes nothing.
void modify_signature_file(services::Context& context, NetworkState& state,
                           const lists::Pager& pager) {
    console::Console& console = context.console;
    std::array<char, kModifyAnswerMax + 1> answer{};
    // Rows 24 and 25 hold the menu of keys; they are cleared because the number and the name are
    // asked on row 24. The next redraw of the page brings the menu back.
    console.set_cursor(24, 1);
    console.clear_to_end_of_line();
    console.set_cursor(25, 1);
    console.clear_to_end_of_line();
    console.set_cursor(23, 1);
    console.put_text("Modifier le nom du fichier associé à une signature."_cp437);
    int n = 0;
    try {
        n = ask_modified_number(console, pager);
    } catch (const console::DialogueLeft&) {
        return;
    }

    console.set_cursor(24, 1);
    console.clear_to_end_of_line();
    console.put_text("Fichier: ");
    SignatureEntry& record = record_of(state, n);
    lists::show_file_reference(console, record.bytes);
    // "Fichier: " takes 9 columns, so column 10 is the start of the reference just shown: the new
    // name is typed over the current one.
    console.set_cursor(24, 10);
    // A copy, not a reference, taken before the answer is applied: it must hold the old bytes when
    // the record is put back.
    const SignatureEntry before = record;
    try {
        console::input_text_field(console, kModifyAnswerMax, answer.data(), kModifiedFileHelp);
    } catch (const console::DialogueLeft&) {
        // Nothing to restore: until this point the typing has gone to the answer buffer, not to
        // the record.
        return;
    }
    if (answer[0] == '\0') return;
    if (!lists::accept_file_reference(record.bytes, answer.data(), context.target_machine)) {
        // Puts back the whole record, so that nothing a refused answer may have written remains.
        // The signature bytes and the count are not concerned by this dialogue.
        record = before;
        console.beep();
    }
}

}  // namespace

void show_signature_page(console::Console& console, const NetworkState& state,
                         const lists::Pager& pager, bool looking_only) {
    console::title_signature_modification(console);
    console.set_cursor(24, 1);
    console.put_text(
        looking_only
            ? "[Q]uitter\n\r[-] page précédente,[+] page suivante"_cp437
            : "[Q]uitter,[A]jouter,[R]etirer,[M]odifier\n\r[-] page précédente,[+] page suivante"_cp437);
    console.set_cursor(3, 1);
    // The byte as the file holds it, even above the 16 records listed.
    console.print_formatted("%d", state.config.signature_count());
    console.put_text(labels::kSignaturesDeclared);
    console.set_cursor(5, 1);
    const lists::PageSpan shown = pager.span(listed_signatures(state.config));
    for (int n = shown.first; n <= shown.last; ++n) {
        show_entry(console, record_of(state, n), n);
    }
    console.set_cursor(24, 41);
}

// Uses a pager of its own, so the page reached is forgotten on return; callers that want to come
// back to the same page pass theirs to the other overload.
int signature_list(services::Context& context, NetworkState& state) {
    lists::Pager pager{kSignaturesPerPage};
    return signature_list(context, state, pager);
}

int signature_list(services::Context& context, NetworkState& state, lists::Pager& pager) {
    console::Console& console = context.console;
    for (;;) {
        show_signature_page(console, state, pager, context.current_file.read_only);
        const console::Key key = console::read_key(console, signature_list_help(context));
        const int command = key.command();
        // A file opened only to be looked at takes no change.
        if ((command == 'A' || command == 'R' || command == 'M') &&
            context.current_file.read_only) {
            console.beep();
            continue;
        }
        switch (command) {
            case '+':
                pager.next(listed_signatures(state.config));
                break;
            case '-':
                if (pager.page > 0) {
                    pager.previous();
                    break;
                }
                console::title_network_file(console, context.current_file.name.data());
                show_network_page(console, state);
                return kSignatureKeyBack;
            case 'A':
                add_signature(context, state, pager);
                break;
            case 'R':
                remove_signature(console, state, pager);
                break;
            case 'M':
                modify_signature_file(context, state, pager);
                break;
            case 'Q':
                return kSignatureKeyQuit;
            default:
                console.beep();
                break;
        }
    }
}

}  // namespace orbiconf::network
