/*
 * Shows the labels of a menu file page by page and edits them in memory; nothing here writes the
 * file. The list loop draws the page and the command row, reads one key, acts on the table or the
 * pager, and starts again until Q. Adding goes through add_entry, which appends an entry and calls
 * back the form to fill it in place; removal is left to ask_and_remove_entry. The current file's
 * read_only flag picks the help and the command row, and makes the loop refuse both changes.
 */
#include "labels/label_list.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "console/help.hpp"
#include "console/input.hpp"
#include "console/titles.hpp"
#include "labels/label_commands.hpp"
#include "labels/menu_file.hpp"
#include "lists/entry_number.hpp"
#include "lists/file_reference.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::labels {
namespace {

constexpr std::string_view kLabelListLines[] = {
    console::kNextPageLine,
    console::kPreviousPageLine,
    "A : ajoute un libellé (libellé, répertoire, fichier)"_cp437,
    "R : retire un libellé (son numéro est demandé)"_cp437,
    console::kQuitToValidationLine,
    console::kOtherKeysBeepLine,
};
constexpr console::HelpText kLabelListHelp{"Liste des libellés"_cp437, kLabelListLines};

constexpr std::string_view kLookedAtLabelListLines[] = {
    console::kNextPageLine,
    console::kPreviousPageLine,
    "A, R : refusés (un bip), le fichier est en consultation seule"_cp437,
    console::kQuitConsultationLine,
    console::kOtherKeysBeepLine,
};
constexpr console::HelpText kLookedAtLabelListHelp{"Liste des libellés"_cp437,
                                                   kLookedAtLabelListLines};

// A file only looked at takes no change, and Q asks no validation question.
const console::HelpText& label_list_help(const services::Context& context) {
    return context.current_file.read_only ? kLookedAtLabelListHelp : kLabelListHelp;
}

// The line every field of the form shares: how to give up the new entry.
constexpr std::string_view kFormEscapeLine =
    "Échap : abandonne l'ajout et revient à la liste, rien n'est changé"_cp437;

// The 32 here, like the 64 in the directory help, is plain text, while the form limits typing by
// LabelEntry's own sizes: if a size changes, its help line has to follow.
constexpr std::string_view kLabelFieldLines[] = {
    "Le libellé du programme, 32 caractères au plus"_cp437,
    "Entrée seule : le libellé est redemandé"_cp437,
    kFormEscapeLine,
};
constexpr console::HelpText kLabelFieldHelp{
    "Libellé"_cp437, kLabelFieldLines, {}, console::kTextEntryLines};

constexpr std::string_view kDirectoryFieldLines[] = {
    "Le répertoire du fichier, 64 caractères au plus : des noms séparés"_cp437,
    "  par /, faits de lettres, de chiffres et de $ _ ^ ~ ` { } | [ ] \\",
    "  (pas de \\ en tête)"_cp437,
    "Entrée seule : aucun répertoire"_cp437,
    "Un répertoire refusé : un bip, il est redemandé"_cp437,
    kFormEscapeLine,
};
constexpr console::HelpText kDirectoryFieldHelp{
    "Répertoire"_cp437, kDirectoryFieldLines, {}, console::kTextEntryLines};

constexpr std::string_view kFileFieldLines[] = {
    "Le fichier à charger : NOM.MO5 ou d:NOM.MO5 (NOM.TO7 pour un menu TO7)"_cp437,
    "Un nom refusé (Entrée seule comprise) : un bip, il est redemandé"_cp437,
    kFormEscapeLine,
};
constexpr console::HelpText kFileFieldHelp{"Fichier à charger"_cp437, kFileFieldLines,
                                           lists::kFileReferenceLines, console::kTextEntryLines};

constexpr std::string_view kRemovalLines[] = {
    "Le numéro d'un libellé de la liste, puis Entrée"_cp437,
};
constexpr console::HelpText kRemovalHelp{"Libellé à retirer"_cp437, kRemovalLines,
                                         lists::kRemovalNumberLines, console::kTextEntryLines};

// The file answer goes into the same buffer as the directory, so this must not exceed
// LabelEntry::kDirectorySize, which leaves the last byte for the zero.
constexpr int kFileAnswerSize = 13;

// Room for the longest answer, the directory, and its zero byte.
using Answer = std::array<char, LabelEntry::kDirectorySize + 1>;

// The form prints its prompt straight after this call, so the cursor has to be left in column 1.
void clear_line(console::Console& console, int row) {
    console.set_cursor(row, 1);
    console.clear_to_end_of_line();
}

// Copies an answer into a text field, zero-filled after it when shorter.
void store_text(LabelEntry& label, std::size_t offset, std::size_t size, const char* text) {
    auto& record = label.bytes;
    // A text as long as the field fills it with no zero byte after it, so readers must stop at the
    // field's size. In a 32-byte field, a 5-character text is copied and 27 zeros follow; a
    // 32-character one leaves none.
    const std::size_t length = std::min(std::strlen(text), size);
    std::copy_n(text, length, record.begin() + static_cast<std::ptrdiff_t>(offset));
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(offset + length),
              record.begin() + static_cast<std::ptrdiff_t>(offset + size), std::uint8_t{0});
}

// A directory: names separated by "/", not starting with "\"; may be empty.
bool valid_directory(const char* text) {
    // Only the first character is tested here; a later backslash is left to valid_name_char. An
    // empty text passes this test, skips the loop and is accepted, which is how Enter alone means
    // no directory.
    if (text[0] == '\\') return false;
    for (const char* c = text; *c != '\0'; ++c) {
        // The cast keeps accented CP437 characters, above 127, from being passed as negative
        // values where char is signed.
        if (*c != '/' && !lists::valid_name_char(static_cast<std::uint8_t>(*c))) return false;
    }
    return true;
}

// Prints the number k that the removal prompt asks for, then the label, file and directory rows
// and a blank one. With the file reference on a single row, an entry takes 4 rows; from row 5 to
// row 22, above the command row, there are 18, so at most 4 entries fit on a page.
void show_entry(console::Console& console, const LabelTable& table, int k) {
    const auto& record = entry(table, k).bytes;
    console.reverse_on();
    console.print_formatted("%2d ", k);
    console.reverse_off();
    console.print_formatted(
        " Lib : %s\n",
        lists::field_text(record, LabelEntry::kLabelOffset, LabelEntry::kLabelSize).c_str());
    console.put_text("    Fich: ");
    lists::show_file_reference(console, record);
    console.print_formatted("\n");
    console.print_formatted(
        "    Rep : %s\n",
        lists::field_text(record, LabelEntry::kDirectoryOffset, LabelEntry::kDirectorySize)
            .c_str());
    console.print_formatted("\n");
}

}  // namespace

void show_label_page(services::Context& context, const LabelTable& table,
                     const lists::Pager& pager) {
    console::Console& console = context.console;
    console::title_menu_file(console, context.current_file.name.data());
    console.set_cursor(3, 1);
    console.print_formatted(CP437_FORMAT("%d libellé(s) déclaré(s)."), table.count);
    console.set_cursor(5, 1);
    const lists::PageSpan shown = pager.span(entries_in_use(table));
    // A span whose last is below its first draws no entry.
    for (int k = shown.first; k <= shown.last; ++k) show_entry(console, table, k);
}

// Entry n must already exist. Each field is stored in it as soon as it is accepted, with no draft:
// Esc leaves through an exception not caught here, and add_entry then takes the half-filled entry
// out.
void label_form(services::Context& context, LabelTable& table, int n) {
    console::Console& console = context.console;
    LabelEntry& record = entry(table, n);
    console::title_menu_file(console, context.current_file.name.data());
    Answer answer{};

    do {
        clear_line(console, 10);
        console.put_text("Libellé :"_cp437);
        console::input_text_field(console, static_cast<int>(LabelEntry::kLabelSize), answer.data(),
                                  kLabelFieldHelp);
    } while (answer[0] == '\0');
    store_text(record, LabelEntry::kLabelOffset, LabelEntry::kLabelSize, answer.data());

    for (;;) {
        clear_line(console, 12);
        console.put_text("Répertoire : "_cp437);
        console::input_text_field(console, static_cast<int>(LabelEntry::kDirectorySize),
                                  answer.data(), kDirectoryFieldHelp);
        if (valid_directory(answer.data())) break;
        console.beep();
    }
    store_text(record, LabelEntry::kDirectoryOffset, LabelEntry::kDirectorySize, answer.data());

    for (;;) {
        // Cleared, so that a one-character answer is never read past its end.
        answer.fill('\0');
        // Done on each round, not once before the loop, because accept_file_reference is handed
        // this same record even for an answer it refuses.
        lists::forget_extension(record.bytes);
        console.set_cursor(14, 1);
        console.put_text("Fichier à charger : "_cp437);
        // Clearing after the prompt wipes the refused answer still shown to its right.
        console.clear_to_end_of_line();
        console::input_text_field(console, kFileAnswerSize, answer.data(), kFileFieldHelp);
        // The target machine takes part in the check because the expected extension depends on it:
        // NOM.MO5, or NOM.TO7 for a TO7 menu.
        if (lists::accept_file_reference(record.bytes, answer.data(), context.target_machine)) {
            break;
        }
        console.beep();
    }
}

// Starts with a pager of its own, lost on return; a caller that wants to keep the page between
// calls passes its own to the other overload.
void label_list(services::Context& context, LabelTable& table) {
    lists::Pager pager{kLabelsPerPage};
    label_list(context, table, pager);
}

namespace {

// The list's command row; for a file only looked at, only what works there.
void show_command_row(services::Context& context) {
    console::Console& console = context.console;
    console.set_cursor(23, 1);
    console.put_text(
        context.current_file.read_only
            ? "[Q]uitter,[-] page précédente,[+] page suivante"_cp437
            : "[Q]uitter,[A]jouter,[R]etirer,[-] page précédente,[+] page suivante"_cp437);
}

}  // namespace

void label_list(services::Context& context, LabelTable& table, lists::Pager& pager) {
    console::Console& console = context.console;
    // Everything is redrawn after each key, since the form takes over the screen and the removal
    // prompt overwrites the command row on row 23.
    for (;;) {
        show_label_page(context, table, pager);
        show_command_row(context);
        switch (console::read_key(console, label_list_help(context)).command()) {
            case '+':
                pager.next(table.count);
                break;
            case '-':
                pager.previous();
                break;
            case 'A':
                // The command row no longer offers A and R here, but the keys still arrive, so
                // they are stopped before the table is touched.
                if (context.current_file.read_only) {
                    console.beep();
                    break;
                }
                // True only when the form was completed: the list then jumps to the last page,
                // where the appended entry is, using the count that now includes it. A full table
                // or Esc gives false and the page stays.
                if (add_entry(console, table, [&](int n) { label_form(context, table, n); })) {
                    pager.to_last(table.count);
                }
                break;
            case 'R':
                if (context.current_file.read_only) {
                    console.beep();
                    break;
                }
                // No pager call is needed afterwards: the removal itself steps back a page when
                // the last entry of the shown page goes.
                ask_and_remove_entry(console, table, pager,
                                     "Numéro du libellé à supprimer ? "_cp437, kRemovalHelp);
                break;
            case 'Q':
                // Returns without a question; the changes stay in the caller's table, to be saved
                // or not.
                return;
            default:
                console.beep();
                break;
        }
    }
}

}  // namespace orbiconf::labels
