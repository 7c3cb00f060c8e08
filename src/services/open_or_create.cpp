#include "services/open_or_create.hpp"

#include <string>
#include <string_view>

#include "console/help.hpp"
#include "console/prompts.hpp"
#include "files/file_handle.hpp"
#include "files/file_opening.hpp"
#include "files/file_reading.hpp"
#include "files/safe_creation.hpp"
#include "platform/cp437_text.hpp"
#include "services/current_file.hpp"
#include "services/file_messages.hpp"
#include "services/load_recovery.hpp"

namespace orbiconf::services {
namespace {

constexpr std::string_view kMissingLine = "Le fichier demandé n'existe pas."_cp437;
constexpr std::string_view kCreateLine =
    "O : écrit le nouveau fichier tout de suite, copie de "_cp437;
constexpr std::string_view kThenOpenLine = "  puis l'ouvre pour le modifier";
constexpr std::string_view kNoCreationLines[] = {
    "N : rien n'est créé, retour au menu"_cp437,
    "  (orbiconf FICHIER : fin du programme)",
};
constexpr std::string_view kCreationTitle = "Création du fichier"_cp437;

// The creation question, on F1: O writes the new file at once, from the reference.
bool ask_to_create(console::Console& console, const CreationRecipe& recipe) {
    const std::string yes = std::string(kCreateLine) + recipe.reference_shown + ",";
    const std::string_view lines[] = {kMissingLine, yes, kThenOpenLine, kNoCreationLines[0],
                                      kNoCreationLines[1]};
    const console::HelpText help{kCreationTitle, lines, console::kYesNoOtherKeysLines};
    return console::ask_yes_no(console, help);
}

void show_at_message_row(console::Console& console, bool clear_row) {
    console.set_cursor(18, 1);
    if (clear_row) console.clear_to_end_of_line();
}

// What a creation that failed says on the message row, then a key: the name taken or
// refused, the reference unreadable (then the writing too), or the writing.
void report_failed_creation(console::Console& console, files::CreationOutcome outcome,
                            const CreationRecipe& recipe, const char* name) {
    switch (outcome) {
        case files::CreationOutcome::created:
            return;
        case files::CreationOutcome::not_created:
            show_at_message_row(console, false);
            console.put_text("Impossible de créer le fichier: "_cp437);
            console.print_formatted(" %s ", name);
            console::press_any_key(console);
            return;
        case files::CreationOutcome::no_content:
            show_at_message_row(console, true);
            console.print_formatted("Erreur de lecture fichier %s", recipe.reference_shown);
            console::press_any_key(console);
            break;
        case files::CreationOutcome::no_dos_names:
            report_creation_without_dos_names(console);
            return;
        case files::CreationOutcome::not_written:
            break;
    }
    show_at_message_row(console, true);
    console.print_formatted(CP437_FORMAT("Erreur en écriture fichier %s"), name);
    console::press_any_key(console);
}

// Reads the open reference as the recipe says and gives the new file's bytes; false when
// the reference cannot be read (or one of its whole pieces is short).
bool copy_reference(files::FileOps& files, int reference_fd, const CreationRecipe& recipe,
                    std::vector<std::uint8_t>& content) {
    content.assign(recipe.copy_size, 0);
    std::size_t read = 0;
    if (recipe.whole_pieces.empty()) {
        const long n = files::read_fully(files, reference_fd, content.data(), content.size());
        if (n < 0) return false;
        read = static_cast<std::size_t>(n);
    } else {
        for (const std::size_t piece : recipe.whole_pieces) {
            if (read + piece > content.size()) return false;
            if (files::read_fully(files, reference_fd, content.data() + read, piece) !=
                static_cast<long>(piece)) {
                return false;
            }
            read += piece;
        }
    }
    if (recipe.shape) recipe.shape(content);
    content.resize(read);
    return true;
}

}  // namespace

Opening open_or_create(Context& context, const CreationRecipe& recipe, OpenOutcome* loaded) {
    const char* name = context.current_file.name.data();
    OpenOutcome ignored = OpenOutcome::failed;
    OpenOutcome& outcome = loaded != nullptr ? *loaded : ignored;
    // Once per run: what a cut save or creation left is put right (a creation cut short
    // leaves no file of the name), then the file is opened and read for its load.
    switch (recover_for_load(context, name)) {
        case OpenOutcome::busy:
            report_busy_file(context);
            return Opening::run_ends;
        case OpenOutcome::needs_repair:
            report_volume_to_repair(context, 18, name);
            return Opening::run_ends;
        case OpenOutcome::failed:
            outcome = OpenOutcome::failed;
            return Opening::file_ready;
        case OpenOutcome::opened:
        case OpenOutcome::read_only:
            break;
    }
    outcome = open_current_file(context, name);
    switch (outcome) {
        case OpenOutcome::opened:
        case OpenOutcome::busy:
        case OpenOutcome::needs_repair:
            return Opening::file_ready;
        case OpenOutcome::read_only:
            report_read_only_file(context.console, 18, name);
            return Opening::read_only;
        case OpenOutcome::failed:
            break;
    }
    // Missing or an unusable name: the same question for each.
    console::Console& console = context.console;
    console.set_cursor(18, 1);
    console.put_text("Fichier inexistant voulez-vous le créer (O/N) ?"_cp437);
    if (!ask_to_create(console, recipe)) return Opening::run_ends;
    const Opening created = create_from_reference(context, recipe);
    if (created == Opening::file_ready) outcome = open_current_file(context, name);
    return created;
}

Opening create_from_reference(Context& context, const CreationRecipe& recipe) {
    console::Console& console = context.console;
    files::FileOps& files = context.files;
    const char* name = context.current_file.name.data();

    // Only read: a read-only reference serves as well.
    const int reference_fd = files::open_read_only(files, recipe.reference_file);
    if (reference_fd < 0) {
        show_at_message_row(console, false);
        console.print_formatted(
            CP437_FORMAT("Le fichier %s doit se trouver dans le rèpertoire courant"),
            recipe.reference_shown);
        console::press_any_key(console);
        return Opening::run_ends;
    }
    files::FileHandle reference_file(files, reference_fd);
    // The reference is read only once the new name is known to be free, and the new file
    // appears only complete: a failure anywhere leaves nothing on disk.
    const files::CreationOutcome outcome =
        files::create_file_with(files, name, [&](std::vector<std::uint8_t>& content) {
            return copy_reference(files, reference_fd, recipe, content);
        });
    reference_file.reset();
    if (outcome == files::CreationOutcome::created) return Opening::file_ready;
    report_failed_creation(console, outcome, recipe, name);
    return Opening::run_ends;
}

}  // namespace orbiconf::services
