#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/help.hpp"
#include "console/prompts.hpp"
#include "files/file_format.hpp"
#include "services/codec_file.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"
#include "services/file_messages.hpp"
#include "services/load_recovery.hpp"
#include "services/open_or_create.hpp"
#include "services/save_prompts.hpp"

namespace orbiconf::services {

// What an editor gives the run every editor follows: its file, its codec, its screens and
// its printout. The run itself opens or creates the file, locks and loads it, reports a
// load that failed, asks the validation question, saves, offers the printout and closes.
// Resolved at compile time: an editor is a type with these members, not a derived class.
template <class Parts>
concept EditorParts = requires(Parts& parts, const Parts& part_view,
                               std::span<const std::uint8_t> bytes) {
    // The name the file is opened under (matched without regard to case), the name the
    // messages and the validation question show it by, and how the save messages write it.
    { part_view.file_name() } -> std::convertible_to<std::string>;
    { part_view.shown_name() } -> std::convertible_to<std::string>;
    { part_view.name_style() } -> std::same_as<NameStyle>;
    // The editor's title, which names the file.
    parts.show_title();
    // How a missing file is made; nullptr when the run never creates its file.
    { part_view.creation_recipe() } -> std::same_as<const CreationRecipe*>;
    // The codec: the loaded bytes into the editor's model, the region the save writes and
    // its bytes made from the model.
    { parts.parse(bytes) } -> std::same_as<files::ParseResult>;
    { part_view.region() } -> std::same_as<files::FileRegion>;
    { part_view.bytes() } -> std::same_as<std::vector<std::uint8_t>>;
    // The editor's screens, until the user leaves them for the validation question.
    parts.edit();
    // Whether the model can be written as it stands; false once the editor has said why
    // not, and the run goes back to the screens.
    { parts.ready_to_save() } -> std::same_as<bool>;
    // After a save: whether a printout is offered, its question (drawn from (12, 1) on a
    // clear screen) and the printout itself.
    { part_view.offers_printout() } -> std::same_as<bool>;
    parts.show_printout_question();
    parts.print();
};

// What an editor that does not say otherwise gives: its name formatted into the messages,
// no creation, a model always ready to be written, no printout.
struct EditorDefaults {
    NameStyle name_style() const { return NameStyle::formatted; }
    const CreationRecipe* creation_recipe() const { return nullptr; }
    bool ready_to_save() { return true; }
    bool offers_printout() const { return false; }
    void show_printout_question() {}
    void print() {}
};

// The codec part of an editor, from a format's codec (a type with Model, kRegion,
// parse(bytes, model) and bytes(model)) and the model the editor keeps.
template <class Codec>
class CodecParts : public EditorDefaults {
public:
    explicit CodecParts(typename Codec::Model& model) : model_(model) {}

    files::ParseResult parse(std::span<const std::uint8_t> bytes) {
        return Codec::parse(bytes, model_);
    }
    files::FileRegion region() const { return Codec::kRegion; }
    std::vector<std::uint8_t> bytes() const { return Codec::bytes(model_); }

protected:
    typename Codec::Model& model_;
};

// Where the save step leaves a run: back at the editor's screens (the model cannot be
// written as it stands), or over (declined, written, or the write failed and said so).
enum class SaveStep { back_to_edit, run_over };

// After a save, or at the end of a consultation, the printout the editor offers, if any:
// its question on a clear screen, then on O the printout. help is the question's F1 help.
template <EditorParts Parts>
void offer_printout(Context& context, Parts& parts, const console::HelpText& help) {
    if (!parts.offers_printout()) return;
    console::Console& console = context.console;
    console.clear_screen();
    console.set_cursor(12, 1);
    parts.show_printout_question();
    if (console::ask_yes_no(console, help)) parts.print();
}

// The save step: the title and the validation question; on O the editor's own check, the
// write, its message and, once written, the printout offered. Esc at the question goes
// back to the screens with every change kept.
template <EditorParts Parts>
[[nodiscard]] SaveStep save_step(Context& context, Parts& parts) {
    console::Console& console = context.console;
    const std::string name = parts.shown_name();
    parts.show_title();
    show_validation_question(console, name.c_str());
    switch (ask_validation(console)) {
        case Validation::back:
            return SaveStep::back_to_edit;
        case Validation::discard:
            return SaveStep::run_over;
        case Validation::write:
            break;
    }
    if (!parts.ready_to_save()) return SaveStep::back_to_edit;

    console.clear_screen();
    console.set_cursor(10, 1);
    const SaveOutcome saved = save_region_bytes(context, parts.region(), parts.bytes());
    report_save_outcome(console, name.c_str(), saved, parts.name_style());
    if (saved == SaveOutcome::saved) offer_printout(context, parts, console::kPrintoutOfferHelp);
    return SaveStep::run_over;
}

// A read-only file looked at: opened for reading only and unlocked, the editor's screens
// with every change refused, then instead of the validation question the message that
// nothing was written, and the printout offered. A file that does not parse is reported as
// a defective one.
template <EditorParts Parts>
void consult_file(Context& context, Parts& parts) {
    if (open_current_file_to_look(context, parts.file_name()) != OpenOutcome::opened ||
        parts.parse(context.current_file.loaded) != files::ParseResult::parsed) {
        parts.show_title();
        report_missing_file(context);
        return;
    }
    ConsultationScope looking(context.current_file);
    const console::TitleNoteScope note(context.console, "(consultation)");
    parts.edit();
    report_consultation_end(context.console, parts.shown_name().c_str());
    offer_printout(context, parts, console::kConsultationPrintoutHelp);
}

// A run from its file's name on: open or create (when the editor has a recipe), lock and
// load, the screens and the save step until the save step ends the run, then the close.
// A load that fails is reported here, after the editor's title; a read-only file is then
// looked at, and nothing else is done. True when the file was edited: its screens were
// reached with changes allowed (a file only looked at was not edited).
template <EditorParts Parts>
[[nodiscard]] bool run_editor(Context& context, Parts& parts) {
    Opening opening = Opening::file_ready;
    OpenOutcome loaded = OpenOutcome::failed;
    // The file is recovered and opened once: by the opening step when the editor can
    // create it, by its load otherwise.
    if (const CreationRecipe* recipe = parts.creation_recipe()) {
        opening = open_or_create(context, *recipe, &loaded);
        if (opening == Opening::run_ends) return false;
    } else {
        loaded = open_for_load(context, parts.file_name());
    }
    CloseCurrentFileAtEnd close_at_end(context);
    if (opening == Opening::read_only) {
        consult_file(context, parts);
        return false;
    }
    if (loaded == OpenOutcome::opened &&
        parts.parse(context.current_file.loaded) != files::ParseResult::parsed) {
        loaded = OpenOutcome::failed;
    }
    if (loaded != OpenOutcome::opened) {
        parts.show_title();
        report_failed_load(context, loaded, parts.shown_name().c_str());
        if (loaded == OpenOutcome::read_only) consult_file(context, parts);
        return false;
    }
    do {
        parts.edit();
    } while (save_step(context, parts) == SaveStep::back_to_edit);
    return true;
}

}  // namespace orbiconf::services
