#include "printers/printer_list.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "console/dialogue_left.hpp"
#include "console/help.hpp"
#include "console/input.hpp"
#include "console/prompts.hpp"
#include "console/titles.hpp"
#include "platform/cp437_text.hpp"
#include "printers/printer_block.hpp"
#include "printers/transcoding_editor.hpp"

namespace orbiconf::printers {
namespace {

constexpr std::string_view kPrinterListLines[] = {
    "P : permute deux imprimantes (leurs numéros sont demandés)"_cp437,
    "M : modifie une imprimante (nom, type, IBM, numéro physique,"_cp437,
    "  table de transcodage)",
    console::kQuitToValidationLine,
    "Toute autre touche, Page préc. et Page suiv. compris : un bip"_cp437,
};
constexpr console::HelpText kPrinterListHelp{"Liste des imprimantes", kPrinterListLines};

constexpr std::string_view kLookedAtPrinterListLines[] = {
    "M : montre une imprimante (son numéro est demandé) : ses valeurs,"_cp437,
    "  puis sa table de transcodage ; rien n'y change"_cp437,
    "P : refusé (un bip), le fichier est en consultation seule"_cp437,
    console::kQuitConsultationLine,
    "Toute autre touche, Page préc. et Page suiv. compris : un bip"_cp437,
};
constexpr console::HelpText kLookedAtPrinterListHelp{"Liste des imprimantes",
                                                     kLookedAtPrinterListLines};

// Shared by the digit, choice and name helps, since Esc has the same effect in all three.
constexpr std::string_view kLeaveChangeLine =
    "Échap : revient à la liste des imprimantes, rien n'est changé"_cp437;

constexpr std::string_view kPrinterDigitLines[] = {
    "0 à 3 : le numéro de l'imprimante (Entrée n'est pas demandée)"_cp437,
    kLeaveChangeLine,
    console::kOtherKeysIgnoredLine,
};
constexpr console::HelpText kPrinterDigitHelp{"Numéro d'imprimante"_cp437, kPrinterDigitLines};

// One help for the type, IBM and physical number fields, which all read their keys through
// read_choice_key.
constexpr std::string_view kChoiceLines[] = {
    "Espace : valeur suivante",
    "Entrée : garde la valeur affichée et passe à la suite"_cp437,
    kLeaveChangeLine,
    console::kOtherKeysIgnoredLine,
};
constexpr console::HelpText kChoiceHelp{"Choix d'une valeur", kChoiceLines};

// The one-key questions of a permutation and a modification: what O and N lead to.
constexpr std::string_view kPermutationValidationLines[] = {
    "O : échange les deux imprimantes choisies, puis revient à la liste"_cp437,
    "  (le même numéro deux fois : rien ne change)"_cp437,
    "N : revient à la liste, rien n'est changé"_cp437,
    "Rien n'est écrit dans le fichier avant la question de validation"_cp437,
    "  que pose Q sur la liste",
};
constexpr console::HelpText kPermutationValidationHelp{
    "Validation de la permutation", kPermutationValidationLines, console::kYesNoOtherKeysLines};

constexpr std::string_view kNumberValidationLines[] = {
    "O : montre l'imprimante choisie et demande s'il faut la modifier"_cp437,
    "N : revient à la liste, rien n'est changé"_cp437,
};
constexpr console::HelpText kNumberValidationHelp{
    "Validation du numéro"_cp437, kNumberValidationLines, console::kYesNoOtherKeysLines};

constexpr std::string_view kModifyQuestionLines[] = {
    "O : modifie l'imprimante affichée : son nom, son type, IBM et son"_cp437,
    "  numéro physique, puis demande s'il faut valider"_cp437,
    "N : revient à la liste, rien n'est changé"_cp437,
};
constexpr console::HelpText kModifyQuestionHelp{"Modifier l'imprimante", kModifyQuestionLines,
                                                console::kYesNoOtherKeysLines};

constexpr std::string_view kValidateQuestionLines[] = {
    "O : garde les valeurs choisies ; une imprimante qui n'est pas IBM"_cp437,
    "  passe ensuite à sa table de transcodage, une IBM revient à la liste"_cp437,
    "  avec sa table vidée",
    "N : abandonne la modification : l'imprimante reste comme avant,"_cp437,
    "  retour à la liste",
    "Rien n'est écrit dans le fichier avant la question de validation"_cp437,
    "  que pose Q sur la liste",
};
constexpr console::HelpText kValidateQuestionHelp{"Valider la modification", kValidateQuestionLines,
                                                  console::kYesNoOtherKeysLines};

constexpr std::string_view kNameLines[] = {
    "Le nom de l'imprimante, 17 caractères au plus"_cp437,
    "Entrée seule : garde le nom affiché"_cp437,
    kLeaveChangeLine,
};
constexpr console::HelpText kNameHelp{
    "Nom de l'imprimante", kNameLines, {}, console::kTextEntryLines};

// The printer's values shown in consultation, before its transcoding table.
constexpr std::string_view kLookedAtPrinterLines[] = {
    "Les valeurs de l'imprimante, en consultation seule : rien n'y change"_cp437,
    "Toute touche : sa table de transcodage (une imprimante IBM n'en a pas :"_cp437,
    "  retour à la liste des imprimantes)",
};
constexpr console::HelpText kLookedAtPrinterHelp{"Imprimante en consultation",
                                                 kLookedAtPrinterLines};

constexpr std::string_view kLookedAtDigitLines[] = {
    "0 à 3 : le numéro de l'imprimante à montrer (Entrée n'est pas demandée)"_cp437,
    "Échap : revient à la liste des imprimantes"_cp437,
    console::kOtherKeysIgnoredLine,
};
constexpr console::HelpText kLookedAtDigitHelp{"Numéro d'imprimante"_cp437, kLookedAtDigitLines};

// The next key of a choice between values; Esc abandons the modification.
console::Key read_choice_key(console::Console& console) {
    // Esc is turned into an exception here, so the callers' loops handle only Enter and the space
    // bar.
    const console::Key key = console::read_key(console, kChoiceHelp);
    if (key == console::key_escape) throw console::DialogueLeft{};
    return key;
}

// Runs a modification or permutation; Esc in it brings the list back, nothing changed.
void unless_left(console::Console& console, void (*dialogue)(services::Context&, PrinterState&),
                 services::Context& context, PrinterState& state) {
    // Both dialogues alter the configuration only after their last question, so an Esc thrown from
    // a field before that leaves records and tables as they were. Only state.pending may hold
    // abandoned values, and the next modification loads it afresh.
    try {
        dialogue(context, state);
    } catch (const console::DialogueLeft&) {
        // The throw can come from inside a highlighted field and skip that function's own
        // reverse_off; without this call the list would be redrawn in reverse video.
        console.reverse_off();
    }
}

// Same value as kTableEnd, which lets the first byte of a working table serve directly as the IBM
// flag. Any other value counts as not IBM.
constexpr std::uint16_t kIbmYes = 0xFF;

// Clears a command line and leaves the cursor at its start.
void clear_line(console::Console& console, int row) {
    console.set_cursor(row, 1);
    console.clear_to_end_of_line();
}

// The printer is IBM when its working table is empty.
std::uint16_t ibm_of_table(const PrinterState& state, int printer) {
    // An empty table starts with its end byte 0xFF, which equals kIbmYes. Otherwise this is the
    // code of the first entry, for example 0x41, so callers must compare with kIbmYes and not test
    // for zero.
    return state.config.table(printer).bytes[0];
}

// A printer's digit, 0 to 3, typed in its field; Esc abandons the dialogue.
int read_digit(services::Context& context, const console::HelpText& help) {
    console::Console& console = context.console;
    for (;;) {
        // Blanks the three columns in the current video mode, back on the middle one.
        console.put_char(0x08);
        console.put_text("   ");
        console.put_char(0x08);
        console.put_char(0x08);
        const int key = console::read_key(console, help).command();
        if (key == console::key_escape) throw console::DialogueLeft{};
        if (key >= '0' && key <= '3') {
            console.put_char(static_cast<std::uint8_t>(key));
            return key;
        }
    }
}

// A printer number typed in the three-column field whose middle column is at (row, column).
int read_printer_number(services::Context& context, int row, int column,
                        const console::HelpText& help = kPrinterDigitHelp) {
    context.console.set_cursor(row, column);
    return read_digit(context, help) - '0';
}

// Only writes the question, on row 23; the caller reads the answer with ask_yes_no.
void ask_validation(console::Console& console) {
    clear_line(console, 23);
    console.put_text("Validation (O/N) ? ");
}

void permute_printers(services::Context& context, PrinterState& state) {
    console::Console& console = context.console;
    clear_line(console, 23);
    clear_line(console, 21);
    console.put_text("Permutation imprimante:");
    clear_line(console, 22);
    console.put_text("Numéro (0-3):     et    "_cp437);
    console.set_cursor(22, 15);
    console.reverse_on();
    int first = read_printer_number(context, 22, 16);
    int second = read_printer_number(context, 22, 24);
    console.reverse_off();
    ask_validation(console);
    if (!console::ask_yes_no(console, kPermutationValidationHelp) || first == second) return;

    PrinterConfig& config = state.config;
    std::swap(config.record(first), config.record(second));
    std::swap(config.table(first), config.table(second));
}

// The number asked and validated, the printer shown and the change confirmed; the printer,
// or nothing when a question was answered N.
std::optional<int> choose_printer_to_modify(services::Context& context, PrinterState& state) {
    console::Console& console = context.console;
    clear_line(console, 23);
    clear_line(console, 21);
    console.put_text("Modification imprimante:");
    clear_line(console, 22);
    console.put_text("Numéro (0-3): "_cp437);
    console.set_cursor(22, 15);
    console.reverse_on();
    int printer = read_printer_number(context, 22, 16);
    console.reverse_off();
    ask_validation(console);
    if (!console::ask_yes_no(console, kNumberValidationHelp)) return std::nullopt;

    console::title_printer_modification(console);
    state.pending.pending_ibm = ibm_of_table(state, printer);
    show_printer_block(context, state, printer, 5, state.pending.pending_ibm == kIbmYes);
    console.set_cursor(20, 1);
    console.put_text("Voulez-vous modifier (O/N) ? ");
    if (!console::ask_yes_no(console, kModifyQuestionHelp)) return std::nullopt;
    return printer;
}

// The edited type, physical number and name (when one was typed) into the printer's record;
// an IBM printer's table emptied.
void commit_pending_printer(PrinterState& state, int printer) {
    // Relies on edit_printer_fields having filled every pending field for this same printer. The
    // list loop also writes pending_ibm while drawing, so this must run before control returns to
    // the list.
    const PendingPrinter& pending = state.pending;
    PrinterRecord& record = state.config.record(printer);
    record.bytes[PrinterRecord::kTypeOffset] = pending.pending_type;
    record.bytes[PrinterRecord::kPhysicalNumberOffset] = pending.pending_physical_number;
    // An empty input means Enter alone was pressed, and the stored name is kept.
    if (pending.name_input[0] != '\0') {
        // The name proper only: byte 4 of the field is never changed.
        std::size_t length = 0;
        // The bound stops the count at 17 even if no zero byte is met, so the copy cannot run past
        // the end of the 22-byte record.
        while (length < PrinterRecord::kNameProperSize && pending.name_input[length] != '\0') {
            ++length;
        }
        std::uint8_t* name = &record.bytes[PrinterRecord::kNameProperOffset];
        std::memcpy(name, pending.name_input.data(), length);
        // A shorter name gets a zero after it: "LASER" fills bytes 5 to 9 and byte 10 becomes 0,
        // while older characters beyond it stay but are not displayed. A name of 17 characters
        // fills the field up to byte 21 and has no zero, which is why the display limits its read
        // to 18 bytes.
        if (length < PrinterRecord::kNameProperSize) name[length] = 0;
    }
    // An IBM printer needs no transcoding: its table is left empty.
    if (pending.pending_ibm == kIbmYes) state.config.table(printer).bytes[0] = kTableEnd;
}

void edit_ibm(services::Context& context, PrinterState& state, int printer) {
    console::Console& console = context.console;
    std::uint16_t& ibm = state.pending.pending_ibm;
    // Starts from the table's present state, so Enter alone keeps it. The table itself is not
    // touched until commit_pending_printer.
    ibm = ibm_of_table(state, printer);
    console.set_cursor(11, 1);
    console.put_text("Ibm     : ");
    console.reverse_on();
    for (;;) {
        console.set_cursor(11, 11);
        console.put_text(ibm == kIbmYes ? "Oui" : "Non");
        const console::Key key = read_choice_key(console);
        if (key == console::key_enter) break;
        // From a table whose first code is 0x41 the display starts at "Non"; one space gives 0xFF
        // ("Oui"), the next gives 0 ("Non").
        if (key == ' ') ibm = ibm == kIbmYes ? 0 : kIbmYes;
    }
    console.reverse_off();
}

// A printer's values where the modification shows them, none changeable.
void show_printer_fields(services::Context& context, const PrinterState& state, int printer) {
    console::Console& console = context.console;
    const PrinterRecord& record = state.config.record(printer);
    console::title_printer_modification(console);
    console.set_cursor(4, 1);
    console.put_text("Imprimante numéro : "_cp437);
    console.reverse_on();
    console.print_formatted(" %d ", printer);
    console.reverse_off();
    console.set_cursor(7, 1);
    console.put_text("Nom     : ");
    console.reverse_on();
    console.set_cursor(7, 11);
    console.print_formatted("%-.18s", record.name());
    console.reverse_off();
    console.set_cursor(9, 1);
    console.put_text("Type    : ");
    console.reverse_on();
    console.put_text(record.type() == 'S' ? "Serie    " : "Parallèle"_cp437);
    console.reverse_off();
    console.set_cursor(11, 1);
    console.put_text("Ibm     : ");
    console.reverse_on();
    console.put_text(ibm_of_table(state, printer) == kIbmYes ? "Oui" : "Non");
    console.reverse_off();
    console.set_cursor(13, 1);
    console.put_text("Numéro\n\rPhysique: \n\r(Ms/dos)"_cp437);
    console.set_cursor(14, 11);
    console.reverse_on();
    console.print_formatted(" %c ", static_cast<unsigned char>(0x30 + record.physical_number()));
    console.reverse_off();
}

// M on the list of a file only looked at: the printer's number, its values, then (not IBM)
// its transcoding table; nothing changes. Esc at the number brings the list back.
void look_at_printer(services::Context& context, PrinterState& state) {
    console::Console& console = context.console;
    clear_line(console, 23);
    clear_line(console, 21);
    console.put_text("Consultation imprimante:");
    clear_line(console, 22);
    console.put_text("Numéro (0-3): "_cp437);
    console.set_cursor(22, 15);
    console.reverse_on();
    const int printer = read_printer_number(context, 22, 16, kLookedAtDigitHelp);
    console.reverse_off();
    show_printer_fields(context, state, printer);
    console::press_any_key(console, kLookedAtPrinterHelp);
    if (ibm_of_table(state, printer) != kIbmYes) look_at_transcoding_table(context, state, printer);
}

}  // namespace

void printer_list_loop(services::Context& context, PrinterState& state) {
    console::Console& console = context.console;
    for (;;) {
        console::title_printer_file(console);
        for (int printer = 0; printer < kPrinterCount; ++printer) {
            state.pending.pending_ibm = ibm_of_table(state, printer);
            show_printer_block(context, state, printer, 5 + 4 * printer,
                               state.pending.pending_ibm == kIbmYes);
        }
        // A file opened only to be looked at takes no change: M shows a printer, P beeps.
        const bool may_change = !context.current_file.read_only;
        console.set_cursor(23, 1);
        console.put_text(may_change ? "[Q]uitter,[P]ermuter,[M]odifier"
                                    : "[Q]uitter,[M] voir une imprimante");
        const console::Key key =
            console::read_key(console, may_change ? kPrinterListHelp : kLookedAtPrinterListHelp);
        if (key == 'Q') return;
        if (key == 'M' && !may_change) {
            unless_left(console, look_at_printer, context, state);
        } else if (key == 'M') {
            unless_left(console, modify_printer, context, state);
        } else if (key == 'P' && may_change) {
            unless_left(console, permute_printers, context, state);
        } else {
            console.beep();
        }
    }
}

int read_printer_digit(services::Context& context) {
    return read_digit(context, kPrinterDigitHelp);
}

void modify_printer(services::Context& context, PrinterState& state) {
    const std::optional<int> printer = choose_printer_to_modify(context, state);
    if (!printer) return;
    edit_printer_fields(context, state, *printer);
    console::Console& console = context.console;
    clear_line(console, 20);
    console.put_text("Voulez-vous valider (O/N) ? ");
    if (!console::ask_yes_no(console, kValidateQuestionHelp)) return;
    commit_pending_printer(state, *printer);
    if (state.pending.pending_ibm != kIbmYes) edit_transcoding_table(context, state, *printer);
}

void edit_printer_fields(services::Context& context, PrinterState& state, int printer) {
    console::Console& console = context.console;
    console::title_printer_modification(console);
    console.set_cursor(4, 1);
    console.put_text("Imprimante numéro : "_cp437);
    console.reverse_on();
    console.print_formatted(" %d ", printer);
    console.reverse_off();
    edit_name(context, state, printer);
    edit_type(context, state, printer);
    edit_ibm(context, state, printer);
    // Must come after edit_type, because the highest number allowed is taken from pending_type.
    edit_physical_number(context, state, printer);
}

void edit_name(services::Context& context, PrinterState& state, int printer) {
    console::Console& console = context.console;
    std::array<char, 18>& name_input = state.pending.name_input;
    console.set_cursor(7, 1);
    console.put_text("Nom     : ");
    console.reverse_on();
    console.set_cursor(7, 11);
    console.print_formatted("%-.18s", state.config.record(printer).name());
    // The stored field is shown from column 11, where its first byte (byte 4 of the record)
    // stands. Typing starts at column 12, over the 17 characters that can be changed.
    console.set_cursor(7, 12);
    // Clears what an earlier modification may have left, which commit_pending_printer would
    // otherwise take for a newly typed name. The buffer's 18 bytes leave room for a zero after 17
    // characters.
    name_input.fill('\0');
    console::input_text_field(console, static_cast<int>(PrinterRecord::kNameProperSize),
                              name_input.data(), kNameHelp);
    console.reverse_off();
}

void edit_type(services::Context& context, PrinterState& state, int printer) {
    console::Console& console = context.console;
    std::uint8_t& type = state.pending.pending_type;
    type = state.config.record(printer).type();
    console.set_cursor(9, 1);
    console.put_text("Type    : ");
    console.reverse_on();
    for (;;) {
        console.set_cursor(9, 11);
        // "Serie" is padded to the nine columns of "Parallèle", so that switching to it leaves no
        // letters of the longer word behind.
        console.put_text(type == 'S' ? "Serie    " : "Parallèle"_cp437);
        const console::Key key = read_choice_key(console);
        if (key == console::key_enter) break;
        if (key == ' ') type = type == 'P' ? 'S' : 'P';
    }
    console.reverse_off();
}

void edit_physical_number(services::Context& context, PrinterState& state, int printer) {
    console::Console& console = context.console;
    PendingPrinter& pending = state.pending;
    pending.pending_physical_number = state.config.record(printer).physical_number();
    console.set_cursor(13, 1);
    console.put_text("Numéro\n\rPhysique: \n\r(Ms/dos)"_cp437);
    console.reverse_on();
    for (;;) {
        console.set_cursor(14, 11);
        console.print_formatted(" %c ",
                                static_cast<unsigned char>(0x30 + pending.pending_physical_number));
        const console::Key key = read_choice_key(console);
        if (key == console::key_enter) break;
        if (key != ' ') continue;
        // The bound follows the type chosen just before: 0-2 parallel, 0-3 otherwise.
        int highest = pending.pending_type == 'P' ? 2 : 3;
        // Computed as an int so that the sum cannot wrap before the comparison. A parallel printer
        // at 2 gives 3, above its limit of 2, and returns to 0; a serial one goes on to 3 and
        // returns to 0 at the next space.
        int next = pending.pending_physical_number + 1;
        pending.pending_physical_number = static_cast<std::uint8_t>(next > highest ? 0 : next);
    }
    console.reverse_off();
}

}  // namespace orbiconf::printers
