/*
 * Takes one editor through its run: an optional creation, the load, then editing and saving in
 * turn. EditorParts supplies what differs between editors, while the context's current file
 * carries the handle and loaded bytes from load to save. Only a refusal by ready_to_save leads
 * back to editing.
 */
#include "services/editor_run.hpp"

#include "console/prompts.hpp"
#include "services/codec_file.hpp"
#include "services/current_file.hpp"
#include "services/file_messages.hpp"

namespace orbiconf::services {

void run_editor(Context& context, EditorParts& parts) {
    if (const CreationRecipe* recipe = parts.creation_recipe()) {
        if (open_or_create(context, *recipe) != Opening::file_ready) return;
    }
    // Stands before the load so that every later exit, a failed load or an exception included,
    // closes the file.
    CloseCurrentFileAtEnd close_at_end(context);
    const OpenOutcome loaded = load_current_file(
        context, parts.file_name(),
        [&parts](std::span<const std::uint8_t> bytes) { return parts.parse(bytes); });
    if (loaded != OpenOutcome::opened) {
        parts.show_title();
        report_failed_load(context, loaded, parts.shown_name().c_str());
        return;
    }
    do {
        parts.edit();
    } while (save_step(context, parts) == SaveStep::back_to_edit);
}

SaveStep save_step(Context& context, EditorParts& parts) {
    console::Console& console = context.console;
    const std::string name = parts.shown_name();
    parts.show_title();
    show_validation_question(console, name.c_str());
    // Answering no ends the run with nothing written.
    if (!console::ask_yes_no(console)) return SaveStep::run_over;
    if (!parts.ready_to_save()) return SaveStep::back_to_edit;

    console.clear_screen();
    console.set_cursor(10, 1);
    const SaveOutcome saved = save_region_bytes(context, parts.region(), parts.bytes());
    report_save_outcome(console, name.c_str(), saved, parts.name_style());
    // A failed or declined save is reported but not tried again, and no printout is offered after
    // it.
    if (saved != SaveOutcome::saved || !parts.offers_printout()) return SaveStep::run_over;
    console.clear_screen();
    console.set_cursor(12, 1);
    parts.show_printout_question();
    if (console::ask_yes_no(console)) parts.print();
    return SaveStep::run_over;
}

}  // namespace orbiconf::services
